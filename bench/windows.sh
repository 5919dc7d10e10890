#!/usr/bin/env bash
# The Windows build: a PSD job and MakeFilter's band pass through sigplug.exe
# under Wine against the Linux build, whole processes (bench/windows.py).
# build-win/ is configured as scripts/wine-leg configures it.
#   bench/windows.sh [ROUNDS]
source "$(dirname "$0")/prepare.sh" sigplug_runner sigplug
scripts/install-deps windows
configure build-win --toolchain cmake/i686-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release
build build-win sigplug_runner sigplug
$python bench/windows.py build-bench/bin/sigplug build-win "${1:-5}"
