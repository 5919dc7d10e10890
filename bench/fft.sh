#!/usr/bin/env bash
# Builds the FFT benchmark and prints mixedRadixFft against FFTW3.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF -DSIGPLUG_BENCH=ON >/dev/null
cmake --build build-bench -j 8 --target fft_vs_fftw >/dev/null
build-bench/bin/fft_vs_fftw
