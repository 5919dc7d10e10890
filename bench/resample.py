"""Resample as users run it, whole processes through the sheet runner
(ReadBin of 10^6 float64 samples, Resample to twice the rate, WriteBin),
against numpy and scipy's CubicSpline doing the same
(bench/resample_peer.py), at a spacing of 1 and at one of a millisecond,
which is no power of two. The outputs are compared first.

  resample.py SIGPLUG WORK RUNS"""
import os
import sys

from whole_process import PYTHON, compare, sheet, write_signal

SAMPLES = 1_000_000


def main():
    sigplug, work, runs = os.path.abspath(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    peer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "resample_peer.py")
    write_signal(os.path.join(work, "y.f64"), SAMPLES, 1)
    for dx in ("1", "0.001"):
        call = "Resample(Y, 0, %s, %s / 2)" % (dx, dx)
        ours = sheet(sigplug, 'Y := ReadBin("y.f64", 0, %d, 1, 4)' % SAMPLES, "R := " + call,
                     'WriteBin("ours.f64", 0, R, 4)')
        compare(call + " on 10^6 samples", ours, [PYTHON, peer, dx, "y.f64", "theirs.f64"], work, runs)

main()
