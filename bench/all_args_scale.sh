#!/usr/bin/env bash
# Every argument at once as the framework grows: `tarvind -p TASK -f FILE
# -a '*'` (wall time of the process) and the library's accepted() (the call
# alone, through the Python module) on the sparse and symmetric families
# (bench/families.py) at each size, for DC-CO, DC-ST, DS-ST and DS-PR, and
# the fitted growth exponent (least squares of log time on log size; times
# under 20 ms are left out of the fit). Builds are run alternately, pinned
# with taskset when -c is given; a run over the limit is printed ">T" and
# the larger sizes of that case are skipped for that build.
#   bench/all_args_scale.sh [-c CPU] [-t SECONDS] [-s "SIZES"] BUILD...
#   e.g. bench/all_args_scale.sh -c 3 -s "1000 3000 10000 30000 100000" build
set -u
cpu="" limit=60 sizes="1000 3000 10000 30000 100000"
while getopts "c:t:s:" opt; do
  case $opt in c) cpu=$OPTARG ;; t) limit=$OPTARG ;; s) sizes=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-c CPU] [-t S] [-s SIZES] BUILD..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")
cat >"$tmp/lib.py" <<'PY'
import sys, time
import tarvind
path, sem, mode = sys.argv[1:4]
af = tarvind.Framework.from_file(path)
t = time.perf_counter()
tarvind.accepted(af, sem, mode=mode)
print(time.perf_counter() - t)
PY
for fam in sparse symmetric; do
  for n in $sizes; do python3 "$here/families.py" "$fam" "$n" -o "$tmp/$fam-$n.i23"; done
done
echo "| build | face | task | family | $(echo $sizes | sed 's/ / | /g') | exponent |"
echo "|---|---|---|---|$(for _ in $sizes; do printf -- '---|'; done)---|"
for task in DC-CO DC-ST DS-ST DS-PR; do
  sem=${task#*-}
  mode=credulous
  [ "${task%%-*}" = DS ] && mode=sceptical
  for fam in sparse symmetric; do
    for face in cli lib; do
      for b in "$@"; do
        row="" pts="" over=0
        for n in $sizes; do
          if [ $over = 1 ]; then row="$row | -"; continue; fi
          f="$tmp/$fam-$n.i23"
          if [ $face = cli ]; then
            s=$(date +%s%N)
            timeout "$limit" "${pin[@]}" "$b/tarvind" -p "$task" -f "$f" -a '*' >/dev/null 2>&1
            st=$?
            secs=$(echo "scale=4; ($(date +%s%N) - $s) / 1000000000" | bc)
          else
            secs=$(PYTHONPATH="$b/python" timeout "$limit" "${pin[@]}" python3 "$tmp/lib.py" "$f" "$sem" "$mode" 2>/dev/null)
            st=$?
          fi
          if [ $st != 0 ]; then row="$row | >$limit"; over=1; continue; fi
          row="$row | $(printf '%.3f' "$secs")"
          pts="$pts $n:$secs"
        done
        exp=$(python3 -c '
import math, sys
p = [tuple(map(float, x.split(":"))) for x in sys.argv[1:]]
p = [(n, t) for n, t in p if t >= 0.02]
if len(p) < 2: print("-"); sys.exit()
xs = [math.log(n) for n, _ in p]; ys = [math.log(t) for _, t in p]
mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
print("%.2f" % (sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)))
' $pts)
        echo "| $b | $face | $task | $fam$row | $exp |"
      done
    done
  done
done
