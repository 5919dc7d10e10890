"""The Windows builds under Wine against the Linux build, whole processes
through each build's sheet runner: a PSD job (2^24 float64 samples through
ReadBin, n 4096, d 8191, Hanning) and MakeFilter's order-10 Butterworth band
pass on 10^7 samples, each in the 32-bit and the 64-bit build. Rounds are
interleaved; the medians give the ratios, and the median of a sheet that
does nothing shows what Wine's start of a process costs.
Usage: windows.py LINUX_RUNNER WINDOWS_BUILD... [ROUNDS]"""
import os
import statistics
import struct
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


def wine_arch(build):
    """win32 or win64, from the machine in the PE header of the build's DLL."""
    with open(os.path.join(build, "sigplug.dll"), "rb") as f:
        header = f.read(4096)
    machine = struct.unpack_from("<H", header, struct.unpack_from("<I", header, 0x3C)[0] + 4)[0]
    return {0x14C: "win32", 0x8664: "win64"}[machine]


def main():
    arguments = sys.argv[1:]
    rounds = int(arguments.pop()) if arguments[-1].isdigit() else 5
    linux, builds = os.path.abspath(arguments[0]), [os.path.abspath(b) for b in arguments[1:]]
    wines = {}
    for build in builds:
        arch = wine_arch(build)
        env = dict(os.environ, WINEPREFIX=os.path.join(build, "wine-prefix"), WINEARCH=arch, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        wines["32-bit" if arch == "win32" else "64-bit"] = (os.path.join(build, "sigplug.exe"), env)
    with tempfile.TemporaryDirectory() as work:
        # A fixed pseudo-random signal, the same bytes for all.
        write_signal(os.path.join(work, "x.f64"), 1 << 24, 1)
        # Each job with its target ratio.
        jobs = {
            ("nothing (the start of a process)", None): ["1 ="],
            ("PSD, 2^24 samples, n 4096", 1.3): ['X := ReadBin("x.f64", 0, 16777216, 1, 4)',
                                                 "P := PSD(X, 1, 8191, 4096, 1)", "rows(P) ="],
            ("MakeFilter order-10 band pass, 10^7 samples", 1.5): ['X := ReadBin("x.f64", 0, 10000000, 1, 4)',
                                                                   "Y := MakeFilter(X, 2, 0, 3, 10, 0.1, 0.2)",
                                                                   "rows(Y) ="],
        }
        os.chdir(work)
        start = {}  # what Wine's start of a process adds, from the sheet that does nothing
        try:
            for program, env in wines.values():
                subprocess.run(["wineserver", "-p"], env=env, check=False)
                timed(["wine", program, "--functions"], env, work)
            for (name, target), sheet in jobs.items():
                text = "\n".join(sheet)
                times = {"Linux": []} | {bits: [] for bits in wines}
                for _ in range(rounds):
                    times["Linux"].append(timed([linux, "-e", text], os.environ, work))
                    for bits, (program, env) in wines.items():
                        times[bits].append(timed(["wine", program, "-e", text], env, work))
                linux_time = statistics.median(times["Linux"])
                cells = [f"Linux {linux_time:.3f} s"]
                for bits in wines:
                    wine_time = statistics.median(times[bits])
                    cell = f"{bits} under Wine {wine_time:.3f} s ({wine_time / linux_time:.2f}x"
                    if target is None:
                        start[bits] = wine_time - linux_time
                    else:
                        cell += f", {(wine_time - start[bits]) / linux_time:.2f}x less Wine's start"
                    cells.append(cell + ")")
                print(f"{name}: " + ", ".join(cells) + (f" (target <= {target})" if target else ""), flush=True)
        finally:
            for program, env in wines.values():
                subprocess.run(["wineserver", "-k"], env=env, check=False)


main()
