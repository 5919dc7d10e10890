#!/usr/bin/env bash
# Spectra: mixedRadixFft, single and batched, against FFTW3
# (bench/mixed_radix_fft_bench.cpp, on Google Benchmark), then whole PSD,
# CrossSpectrum and Coherence jobs through the sheet runner against the same
# jobs written on FFTW (bench/spectral_fftw.c) and scipy (bench/spectral.py),
# ROUNDS interleaved rounds (default 5).
#   bench/spectral.sh [ROUNDS]
source "$(dirname "$0")/prepare.sh" mixed_radix_fft_bench spectral_fftw sigplug_runner sigplug
echo "== mixedRadixFft against FFTW3"
build-bench/bin/mixed_radix_fft_bench
echo "== Whole jobs against FFTW and scipy"
$python bench/spectral.py build-bench/bin/sigplug build-bench/bin/spectral_fftw "${1:-5}"
