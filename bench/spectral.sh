#!/usr/bin/env bash
# Spectra: mixedRadixFft against FFTW3 (bench/mixed_radix_fft_bench.cpp, on
# Google Benchmark), then a whole PSD job through the sheet runner against
# numpy + scipy (bench/spectral.py), ROUNDS interleaved rounds (default 5).
#   bench/spectral.sh [ROUNDS]
source "$(dirname "$0")/prepare.sh" mixed_radix_fft_bench sigplug_runner sigplug
echo "== mixedRadixFft against FFTW3"
build-bench/bin/mixed_radix_fft_bench
echo "== A whole PSD job against numpy + scipy"
$python bench/spectral.py build-bench/bin/sigplug "${1:-5}"
