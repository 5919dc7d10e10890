"""Periodic windows from scipy for the kinds it shares with Window:
arguments KIND N; writes the n values."""
import sys

import numpy as np
from scipy.signal import get_window

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

kind, n = oracle_io.arguments()
names = {"1": "hann", "2": "hamming", "3": "bartlett", "4": "blackman", "5": "blackmanharris"}
oracle_io.write_outputs(get_window(names[kind], int(n), fftbins=True))
