#!/usr/bin/env bash
# Times the scc ranking on the frameworks where its exchange cascade used to
# be quadratic: SE-PR with the labelling search (the default heuristic ranks
# components; on random attacks either way the search itself runs for
# ages, so it is stopped after 3 s and only the heuristic counts) on chains numbered along and against their attacks and a few
# related shapes, on random attacks either way (big components) and on a
# few real frameworks of ../shared/benchmarks when they are there. Prints a
# Markdown table: "runtime heuristic" and wall ms
# per binary, and whether the answer, the heuristic order and the backtrack
# count agree between the binaries. A binary that times out on one size of a
# shape is not run on the larger ones. Usage:
#   bench/scc_chain.sh [-b BIN] [-B BEFORE_BIN] [-t SECONDS] [-s "SIZES"] [-k "SHAPES"] [-f "FILES"]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin="$root/build/tarvind"
before=""
limit=60
sizes="40000 80000 160000 320000"
shapes="chain-along chain-against two-cycles-along branched-chain chorded-chain hub-paths random-dag-3n random-3n"
shared="$root/../shared/benchmarks/instances"
files="$shared/iccma-admbuster/admbuster_50000.apx $shared/iccma-traffic/a1210993_20150717_0403.gml.80.apx"
while getopts "b:B:t:s:k:f:" opt; do
  case $opt in
    b) bin=$OPTARG ;; B) before=$OPTARG ;; t) limit=$OPTARG ;; s) sizes=$OPTARG ;;
    k) shapes=$OPTARG ;; f) files=$OPTARG ;; *) exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no executable tarvind at $bin" >&2; exit 1; }
[ -z "$before" ] || [ -x "$before" ] || { echo "no executable tarvind at $before" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

gen() {  # shape n -> .af on stdout
  python3 - "$1" "$2" <<'EOF'
import random, sys
shape, n = sys.argv[1], int(sys.argv[2])
out = []
if shape == "chain-along":
    out = [(i, i + 1) for i in range(1, n)]
elif shape == "chain-against":
    out = [(i + 1, i) for i in range(1, n)]
elif shape == "two-cycles-along":  # {1,2} -> {3,4} -> ...
    for j in range(1, n, 2):
        if j + 1 <= n:
            out += [(j, j + 1), (j + 1, j)]
        if j + 2 <= n:
            out.append((j + 1, j + 2))
elif shape == "branched-chain":  # along a chain, every 100th argument also attacks a leaf
    chain, k = [], 1
    while k <= n:
        chain.append(k)
        k += 1
        if len(chain) % 100 == 0 and k <= n:
            out.append((chain[-1], k))
            k += 1
    out += [(a, b) for a, b in zip(chain, chain[1:])]
    out.sort()
elif shape == "chorded-chain":  # a chain with a forward chord every 1000 arguments
    out = [(i, i + 1) for i in range(1, n)]
    out += [(i, i + 7) for i in range(1, n - 7, 1000)]
    out.sort()
elif shape == "hub-paths":  # argument 1 attacks the starts of 8 paths numbered along
    step = (n - 1) // 8
    for p in range(8):
        first = 2 + p * step
        out.append((1, first))
        out += [(i, i + 1) for i in range(first, first + step - 1)]
    out.sort()
elif shape == "random-dag-3n":  # 3n attacks from smaller to larger ids
    rnd = random.Random(n)
    for _ in range(3 * n):
        x, y = rnd.randint(1, n), rnd.randint(1, n)
        if x != y:
            out.append((min(x, y), max(x, y)))
    out.sort()
elif shape == "random-3n":  # 3n attacks between random arguments, either way
    rnd = random.Random(n)
    out = sorted((rnd.randint(1, n), rnd.randint(1, n)) for _ in range(3 * n))
print("p af", n)
print("\n".join(f"{x} {y}" for x, y in out))
EOF
}

# binary file tag seconds -> "heuristic_ms wall_ms", "heuristic_ms timeout"
# when only the search ran out of time, or "timeout"; digest in $tmp/tag.sum
run() {
  local t0 t1 status h
  t0=$(date +%s%N)
  timeout "$4" "$1" -p SE-PR -f "$2" --engine search -d 1 >"$tmp/out" 2>"$tmp/err"
  status=$?
  t1=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    h=$(awk '/^runtime heuristic/ {print $3+0}' "$tmp/err")
    echo "${h:+$h }timeout"
    return
  fi
  # The answer, the heuristic order and the backtrack count: everything but times.
  cat "$tmp/out" "$tmp/err" | grep -v '^runtime' | md5sum >"$tmp/$3.sum"
  echo "$(awk '/^runtime heuristic/ {print $3+0}' "$tmp/err") $(((t1 - t0) / 1000000))"
}

if [ -n "$before" ]; then
  echo "| shape | n | before heuristic ms | before wall ms | after heuristic ms | after wall ms | same answer, order, backtracks |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| shape | n | heuristic ms | wall ms |"
  echo "|---|---|---|---|"
fi
# One row: label, size, file, seconds; skips the before binary when $before_out
# says it timed out on a smaller size of the same shape.
row() {
  local ah aw bh bw same
  read -r ah aw <<<"$(run "$bin" "$3" after "$4")"
  [ "$ah" = timeout ] && aw="-" && ah="> $4 s"
  [ "$aw" = timeout ] && aw="> $4 s"
  if [ -z "$before" ]; then
    echo "| $1 | $2 | $ah | $aw |"
  else
    if [ "$before_out" = timeout ]; then
      bh="(skipped)" bw="-" same="-"
    else
      read -r bh bw <<<"$(run "$before" "$3" before "$4")"
      before_out=$bh
      if [ "$bh" = timeout ]; then
        bh="> $4 s" bw="-" same="-"
      elif [ "$bw" = timeout ] || [ "$aw" = "> $4 s" ]; then
        [ "$bw" = timeout ] && bw="> $4 s"
        same="-"
      elif cmp -s "$tmp/before.sum" "$tmp/after.sum"; then
        same=yes
      else
        same=NO
      fi
    fi
    echo "| $1 | $2 | $bh | $bw | $ah | $aw | $same |"
  fi
  rm -f "$tmp/before.sum" "$tmp/after.sum"
}

for shape in $shapes; do
  before_out=""
  for n in $sizes; do
    f="$tmp/$shape-$n.af"
    gen "$shape" "$n" >"$f"
    secs=$limit
    [ "$shape" = random-3n ] && [ "$limit" -gt 3 ] && secs=3
    row "$shape" "$n" "$f" "$secs"
    rm -f "$f"
  done
done
for f in $files; do
  [ -f "$f" ] || continue
  before_out=""
  row "$(basename "$f" .apx)" "$(grep -c '^arg(' "$f")" "$f" "$limit"
done
