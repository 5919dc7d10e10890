#!/usr/bin/env bash
# Butterworth against scipy's sosfilt and Resample against scipy's
# CubicSpline, best of several interleaved rounds: prints the speed-ups.
# usage: bench/filters_resample.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-bench -j 8 --target sigplug mcaduser >/dev/null
exec /usr/bin/python3 bench/filters_resample.py build-bench "${1:-7}"
