#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, whole processes
# through the runner (bench/windows_vs_linux.py). Usage: bench/windows.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps windows
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target sigplug_runner sigplug >/dev/null
cmake -S . -B build-win --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-win -j "$(nproc)" --target sigplug_runner sigplug >/dev/null
/usr/bin/python3 bench/windows_vs_linux.py build-bench/bin/sigplug build-win "${1:-5}"
