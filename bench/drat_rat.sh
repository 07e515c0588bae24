#!/usr/bin/env bash
# RAT checks in tarvind-check: N unit lemmas on fresh variables (each RAT,
# none RUP) in front of a valid proof of EE-ST on examples/odd_cycle.apx;
# wall time of one check per N, and its verdict. With -k rup the N lemmas
# are one long RUP clause repeated, so that every check meets a conflict at
# the head of a long watch list.
#   bench/drat_rat.sh [-c CHECK] [-t TARVIND] [-k rat|rup] [N...]   (default N: 40000 80000 160000)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
check="$root/build/tarvind-check"
tarvind="$root/build/tarvind"
kind=rat
while getopts "c:t:k:h" opt; do
  case $opt in
    c) check=$OPTARG ;;
    t) tarvind=$OPTARG ;;
    k) kind=$OPTARG ;;
    *) echo "usage: $0 [-c CHECK] [-t TARVIND] [-k rat|rup] [N...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 40000 80000 160000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
apx="$root/examples/odd_cycle.apx"
"$tarvind" -p EE-ST -f "$apx" --certify "$work/cert" >/dev/null 2>&1 || { echo "tarvind --certify failed" >&2; exit 1; }
cp "$work/cert/no_other.drat" "$work/valid.drat"
printf 'lemmas\tproof_bytes\tcheck_ms\tverdict\n'
for n in "$@"; do
  # Variables from 100 on: beyond the CNF's, so every lemma is RAT only;
  # or (rup) the CNF's three variables and fresh ones, implied by the CNF.
  awk -v n="$n" -v kind="$kind" 'BEGIN {
    for (i = 0; i < n; ++i)
      if (kind == "rup") print "-3 1 2 4 5 6 7 8 9 10 11 12 13 14 0"; else print 100 + i, 0 }' >"$work/cert/no_other.drat"
  cat "$work/valid.drat" >>"$work/cert/no_other.drat"
  s=$(date +%s%N)
  verdict=$("$check" -p EE-ST -f "$apx" "$work/cert" 2>&1 | head -n1)
  e=$(date +%s%N)
  printf '%s\t%s\t%s\t%s\n' "$n" "$(stat -c %s "$work/cert/no_other.drat")" $(( (e - s) / 1000000 )) "$verdict"
done
