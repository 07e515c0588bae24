#!/usr/bin/env bash
# The ICCMA 2025 dynamic-track harness over every case of its
# reference-times.tsv, the calibration build (8babb14) and the build under
# test taking turns on each case; prints the table of library seconds against
# mu-toksia's (bench/dynamic_track_table.py does the work; -h for options).
#
#   bench/dynamic_track.sh CALIB_BUILD TEST_BUILD [-n RUNS] [-t S] [-j JOBS] [-i INST,...] [-k TASK,...]
#   bench/dynamic_track.sh BASE build                         # all 80 cases, once each
#   bench/dynamic_track.sh BASE build -n 3 -i hagen-example_cmsat,A-2-stb_428_430 -k DC-CO,DS-PR
set -euo pipefail
exec python3 "$(dirname "$0")/dynamic_track_table.py" "$@"
