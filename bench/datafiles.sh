#!/usr/bin/env bash
# Whole-process ratios of the data-file functions against numpy/scipy and
# against a bare read or write of the same bytes. Usage: bench/datafiles.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF -DSIGPLUG_BENCH=ON >/dev/null
cmake --build build-bench -j 8 --target datafiles_driver
/usr/bin/python3 bench/datafiles_bench.py build-bench/bin/datafiles_driver "${1:-5}"
