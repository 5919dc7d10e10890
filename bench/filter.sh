#!/usr/bin/env bash
# Filters: MakeFilter's recurrence against the add-latency bound
# (bench/make_filter_bench.cpp, on Google Benchmark), then MakeFilter and
# Butterworth through the sheet runner against scipy, whole processes timed
# by hyperfine (bench/filter.py), RUNS runs each (default 10).
#   bench/filter.sh [RUNS]
source "$(dirname "$0")/prepare.sh" make_filter_bench sigplug_runner sigplug
echo "== MakeFilter's recurrence against the add-latency bound"
build-bench/bin/make_filter_bench
echo "== Whole processes against scipy"
$python bench/filter.py build-bench/bin/sigplug "$work" "${1:-10}"
