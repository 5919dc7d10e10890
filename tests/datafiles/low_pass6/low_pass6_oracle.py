"""scipy's 6th-order Butterworth low pass at each cutoff FC given (a fraction
of the sample rate): writes b[0..6] and then a[0..6] (a[0] = 1) per cutoff."""
import sys

from scipy.signal import butter

sys.path.insert(0, __file__.rsplit("/", 3)[0] + "/support")
import oracle_io  # noqa: E402

designs = []
for fc in oracle_io.arguments():
    designs.extend(butter(6, 2.0 * float(fc), btype="low", output="ba"))
oracle_io.write_outputs(*designs)
