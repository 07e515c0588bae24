#!/usr/bin/env bash
# The dynamic workload (bench/dynamic_bench.c) on shared instances, in every
# mode: incremental (one IPAFAIR solver), from scratch at every solve, one
# CLI process per query, and through the Python module. Prints a Markdown
# table of wall seconds (harness included) with the speed-ups of the
# incremental run, after checking that every mode gave the same answers.
#
#   bench/dynamic.sh [-b BUILD] [-s SEED] [-r ROUNDS] [-n] [INSTANCE.apx ...]
#     -r  fewer rounds than 64 (the first ones of the same sequence), for
#         frameworks where every query is hard
#     -n  no CLI runs (they take longest)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build seed=1 cli=1
while getopts "b:s:r:n" o; do
  case $o in
    b) build=$OPTARG ;;
    s) seed=$OPTARG ;;
    r) export DYNAMIC_BENCH_ROUNDS=$OPTARG ;;
    n) cli=0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
shared=../shared/benchmarks/instances
[ -d "$shared" ] || shared=/work/shared/benchmarks/instances
if [ $# -eq 0 ]; then
  set -- "$shared"/iccma-ba/A-1-BA_60_70_3.apx "$shared"/iccma-planning/A-1-ferry2.pfile-L2-C1-05.pddl.3.cnf.apx \
    "$shared"/misc/hagen-example_cmsat.apx "$shared"/iccma-stb/A-2-stb_428_430.apx \
    "$shared"/iccma-admbuster/A-1-admbuster_1000.apx "$shared"/afgen/n100p5q2.apx
fi
out=bench/out/dynamic
mkdir -p "$out"
cc -O2 -std=c99 -Wall -Wextra -Iinclude bench/dynamic_bench.c -L"$build" -ltarvind \
  -Wl,-rpath,"$PWD/$build" -o "$out/dynamic_bench"
echo "| instance | args | attacks | inc s | scratch s | CLI s | Python s | inc vs CLI | inc vs scratch |"
echo "|---|---|---|---|---|---|---|---|---|"
for apx in "$@"; do
  name=$(basename "$apx" .apx)
  af="$out/$name.af"
  python3 bench/apx_to_i23.py "$apx" "$af"
  n=$(head -1 "$af" | awk '{print $3}')
  m=$(($(wc -l <"$af") - 1))
  inc=$("$out/dynamic_bench" inc "$af" "$seed")
  scr=$("$out/dynamic_bench" scratch "$af" "$seed")
  py=$(PYTHONPATH="$build/python" python3 bench/dynamic.py "$af" "$seed")
  cl="-	-	-	-"
  [ "$cli" = 1 ] && cl=$("$out/dynamic_bench" cli "$af" "$seed" "$build/tarvind")
  for line in "$scr" "$py" "$cl"; do
    d=$(echo "$line" | cut -f4)
    if [ "$d" != "-" ] && [ "$d" != "$(echo "$inc" | cut -f4)" ]; then
      echo "answers differ on $name: $inc / $line" >&2
      exit 1
    fi
  done
  ti=$(echo "$inc" | cut -f2) ts=$(echo "$scr" | cut -f2) tp=$(echo "$py" | cut -f2) tc=$(echo "$cl" | cut -f2)
  rc=$([ "$tc" = "-" ] && echo "-" || awk -v a="$tc" -v b="$ti" 'BEGIN { printf "%.1f", a / b }')
  rs=$(awk -v a="$ts" -v b="$ti" 'BEGIN { printf "%.1f", a / b }')
  echo "| $name | $n | $m | $ti | $ts | $tc | $tp | $rc | $rs |"
done
