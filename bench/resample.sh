#!/usr/bin/env bash
# Resampling: Resample through the sheet runner against scipy's CubicSpline,
# whole processes timed by hyperfine (bench/resample.py), RUNS runs each
# (default 10).
#   bench/resample.sh [RUNS]
source "$(dirname "$0")/prepare.sh" sigplug_runner sigplug
$python bench/resample.py build-bench/bin/sigplug "$work" "${1:-10}"
