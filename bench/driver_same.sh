#!/usr/bin/env bash
# Two builds of tarvind on the same command lines: the examples, the test
# fixtures and small generated frameworks in APX and i23, every task,
# engine default/sat/search, with and without -d 1 and --dot. Standard
# output and the exit status must be the same byte for byte; standard error
# too, but for the timing lines and the -d statistics lines (the "stat ..."
# lines, the "sat: ..." lines older builds wrote, and the search's counts
# that -d used to put there on i23 input).
#   bench/driver_same.sh BEFORE AFTER [FILE...]
# With FILEs (say the shared instances), those instead of the built-in set.
set -u
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [FILE...]" >&2; exit 2; }
a=$1 b=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in 1 2 3; do
  python3 "$here/gen.py" random 12 2 --seed "$s" -o "$tmp/r$s.apx"
  python3 "$here/gen.py" random 12 2 --seed "$s" --i23 -o "$tmp/r$s.af"
done
noise='^runtime \|^stat \|^sat: \|^Number of '
runs=0 differ=0
if [ $# -gt 0 ]; then files=("$@"); else files=("$root"/examples/* "$root"/tests/fixtures/*.apx "$tmp"/*); fi
for f in "${files[@]}"; do
  case $f in *.aba) continue ;; esac  # abstract frameworks only
  args=$(grep -ho "arg([^)]*)" "$f" 2>/dev/null | head -3 | sed 's/arg(\(.*\))/\1/')
  [ -z "$args" ] && args="1 2 a"
  for t in EE-CO EE-PR EE-ST SE-PR SE-ST SE-GR DC-CO DC-PR DS-PR DC-ST DS-ST DS-CO EE-SST DC-STG DS-ID XX-PR EE-XX; do
    for eng in "" "--engine sat" "--engine search"; do
      for q in $args; do
        for extra in "" "-d 1" "--dot"; do
          runs=$((runs + 1))
          # shellcheck disable=SC2086
          oa=$(timeout 10 "$a" -p $t -f "$f" -a "$q" $eng $extra 2>"$tmp/ea"; echo "status $?")
          # shellcheck disable=SC2086
          ob=$(timeout 10 "$b" -p $t -f "$f" -a "$q" $eng $extra 2>"$tmp/eb"; echo "status $?")
          if [ "$oa" != "$ob" ] || [ "$(grep -v "$noise" "$tmp/ea")" != "$(grep -v "$noise" "$tmp/eb")" ]; then
            differ=$((differ + 1))
            [ $differ -le ${SHOW:-10} ] && echo "differs: -p $t -f $f -a $q $eng $extra"
          fi
        done
      done
    done
  done
done
echo "runs $runs, differing $differ"
[ $differ -eq 0 ]
