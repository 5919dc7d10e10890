"""What a scipy user runs instead of Resample(Y, 0, DX, DX / 2): the clamped
cubic spline through the samples of a float64 file, its end slopes those of
the parabolas through the three samples at each end, evaluated at the
running sum of the new spacing that Resample steps along.

  resample_peer.py DX IN OUT"""
import sys

import numpy as np
from scipy.interpolate import CubicSpline

dx, source, target = float(sys.argv[1]), sys.argv[2], sys.argv[3]
y = np.fromfile(source)
dxb = dx / 2
count = int(np.floor(dx / dxb * len(y) + 0.5))
positions = np.add.accumulate(np.concatenate(([0.0], np.full(count - 1, dxb))))
s0 = (-3 * y[0] + 4 * y[1] - y[2]) / (2 * dx)
s1 = (y[-3] - 4 * y[-2] + 3 * y[-1]) / (2 * dx)
CubicSpline(np.arange(len(y)) * dx, y, bc_type=((1, s0), (1, s1)))(positions).tofile(target)
