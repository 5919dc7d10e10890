"""Whole spectral jobs, process against process.

The PSD job: 2^24 float64 samples read from a raw file, half-overlapping
Hann segments of n points, the n bins written to a raw file. sigplug runs it
as a sheet (ReadBin, PSD, WriteBin); the anchor is the same job written
directly on FFTW (bench/spectral_fftw.c) in four variants: complex and
real-input transforms, each planned with FFTW_ESTIMATE and FFTW_MEASURE, the
planning inside the timed process. Then CrossSpectrum and Coherence on two
such signals against the C program's two-channel form and scipy's
csd/coherence. Every result is first compared with the anchor's. Runs are
interleaved, each after a sync; the table gives medians of wall and user
CPU time.
Usage: spectral.py SIGPLUG SPECTRAL_FFTW [ROUNDS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

SAMPLES = 1 << 24
PSD_LENGTHS = (64, 256, 1024, 4096, 65536)
TWO_CHANNEL_LENGTHS = (256, 4096)
PYTHON = "/usr/bin/python3"
VARIANTS = (("c2c", "estimate"), ("c2c", "measure"), ("r2c", "estimate"), ("r2c", "measure"))

SCIPY = """
import sys
import numpy as np
from scipy.signal import coherence, csd
job, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
x, z = np.fromfile('x.f64'), np.fromfile('z.f64')
common = dict(fs=1.0, window='hann', nperseg=n, noverlap=n // 2, detrend=False)
if job == 'cross':
    f, c = csd(x, z, return_onesided=False, scaling='spectrum', **common)
    (2 * np.conj(c)).astype(np.complex128).tofile(out)
else:
    f, c = coherence(x, z, **common)
    np.concatenate([c, c[-2:0:-1]]).tofile(out)
"""


def segments(n):
    """Half-overlapping segments of n points in SAMPLES rows: d = 2 (rows - n) / n + 1."""
    return 2 * (SAMPLES - n) // n + 1


def timed(command, cwd):
    """Wall and user CPU seconds of one process, started after a sync."""
    os.sync()
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise SystemExit("%s failed" % " ".join(command))
    return wall, usage.ru_utime


def apart(cwd, ours, theirs, dtype=np.float64):
    """Largest difference of two result files over the peak of the second."""
    a, b = np.fromfile(os.path.join(cwd, ours), dtype), np.fromfile(os.path.join(cwd, theirs), dtype)
    if a.shape != b.shape:
        raise SystemExit("%s holds %d values, %s %d" % (ours, len(a), theirs, len(b)))
    return np.max(np.abs(a - b)) / np.max(np.abs(b))


def race(contenders, cwd, rounds):
    """Median wall and user time of each command, runs interleaved."""
    times = {name: [] for name in contenders}
    for _ in range(rounds):
        for name, command in contenders.items():
            times[name].append(timed(command, cwd))
    return {name: (statistics.median(w for w, _ in t), statistics.median(u for _, u in t))
            for name, t in times.items()}


def sheet(sigplug, *lines):
    return [sigplug, "-e", "\n".join(lines)]


def read_lines(files):
    return ['%s := ReadBin("%s", 0, %d, 1, 4)' % (name, path, SAMPLES) for name, path in files]


def psd_table(sigplug, anchor, cwd, rounds):
    print("PSD of 2^24 samples, half-overlapping Hann segments: medians of %d interleaved runs, "
          "wall s (user s)" % rounds)
    print("%6s %8s %15s %15s %15s %15s %15s %10s %10s" % ("n", "d", "sigplug", "c2c estimate", "c2c measure",
                                                         "r2c estimate", "r2c measure", "/best c2c", "/best r2c"))
    met = True
    for n in PSD_LENGTHS:
        d = segments(n)
        contenders = {"sigplug": sheet(sigplug, *read_lines([("X", "x.f64")]), "P := PSD(X, 1, %d, %d, 1)" % (d, n),
                                       'WriteBin("ours.f64", 0, P, 4)')}
        for kind, planning in VARIANTS:
            contenders[kind + " " + planning] = [anchor, "psd", kind, planning, str(n), str(d),
                                                 "%s-%s.f64" % (kind, planning), "x.f64"]
        for command in contenders.values():
            subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
        # The transforms' own rounding: sigplug's twiddles come from
        # recurrences, whose error grows with the length (1e-12 at 65536).
        difference = max(apart(cwd, "ours.f64", "%s-%s.f64" % v) for v in VARIANTS)
        if difference > 1e-11:
            raise SystemExit("PSD n %d: sigplug and FFTW differ by %.1e of the peak" % (n, difference))
        t = race(contenders, cwd, rounds)
        best_c2c = min(t["c2c estimate"][0], t["c2c measure"][0])
        best_r2c = min(t["r2c estimate"][0], t["r2c measure"][0])
        ours = t["sigplug"][0]
        met = met and ours <= 1.0 * best_c2c and ours <= 1.25 * best_r2c
        cells = ["%6.3f (%5.3f)" % t[name] for name in contenders]
        print("%6d %8d %s %10.2f %10.2f   apart %.0e" % (n, d, " ".join(cells), ours / best_c2c, ours / best_r2c,
                                                      difference), flush=True)
    print("targets: sigplug / best c2c <= 1.00 and sigplug / best r2c <= 1.25 at every n: %s"
          % ("met" if met else "NOT met"))


def two_channel_table(sigplug, anchor, cwd, rounds):
    print("\nCrossSpectrum and Coherence of two 2^24-sample signals: medians of %d interleaved runs, "
          "wall s (user s)" % rounds)
    print("%-14s %6s %15s %15s %15s %15s %15s %10s" % ("job", "n", "sigplug", "c2c best plan", "r2c best plan",
                                                       "scipy", "", "/best fftw"))
    for job, function, result_type in (("cross", "CrossSpectrum", 6), ("coherence", "Coherence", 4)):
        for n in TWO_CHANNEL_LENGTHS:
            d = segments(n)
            contenders = {"sigplug": sheet(sigplug, *read_lines([("X", "x.f64"), ("Z", "z.f64")]),
                                           "C := %s(X, Z, %d, %d, 1)" % (function, d, n),
                                           'WriteBin("ours.f64", 0, C, %d)' % result_type)}
            for kind, planning in VARIANTS:
                contenders[kind + " " + planning] = [anchor, job, kind, planning, str(n), str(d),
                                                     "%s-%s.f64" % (kind, planning), "x.f64", "z.f64"]
            contenders["scipy"] = [PYTHON, "-c", SCIPY, job, str(n), "scipy.f64"]
            for command in contenders.values():
                subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
            for other in ["%s-%s.f64" % v for v in VARIANTS] + ["scipy.f64"]:
                tolerance = 1e-10 if other == "scipy.f64" else 1e-11
                difference = apart(cwd, "ours.f64", other)
                if difference > tolerance:
                    raise SystemExit("%s n %d: sigplug and %s differ by %.1e" % (function, n, other, difference))
            t = race(contenders, cwd, rounds)
            c2c = min(t["c2c estimate"], t["c2c measure"])
            r2c = min(t["r2c estimate"], t["r2c measure"])
            best = min(c2c[0], r2c[0])
            print("%-14s %6d %6.3f (%5.3f) %6.3f (%5.3f) %6.3f (%5.3f) %6.3f (%5.3f) %15s %10.2f"
                  % ((function, n) + t["sigplug"] + c2c + r2c + t["scipy"] + ("", t["sigplug"][0] / best)),
                  flush=True)


def main():
    sigplug, anchor = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory() as cwd:
        rng = np.random.default_rng(1)
        x = rng.standard_normal(SAMPLES)
        x.tofile(os.path.join(cwd, "x.f64"))
        # Z: X through a short filter plus noise, so that the coherence
        # varies over the bins.
        (np.convolve(x, [0.5, 0.3, -0.2], mode="same") + 0.5 * rng.standard_normal(SAMPLES)).tofile(
            os.path.join(cwd, "z.f64"))
        psd_table(sigplug, anchor, cwd, rounds)
        two_channel_table(sigplug, anchor, cwd, rounds)


main()
