"""Reference decimation, written from the stated arithmetic.

Arguments INPUT FACTOR CHANNELS: writes the expected output file's bytes (as
values 0..255) and the number of frames kept.
Arguments filter FC, with one input of int16 sample values: writes the
unrounded outputs of one channel's filter primed on the first value and run
over the others, and the coefficients b0..b6, c0..c6."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402


def coefficients(fc):
    pi = 4.0 * math.atan(1.0)
    t = math.tan(pi * fc)
    r2, r3 = math.sqrt(2.0), math.sqrt(3.0)
    denominator = [1.0]
    for k in (r2 * (r3 - 1.0) / 2.0, r2, r2 * (r3 + 1.0) / 2.0):
        section = [1.0 + k * t + t * t, 2.0 * (t * t - 1.0), 1.0 - k * t + t * t]
        product = []
        for i in range(len(denominator) + 2):
            total = 0.0
            for j in range(len(denominator)):
                if 0 <= i - j <= 2:
                    total = total + denominator[j] * section[i - j]
            product.append(total)
        denominator = product
    t6 = t * t * t * t * t * t
    b = [n * t6 / denominator[0] for n in (1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0)]
    c = [4.0 * denominator[0]] + [-d / denominator[0] for d in denominator[1:]]
    return b, c


def to_int16(v):
    """Halves away from zero, clipped to +-32767, NaN to 0 (vectorised)."""
    v = np.nan_to_num(v, nan=0.0)
    whole = np.trunc(v)
    fraction = v - whole
    rounded = whole + (fraction >= 0.5) - (fraction <= -0.5)
    return np.clip(rounded, -32767, 32767).astype(np.int16)


class Filter:
    """All channels side by side; x[0] and y[0] are the oldest of six."""

    def __init__(self, b, c):
        self.b, self.c = b, c

    def step(self, x):
        b, c, xs, ys = self.b, self.c, self.x, self.y
        s = b[6] * xs[0] + b[5] * xs[1] + b[4] * xs[2] + b[3] * xs[3] + b[2] * xs[4] + b[1] * xs[5]
        s = s + b[0] * x
        r = c[6] * ys[0] + c[5] * ys[1] + c[4] * ys[2] + c[3] * ys[3] + c[2] * ys[4]
        y = (c[1] * ys[5] + r) + s
        self.x = xs[1:] + [x]
        self.y = ys[1:] + [y]
        return y

    def prime(self, x0):
        phi = float(np.float32(1.0) / np.float32(18.0))
        ramp = [(k * x0.astype(np.int64)).astype(np.float64) * phi for k in range(19)]
        self.x = ramp[0:6]
        self.y = [np.zeros(len(x0)) for _ in range(6)]
        for k in range(6, 19):
            y = self.step(ramp[k])
        return y


def run_pass(filt, frames):
    out = np.empty_like(frames)
    out[0] = to_int16(filt.prime(frames[0]))
    for n in range(1, len(frames)):
        out[n] = to_int16(filt.step(frames[n].astype(np.float64)))
    return out


def decimate(data, factor, channels):
    length = len(data)
    count = length // channels // 2
    b, c = coefficients((1.0 / factor) * (1.0 / 3.0))
    frames = np.frombuffer(data[: count * channels * 2], dtype="<i2").reshape(count, channels)
    forward = run_pass(Filter(b, c), frames)
    backward = run_pass(Filter(b, c), forward[::-1])[::-1]
    kept = count // factor
    result = bytearray(length // factor)
    chosen = backward[0 : kept * factor : factor].astype("<i2").tobytes()
    result[: len(chosen)] = chosen
    return bytes(result), kept


if oracle_io.arguments()[0] == "filter":
    b, c = coefficients(float(oracle_io.arguments()[1]))
    (samples,) = oracle_io.read_inputs()
    samples = samples.astype(np.int16).reshape(-1, 1)
    filt = Filter(b, c)
    outputs = [filt.prime(samples[0])] + [filt.step(x.astype(np.float64)) for x in samples[1:]]
    oracle_io.write_outputs(np.concatenate(outputs), b + c)
else:
    name, factor, channels = oracle_io.arguments()
    with open(name, "rb") as f:
        data = f.read()
    expected, kept = decimate(data, int(factor), int(channels))
    oracle_io.write_outputs(np.frombuffer(expected, dtype=np.uint8).astype(np.float64), [kept])
