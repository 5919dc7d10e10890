"""Whole-process timings of ReadBin, WriteBin, ReadWavDat and WriteWav
against numpy/scipy doing the same work, and against a bare stdio read or
write of the same bytes. Runs are interleaved; the best of each is kept.

  datafiles_bench.py DRIVER [ROUNDS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
driver = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
python = "/usr/bin/python3"
peer = [python, os.path.join(here, "datafiles_peer.py")]

BYTES = 250_000_000
F64 = BYTES // 8
I16 = BYTES // 2
FRAMES = 10_000_000

work = tempfile.mkdtemp(prefix="sigplug-bench-")
try:
    def p(name):
        return os.path.join(work, name)

    rng = np.random.default_rng(1)
    rng.standard_normal(F64).tofile(p("in.f64"))
    rng.integers(-32768, 32768, I16, dtype=np.int16).astype("<i2").tofile(p("in.i16"))
    subprocess.run([driver, "writewav", p("in.wav"), str(FRAMES)], check=True)
    wav_bytes = os.path.getsize(p("in.wav"))

    # (name, sigplug, peer, plain I/O, plain I/O with the worksheet's doubles)
    def plain_read(f, doubles):
        return [driver, "plainread", p(f)], [driver, "plainread", p(f), str(doubles)]

    def plain_write(size, doubles):
        return ([driver, "plainwrite", p("plain.out"), str(size)],
                [driver, "plainwrite", p("plain.out"), str(size), str(doubles)])

    cases = [
        ("ReadBin float64", [driver, "readbin", p("in.f64"), "4", str(F64)],
         peer + ["readbin", p("in.f64"), "4", str(F64)], *plain_read("in.f64", F64)),
        ("ReadBin int16", [driver, "readbin", p("in.i16"), "1", str(I16)],
         peer + ["readbin", p("in.i16"), "1", str(I16)], *plain_read("in.i16", I16)),
        ("WriteBin float64", [driver, "writebin", p("out.f64"), "4", str(F64)],
         peer + ["writebin", p("peer.f64"), "4", str(F64)], *plain_write(BYTES, F64)),
        ("WriteBin int16", [driver, "writebin", p("out.i16"), "1", str(I16)],
         peer + ["writebin", p("peer.i16"), "1", str(I16)], *plain_write(BYTES, I16)),
        ("ReadWavDat 16-bit stereo", [driver, "readwav", p("in.wav")],
         peer + ["readwav", p("in.wav")], *plain_read("in.wav", 2 * FRAMES)),
        ("WriteWav 16-bit stereo", [driver, "writewav", p("out.wav"), str(FRAMES)],
         peer + ["writewav", p("peer.wav"), str(FRAMES)], *plain_write(wav_bytes, 2 * FRAMES)),
    ]

    # numpy, the library and the stand-in host ask for large pages for their
    # large arrays themselves; the plain floors get them from glibc's tunable.
    huge = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")
    small = dict(os.environ)
    small.pop("GLIBC_TUNABLES", None)

    best = {}
    for r in range(rounds):
        for name, ours, theirs, floor, floor_array in cases:
            runs = [(ours, small), (theirs, small), (floor, huge), (floor_array, huge)]
            # Rotate the order within a case so that no side always goes first.
            order = list(range(len(runs)))
            order = order[r % len(runs):] + order[:r % len(runs)]
            for k in order:
                command, env = runs[k]
                start = time.perf_counter()
                subprocess.run(command, check=True, env=env)
                elapsed = time.perf_counter() - start
                key = (name, k)
                best[key] = min(best.get(key, elapsed), elapsed)

    print("best of %d interleaved whole-process runs (seconds)" % rounds)
    print("floor: bare stdio read or write of the same bytes; +array: plus making or filling")
    print("the worksheet's array of doubles")
    print("%-25s %8s %8s %8s %8s %13s %14s %14s" % ("", "sigplug", "peer", "floor", "+array", "peer/sigplug",
                                                 "sigplug/floor", "sigplug/+array"))
    for name, *_ in cases:
        s, q, f, fa = (best[(name, k)] for k in range(4))
        print("%-25s %8.3f %8.3f %8.3f %8.3f %13.2f %14.2f %14.2f"
              % (name, s, q, f, fa, q / s, s / f, s / fa))
finally:
    shutil.rmtree(work, ignore_errors=True)
