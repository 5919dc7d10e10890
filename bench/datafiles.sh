#!/usr/bin/env bash
# Whole-process copies of a float64, an int16 and a WAVE file: the two-line
# sheet through the sheet runner and through the Python binding, against
# numpy/scipy and a bare copy, each run after sync and a pause; medians and
# peak RSS. Usage: bench/datafiles.sh [ROUNDS [PAUSE_SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-bench -j 8 --target sigplug_runner sigplug mcaduser >/dev/null
/usr/bin/python3 bench/datafiles_bench.py build-bench "${1:-7}" "${2:-2}"
