#!/usr/bin/env bash
# The i23 reader against a plain C loop (read_loop.c: fgets and strtol into
# two int arrays) on a random framework of 1M arguments and 3M attacks. For
# each tarvind binary: median "runtime parsing" (reading plus building the
# attack index) of SE-GR over REPEAT runs and the peak resident size of the
# whole process, also per attack; for the loop its median read time.
#   bench/read_yardstick.sh [-b BIN] [-B OTHER_BIN] [-r REPEAT] [-n ARGS] [-k PER_ARG]
# -B adds a second binary (for instance an older build) as a row of its own.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bins=("$root/build/tarvind")
repeat=5
n=1000000
k=3
while getopts "b:B:r:n:k:h" opt; do
  case $opt in
    b) bins[0]=$OPTARG ;;
    B) bins+=("$OPTARG") ;;
    r) repeat=$OPTARG ;;
    n) n=$OPTARG ;;
    k) k=$OPTARG ;;
    *) echo "usage: $0 [-b BIN] [-B OTHER_BIN] [-r REPEAT] [-n ARGS] [-k PER_ARG]" >&2; exit 2 ;;
  esac
done
for b in "${bins[@]}"; do
  [ -x "$b" ] || { echo "no executable tarvind at $b" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time) for the peak size" >&2; exit 1; }
gen="$here/out/gen"
mkdir -p "$gen"
f="$gen/random_${n}_${k}.af"
[ -s "$f" ] || python3 "$here/gen.py" random "$n" "$k" --seed 5 --i23 -o "$f"
attacks=$(grep -c '^[0-9]' "$f")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/read_loop" "$here/read_loop.c" || exit 1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$tmp/loop"
for _ in $(seq "$repeat"); do
  "$tmp/read_loop" "$f" 2>&1 >/dev/null | sed -n 's/^loop: \([0-9]*\)ms/\1/p' >>"$tmp/loop"
done
loop_ms=$(median <"$tmp/loop")

echo "file $f: $(stat -c %s "$f") bytes, $attacks attacks"
printf 'binary\tpeak_rss_kb\tbytes_per_attack\tparsing_ms\tloop_ms\n'
for b in "${bins[@]}"; do
  : >"$tmp/p"; : >"$tmp/m"
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f 'rss %M' "$b" -p SE-GR -f "$f" >/dev/null 2>"$tmp/err"
    sed -n 's/^runtime parsing:\t\([0-9]*\)ms/\1/p' "$tmp/err" >>"$tmp/p"
    sed -n 's/^rss \([0-9]*\)/\1/p' "$tmp/err" >>"$tmp/m"
  done
  rss=$(median <"$tmp/m")
  printf '%s\t%s\t%s\t%s\t%s\n' "$b" "$rss" "$(awk -v r="$rss" -v m="$attacks" 'BEGIN { printf "%.1f", r * 1024 / m }')" \
    "$(median <"$tmp/p")" "$loop_ms"
done
