"""The numpy/scipy side of the data-file benchmark: one whole-process run
of the same work as datafiles_driver, with the same conversions.

  readbin FILE TYPE COUNT | writebin FILE TYPE COUNT | readwav FILE | writewav FILE FRAMES"""
import sys

import numpy as np
import scipy.io.wavfile

dtypes = {"1": "<i2", "4": "<f8"}


def signal(rows, cols):
    r = np.arange(rows, dtype=np.int64)[:, None]
    c = np.arange(cols, dtype=np.int64)[None, :]
    return ((r & 32767) - 16384 + c).astype(np.float64) + 0.25


mode, path = sys.argv[1], sys.argv[2]
if mode == "readbin":
    x = np.fromfile(path, dtype=dtypes[sys.argv[3]]).astype(np.float64)
elif mode == "writebin":
    # Truncation toward zero, as WriteBin converts.
    signal(int(sys.argv[4]), 1).ravel().astype(dtypes[sys.argv[3]]).tofile(path)
elif mode == "readwav":
    rate, x = scipy.io.wavfile.read(path)
    x = x.astype(np.float64)
elif mode == "writewav":
    scipy.io.wavfile.write(path, 44100, signal(int(sys.argv[3]), 2).astype(np.int16))
else:
    sys.exit("unknown mode " + mode)
