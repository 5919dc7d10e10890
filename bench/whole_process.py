"""Shared by the whole-process comparisons against scipy: a signal file,
the sheet runner's command line, and the comparison of a sheet with its
peer: the agreement of their outputs, then hyperfine timing both."""
import os
import shlex
import subprocess

import numpy as np

PYTHON = "/usr/bin/python3"


def write_signal(path, count, seed):
    np.random.default_rng(seed).standard_normal(count).tofile(path)


def sheet(sigplug, *lines):
    """The sheet runner running the lines as one piece of command-line text."""
    return [sigplug, "-e", "\n".join(lines)]


def run(command, cwd):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def difference(ours, theirs):
    """Largest difference of two float64 files over the peak of the second."""
    a, b = np.fromfile(ours), np.fromfile(theirs)
    if a.shape != b.shape:
        raise SystemExit("%s holds %d values, %s %d" % (ours, len(a), theirs, len(b)))
    return np.max(np.abs(a - b)) / np.max(np.abs(b))


def compare(title, ours, theirs, cwd, runs):
    """Runs both commands, which write ours.f64 and theirs.f64 in cwd, and
    prints how far apart the two are; then hyperfine times them, one after
    the other after a warm-up run each, and prints each one's mean and range
    and how many times faster than the other the faster is."""
    run(ours, cwd)
    run(theirs, cwd)
    apart = difference(os.path.join(cwd, "ours.f64"), os.path.join(cwd, "theirs.f64"))
    print("%s: largest difference from scipy / peak %.1e" % (title, apart), flush=True)
    subprocess.run(["hyperfine", "-N", "--style", "basic", "--warmup", "1", "--runs", str(runs),
                    "--command-name", "sigplug", shlex.join(ours), "--command-name", "numpy + scipy",
                    shlex.join(theirs)], cwd=cwd, check=True)
