#!/usr/bin/env bash
# Builds and runs every example program against an installed tarvind, as a
# user would: the C program through pkg-config (and without
# LD_LIBRARY_PATH), the C++ one through find_package(tarvind), the Python
# scripts with the installed module.
#
# usage: examples/run.sh PREFIX [WORK]   (after cmake --install build --prefix PREFIX;
#                                         WORK defaults to PREFIX/examples-build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
work=${2:-$prefix/examples-build}
mkdir -p "$work"
pc=$(dirname "$(find "$prefix" -name tarvind.pc -path '*/pkgconfig/*' | head -n 1)")

echo "== C, through pkg-config ($pc)"
# shellcheck disable=SC2046  # pkg-config's flags are words
cc -std=c99 -Wall -Wextra -Werror "$here/c/dynamic.c" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs tarvind) \
  -o "$work/dynamic"
env -u LD_LIBRARY_PATH "$work/dynamic"

echo "== C++, through find_package(tarvind)"
cmake -S "$here/cpp" -B "$work/cpp" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cpp" >/dev/null
env -u LD_LIBRARY_PATH "$work/cpp/frameworks" "$here/several_preferred.apx"

# The installed module, wherever the install put it.
module=$(find "$prefix" -name 'tarvind*.so' -path '*site-packages*' -o -name 'tarvind*.so' -path '*dist-packages*' | head -n 1)
if [ -n "$module" ]; then
  site=$(dirname "$module")
  [ "$(basename "$site")" = tarvind ] && site=$(dirname "$site")
  export PYTHONPATH="$site${PYTHONPATH:+:$PYTHONPATH}"
fi
if ! python3 -c "import tarvind" 2>/dev/null; then
  echo "== Python: skipped, python3 finds no tarvind module (built with pybind11-dev)"
  exit 0
fi
echo "== Python (${PYTHONPATH:-the module on the default path})"
python3 "$here/python/first_steps.py"
echo "== Python, notebook-style"
python3 "$here/python/notebook.py"
