"""What a Python user would run instead of Decimate: the whole file in
memory, scipy's zero-phase IIR decimation along the time axis, rounding to
int16. Arguments FILE D C OUTPUT."""
import sys

import numpy as np
from scipy.signal import decimate

name, d, c, output = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = np.fromfile(name, dtype="<i2")
frames = data[: len(data) // c * c].reshape(-1, c)
out = decimate(frames, q=d + 1, ftype="iir", zero_phase=True, axis=0)
np.clip(np.round(out), -32767, 32767).astype("<i2").tofile(output)
