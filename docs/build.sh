#!/usr/bin/env bash
# Builds the documentation site, runs its examples and makes the man pages:
#   docs/build.sh [BUILD [OUT]]
# BUILD: the CMake build whose tarvind and Python module the pages document
# and the examples run (default build); OUT: where it all goes (default
# BUILD/docs): OUT/html (open OUT/html/index.html), OUT/man (tarvind.1,
# tarvind-check.1). Needs doxygen, python3-sphinx and python3-breathe
# (Debian); nothing is downloaded. Any Sphinx warning fails the build.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$docs")
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export TARVIND_BUILD="$build" TARVIND_DOXYGEN_XML="$out/doxygen/xml"
for tool in doxygen sphinx-build; do
  command -v "$tool" >/dev/null || { echo "docs/build.sh: $tool is missing (apt-get install doxygen python3-sphinx python3-breathe)" >&2; exit 1; }
done
# The python3 on the path, which the module was built for, when it has
# Sphinx and Breathe; else Debian's, for which Debian installs them.
if python3 -c "import sphinx, breathe" 2>/dev/null; then
  sphinx=(python3 -m sphinx)
elif [ -x /usr/bin/python3 ]; then
  sphinx=(/usr/bin/python3 -m sphinx)
else
  sphinx=(sphinx-build)
fi

# The public headers' comments as XML for Breathe.
mkdir -p "$out/doxygen"
(cd "$root" && doxygen - >"$out/doxygen/log.txt" 2>&1) <<DOXYFILE
PROJECT_NAME = tarvind
INPUT = include/ipafair.h include/tarvind/tarvind.hpp include/tarvind/aba.hpp
INPUT_FILTER = "python3 $docs/doxygen_filter.py"
FILTER_SOURCE_FILES = NO
OUTPUT_DIRECTORY = $out/doxygen
GENERATE_XML = YES
GENERATE_HTML = NO
GENERATE_LATEX = NO
EXTRACT_ALL = YES
EXTRACT_PRIVATE = NO
HIDE_UNDOC_CLASSES = NO
ENABLE_PREPROCESSING = YES
MACRO_EXPANSION = YES
EXPAND_ONLY_PREDEF = YES
PREDEFINED = TARVIND_API= IPAFAIR_API= __cplusplus
EXCLUDE_SYMBOLS = TARVIND_API IPAFAIR_API TARVIND_IPAFAIR_H
QUIET = YES
WARN_IF_UNDOCUMENTED = NO
DOXYFILE

"${sphinx[@]}" -W --keep-going -q -b html -d "$out/doctrees" "$docs" "$out/html"
"${sphinx[@]}" -W --keep-going -q -b doctest -d "$out/doctrees" "$docs" "$out/doctest"
"${sphinx[@]}" -W --keep-going -q -b man -d "$out/doctrees-man" "$docs/man" "$out/man"
echo "docs: $out/html/index.html, $out/man/tarvind.1, $out/man/tarvind-check.1"
