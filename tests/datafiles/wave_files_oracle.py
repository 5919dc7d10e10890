"""Python's wave module as the reference for WAVE files.

read PATH: out0 = channels, sample width, frame rate, frame count;
           out1 = the samples frame by frame (8-bit unsigned, 16-bit signed).
write PATH CHANNELS WIDTH RATE: writes in0 (samples frame by frame) as PCM."""
import sys
import wave

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

args = oracle_io.arguments()
if args[0] == "read":
    with wave.open(args[1], "rb") as w:
        params = [w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()]
        raw = w.readframes(w.getnframes())
    samples = np.frombuffer(raw, dtype="u1" if params[1] == 1 else "<i2")
    oracle_io.write_outputs(params, samples)
elif args[0] == "write":
    channels, width, rate = (int(a) for a in args[2:5])
    (samples,) = oracle_io.read_inputs()
    data = samples.astype("u1" if width == 1 else "<i2").tobytes()
    with wave.open(args[1], "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(data)
else:
    sys.exit("unknown mode " + args[0])
