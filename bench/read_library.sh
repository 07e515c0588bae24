#!/usr/bin/env bash
# The library's reading (Framework::from_file, C++) against the command
# line's on the same files: for each file, the median over REPEAT runs of
# from_file and of SE-GR's "runtime parsing", the peak resident size of each
# process, and with -e the framework built by add_attack calls.
#   bench/read_library.sh [-B BUILD] [-r REPEAT] [-e] FILE...
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build"
repeat=3
edits=0
while getopts "B:r:eh" opt; do
  case $opt in
    B) build=$OPTARG ;;
    r) repeat=$OPTARG ;;
    e) edits=1 ;;
    *) echo "usage: $0 [-B BUILD] [-r REPEAT] [-e] FILE..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-B BUILD] [-r REPEAT] [-e] FILE..." >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -O2 -std=c++17 -I"$root/include" -I"$build/generated" -o "$tmp/read_library" "$here/read_library.cpp" \
  -L"$build" -ltarvind -Wl,-rpath,"$build" || exit 1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf 'file\tcli_parsing_ms\tcli_peak_kb\tfrom_file_ms\tfrom_file_peak_kb\tfirst_question_ms\tadd_attack_ms\n'
for f in "$@"; do
  : >"$tmp/cp"; : >"$tmp/cm"; : >"$tmp/lf"; : >"$tmp/lm"; : >"$tmp/lq"; : >"$tmp/le"
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f 'rss %M' "$build/tarvind" -p SE-GR -f "$f" >/dev/null 2>"$tmp/err"
    sed -n 's/^runtime parsing:\t\([0-9]*\)ms/\1/p' "$tmp/err" >>"$tmp/cp"
    sed -n 's/^rss \([0-9]*\)/\1/p' "$tmp/err" >>"$tmp/cm"
    "$tmp/read_library" "$f" >"$tmp/out"
    awk -F'\t' '$1 == "from_file" { print $2 + 0 }' "$tmp/out" >>"$tmp/lf"
    awk -F'\t' '$1 == "from_file" { print $3 + 0 }' "$tmp/out" >>"$tmp/lm"
    awk -F'\t' '$1 == "first question" { print $2 + 0 }' "$tmp/out" >>"$tmp/lq"
    if [ "$edits" = 1 ]; then
      "$tmp/read_library" "$f" edits | awk -F'\t' '{ print $2 + 0 }' >>"$tmp/le"
    fi
  done
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "$f")" "$(median <"$tmp/cp")" "$(median <"$tmp/cm")" \
    "$(median <"$tmp/lf")" "$(median <"$tmp/lm")" "$(median <"$tmp/lq")" "$( [ -s "$tmp/le" ] && median <"$tmp/le" || echo -)"
done
