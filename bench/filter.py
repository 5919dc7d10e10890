"""MakeFilter and Butterworth as users run them, whole processes through
the sheet runner (ReadBin of 10^7 float64 samples, the filter, WriteBin),
against numpy and scipy doing the same (bench/filter_peer.py): the order-10
Butterworth band pass against scipy's design through lfilter, Butterworth's
five stages against sosfilt. The outputs are compared first.

  filter.py SIGPLUG WORK RUNS"""
import os
import sys

from whole_process import PYTHON, compare, sheet, write_signal

SAMPLES = 10_000_000
CALLS = {
    "make_filter": "MakeFilter(X, 2, 0, 3, 10, 0.1, 0.2)",
    "butterworth": "Butterworth(X, 5, 0.05, 1)",
}


def main():
    sigplug, work, runs = os.path.abspath(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    peer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_peer.py")
    write_signal(os.path.join(work, "x.f64"), SAMPLES, 1)
    for kind, call in CALLS.items():
        ours = sheet(sigplug, 'X := ReadBin("x.f64", 0, %d, 1, 4)' % SAMPLES, "Y := " + call,
                     'WriteBin("ours.f64", 0, Y, 4)')
        compare(call + " on 10^7 samples", ours, [PYTHON, peer, kind, "x.f64", "theirs.f64"], work, runs)

main()
