#!/usr/bin/env bash
# Butterworth against scipy's sosfilt and Resample against scipy's
# CubicSpline, best of several interleaved rounds: prints the speed-ups.
# usage: bench/filters_resample.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-bench -j 8 --target sigplug mcaduser >/dev/null
# Results come from the stand-in host's malloc; glibc would give each large
# one fresh pages from the kernel and zero them on first touch. A worksheet
# host reuses its heap, so the heap keeps freed blocks here, for both sides.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
exec /usr/bin/python3 bench/filters_resample.py build-bench "${1:-7}"
