#!/usr/bin/env python3
"""Cost of calling sigplug from Python, against numpy and scipy peers.

  call overhead: sigplug.Window(1, 8) against np.hanning(8)  (target: within 10x)
  throughput:    sigplug.PSD on 2^22 samples against scipy.signal.welch with
                 the same segments                        (target: faster)

Each pair is timed interleaved, several rounds, best round kept, since the
machine may be busy with other work. bench/python_binding.sh builds the
libraries and runs it; on its own, with the interpreter that has numpy and
scipy:  /usr/bin/python3 bench/python_binding.py
It times the package of this tree over the Release build's libraries in
build/lib, or those that SIGPLUG_LIB_DIR names.
"""

import os
import sys
import timeit
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "python"))
os.environ.setdefault("SIGPLUG_LIB_DIR", str(ROOT / "build" / "lib"))

import numpy as np  # noqa: E402
import sigplug  # noqa: E402

ROUNDS = 7


def best_per_call(statements, number):
    """Best time per call of each statement over interleaved rounds."""
    best = [float("inf")] * len(statements)
    for _ in range(ROUNDS):
        for k, statement in enumerate(statements):
            best[k] = min(best[k], timeit.timeit(statement, number=number) / number)
    return best


def call_overhead():
    ours, peer = best_per_call([lambda: sigplug.Window(1, 8), lambda: np.hanning(8)], 20000)
    print(f"Window(1, 8)    {ours * 1e6:9.2f} us   np.hanning(8)        {peer * 1e6:9.2f} us   "
          f"ratio {ours / peer:5.2f}  (target <= 10)")


def psd_throughput():
    from scipy import signal

    rows, n, d = 2**22, 4096, 2049  # segment starts coincide: (rows - n) / (d - 1) = 2046
    hop = (rows - n) // (d - 1)
    x = np.random.default_rng(1).standard_normal(rows)
    ours, peer = best_per_call([
        lambda: sigplug.PSD(x, 1.0, d, n, 1),
        lambda: signal.welch(x, window="hann", nperseg=n, noverlap=n - hop, detrend=False,
                             return_onesided=False, scaling="density"),
    ], 1)
    print(f"PSD 2^22        {ours * 1e3:9.2f} ms   scipy.signal.welch   {peer * 1e3:9.2f} ms   "
          f"ratio {ours / peer:5.2f}  (target < 1)")


if __name__ == "__main__":
    print(f"sigplug from {sigplug._library.lib_dir}, best of {ROUNDS} interleaved rounds")
    call_overhead()
    psd_throughput()
