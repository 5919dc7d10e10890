"""Calls Decimate(fn, D, C) through the stand-in host, the way the sheet
runner does: arguments BUILD_DIR FILE D C. Prints the frames written, or the
error code and exits 1. Uses ctypes only, so the process stays small."""
import ctypes
import os
import sys


class ComplexScalar(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class HostString(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p)]


class FunctionInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("parameters", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
        ("entry", ctypes.c_void_p),
        ("resultKind", ctypes.c_int32),
        ("argCount", ctypes.c_int32),
        ("argKinds", ctypes.c_int32 * 10),
    ]


build, name, d, c = sys.argv[1:5]
host = ctypes.CDLL(os.path.join(build, "lib", "libmcaduser.so"), mode=ctypes.RTLD_GLOBAL)
plugin = ctypes.CDLL(os.path.join(build, "lib", "libsigplug.so"))
if not plugin.libraryEntryPoint(None, 1, None):
    sys.exit("the plug-in did not load")
host.standinFindFunction.restype = ctypes.POINTER(FunctionInfo)
row = host.standinFindFunction(b"Decimate").contents
Entry = ctypes.CFUNCTYPE(ctypes.c_uint32, *(4 * [ctypes.c_void_p]))
result = ComplexScalar(0.0, 0.0)
fn = HostString(name.encode())
factor, channels = ComplexScalar(float(d), 0.0), ComplexScalar(float(c), 0.0)
code = Entry(row.entry)(ctypes.addressof(result), ctypes.addressof(fn), ctypes.addressof(factor),
                        ctypes.addressof(channels))
if code != 0:
    print("error", code)
    sys.exit(1)
print(int(result.real))
