#!/usr/bin/env bash
# Builds bench/attacked_probe.cpp against a build's libraries and runs it:
#   bench/attacked_probe.sh [-b BUILD] FILE.i23 [SECONDS]   (default 20 s each)
#   e.g. python3 bench/families.py attacked 100000 -o /tmp/att.i23 && bench/attacked_probe.sh /tmp/att.i23
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build"
[ "${1:-}" = -b ] && { build=$2; shift 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -I"$here/../src" -o "$tmp/probe" "$here/attacked_probe.cpp" "$build/libtarvind.a" -lcadical
"$tmp/probe" "$1" "${2:-20}"
