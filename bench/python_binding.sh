#!/usr/bin/env bash
# The Python binding: the cost of a call and a PSD through the package
# against numpy and scipy (bench/python_binding.py), over this build's
# libraries.
#   bench/python_binding.sh
source "$(dirname "$0")/prepare.sh" sigplug mcaduser
SIGPLUG_LIB_DIR="$PWD/build-bench/lib" $python bench/python_binding.py
