#!/usr/bin/env bash
# Builds sigplug and times a whole PSD job against numpy + scipy (see
# bench/psd_job.py). ROUNDS=n sets the number of interleaved rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF -DSIGPLUG_BENCH=ON >/dev/null
cmake --build build-bench -j 8 --target sigplug_runner sigplug >/dev/null
/usr/bin/python3 bench/psd_job.py build-bench/bin/sigplug "${ROUNDS:-5}"
