"""Times Butterworth against scipy.signal.sosfilt and Resample against
scipy.interpolate.CubicSpline, calling the plug-in through the stand-in host.
Rounds interleave the contenders; each figure is the best round.

usage: filters_resample.py BUILD_DIR [ROUNDS]"""
import ctypes
import os
import sys
import time

import numpy as np
from scipy.interpolate import CubicSpline
from scipy.signal import butter, sosfilt


class ComplexScalar(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class ComplexArray(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_int32), ("cols", ctypes.c_int32),
                ("realColumns", ctypes.POINTER(ctypes.POINTER(ctypes.c_double))),
                ("imagColumns", ctypes.POINTER(ctypes.POINTER(ctypes.c_double)))]


class FunctionInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("parameters", ctypes.c_char_p),
                ("description", ctypes.c_char_p), ("entry", ctypes.c_void_p),
                ("resultKind", ctypes.c_int32), ("argCount", ctypes.c_int32),
                ("argKinds", ctypes.c_int32 * 10)]


class Plugin:
    def __init__(self, build):
        lib = os.path.join(build, "lib")
        self.host = ctypes.CDLL(os.path.join(lib, "libmcaduser.so"), mode=ctypes.RTLD_GLOBAL)
        self.plugin = ctypes.CDLL(os.path.join(lib, "libsigplug.so"))
        self.host.standinFindFunction.restype = ctypes.POINTER(FunctionInfo)
        self.host.standinFindFunction.argtypes = [ctypes.c_char_p]
        if not self.plugin.libraryEntryPoint(None, 1, None):
            raise RuntimeError("the plug-in refused to load")

    def function(self, name):
        row = self.host.standinFindFunction(name.encode())
        if not row:
            raise RuntimeError(name + " is not registered")
        kinds = [ctypes.c_void_p] * (row.contents.argCount + 1)
        return ctypes.CFUNCTYPE(ctypes.c_uint32, *kinds)(row.contents.entry)

    def column(self, values):
        array = ComplexArray()
        if not self.host.standinCreateArray(ctypes.byref(array), len(values), 1, 0):
            raise MemoryError
        ctypes.memmove(array.realColumns[0], np.ascontiguousarray(values, dtype=np.float64).ctypes.data,
                       8 * len(values))
        return array

    def release(self, array):
        self.host.standinReleaseArray(ctypes.byref(array))

    def timed_call(self, entry, *arguments):
        """Seconds for one call, and its first result column."""
        result = ComplexArray()
        pointers = [ctypes.byref(a) for a in arguments]
        start = time.perf_counter()
        code = entry(ctypes.byref(result), *pointers)
        elapsed = time.perf_counter() - start
        if code != 0:
            raise RuntimeError("error code %d" % code)
        values = np.ctypeslib.as_array(result.realColumns[0], shape=(result.rows,)).copy()
        self.release(result)
        return elapsed, values


def timed(work):
    start = time.perf_counter()
    value = work()
    return time.perf_counter() - start, value


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    plug = Plugin(build)
    butterworth, resample = plug.function("Butterworth"), plug.function("Resample")
    rng = np.random.default_rng(1)

    stages, cutoff = 5, 0.05
    signal = rng.standard_normal(10**7)
    sos = butter(2 * stages, 2 * cutoff, output="sos")
    x = plug.column(signal)
    n_arg, f_arg, a_arg = ComplexScalar(stages), ComplexScalar(cutoff), ComplexScalar(1)

    samples = rng.standard_normal(10**6)
    y = plug.column(samples)
    spline_cases = []
    # A spacing of 1 and one of a millisecond, which is no power of two.
    for dx in (1.0, 1e-3):
        dxb = dx / 2
        knots = np.arange(len(samples)) * dx
        count = int(np.floor(dx / dxb * len(samples) + 0.5))
        # The running sum Resample steps along (accumulate adds in order).
        positions = np.add.accumulate(np.concatenate(([0.0], np.full(count - 1, dxb))))
        s0 = (-3 * samples[0] + 4 * samples[1] - samples[2]) / (2 * dx)
        s1 = (samples[-3] - 4 * samples[-2] + 3 * samples[-1]) / (2 * dx)
        spline_cases.append({"dx": dx, "arguments": (ComplexScalar(0), ComplexScalar(dx), ComplexScalar(dxb)),
                             "knots": knots, "positions": positions, "slopes": (s0, s1),
                             "ours": np.inf, "scipy": np.inf, "error": 0.0})

    best = {"ours": np.inf, "scipy": np.inf}
    for _ in range(rounds):
        t, ours = plug.timed_call(butterworth, x, n_arg, f_arg, a_arg)
        best["ours"] = min(best["ours"], t)
        t, theirs = timed(lambda: sosfilt(sos, signal))
        best["scipy"] = min(best["scipy"], t)
        bw_error = np.max(np.abs(ours - theirs))

        for case in spline_cases:
            t, ours = plug.timed_call(resample, y, *case["arguments"])
            case["ours"] = min(case["ours"], t)
            s0, s1 = case["slopes"]
            t, theirs = timed(lambda: CubicSpline(case["knots"], samples,
                                                  bc_type=((1, s0), (1, s1)))(case["positions"]))
            case["scipy"] = min(case["scipy"], t)
            case["error"] = np.max(np.abs(ours - theirs))
    plug.release(x)
    plug.release(y)

    print("best of %d interleaved rounds" % rounds)
    print("Butterworth N=5 on 1e7 samples: %.1f ms; sosfilt %.1f ms; speed-up %.2fx (max difference %.1e)"
          % (1e3 * best["ours"], 1e3 * best["scipy"], best["scipy"] / best["ours"], bw_error))
    for case in spline_cases:
        print("Resample 1e6 samples at dX=%g to 2x rate: %.1f ms; CubicSpline %.1f ms; speed-up %.2fx "
              "(max difference %.1e)" % (case["dx"], 1e3 * case["ours"], 1e3 * case["scipy"],
                                         case["scipy"] / case["ours"], case["error"]))


if __name__ == "__main__":
    main()
