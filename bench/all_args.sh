#!/usr/bin/env bash
# `tarvind -p TASK -f FILE -a '*'` against tarvind.accepted() and the
# single-argument runs it replaces, on every shared framework and DC-CO,
# DC-PR, DC-ST, DS-PR (bench/all_args.py does the work; -h for options).
#
#   bench/all_args.sh BUILD [-t S] [-j JOBS] [-k TASK,...] [-i NAME|FAMILY,...] [--max-n N] [--full]
#   bench/all_args.sh BASE                        # everything, 60 s limit, 3 cases at a time
#   bench/all_args.sh build -i afgen,iccma-stb -k DS-PR
set -euo pipefail
exec python3 "$(dirname "$0")/all_args.py" "$@"
