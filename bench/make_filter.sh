#!/usr/bin/env bash
# MakeFilter on 10^7 samples through an order-10 band pass, against the bound
# its fixed order of additions sets and against scipy.signal.lfilter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_BENCH=ON -DSIGPLUG_TESTS=OFF >/dev/null
cmake --build build-bench -j8 --target make_filter_bench >/dev/null
exec build-bench/bin/make_filter_bench "$@"
