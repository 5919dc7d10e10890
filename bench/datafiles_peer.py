"""One whole-process copy of a data file from Python, through the sigplug
binding or as a numpy/scipy user would write it, with the same values in
between: the worksheet's doubles.

  datafiles_peer.py binding|numpy f64|i16|wav IN OUT"""
import sys

side, kind, source, target = sys.argv[1:5]

if side == "binding":
    import sigplug

    if kind == "wav":
        x = sigplug.ReadWavDat(source, sigplug.ReadWavHdr(source))
        sigplug.WriteWav(target, x, 44100, 2)
    else:
        code, width = {"f64": (4, 8), "i16": (1, 2)}[kind]
        rows = int(sigplug.FileLen(source)) // width
        x = sigplug.ReadBin(source, 0, rows, 1, code)
        sigplug.WriteBin(target, 0, x, code)
elif side == "numpy":
    import numpy as np

    if kind == "wav":
        import scipy.io.wavfile

        rate, samples = scipy.io.wavfile.read(source)
        x = samples.astype(np.float64)
        scipy.io.wavfile.write(target, rate, x.astype("<i2"))
    elif kind == "f64":
        np.fromfile(source, dtype="<f8").tofile(target)
    else:
        x = np.fromfile(source, dtype="<i2").astype(np.float64)
        x.astype("<i2").tofile(target)
else:
    sys.exit("unknown side " + side)
