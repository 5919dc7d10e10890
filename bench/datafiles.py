"""Whole-process copies of data files, as users run them: the sheet
  X := ReadBin(...)          (or ReadWavHdr and ReadWavDat)
  WriteBin(..., 0, X, type)  (or WriteWav)
through the sheet runner, the same through the Python binding, numpy's
fromfile/tofile or scipy.io.wavfile doing the same, and a bare copy of the
file's bytes (dd) as the floor. Every run starts after sync and a pause,
the contenders interleaved in rotating order; medians, ranges and peak RSS.

  datafiles.py BUILD_DIR [ROUNDS] [PAUSE_SECONDS]"""
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.io.wavfile

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
pause = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
python = "/usr/bin/python3"
MIB = 1 << 20

BYTES = 250_000_000
FRAMES = 10_000_000

work = tempfile.mkdtemp(prefix="sigplug-bench-")


def p(name):
    return os.path.join(work, name)


def run(command, env):
    """Seconds and peak resident KiB of one whole process. GNU time starts
    it, so that the peak is the process's own and not that of this
    interpreter, which it would inherit when forked from here."""
    os.sync()
    time.sleep(pause)
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", p("rss")] + command, env=env, check=True,
                   stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    with open(p("rss")) as f:
        return elapsed, int(f.read().split()[-1])


try:
    print("making the inputs ...", flush=True)
    rng = np.random.default_rng(12)
    rng.standard_normal(BYTES // 8).tofile(p("in.f64"))
    rng.integers(-32768, 32768, BYTES // 2, dtype=np.int16).astype("<i2").tofile(p("in.i16"))
    scipy.io.wavfile.write(p("in.wav"), 44100, rng.integers(-32768, 32768, (FRAMES, 2), dtype=np.int16))

    sheets = {
        "f64": ['X := ReadBin("%s", 0, %d, 1, 4)' % (p("in.f64"), BYTES // 8),
                'WriteBin("%s", 0, X, 4)' % p("sheet.f64")],
        "i16": ['X := ReadBin("%s", 0, %d, 1, 1)' % (p("in.i16"), BYTES // 2),
                'WriteBin("%s", 0, X, 1)' % p("sheet.i16")],
        "wav": ['X := ReadWavDat("%s", ReadWavHdr("%s"))' % (p("in.wav"), p("in.wav")),
                'WriteWav("%s", X, 44100, 2)' % p("sheet.wav")],
    }
    # (kind, title, peer, bytes of the worksheet's result, time target)
    cases = [
        ("f64", "float64 copy, %d bytes" % BYTES, "numpy", BYTES, 1.2),
        ("i16", "int16 copy, %d bytes" % BYTES, "numpy", BYTES // 2 * 8, 1.2),
        ("wav", "WAVE copy, %d stereo 16-bit frames" % FRAMES, "scipy", FRAMES * 2 * 8, 1.3),
    ]
    binding_env = dict(os.environ, SIGPLUG_LIB_DIR=os.path.join(build, "lib"),
                       PYTHONPATH=os.path.join(os.path.dirname(here), "python"))
    contenders = {}
    for kind, *_ in cases:
        with open(p(kind + ".sheet"), "w") as f:
            f.write("\n".join(sheets[kind]) + "\n")
        source = p("in." + kind)
        peer = [python, os.path.join(here, "datafiles_peer.py")]
        contenders[kind] = [
            ("sheet runner", [os.path.join(build, "bin", "sigplug"), p(kind + ".sheet")], os.environ, "sheet"),
            ("Python binding", peer + ["binding", kind, source, p("binding." + kind)], binding_env, "binding"),
            ("peer", peer + ["numpy", kind, source, p("peer." + kind)], os.environ, "peer"),
            ("floor (dd)", ["dd", "if=" + source, "of=" + p("dd." + kind), "bs=1M", "status=none"], os.environ,
             "dd"),
        ]

    times, memory = {}, {}
    for r in range(rounds):
        print("round %d of %d ..." % (r + 1, rounds), flush=True)
        for kind, *_ in cases:
            runs = contenders[kind]
            for k in range(len(runs)):
                name, command, env, _ = runs[(k + r) % len(runs)]
                seconds, kib = run(command, env)
                times.setdefault((kind, name), []).append(seconds)
                memory[(kind, name)] = max(memory.get((kind, name), 0), kib)
        if r == 0:
            for kind, *_ in cases:
                for *_, label in contenders[kind]:
                    if not filecmp.cmp(p("in." + kind), p(label + "." + kind), shallow=False):
                        sys.exit("%s copy by %s differs from its input" % (kind, label))

    print()
    print("medians of %d interleaved whole-process runs, each after sync and a %g s pause" % (rounds, pause))
    for kind, title, peer, result_bytes, target in cases:
        print(title)
        for name, *_ in contenders[kind]:
            t = times[(kind, name)]
            label = peer if name == "peer" else name
            print("  %-16s %7.3f s   (%.3f .. %.3f)   peak RSS %7.1f MiB"
                  % (label, statistics.median(t), min(t), max(t), memory[(kind, name)] / 1024))
        theirs = statistics.median(times[(kind, "peer")])
        for name in ("sheet runner", "Python binding"):
            ratio = theirs / statistics.median(times[(kind, name)])
            print("  %s / %-15s %5.2fx  (target %.1fx: %s)"
                  % (peer, name, ratio, target, "met" if ratio >= target else "missed"))
        limit = result_bytes / MIB + 16
        rss = memory[(kind, "sheet runner")] / 1024
        print("  sheet runner peak RSS %.1f MiB; result %.1f MiB + 16 MiB = %.1f MiB (%s)"
              % (rss, result_bytes / MIB, limit, "met" if rss <= limit else "missed"))
finally:
    shutil.rmtree(work, ignore_errors=True)
