# Shared by the benchmark scripts: installs what they need, builds the given
# targets of the Release build in build-bench/ (micro-benchmarks included),
# one line a step with the logs in build-bench/logs/, and gives the script a
# work folder, $work, removed when it ends. Source it with the targets:
#   source "$(dirname "$0")/prepare.sh" TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps bench
source scripts/stages.sh
python=/usr/bin/python3
configure build-bench -DCMAKE_BUILD_TYPE=Release -DSIGPLUG_TESTS=OFF -DSIGPLUG_BENCH=ON
build build-bench "$@"
work=$(mktemp -d -t sigplug-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
