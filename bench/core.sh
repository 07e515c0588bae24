#!/usr/bin/env bash
# Median wall time of 5 runs of the labelling search on a few shared
# instances, for EE-PR, EE-ST and DC-PR; one row per case and binary.
# Usage: bench/core.sh BINARY [BINARY...]   (instances from ../shared/benchmarks)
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
printf 'task\tinstance\tbinary\tmedian_s\n'
for c in "${cases[@]}"; do
  read -r task name arg <<<"$c"
  for bin in "$@"; do
    args=(-p "$task" -f "$inst/$name.apx")
    [ "$arg" != - ] && args+=(-a "$arg")
    times=()
    for _ in $(seq "$runs"); do
      s=$(date +%s%N)
      "$bin" "${args[@]}" >/dev/null 2>&1 || true
      e=$(date +%s%N)
      times+=("$(( (e - s) / 1000000 ))")
    done
    med=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    printf '%s\t%s\t%s\t%s\n' "$task" "$name" "$bin" "$(awk -v m="$med" 'BEGIN {printf "%.3f", m / 1000}')"
  done
done
