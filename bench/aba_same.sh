#!/usr/bin/env bash
# Two builds of tarvind on flat ABA: the generator's grid (aba_gen.py grid)
# at small sizes, every task of the ABA semantics, DC and DS on a few atoms
# (the first assumption, a middle one, the first derived atom). The answers
# must agree: the YES/NO line, the set of extensions of EE (in any order),
# whether SE finds one (any extension is right), and the exit status. Runs
# out of time in either build are counted apart.
#   bench/aba_same.sh BEFORE AFTER [-t SECONDS] [-s "SIZES"] [-r "SEEDS"]
#   defaults: -t 10 -s "25 100 500 2000" -r "1 2"
set -u
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [-t S] [-s SIZES] [-r SEEDS]" >&2; exit 2; }
a=$1 b=$2
shift 2
limit=10 sizes="25 100 500 2000" seeds="1 2"
while getopts "t:s:r:" opt; do
  case $opt in t) limit=$OPTARG ;; s) sizes=$OPTARG ;; r) seeds=$OPTARG ;; *) exit 2 ;; esac
done
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# bin file task [query] -> the answer in a comparable form, or "open"
answer() {
  local q=() st
  [ -n "${4:-}" ] && q=(-a "$4")
  timeout "$limit" "$1" -p "$3" -f "$2" "${q[@]}" >"$tmp/out" 2>/dev/null
  st=$?
  if [ $st = 124 ]; then echo open; return; fi
  case $3 in
    EE-*) echo "status $st $(sort "$tmp/out" | tr '\n' ' ')" ;;
    SE-*) echo "status $st $(head -c 1 "$tmp/out")" ;;
    *) echo "status $st $(head -1 "$tmp/out")" ;;
  esac
}
runs=0 differ=0 open=0
for seed in $seeds; do
  mkdir -p "$tmp/g$seed"
  python3 "$here/aba_gen.py" grid "$tmp/g$seed" --sizes "$(echo "$sizes" | tr ' ' ',')" --seed "$seed"
  for f in "$tmp/g$seed"/*.aba; do
    k=$(awk '/^a / {n++} END {print n + 0}' "$f")
    queries="1 $((k / 2 + 1)) $((k + 1))"
    cases=()
    for t in EE-PR EE-ST EE-CO SE-PR SE-ST SE-CO SE-GR; do cases+=("$t|"); done
    for t in DC-AD DC-CO DC-PR DC-ST DS-CO DS-PR DS-ST; do
      for q in $queries; do cases+=("$t|$q"); done
    done
    for c in "${cases[@]}"; do
      t=${c%%|*} q=${c#*|}
      runs=$((runs + 1))
      ra=$(answer "$a" "$f" "$t" "$q")
      rb=$(answer "$b" "$f" "$t" "$q")
      if [ "$ra" = open ] || [ "$rb" = open ]; then
        open=$((open + 1))
        [ "$ra" != "$rb" ] && echo "open in one build: $(basename "$f") seed $seed $t ${q:--} (before: ${ra:0:40}, after: ${rb:0:40})"
      elif [ "$ra" != "$rb" ]; then
        differ=$((differ + 1))
        echo "DIFFER: $(basename "$f") seed $seed $t ${q:--}"
      fi
    done
  done
done
echo "$runs runs, $differ differ, $open out of time in a build"
[ "$differ" = 0 ]
