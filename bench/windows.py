"""The 32-bit Windows build under Wine against the Linux build, whole
processes through each build's sheet runner: a PSD job (2^24 float64
samples through ReadBin, n 4096, d 8191, Hanning) and MakeFilter's order-10
Butterworth band pass on 10^7 samples. Rounds are interleaved; the medians
give the ratios. Usage: windows.py LINUX_RUNNER WINDOWS_BUILD [ROUNDS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from whole_process import write_signal


def timed(command, env, capture):
    with open(os.path.join(capture, "out"), "wb") as out, open(os.path.join(capture, "err"), "wb") as err:
        start = time.perf_counter()
        subprocess.run(command, env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def main():
    linux, windows = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    env = dict(os.environ, WINEPREFIX=os.path.join(windows, "wine-prefix"), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as work:
        # A fixed pseudo-random signal, the same bytes for both.
        write_signal(os.path.join(work, "x.f64"), 1 << 24, 1)
        # Each job with its target ratio.
        jobs = {
            ("PSD, 2^24 samples, n 4096", 1.3): ['X := ReadBin("x.f64", 0, 16777216, 1, 4)', "P := PSD(X, 1, 8191, 4096, 1)",
                                          "rows(P) ="],
            ("MakeFilter order-10 band pass, 10^7 samples", 1.5): ['X := ReadBin("x.f64", 0, 10000000, 1, 4)',
                                                           "Y := MakeFilter(X, 2, 0, 3, 10, 0.1, 0.2)", "rows(Y) ="],
        }
        subprocess.run(["wineserver", "-p"], env=env, check=False)
        os.chdir(work)
        try:
            timed(["wine", os.path.join(windows, "sigplug.exe"), "--functions"], env, work)
            for (name, target), sheet in jobs.items():
                text = "\n".join(sheet)
                ours, wine = [], []
                for _ in range(rounds):
                    ours.append(timed([linux, "-e", text], os.environ, work))
                    wine.append(timed(["wine", os.path.join(windows, "sigplug.exe"), "-e", text], env, work))
                a, b = statistics.median(ours), statistics.median(wine)
                print(f"{name}: Linux {a:.3f} s, Windows under Wine {b:.3f} s, Windows / Linux = {b / a:.2f}"
                      f" (target <= {target})")
        finally:
            subprocess.run(["wineserver", "-k"], env=env, check=False)


main()
