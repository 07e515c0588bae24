#!/usr/bin/env bash
# Median CPU time (user + system: steadier than wall time on a shared
# machine) of the labelling search on a few shared instances, for EE-PR,
# EE-ST and DC-PR. The binaries take turns run by run, so a change of load
# hits them alike. One row per case and binary.
# Usage: RUNS=5 bench/core.sh BINARY [BINARY...]
#        MEASURE=instructions bench/core.sh ...   (valgrind's instruction
#        count of one run instead: repeatable whatever the load; slow, so
#        only the cases under a second are run)
# Instances from ../shared/benchmarks, or $TARVIND_INSTANCES.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
inst=${TARVIND_INSTANCES:-$here/../../shared/benchmarks/instances}
runs=${RUNS:-5}
cases=(
  "EE-PR afgen/n128p5q2_ve -"
  "EE-PR iccma-ba/A-1-BA_60_70_3 -"
  "EE-PR afgen/n160p5q2_ve -"
  "EE-ST afgen/n160p5q2_ve -"
  "EE-ST iccma-result/Medium-result-b1 -"
  "EE-ST afgen/n160p3q24e -"
  "DC-PR afgen/n224p5q2_ve 23"
  "DC-PR afgen/n256p5q2_e 199"
  "DC-PR afgen/n384p5q2_vh 72"
)
TIMEFORMAT='%U %S'
if [ "${MEASURE:-cpu}" = instructions ]; then
  printf 'task\tinstance\tbinary\tinstructions\n'
  for c in "${cases[@]}"; do
    read -r task name arg <<<"$c"
    case "$name" in afgen/n160p3q24e | afgen/n384p5q2_vh) continue ;; esac
    args=(-p "$task" -f "$inst/$name.apx")
    [ "$arg" != - ] && args+=(-a "$arg")
    for bin in "$@"; do
      n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "${args[@]}" 2>&1 >/dev/null |
        awk '/Collected/ {print $4}')
      printf '%s\t%s\t%s\t%s\n' "$task" "$name" "$bin" "$n"
    done
  done
  exit 0
fi
printf 'task\tinstance\tbinary\tmedian_cpu_s\n'
for c in "${cases[@]}"; do
  read -r task name arg <<<"$c"
  args=(-p "$task" -f "$inst/$name.apx")
  [ "$arg" != - ] && args+=(-a "$arg")
  declare -A times=()
  for _ in $(seq "$runs"); do
    for bin in "$@"; do
      t=$( { time "$bin" "${args[@]}" >/dev/null 2>&1 || true; } 2>&1 )
      times[$bin]+="$(awk '{printf "%d", ($1 + $2) * 1000}' <<<"$t") "
    done
  done
  for bin in "$@"; do
    med=$(tr ' ' '\n' <<<"${times[$bin]}" | grep . | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)] / 1000}')
    printf '%s\t%s\t%s\t%s\n' "$task" "$name" "$bin" "$med"
  done
  unset times
done
