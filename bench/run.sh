#!/usr/bin/env bash
# Runs tarvind over the shared benchmark instances and a few generated ones
# and appends one TSV row per run to bench/out/results.tsv. See README.md.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

bin="$root/build/tarvind"
tasks="EE-GR SE-PR DC-PR EE-ST"
inst_dir="$root/../shared/benchmarks/instances"
families=""
limit=60
out="$here/out/results.tsv"
extra=()
use_shared=1
use_gen=1
use_pred=0
max_args=0

usage() {
  cat <<EOF
usage: $0 [-b BIN] [-p "TASKS"] [-i DIR] [-f "FAMILIES"] [-n MAX_ARGS]
          [-t SECONDS] [-o FILE] [-x ARG]... [-P] [-G] [-S]
  -b  tarvind binary (default: build/tarvind)
  -p  tasks, blank-separated (default: "$tasks")
  -i  directory of shared instances, one subdirectory per family
      (default: $inst_dir; skipped when missing)
  -f  only these families, blank-separated (default: all)
  -n  skip instances with more arguments than this (default: no limit)
  -t  timeout per run in seconds (default: $limit)
  -o  TSV file to append to (default: bench/out/results.tsv)
  -x  extra argument for every tarvind run, repeatable (e.g. -x -H -x "indeg")
  -P  give DC runs a generated prediction file (-pred)
  -G  no generated instances    -S  no shared instances
EOF
  exit 2
}

while getopts "b:p:i:f:n:t:o:x:PGSh" opt; do
  case $opt in
    b) bin=$OPTARG ;;
    p) tasks=$OPTARG ;;
    i) inst_dir=$OPTARG ;;
    f) families=$OPTARG ;;
    n) max_args=$OPTARG ;;
    t) limit=$OPTARG ;;
    o) out=$OPTARG ;;
    x) extra+=("$OPTARG") ;;
    P) use_pred=1 ;;
    G) use_gen=0 ;;
    S) use_shared=0 ;;
    *) usage ;;
  esac
done

[ -x "$bin" ] || { echo "no executable tarvind at $bin" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
work="$here/out"
mkdir -p "$work/gen" "$(dirname "$out")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The first line of a bare run names the build.
version=$("$bin" 2>/dev/null | head -n 1)
timer=""
[ -x /usr/bin/time ] && timer=/usr/bin/time

# ---------------------------------------------------------------- instances

instances=()
if [ "$use_shared" = 1 ] && [ -d "$inst_dir" ]; then
  for d in "$inst_dir"/*/; do
    fam=$(basename "$d")
    if [ -n "$families" ] && [[ " $families " != *" $fam "* ]]; then continue; fi
    for f in "$d"*.apx; do [ -e "$f" ] && instances+=("$f"); done
  done
fi
if [ "$use_gen" = 1 ]; then
  gen() { local name=$1; shift; [ -s "$work/gen/$name.apx" ] || python3 "$here/gen.py" "$@" -o "$work/gen/$name.apx"; instances+=("$work/gen/$name.apx"); }
  gen random_200_2_s1 random 200 2 --self 0.05 --seed 1
  gen random_1000_3_s2 random 1000 3 --self 0.02 --seed 2
  gen random_5000_2_s3 random 5000 2 --seed 3
  gen chain_1000_lower chain 1000 --towards lower
  gen chain_1000_higher chain 1000 --towards higher
  gen chain_20000_lower chain 20000 --towards lower
fi
[ ${#instances[@]} -gt 0 ] || { echo "no instances" >&2; exit 1; }

manifest="$inst_dir/../MANIFEST.tsv"

# Query for DC/DS: the one the shared manifest names, else the first argument.
query_of() {
  local f=$1 q=""
  if [ -f "$manifest" ]; then
    local rel=${f#"$inst_dir"/}
    q=$(awk -F'\t' -v p="instances/$rel" -v key="query argument given by the source .af: " '
      $1 == p { n = index($11, key); if (n) { s = substr($11, n + length(key)); sub(/[;, ].*/, "", s); print s } }' "$manifest")
  fi
  [ -n "$q" ] || q=$(grep -m 1 '^arg(' "$f" | sed -e 's/^arg(//' -e 's/).*$//')
  printf '%s' "$q"
}

arg_count() { grep -c '^arg(' "$1"; }

# ---------------------------------------------------------------- runs

if [ ! -s "$out" ]; then
  printf 'version\tcommand\tinstance\tstatus\twall_ms\tpeak_rss_kb\tparsing_ms\theuristic_ms\talgorithm_ms\tbacktracks\textensions\tanswer\n' >"$out"
fi

field() {  # value of a "runtime NAME:\tNms" line on stderr, first one only
  sed -n "s/^runtime $1:\t\([0-9.]*\)ms.*/\1/p" "$tmp/err" | head -n 1
}

rows=0
for f in "${instances[@]}"; do
  if [ "$max_args" -gt 0 ] && [ "$(arg_count "$f")" -gt "$max_args" ]; then continue; fi
  inst=${f#"$inst_dir"/}
  inst=${inst#"$root"/}
  for task in $tasks; do
    cmd=("$bin" -p "$task" -f "$f" -fo apx)
    case $task in
      DC-*|DS-*) cmd+=(-a "$(query_of "$f")") ;;
    esac
    if [ "$use_pred" = 1 ] && [[ $task == DC-* ]]; then
      pred="$work/gen/$(basename "$f" .apx).pred"
      [ -s "$pred" ] || python3 "$here/gen.py" pred "$f" --seed 7 -o "$pred"
      cmd+=(-pred "$pred")
    fi
    cmd+=("${extra[@]+"${extra[@]}"}")

    start=$(date +%s%N)
    if [ -n "$timer" ]; then
      "$timer" -f %M -o "$tmp/rss" timeout -k 5 "$limit" "${cmd[@]}" >"$tmp/out" 2>"$tmp/err"
    else
      timeout -k 5 "$limit" "${cmd[@]}" >"$tmp/out" 2>"$tmp/err"
    fi
    rc=$?
    end=$(date +%s%N)
    wall=$(( (end - start) / 1000000 ))

    rss=""
    [ -n "$timer" ] && rss=$(tail -n 1 "$tmp/rss" | tr -dc '0-9')
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then status=timeout
    elif [ $rc -ne 0 ]; then status="exit$rc"
    elif grep -q '^Fail: ' "$tmp/err"; then status=fail
    else status=ok
    fi
    backtracks=$(sed -n 's/^Number of backtracks: *//p' "$tmp/out" | tail -n 1)
    exts=$(sed -n 's/^Number of Extensions: *//p' "$tmp/out" | tail -n 1)
    # Long answers (extension lists) are kept as a digest for comparisons.
    answer=$(tail -n 1 "$tmp/out" | tr -d '\t\r')
    if [ ${#answer} -gt 40 ]; then answer="md5:$(printf '%s' "$answer" | md5sum | cut -c1-12) len=${#answer}"; fi
    [ $status = fail ] && answer=$(grep -m 1 '^Fail: ' "$tmp/err" | tr -d '\t\r' | cut -c1-80)

    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
      "$version" "${cmd[*]#"$root"/}" "$inst" "$status" "$wall" "$rss" \
      "$(field parsing)" "$(field heuristic)" "$(field algorithm)" \
      "$backtracks" "$exts" "$answer" >>"$out"
    rows=$((rows + 1))
    printf '%-9s %-6s %7s ms  %s\n' "$task" "$status" "$wall" "$inst" >&2
  done
done
echo "$rows rows appended to $out" >&2
