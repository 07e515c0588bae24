#!/usr/bin/env bash
# Flat ABA on the ICCMA'23 generator's grid (bench/aba_gen.py grid: N atoms
# x assumption ratio {0.1, 0.3} x rules per head {5, 10} x body size
# {5, 10}), several seeds: SE-PR, then DC-CO and DC-PR on an assumption of
# the SE-PR extension found by AFTER (the question the extension already
# answers) and DC-CO on one outside it. Per case and build: wall seconds
# (">T" out of time) and the loop rounds of -d 1, and whether the answers
# agree. A Markdown table on stdout. With -g "RATIO RULES BODY", one shape
# instead of the grid: `aba_gen.py N --ratio RATIO --rules RULES --body BODY
# --seed SEED` per size and seed (the file aba_N_RATIO_RULES_BODY_sSEED).
# With -p, a question AFTER does not finish is asked again through
# aba_probe.cpp (built against the libtarvind.a beside AFTER), which gives
# the loop rounds it had taken by the deadline: ">10 (R)".
#   bench/aba_grid.sh BEFORE AFTER [-t SECONDS] [-s "SIZES"] [-r "SEEDS"] [-g SHAPE] [-p]
#   defaults: -t 10 -s "5000 20000" -r "1 2"
set -u
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [-t S] [-s SIZES] [-r SEEDS]" >&2; exit 2; }
a=$1 b=$2
shift 2
limit=10 sizes="5000 20000" seeds="1 2" shape="" probe=""
while getopts "t:s:r:g:p" opt; do
  case $opt in t) limit=$OPTARG ;; s) sizes=$OPTARG ;; r) seeds=$OPTARG ;; g) shape=$OPTARG ;; p) probe=1 ;; *) exit 2 ;; esac
done
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes_csv=$(echo "$sizes" | tr ' ' ',')
if [ -n "$probe" ]; then
  g++ -std=c++17 -O2 -I"$here/../src" -o "$tmp/probe" "$here/aba_probe.cpp" "$(dirname "$b")/libtarvind.a" -lcadical || exit 1
fi
# bin file task [query] -> "seconds rounds answer"
run() {
  local t0 t1 st q=()
  [ -n "${4:-}" ] && q=(-a "$4")
  t0=$(date +%s%N)
  timeout "$limit" "$1" -p "$3" -f "$2" "${q[@]}" -d 1 >"$tmp/out" 2>"$tmp/err"
  st=$?
  t1=$(date +%s%N)
  if [ $st = 124 ]; then echo ">$limit - open"; return; fi
  echo "$(echo "scale=2; ($t1 - $t0) / 1000000000" | bc) $(awk '/^stat loop_rounds/ {print $3}' "$tmp/err" | tail -1) $(head -1 "$tmp/out" | cut -c1-3)"
}
echo "| file | seed | task | query | before s | before rounds | after s | after rounds | same |"
echo "|---|---|---|---|---|---|---|---|---|"
for seed in $seeds; do
  mkdir -p "$tmp/g$seed"
  if [ -n "$shape" ]; then
    read -r ratio rules body <<<"$shape"
    for n in $sizes; do
      python3 "$here/aba_gen.py" "$n" --ratio "$ratio" --rules "$rules" --body "$body" --seed "$seed" \
        -o "$tmp/g$seed/aba_${n}_${ratio}_${rules}_${body}_s$seed.aba"
    done
  else
    python3 "$here/aba_gen.py" grid "$tmp/g$seed" --sizes "$sizes_csv" --seed "$seed"
  fi
  for f in "$tmp/g$seed"/*.aba; do
    timeout "$limit" "$b" -p SE-PR -f "$f" >"$tmp/se" 2>/dev/null
    ext=$(sed -n 's/^w //p' "$tmp/se" | head -1)
    inside=$(echo "$ext" | awk '{print $(int(NF/2)+1)}')
    k=$(awk '/^a / {n++} END {print n}' "$f")
    outside=""
    for ((x = 1; x <= k; x++)); do case " $ext " in *" $x "*) ;; *) outside=$x; break ;; esac; done
    cases=("SE-PR|")
    [ -n "$inside" ] && cases+=("DC-CO|$inside" "DC-PR|$inside")
    [ -n "$outside" ] && cases+=("DC-CO|$outside")
    for c in "${cases[@]}"; do
      t=${c%%|*} q=${c#*|}
      read -r sa ra aa <<<"$(run "$a" "$f" "$t" "$q")"
      read -r sb rb ab <<<"$(run "$b" "$f" "$t" "$q")"
      if [ "$ab" = open ] && [ -n "$probe" ]; then
        # shellcheck disable=SC2086
        rb="($("$tmp/probe" "$f" "$t" $q "$limit" | cut -d' ' -f2))"
      fi
      same=yes
      if [ "$aa" = open ] || [ "$ab" = open ]; then same=-; elif [ "$aa" != "$ab" ]; then same=NO; fi
      [ "$t" = SE-PR ] && same=-  # any preferred extension is right
      echo "| $(basename "$f" .aba) | $seed | $t | ${q:--} | $sa | ${ra:-0} | $sb | ${rb:-0} | $same |"
    done
  done
done
