"""Exchange with the C++ tests: inputs in0.f64, in1.f64, ... and outputs
out0.f64, out1.f64, ... as raw float64 files in the directory given first
on the command line."""
import os
import sys

import numpy as np


def directory():
    return sys.argv[1]


def arguments():
    return sys.argv[2:]


def read_inputs():
    found = []
    while True:
        path = os.path.join(directory(), "in%d.f64" % len(found))
        if not os.path.exists(path):
            return found
        found.append(np.fromfile(path, dtype="<f8"))


def write_outputs(*arrays):
    for k, a in enumerate(arrays):
        np.asarray(a, dtype="<f8").ravel().tofile(os.path.join(directory(), "out%d.f64" % k))
