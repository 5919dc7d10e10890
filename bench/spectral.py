"""A whole PSD job, process against process.

sigplug reads 2^24 float64 samples with ReadBin and runs PSD (n 4096,
d 8191, Hanning); Python reads the same file with numpy.fromfile and runs
scipy.signal.welch on the same segments (hop 2048). Both results are
compared first; then the runs are interleaved and the best of each gives
the ratio. Usage: spectral.py SIGPLUG [ROUNDS]"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

SAMPLES = 1 << 24
PYTHON = "/usr/bin/python3"

WELCH = """
import sys
import numpy as np
from scipy.signal import welch
x = np.fromfile(sys.argv[1], dtype='<f8')
f, p = welch(x, fs=1.0, window='hann', nperseg=4096, noverlap=2048, detrend=False,
             return_onesided=False, scaling='density')
if len(sys.argv) > 2:
    print('\\n'.join('%.17g' % v for v in 2 * p[:8]))
"""


def run(command):
    start = time.perf_counter()
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, out


def main():
    sigplug = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "signal.bin")
        np.random.default_rng(1).standard_normal(SAMPLES).tofile(path)
        sheet = ['X := ReadBin("%s", 0, %d, 1, 4)' % (path, SAMPLES),
                 "P := PSD(X, 1, 8191, 4096, 1)",
                 "rows(P) ="]
        ours_command = [sigplug, "-e", "\n".join(sheet)]
        theirs_command = [PYTHON, "-c", WELCH, path]

        # The same numbers first: ours is twice the two-sided welch.
        _, out = run([sigplug, "-e", "\n".join(sheet + ["col(P, 0) ="])])
        ours = [float(v) for v in out.splitlines()[2:10]]
        _, out = run(theirs_command + ["print"])
        theirs = [float(v) for v in out.split()]
        worst = max(abs(a - b) / abs(b) for a, b in zip(ours, theirs))
        print("bins 0 to 7 agree to %.1e (relative)" % worst)
        if len(ours) != 8 or worst > 1e-10:
            sys.exit("results differ: %s against %s" % (ours, theirs))

        best_ours = best_theirs = float("inf")
        for r in range(rounds):
            a, _ = run(ours_command)
            b, _ = run(theirs_command)
            best_ours, best_theirs = min(best_ours, a), min(best_theirs, b)
            print("round %d: sigplug %.3f s, python + scipy %.3f s" % (r + 1, a, b))
        print("best: sigplug %.3f s, python + scipy %.3f s; python / sigplug = %.2f"
              % (best_ours, best_theirs, best_theirs / best_ours))


main()
