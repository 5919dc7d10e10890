# Shared by the scripts: builds configured for Ninja, their full output kept
# in BUILD/logs/, and one line a step on the console; a failing step shows
# what failed and where its log is. Source it; it defines configure, build,
# run_tests and step.

# SIGPLUG_JOBS, when set, caps the parallel jobs (a shared machine); a
# script may set jobs before it sources this.
jobs=${SIGPLUG_JOBS:-${jobs:-$(nproc)}}

# step LABEL LOG COMMAND...: runs COMMAND with its output in LOG and prints
# "LABEL ... N s", or the end of LOG when it fails.
step() {
  local label=$1 log=$2; shift 2
  local start=$SECONDS
  printf '   %-44s' "$label"
  if "$@" > "$log" 2>&1; then
    printf ' %4d s\n' $((SECONDS - start))
    return 0
  fi
  printf ' FAILED after %d s\n' $((SECONDS - start))
  grep -E -A3 'error:|Error|FAILED|\*\*\*' "$log" | head -n 60 | sed 's/^/     /'
  echo "     full log: $log"
  return 1
}

# configure DIR CMAKE-ARGUMENTS...: a Ninja build in DIR; a folder set up for
# another generator is made afresh.
configure() {
  local dir=$1; shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  mkdir -p "$dir/logs"
  step "configure $dir" "$dir/logs/configure.log" cmake -S . -B "$dir" -G Ninja "$@"
}

# build DIR [TARGET...]
build() {
  local dir=$1; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  step "build $dir" "$dir/logs/build.log" cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# run_tests DIR: every CTest case; on failure, the failing cases' output.
run_tests() {
  local dir=$1 log=$1/logs/tests.log
  local start=$SECONDS
  printf '   %-44s' "tests in $dir"
  if ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 > "$log" 2>&1; then
    printf ' %4d s  %s\n' $((SECONDS - start)) \
      "$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/all \1 passed/p' "$log")"
    return 0
  fi
  printf ' FAILED after %d s\n' $((SECONDS - start))
  sed -n '/tests passed,/,$p' "$log" | sed 's/^/     /'
  echo "     full log (with each failing case's output): $log"
  return 1
}
