#!/usr/bin/env bash
# Reading compressed input: the "runtime parsing" lap of SE-GR on one random
# i23 framework (1M arguments, 2M attacks) plain and compressed with gzip, xz
# and bzip2, against the decompression alone (zcat, xzcat, bzcat > /dev/null).
# Medians over REPEAT runs.
#   bench/read_compressed.sh [-b BIN] [-r REPEAT]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin="$root/build/tarvind"
repeat=3
while getopts "b:r:h" opt; do
  case $opt in
    b) bin=$OPTARG ;;
    r) repeat=$OPTARG ;;
    *) echo "usage: $0 [-b BIN] [-r REPEAT]" >&2; exit 2 ;;
  esac
done
gen="$here/out/gen"
mkdir -p "$gen"
f="$gen/random_1000000_2.af"
[ -s "$f" ] || python3 "$here/gen.py" random 1000000 2 --seed 5 --i23 -o "$f"
[ -s "$f.gz" ] || gzip -kf "$f"
[ -s "$f.xz" ] || xz -kfT1 "$f"
[ -s "$f.bz2" ] || bzip2 -kf "$f"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
parsing() { "$bin" -p SE-GR -f "$1" 2>&1 >/dev/null | sed -n 's/^runtime parsing:\t\([0-9]*\)ms/\1/p'; }
base=$(for _ in $(seq "$repeat"); do parsing "$f"; done | median)
printf 'input\tparsing_ms\tdecompress_ms\tplain_parsing_ms\textra_ms\n'
printf 'plain\t%s\t0\t%s\t0\n' "$base" "$base"
for c in gz:zcat xz:xzcat bz2:bzcat; do
  ext=${c%%:*}; tool=${c#*:}
  p=$(for _ in $(seq "$repeat"); do parsing "$f.$ext"; done | median)
  d=$(for _ in $(seq "$repeat"); do ms "$tool" "$f.$ext"; done | median)
  printf '%s\t%s\t%s\t%s\t%s\n' "$ext" "$p" "$d" "$base" $((p - base - d))
done
