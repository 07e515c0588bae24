#!/usr/bin/env bash
# Certifies the answers of several tasks on each framework of a folder and
# checks every certificate with tarvind-check, then checks that a certificate
# with its proof cut is rejected. Usage: certify_round.sh TARVIND CHECK FIXTURES WORKDIR
set -u
tarvind=$1 check=$2 fixtures=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
passed=0 failed=0
for file in "$fixtures"/*; do
  case $file in
    *.af) arg=1 ;;
    *.tgf) arg=$(head -n1 "$file") ;;
    *) arg=$(sed -n 's/^arg(\(.*\))\.$/\1/p' "$file" | head -n1) ;;
  esac
  for task in EE-PR EE-ST EE-CO EE-AD SE-PR SE-ST DC-PR DC-ST DC-CO DC-AD DS-PR DS-ST DS-CO DS-AD EE-GR; do
    dir=$work/$(basename "$file").$task
    if "$tarvind" -p "$task" -f "$file" -a "$arg" --certify "$dir" >/dev/null 2>"$dir.err" &&
      [ "$("$check" -p "$task" -f "$file" -a "$arg" "$dir" 2>&1)" = VERIFIED ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "not verified: $task $file"
    fi
  done
  # A proof without its last line derives no empty clause.
  dir=$work/$(basename "$file").EE-PR
  sed -i '$d' "$dir/covered.drat"
  if "$check" -p EE-PR -f "$file" "$dir" | grep -q '^REJECTED obligation covered'; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "cut proof not rejected: $file"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
