"""Clamped cubic splines from scipy. Inputs come in pairs per case: the
samples y, then (h, s0, s1, positions...); an end slope above 1e30 makes
that end natural. Writes, per case, the spline at the positions and its
second derivatives at the samples."""
import sys

import numpy as np
from scipy.interpolate import CubicSpline

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

inputs = oracle_io.read_inputs()
outputs = []
for y, extra in zip(inputs[0::2], inputs[1::2]):
    h, s0, s1 = extra[:3]
    positions = extra[3:]
    start = (2, 0.0) if s0 > 1e30 else (1, s0)
    end = (2, 0.0) if s1 > 1e30 else (1, s1)
    knots = np.arange(len(y)) * h
    spline = CubicSpline(knots, y, bc_type=(start, end))
    outputs.append(spline(positions))
    outputs.append(spline(knots, 2))
oracle_io.write_outputs(*outputs)
