"""What a scipy user runs instead of MakeFilter's order-10 Butterworth band
pass from 0.1 to 0.2 of the sample rate, or Butterworth's five stages with
the corner at 0.05: the same design from scipy.signal (frequencies as
fractions of the Nyquist frequency) on a float64 file.

  filter_peer.py make_filter|butterworth IN OUT"""
import sys

import numpy as np
from scipy import signal

kind, source, target = sys.argv[1:4]
x = np.fromfile(source)
if kind == "make_filter":
    b, a = signal.butter(10, [0.2, 0.4], "bandpass")
    y = signal.lfilter(b, a, x)
else:
    y = signal.sosfilt(signal.butter(10, 0.1, output="sos"), x)
y.tofile(target)
