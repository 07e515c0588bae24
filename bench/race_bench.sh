#!/usr/bin/env bash
# The lab's own cost: RUNS runs (default 1000) of a solver that answers at
# once, --jobs 2, against the same commands under `xargs -P 2`; then BIG runs
# (default 10000) in one table, and merging that table again.
#   bench/race_bench.sh [RUNS] [BIG]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-1000}
big=${2:-10000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '#!/bin/sh\necho YES\n' >"$tmp/quick"
chmod +x "$tmp/quick"
printf 'arg(a).\narg(b).\natt(a,b).\n' >"$tmp/f.apx"

now() { date +%s.%N; }
calc() { python3 -c "print($1)"; }
secs() { calc "$2 - $1"; }

t0=$(now)
seq "$runs" | xargs -P 2 -I{} "$tmp/quick" -p DC-PR -f "$tmp/f.apx" -fo apx -a a >/dev/null
t1=$(now)
"$here/race" --solver quick="$tmp/quick" --instances "$tmp/f.apx" --tasks DC-PR \
  --repeat "$runs" --jobs 2 --quiet --out "$tmp/r1"
t2=$(now)
base=$(secs "$t0" "$t1")
lab=$(secs "$t1" "$t2")
solved=$(grep -c ',solved,' "$tmp/r1/runs.csv")
printf 'runs %d, jobs 2: xargs %.3f s, race %.3f s (outputs and plots included), %d solved\n' \
  "$runs" "$base" "$lab" "$solved"
printf 'lab overhead per run: %.2f ms\n' "$(calc "($lab - $base) * 2 * 1000 / $runs")"

timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -f 'lab peak memory: %M KB' -o "$tmp/mem")
t3=$(now)
"${timer[@]}" "$here/race" --solver quick="$tmp/quick" --instances "$tmp/f.apx" --tasks DC-PR,DS-PR \
  --repeat $((big / 2)) --jobs 4 --quiet --out "$tmp/r2"
t4=$(now)
rows=$(($(wc -l <"$tmp/r2/runs.csv") - 1))
printf '%d runs, jobs 4: %.3f s\n' "$rows" "$(secs "$t3" "$t4")"
[ -s "$tmp/mem" ] && cat "$tmp/mem"
t5=$(now)
"$here/race" --merge "$tmp/r2" --quiet --out "$tmp/r3"
t6=$(now)
printf 'merge and summary of %d rows: %.3f s\n' "$rows" "$(secs "$t5" "$t6")"
