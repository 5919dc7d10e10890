"""Segment-averaged spectra from scipy for a batch of cases.

in0: one row of six numbers per case: estimate, rows, n, d, window, rate;
in1, in2: the X and Z signals of all cases, one after another (rows each).
Estimates: 0 PowerSpectrum, 1 PSD, 2 CrossSpectrum, 3 TransferFunction,
4 Coherence, 5 PowerSpectrum at the rounded-down starts of any spacing.
out0: per case n real parts then n imaginary parts."""
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

NAMES = {0: "boxcar", 1: "hann", 2: "hamming", 3: "bartlett", 4: "blackman", 5: "blackmanharris"}


def window(kind, n):
    if kind == 6:  # our flat-top coefficients, not scipy's
        t = 2 * np.pi * np.arange(n) / n
        return (0.2125 - 0.414 * np.cos(t) + 0.28 * np.cos(2 * t) - 0.086 * np.cos(3 * t)
                + 0.0075 * np.cos(4 * t))
    return signal.get_window(NAMES[kind], n, fftbins=True)


def spectra(estimate, x, z, n, d, w, rate):
    rows = len(x)
    if estimate == 5:
        starts = [0] + [(rows - n) * i // (d - 1) for i in range(1, d)]
        total = sum(np.abs(np.fft.fft(x[s:s + n] * w)) ** 2 for s in starts)
        return 2 * total / (d * w.sum() ** 2)
    hop = (rows - n) // (d - 1) if d > 1 else n
    used = (d - 1) * hop + n
    x, z = x[:used], z[:used]
    common = dict(window=w, nperseg=n, noverlap=n - hop, detrend=False, return_onesided=False)
    if estimate in (0, 1):
        scaling = "spectrum" if estimate == 0 else "density"
        return 2 * signal.welch(x, fs=rate, scaling=scaling, **common)[1]
    pxz = signal.csd(x, z, scaling="spectrum", **common)[1]
    if estimate == 2:
        return 2 * np.conj(pxz)
    pxx = signal.welch(x, scaling="spectrum", **common)[1]
    if estimate == 3:
        return np.conj(pxz / pxx)
    pzz = signal.welch(z, scaling="spectrum", **common)[1]
    return np.abs(pxz) ** 2 / (pxx * pzz)


cases, xs, zs = oracle_io.read_inputs()
out = []
offset = 0
for estimate, rows, n, d, kind, rate in cases.reshape(-1, 6):
    rows, n, d = int(rows), int(n), int(d)
    x, z = xs[offset:offset + rows], zs[offset:offset + rows]
    offset += rows
    y = np.asarray(spectra(int(estimate), x, z, n, d, window(int(kind), n), rate), dtype=complex)
    out.extend([y.real, y.imag])
oracle_io.write_outputs(np.concatenate(out))
