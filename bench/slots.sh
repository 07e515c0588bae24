#!/usr/bin/env bash
# Recycled argument slots: bench/slots_bench.c over the build's
# libtarvind.so (memory every quarter of the cycles, a pair's time before
# and after them), then bench/slots.py through the Python module when it is
# built.
#
#   bench/slots.sh [-b BUILD] [CYCLES [PAIRS]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
while getopts "b:" o; do
  case $o in
    b) build=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
out=bench/out/slots
mkdir -p "$out"
build=$(cd "$build" && pwd)  # relative or absolute, for the rpath
cc -O2 -std=c99 -Wall -Wextra -Iinclude bench/slots_bench.c -L"$build" -ltarvind \
  -Wl,-rpath,"$build" -o "$out/slots_bench"
echo "# C interface"
"$out/slots_bench" "$@"
if [ -e "$build"/python/tarvind*.so ]; then
  for kind in AFSolver Framework; do
    echo "# Python"
    PYTHONPATH="$build/python" python3 bench/slots.py "${1:-1000000}" "${2:-2000}" "$kind"
  done
fi
