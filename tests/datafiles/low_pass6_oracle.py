"""scipy's 6th-order Butterworth low pass at the cutoff FC (a fraction of the
sample rate): writes b[0..6] and a[0..6] with a[0] = 1."""
import sys

from scipy.signal import butter

sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/support")
import oracle_io  # noqa: E402

(fc,) = oracle_io.arguments()
b, a = butter(6, 2.0 * float(fc), btype="low", output="ba")
oracle_io.write_outputs(b, a)
