"""The Butterworth cascade from scipy: the signal as input 0, then one
argument STAGES:CUTOFF:PASS per case (PASS 1 low, 2 high); writes
sosfilt(butter(2 STAGES, 2 CUTOFF, output='sos'), x) for each case."""
import sys

from scipy.signal import butter, sosfilt

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

(x,) = oracle_io.read_inputs()
outputs = []
for case in oracle_io.arguments():
    stages, cutoff, kind = case.split(":")
    btype = "lowpass" if kind == "1" else "highpass"
    sos = butter(2 * int(stages), 2 * float(cutoff), btype=btype, output="sos")
    outputs.append(sosfilt(sos, x))
oracle_io.write_outputs(*outputs)
