#!/usr/bin/env bash
# `-a '*'` of two builds on every shared framework (MANIFEST.tsv) and the
# tasks DC-CO, DC-ST, DS-ST, DS-PR: the same lines on standard output (or
# both out of time), and each build's wall time. One line per case; a
# summary last. Exit status 1 when any output differs.
#   bench/all_args_pair.sh BEFORE AFTER [-t SECONDS] [-k TASK,...] [FILE...]
#   SHARED_BENCHMARKS=DIR (default ../../shared/benchmarks from here)
set -u
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [-t S] [-k TASKS] [FILE...]" >&2; exit 2; }
a=$1 b=$2
shift 2
limit=60 tasks="DC-CO,DC-ST,DS-ST,DS-PR"
while [ $# -gt 0 ]; do
  case $1 in
    -t) limit=$2; shift 2 ;;
    -k) tasks=$2; shift 2 ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
shared=${SHARED_BENCHMARKS:-$here/../../shared/benchmarks}
if [ $# -gt 0 ]; then files=("$@"); else
  mapfile -t files < <(awk -F'\t' 'NR > 1 { print d "/" $1 }' d="$shared" "$shared/MANIFEST.tsv")
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
now() { date +%s.%N; }
differ=0 cases=0
printf '%-40s %-6s %10s %10s %s\n' framework task before_s after_s same
for f in "${files[@]}"; do
  for t in ${tasks//,/ }; do
    cases=$((cases + 1))
    s=$(now); timeout "$limit" "$a" -p "$t" -f "$f" -a '*' >"$tmp/a" 2>/dev/null; ra=$?; e=$(now)
    ta=$(echo "$e - $s" | bc)
    s=$(now); timeout "$limit" "$b" -p "$t" -f "$f" -a '*' >"$tmp/b" 2>/dev/null; rb=$?; e=$(now)
    tb=$(echo "$e - $s" | bc)
    [ $ra = 124 ] && ta=">$limit"
    [ $rb = 124 ] && tb=">$limit"
    same=yes
    if [ $ra = 124 ] || [ $rb = 124 ]; then same=open
    elif ! cmp -s "$tmp/a" "$tmp/b" || [ $ra != $rb ]; then same=NO; differ=$((differ + 1)); fi
    printf '%-40s %-6s %10s %10s %s\n' "$(basename "$f")" "$t" "$ta" "$tb" "$same"
  done
done
echo "$cases cases, $differ differ"
[ $differ = 0 ]
