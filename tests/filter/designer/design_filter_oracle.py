"""scipy's digital designs for the designer's cases.

Arguments: one case each, "kind:order:shape:alpha1:alpha2:rippleDb" with kind
Bu, Be or Ch and shape Lp, Hp, Bp or Bs; frequencies are fractions of the
sample rate, so scipy's Wn is twice them. Input 0: the frequencies (same unit)
at which to evaluate the response. Outputs per case: the z-plane poles as
re, im pairs, then the magnitude response divided by its value at the
shape's reference (DC, Nyquist, band centre, or the geometric mean of DC and
Nyquist for a band-stop). Then besselap(n, norm='mag') poles for n = 1..10."""
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, __file__.rsplit("/", 3)[0] + "/support")
import oracle_io  # noqa: E402

(frequencies,) = oracle_io.read_inputs()
outputs = []
for case in oracle_io.arguments():
    kind, order, shape, a1, a2, ripple = case.split(":")
    n, a1, a2 = int(order), float(a1), float(a2)
    btype = {"Lp": "lowpass", "Hp": "highpass", "Bp": "bandpass", "Bs": "bandstop"}[shape]
    wn = 2 * a1 if shape in ("Lp", "Hp") else [2 * a1, 2 * a2]
    if kind == "Bu":
        z, p, k = signal.butter(n, wn, btype, output="zpk")
    elif kind == "Be":
        z, p, k = signal.bessel(n, wn, btype, output="zpk", norm="mag")
    else:
        z, p, k = signal.cheby1(n, -float(ripple), wn, btype, output="zpk")

    def magnitude(w):
        return np.abs(signal.freqz_zpk(z, p, k, worN=np.atleast_1d(np.asarray(w, dtype=float)))[1])

    if shape == "Lp":
        reference = magnitude(0.0)[0]
    elif shape == "Hp":
        reference = magnitude(np.pi)[0]
    elif shape == "Bp":
        reference = magnitude(np.pi * (a1 + a2))[0]
    else:
        reference = np.sqrt(magnitude(0.0)[0] * magnitude(np.pi)[0])
    outputs.append(np.column_stack([p.real, p.imag]).ravel())
    outputs.append(magnitude(2 * np.pi * frequencies) / reference)

for n in range(1, 11):
    p = signal.besselap(n, norm="mag")[1]
    outputs.append(np.column_stack([p.real, p.imag]).ravel())
oracle_io.write_outputs(*outputs)
