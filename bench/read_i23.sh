#!/usr/bin/env bash
# Reading speed of the i23 reader against the APX reader on the same
# frameworks: each is generated in both formats, read REPEAT times by
# SE-GR (whose algorithm part is linear), and the median "runtime parsing"
# (reading plus building the attack index) and wall times are printed.
#   bench/read_i23.sh [-b BIN] [-r REPEAT]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin="$root/build/tarvind"
repeat=5
while getopts "b:r:h" opt; do
  case $opt in
    b) bin=$OPTARG ;;
    r) repeat=$OPTARG ;;
    *) echo "usage: $0 [-b BIN] [-r REPEAT]" >&2; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no executable tarvind at $bin" >&2; exit 1; }
gen="$here/out/gen"
mkdir -p "$gen"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf 'framework\tformat\tbytes\tparsing_ms\twall_ms\n'
for case in "random_1000000_2:random 1000000 2 --seed 5" "chain_100000:chain 100000" "chain_1000000:chain 1000000" \
            "random_100000_20:random 100000 20 --seed 6"; do
  name=${case%%:*}
  args=${case#*:}
  # shellcheck disable=SC2086
  [ -s "$gen/$name.apx" ] || python3 "$here/gen.py" $args -o "$gen/$name.apx"
  # shellcheck disable=SC2086
  [ -s "$gen/$name.af" ] || python3 "$here/gen.py" $args --i23 -o "$gen/$name.af"
  for fmt in apx af; do
    f="$gen/$name.$fmt"
    : >"$tmp/p"; : >"$tmp/w"
    for _ in $(seq "$repeat"); do
      start=$(date +%s%N)
      "$bin" -p SE-GR -f "$f" >/dev/null 2>"$tmp/err"
      end=$(date +%s%N)
      sed -n 's/^runtime parsing:\t\([0-9]*\)ms/\1/p' "$tmp/err" >>"$tmp/p"
      echo $(( (end - start) / 1000000 )) >>"$tmp/w"
    done
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$fmt" "$(stat -c %s "$f")" \
      "$(median <"$tmp/p")" "$(median <"$tmp/w")"
  done
done
