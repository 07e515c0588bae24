#!/usr/bin/env bash
# DS-PR on generated random frameworks, where the sceptical preferred loop
# has heavy tails: bench/gen.py random N K (2% self-attacks), seeds 1-3, for
# N in 150 250 350 and K in 8 15 30 60, queries a1 and a7 ("no" cases, most
# of them), and every third argument a0..a60 of two sparse 250-argument
# frameworks, where the hard "yes" cases are. Each binary runs each case
# once under the time limit; the machine's cores are shared by -j runs.
# Prints per binary and answer: cases solved, timeouts and the seconds of
# the solved ones, then the cases where the binaries differ by more than 2x
# or in being solved. Any two answers that disagree are listed and make the
# script fail.
#   bench/ds_tails.sh [-t SECONDS] [-j JOBS] BIN [BIN2]
set -u
here=$(cd "$(dirname "$0")" && pwd)
limit=20 jobs=8
while getopts "t:j:" opt; do
  case $opt in
    t) limit=$OPTARG ;; j) jobs=$OPTARG ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 [-t S] [-j N] BIN [BIN2]" >&2; exit 2; }
for b in "$@"; do [ -x "$b" ] || { echo "no executable tarvind at $b" >&2; exit 1; }; done
command -v parallel >/dev/null || { echo "needs GNU parallel" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for n in 150 250 350; do
  for k in 8 15 30 60; do
    for s in 1 2 3; do
      f="$tmp/r${n}_${k}_$s.apx"
      python3 "$here/gen.py" random "$n" "$k" --self 0.02 --seed "$s" -o "$f"
      echo "$f a1"
      echo "$f a7"
    done
  done
done > "$tmp/cases"
for s in 2 3; do
  for i in $(seq 0 3 60); do echo "$tmp/r250_8_$s.apx a$i"; done
done >> "$tmp/cases"
sort -u "$tmp/cases" -o "$tmp/cases"

cat > "$tmp/one.sh" <<'EOF'
#!/usr/bin/env bash
# BIN LIMIT FILE ARG -> case answer seconds
s=$(date +%s%N)
a=$(timeout "$2" "$1" --engine sat -p DS-PR -f "$3" -a "$4" 2>/dev/null | head -1)
e=$(date +%s%N)
printf "%s:%s %s %.3f\n" "$(basename "$3" .apx)" "$4" "${a:-TO}" "$(echo "($e - $s) / 1000000000" | bc -l)"
EOF
chmod +x "$tmp/one.sh"

i=0
for b in "$@"; do
  i=$((i + 1))
  parallel -j "$jobs" --colsep ' ' "$tmp/one.sh" "$b" "$limit" {1} {2} :::: "$tmp/cases" |
    sort > "$tmp/out$i"
done

python3 - "$tmp" "$#" "$@" <<'EOF'
import sys
tmp, cnt, bins = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
runs = []
for i in range(cnt):
    runs.append({c: (a, float(t)) for c, a, t in (l.split() for l in open(f"{tmp}/out{i + 1}"))})
cases = sorted(runs[0])
print("| binary | answer | solved | seconds |")
print("|---|---|---|---|")
for b, r in zip(bins, runs):
    for ans in ("YES", "NO"):
        got = [t for a, t in r.values() if a == ans]
        print(f"| {b} | {ans} | {len(got)} | {sum(got):.1f} |")
    print(f"| {b} | timeout | {sum(a == 'TO' for a, _ in r.values())} | |")
bad = 0
for c in cases:
    answers = {r[c][0] for r in runs} - {"TO"}
    if len(answers) > 1:
        print("DISAGREE", c, [r[c] for r in runs])
        bad += 1
if cnt == 2:
    print("\nDiffering by more than 2x or in being solved:")
    for c in cases:
        (a1, t1), (a2, t2) = runs[0][c], runs[1][c]
        if (a1 == "TO") != (a2 == "TO") or max(t1, t2) > 2 * min(t1, t2) + 0.1:
            print(f"  {c:16s} {a1:>3s} {t1:7.2f}  {a2:>3s} {t2:7.2f}")
sys.exit(1 if bad else 0)
EOF
