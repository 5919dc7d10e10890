"""Writes a test signal of 16-bit frames: arguments FILE BYTES CHANNELS.
Each channel is a slow sine under noise; a length that is no whole number of
frames ends in a partial frame of noise."""
import sys

import numpy as np

name, size, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
frames = size // (2 * channels)
chunk = 1 << 23
rng = np.random.default_rng(20261222)
with open(name, "wb") as f:
    for start in range(0, frames, chunk):
        n = np.arange(start, min(frames, start + chunk))
        block = np.empty((len(n), channels), dtype="<i2")
        for c in range(channels):
            wave = 12000.0 * np.sin(n * (0.0007 * (c + 1))) + rng.normal(0.0, 4000.0, len(n))
            block[:, c] = np.clip(np.round(wave), -32768, 32767)
        block.tofile(f)
    f.write(rng.integers(0, 256, size - frames * 2 * channels, dtype=np.uint8).tobytes())
