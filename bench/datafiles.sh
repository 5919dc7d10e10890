#!/usr/bin/env bash
# Data files: whole-process copies of a float64, an int16 and a WAVE file,
# the two-line sheet through the sheet runner and through the Python
# binding, against numpy/scipy and a bare copy, each run after sync and a
# pause; medians and peak RSS (bench/datafiles.py).
#   bench/datafiles.sh [ROUNDS [PAUSE_SECONDS]]
source "$(dirname "$0")/prepare.sh" sigplug_runner sigplug mcaduser
$python bench/datafiles.py build-bench "${1:-7}" "${2:-2}"
