"""scipy.signal.lfilter on one signal with several recurrences.

Input 0: the signal; then pairs of inputs b, a (a[0] = 1). Output k: the
signal filtered by pair k."""
import sys

from scipy import signal

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

inputs = oracle_io.read_inputs()
x = inputs[0]
oracle_io.write_outputs(*[signal.lfilter(inputs[k], inputs[k + 1], x) for k in range(1, len(inputs), 2)])
