#!/usr/bin/env bash
# Credulous complete queries that end in the split on the defenders: the
# dense afgen frameworks of ../shared/benchmarks (when there) with their
# reference queries, and random frameworks of bench/gen.py (250 and 350
# arguments, 8 to 60 attacks each, seeds 1-3, queries a1, a7, a13). Prints
# per binary the solver's conflicts (-d 1) and the wall seconds summed over
# the cases every binary answered with over 4000 conflicts, and the
# timeouts; answers that disagree are listed and make the script fail.
# Conflicts, unlike times, do not move with the machine's load; the
# binaries take turns on each case, so its drift falls on all alike.
#   bench/dc_split.sh [-t SECONDS] [-j JOBS] BIN [BIN ...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
shared="$here/../../shared/benchmarks/instances/afgen"
limit=20 jobs=8
while getopts "t:j:" opt; do
  case $opt in
    t) limit=$OPTARG ;; j) jobs=$OPTARG ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-t S] [-j N] BIN [BIN ...]" >&2; exit 2; }
for b in "$@"; do [ -x "$b" ] || { echo "no executable tarvind at $b" >&2; exit 1; }; done
command -v parallel >/dev/null || { echo "needs GNU parallel" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for q in n384p5q2_vh:72 n448p5q2_vh:27 n512p5q2_vh:290; do
  f="$shared/${q%%:*}.apx"
  [ -f "$f" ] && echo "$f ${q##*:}"
done > "$tmp/cases"
for n in 250 350; do
  for k in 8 15 30 60; do
    for s in 1 2 3; do
      f="$tmp/r${n}_${k}_$s.apx"
      python3 "$here/gen.py" random "$n" "$k" --self 0.02 --seed "$s" -o "$f"
      for a in a1 a7 a13; do echo "$f $a"; done
    done
  done
done >> "$tmp/cases"

cat > "$tmp/one.sh" <<'EOF'
#!/usr/bin/env bash
# INDEX BIN LIMIT FILE ARG -> index case answer conflicts milliseconds
t0=$(date +%s%N)
out=$(timeout "$3" "$2" --engine sat -p DC-CO -f "$4" -a "$5" -d 1 2>&1)
t1=$(date +%s%N)
a=$(echo "$out" | grep -E "^(YES|NO)$" | head -1)
c=$(echo "$out" | awk '$2 == "sat_conflicts" {print $3}')
echo "$1 $(basename "$4" .apx):$5 ${a:-TO} ${c:-0} $(((t1 - t0) / 1000000))"
EOF
chmod +x "$tmp/one.sh"
for ((i = 1; i <= $#; i++)); do echo "$i ${!i}"; done > "$tmp/bins"
parallel -j "$jobs" --colsep ' ' "$tmp/one.sh" {3} {4} "$limit" {1} {2} \
  :::: "$tmp/cases" :::: "$tmp/bins" > "$tmp/out"

python3 - "$tmp" "$@" <<'EOF'
import sys
tmp, bins = sys.argv[1], sys.argv[2:]
runs = [{} for _ in bins]
for l in open(f"{tmp}/out"):
    i, c, a, n, ms = l.split()
    runs[int(i) - 1][c] = (a, int(n), int(ms) / 1000)
cases = [c for c in sorted(runs[0])
         if all(r[c][0] != "TO" and r[c][1] > 4000 for r in runs)]
bad = [c for c in runs[0] if len({r[c][0] for r in runs} - {"TO"}) > 1]
print("| binary | cases | conflicts | seconds | timeouts |")
print("|---|---|---|---|---|")
for b, r in zip(bins, runs):
    print(f"| {b} | {len(cases)} | {sum(r[c][1] for c in cases)} | "
          f"{sum(r[c][2] for c in cases):.1f} | {sum(v[0] == 'TO' for v in r.values())} |")
for c in bad:
    print("DISAGREE", c, [r[c] for r in runs])
sys.exit(1 if bad else 0)
EOF
