#!/usr/bin/env bash
# The encoding's floor on a framework (bench/encode_floor.c: CaDiCaL fed the
# attack clauses only, one solve), beside tarvind's DS-PR and SE-PR runs on
# it with their encode time and peak memory.
#   bench/encode_floor.sh [-b BUILD] FILE.i23
#   e.g. python3 bench/families.py symmetric 1000000 -o /tmp/s1m.i23 && bench/encode_floor.sh /tmp/s1m.i23
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
[ "${1:-}" = -b ] && { build=$2; shift 2; }
f=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/floor" "$here/encode_floor.c" -lcadical -lstdc++ -lm
"$tmp/floor" "$f"
for t in DS-PR SE-PR; do
  /usr/bin/time -f "$t wall_s %e peak_kb %M" "$build/tarvind" -p "$t" -f "$f" -a 1 -d 1 2>"$tmp/err" >/dev/null || true
  echo "$(grep -E "^$t wall" "$tmp/err") $(grep -E "encode_ms|sat_variables|sat_clauses" "$tmp/err" | tr '\n' ' ')"
done
