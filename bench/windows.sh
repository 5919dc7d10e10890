#!/usr/bin/env bash
# The Windows builds, 32-bit and 64-bit: a PSD job and MakeFilter's band
# pass through sigplug.exe under Wine against the Linux build, whole
# processes (bench/windows.py). build-win/ and build-win64/ are configured
# as scripts/wine-leg configures them.
#   bench/windows.sh [ROUNDS]
source "$(dirname "$0")/prepare.sh" sigplug_runner sigplug
scripts/install-deps windows
configure build-win --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release
build build-win sigplug_runner sigplug
configure build-win64 --toolchain cmake/x86_64-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release
build build-win64 sigplug_runner sigplug
$python bench/windows.py build-bench/bin/sigplug build-win build-win64 "${1:-5}"
