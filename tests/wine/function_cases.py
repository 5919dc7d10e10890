"""Every registered function through both builds' runners: the sample
calls of the catalogue, for every function there is; then, for the functions
of today, their main paths and each of their error codes that a sheet can
reach, plus large files.

A case is a sheet (one -e piece per entry) run in a fresh folder that its
setup may fill; stdout, stderr, exit status and every file in the folder
are compared as its rules say (exactly where none is given).
"""

import json
import os
from dataclasses import dataclass, field
from typing import Callable, Optional

from compare import TEXT, expect


@dataclass
class Case:
    name: str
    sheet: list
    rules: dict = field(default_factory=dict)
    setup: Optional[Callable] = None
    # Expected (status, stdout, stderr) where only the Windows builds run it.
    windows: Optional[tuple] = None
    # The Windows builds that run it ("x86", "x64") where not all can, and why.
    only: tuple = ()
    only_why: str = ""
    # Works on files of gigabytes: started first, as it takes longest.
    large: bool = False


def write(name, data):
    def setup(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return setup


CASES = []


def catalogue_cases(catalogue):
    """A case for each sample of the catalogue the Linux build leaves beside
    its plug-in (sigplug_catalogue.json)."""
    with open(catalogue) as f:
        functions = json.load(f)["functions"]
    rules = dict(files={"*.txt": TEXT},
                 why="the text writers and MakeFilter write text files, whose lines end with CR LF on Windows")
    return [Case(f"{function['name']}: sample {k}", sample.split("\n"), rules)
            for function in functions for k, sample in enumerate(function["samples"], 1)]


def signal_file(name="sig.f64", rows=4096, channels=1):
    """Two tones and a ramp as float64, row by row: the same bytes for both builds."""
    import math
    import struct

    values = []
    for k in range(rows):
        for c in range(channels):
            values.append(math.sin(0.3 * k + c) + 0.5 * math.cos(1.9 * k) + 1e-3 * (k % 17) + 0.25 * c)
    return write(name, struct.pack(f"<{len(values)}d", *values))


def both(*setups):
    def setup(folder):
        for s in setups:
            s(folder)
    return setup


def add(name, *sheet, rules=None, setup=None, windows=None, only=(), only_why="", large=False):
    CASES.append(Case(name, list(sheet), rules or {}, setup, windows, only, only_why, large))


SIG = 'X := ReadBin("sig.f64", 0, 4096, 1, 4)'
SIG2 = 'Z := ReadBin("sig2.f64", 0, 4096, 1, 4)'
two_signals = both(signal_file(), signal_file("sig2.f64", channels=1))


# ---- binary files: every type both ways, offsets, short files, append
for code, values in [(0, "[1, -2; 127, -128; 300, -1.9]"), (1, "[1, -2; 32767, -32768; 70000, -1.9]"),
                     (2, "[1, -2; 2147483647, -2147483648; 5e9, 2.9]"), (3, "[0.1, -2; 3.4e38, 1e-40; 1e39, -0]"),
                     (4, "[0.1, -2; 1.7e308, 5e-324; -0, 3]"), (5, "[0.1+2i, -2; 3i, 1e-40-1e39i; 1, 2]"),
                     (6, "[0.1+2i, -2; 3i, 5e-324-1.7e308i; 1, 2]"), (7, "[1, -2; 65535, 65536; 70000, -1.9]"),
                     (8, "[1, -2; 4294967295, 4294967296; 1e10, -1.9]"), (9, "[1, -2; 255, 256; 300, -1.9]")]:
    add(f"WriteBin and ReadBin, type {code}", f'WriteBin("m.bin", 0, {values}, {code})',
        f'ReadBin("m.bin", 0, 3, 2, {code}) =', 'FileLen("m.bin") =')
add("WriteBin appends; ReadBin starts at rows and bytes",
    'WriteBin("m.bin", 0, [1, 2, 3; 4, 5, 6], 1)', 'WriteBin("m.bin", 1, [7, 8, 9], 1)',
    'ReadBin("m.bin", 1 + 2i, 1, 2, 1) =', 'ReadBin("m.bin", 2.5, 2, 3, 1) =', 'ReadBin("m.bin", 0, 5, 3, 1) =',
    'ReadBin("m.bin", 0 - 100i, 1, 3, 1) =', 'ReadBin("m.bin", 100, 1, 3, 1) =', 'FileLen("m.bin") =')
add("ReadBin of a short file reads zeros", 'ReadBin("short.bin", 0, 4, 3, 4.9) =', setup=write("short.bin", bytes(range(40))))
for label, call in [("start row below 0", 'ReadBin("short.bin", -1, 1, 1, 1)'),
                    ("R C below 1", 'ReadBin("short.bin", 0, 0, 1, 1)'), ("C below 1", 'ReadBin("short.bin", 0, -1, -1, 1)'),
                    ("R below 1", 'ReadBin("short.bin", 0, 0.2, 1, 1)'),
                    ("more elements than 32 bits", 'ReadBin("short.bin", 0, 2147483647, 2, 1)'),
                    ("complex values beyond 32 bits", 'ReadBin("short.bin", 0, 1073741824, 1, 5)'),
                    ("no such file", 'ReadBin("nothing.bin", 0, 1, 1, 10)'),
                    ("no such type", 'ReadBin("short.bin", 0, 1, 1, 10)')]:
    add(f"ReadBin error: {label}", call + " =", setup=write("short.bin", bytes(range(40))))
# The 64-bit host grants the result of 4 GiB before the bytes are counted;
# the 32-bit one has no room for it: the same code, another reason.
add("ReadBin error: bytes beyond 32 bits", 'ReadBin("short.bin", 0, 536870912, 1, 4) =',
    setup=write("short.bin", bytes(range(40))), only=("x64",),
    only_why="the 32-bit host refuses the result first: the next case")
add("ReadBin error: bytes beyond 32 bits, on the 32-bit host", 'ReadBin("short.bin", 0, 536870912, 1, 4) =',
    setup=write("short.bin", bytes(range(40))),
    windows=(1, b"", b'-e:1:1: ReadBin: insufficient memory: the host refused a real result of 536870912 x 1\n'
                     b'ReadBin("short.bin", 0, 536870912, 1, 4) =\n^\n'),
    only=("x86",), only_why="a result beyond the 32-bit address space, which a 64-bit host has room for")
add("WriteBin error: no such type", 'WriteBin("m.bin", 0, [1], 10)')
add("WriteBin error: cannot open", 'WriteBin("no/such/folder/m.bin", 0, [1], 1)')
add("FileLen error: no such file", 'FileLen("nothing") =')
add("FileLen of an empty file", 'FileLen("empty") =', setup=write("empty", b""))
# A device is written as a stream, and read as no file at all.
add("Devices: NUL written in place, refused where a regular file is read",
    'WriteBin("NUL", 0, [1], 1)', 'WriteStr("NUL", 1, str2vec("x"))', 'FileLen("NUL") =',
    windows=(1, b"", b'-e#3:1:1: FileLen: error opening file "NUL": Invalid argument\nFileLen("NUL") =\n^\n'))

# ---- text files: CR LF on Windows, the same text otherwise
TEXTFILES = dict(files={"*.txt": TEXT}, why="the text writers open their files in the C run time's text mode, "
                 "which ends every line with CR LF on Windows")
# The data-file functions together, and the messages of their codes.
add("Data files written and read back together",
    'WriteBin("m.bin", 0, [1, -2; 300, 4.5], 1)', 'ReadBin("m.bin", 0, 2, 2, 1) =', 'FileLen("m.bin") =',
    'WriteWav("t.wav", [1, 2; 3, 4; 5, 6], 8000.5, 2)', 'h := ReadWavHdr("t.wav")', 'ReadWavDat("t.wav", h) =',
    'WriteStr("s.txt", 0, str2vec("50%"))', 'WriteFor("s.txt", 1, [1, 2, 3], str2vec("%4.1f"), 2)',
    'WriteForM("s.txt", 1, [1, 2], str2vec("%g %g"))', rules=TEXTFILES)
add("NaNs of both signs and infinities through the text writers' flags and widths",
    "nan := 0 / 0", "v := [nan, abs(nan), 1 / 0, -1 / 0, 2.5]", 'WriteFor("n.txt", 0, v, str2vec("[%+9.3G]"), 5)',
    'WriteFor("n.txt", 1, v, str2vec("% -7e|"), 1)', 'WriteFor("n.txt", 1, v, str2vec("%08.2f%%"), 2)',
    'WriteForM("n.txt", 1, [nan, abs(nan)], str2vec("%g %-6.1E;"))', rules=TEXTFILES)
plain = write("plain.txt", b"not a sound")
for label, call in [("ReadWavHdr of a text file", 'ReadWavHdr("plain.txt")'),
                    ("ReadWavDat of a text file with a float header", 'ReadWavDat("plain.txt", [3; 1; 8000; 16; 4; 44])'),
                    ("ReadBin of a missing file", 'ReadBin("absent.bin", 0, 1, 1, 1)'),
                    ("ReadBin of no such type", 'ReadBin("plain.txt", 0, 1, 1, 10)'),
                    ("WriteFor of an integer format", 'WriteFor("out.txt", 0, [1], str2vec("%d"), 1)'),
                    ("WriteWav of no such type", 'WriteWav("out.wav", [1], 8000, 3)')]:
    add(f"data file error: {label}", call + " =", setup=plain)
add("WriteStr overwrites and appends; FileLen sees the line ends",
    'WriteStr("s.txt", 0, str2vec("abc %d%%"))', 'WriteStr("s.txt", 1, [72, 0, 73])', 'WriteStr("s.txt", 0.5, str2vec("x"))',
    'WriteStr("t.txt", -1, str2vec("two"))', 'FileLen("t.txt") =',
    rules=dict(TEXTFILES, stdout=expect(b'FileLen("t.txt") = 5\n'),
               why="a text file's line ends are CR LF on Windows: the 4 bytes of two and LF are 5 there"))
add("WriteFor: lines of cols values", 'X := [1, 2, 3; 4, 5, 6]', 'WriteFor("a.txt", 0, X, str2vec("%g "), 4)',
    'WriteFor("b.txt", 0, X, str2vec("%8.3f"), 3)', 'WriteFor("c.txt", 0, X, str2vec("%.17e;"), 2.9)',
    'WriteFor("c.txt", 1, X / 7, str2vec("%-+12.5G|"), 6)', rules=TEXTFILES)
add("WriteForM: a format per column", 'X := [1, 2, 3; 4, 5, 6] / 3',
    'WriteForM("a.txt", 0, X, str2vec("%5.1f %5.1f"))', 'WriteForM("b.txt", 0, X, str2vec(" %12.4e\t%g %.17g %f"))',
    'WriteForM("b.txt", 1, X, str2vec(""))', rules=TEXTFILES)
for label, call in [("WriteFor format too long", 'WriteFor("a.txt", 0, [1], str2vec("%1234567890123.1f"), 1)'),
                    ("WriteFor not a float format", 'WriteFor("a.txt", 0, [1], str2vec("%d"), 1)'),
                    ("WriteFor cols below 1", 'WriteFor("a.txt", 0, [1], str2vec("%g"), 0.9)'),
                    ("WriteFor cannot open", 'WriteFor("no/such/a.txt", 0, [1], str2vec("%g"), 1)'),
                    ("WriteForM not a float format", 'WriteForM("a.txt", 0, [1], str2vec("%g %s"))'),
                    ("WriteForM format too long", 'WriteForM("a.txt", 0, [1], str2vec("' + "%g " * 43 + '"))'),
                    ("WriteForM cannot open", 'WriteForM("no/such/a.txt", 0, [1], str2vec("%g"))'),
                    ("WriteStr cannot open", 'WriteStr("no/such/a.txt", 0, str2vec("x"))')]:
    add(f"text writer error: {label}", call)

# ---- windows and spectra
add("Window: every kind, even and odd", *[f"Window({k}, {n}) =" for k in range(7) for n in (8, 9)],
)
# Where the systems' own cos once differed in the last bit: 2 of the 4096
# Hanning values, and the FFT's roots of the prime 13.
add("Window and PSD with arguments where the systems' cos differed", "Window(1, 4096) =", SIG,
    "PSD(X, 1, 1, 4096, 1) =", "PSD(X, 1, 1, 195, 0) =", "Coherence(X, X * 2, 1, 117, 2) =", setup=signal_file())
add("PSD of a constant and an overlap", "PSD([1; 1; 1; 1], 2, 1, 4, 0) =", "Overlap(1000, 4, 400) =")
add("spectral error: CrossSpectrum more points than rows", "CrossSpectrum([1; 2], [1; 2], 1, 3, 0) =")
add("Window error: no such window", "Window(7, 8) =")
add("Window error: no points", "Window(1, 0) =")
add("PowerSpectrum and PSD of two tones", SIG, "PowerSpectrum(X, 15, 512, 1) =", "PSD(X, 1000, 7, 1000, 4) =",
    "PSD(X, 8000, 1, 4096, 0) =", "Overlap(4096, 15, 512) =", setup=signal_file())
add("CrossSpectrum, TransferFunction and Coherence", SIG, SIG2, "CrossSpectrum(X, Z, 9, 480, 2) =",
    "TransferFunction(X, Z, 5, 1000, 3) =", "Coherence(X, Z, 12, 600, 5) =", setup=two_signals)
for label, call in [("PSD complex signal", "PSD([1; 2; 3] + 1i, 1, 1, 2, 1)"),
                    ("PSD more points than rows", "PSD([1; 2; 3], 1, 1, 4, 1)"),
                    ("PSD no such window", "PSD([1; 2; 3], 1, 1, 2, 9)"),
                    ("PowerSpectrum no points", "PowerSpectrum([1; 2; 3], 1, 0, 1)"),
                    ("Coherence complex second signal", "Coherence([1; 2; 3], [1; 2; 3] * 1i, 1, 2, 1)"),
                    ("CrossSpectrum second signal shorter", "CrossSpectrum([1; 2; 3], [1; 2], 1, 3, 1)"),
                    ("TransferFunction no such window", "TransferFunction([1; 2; 3], [1; 2; 3], 1, 2, -1)")]:
    add(f"spectral error: {label}", call + " =")

# ---- filters
LOGS = dict(files={"filt*.txt": TEXT}, why="MakeFilter's logs are text files")
for ft, p, pt, n, f1, f2 in [(1, 0, 1, 4, 0.1, 0), (1, 0, 3, 5, 0.1, 0.15), (2, 0, 2, 6, 0.2, 0), (2, 0, 4, 3, 0.1, 0.3),
                             (3, -0.5, 1, 4, 0.1, 0), (3, -1, 3, 5, 0.05, 0.3), (4, 20, 3, 2, 0.15, 0),
                             (4, 10, 4, 2, 0.2, 0), (1, 0, 3, 10, 0.1, 0.12)]:
    add(f"MakeFilter type {ft} pass {pt} order {n}", SIG, f"Y := MakeFilter(X, {ft}, {p}, {pt}, {n}, {f1}, {f2})",
        "rows(Y) =", "Y =", setup=signal_file(), rules=LOGS)
for label, call in [("type", "MakeFilter([1; 2], 5, 0, 1, 2, 0.1, 0)"), ("pass", "MakeFilter([1; 2], 1, 0, 5, 2, 0.1, 0)"),
                    ("corner", "MakeFilter([1; 2], 1, 0, 1, 2, 0.6, 0)"), ("order", "MakeFilter([1; 2], 2, 0, 1, 0, 0.1, 0)"),
                    ("ripple", "MakeFilter([1; 2], 3, 0.5, 1, 2, 0.1, 0)")]:
    add(f"MakeFilter error: {label}", call + " =")
add("Butterworth low and high pass", SIG, "Butterworth(X, 3, 0.05, 1) =", "Butterworth(X, 1, 0.3, 2) =",
    setup=signal_file())
for label, call in [("no stages", "Butterworth([1; 2], 0.9, 0.1, 1)"), ("corner", "Butterworth([1; 2], 1, 0.5, 1)"),
                    ("pass", "Butterworth([1; 2], 1, 0.1, 3)")]:
    add(f"Butterworth error: {label}", call + " =")

# ---- resampling and decimation
add("Resample up and down", SIG, "Resample(X, 0, 1, 0.37) =", "Resample(X, 2, 0.5, 1.7) =", setup=signal_file())
for label, call in [("too few rows", "Resample([1; 2], 0, 1, 1)"), ("step", "Resample([1; 2; 3], 0, 1, 0)"),
                    ("no output", "Resample([1; 2; 3], 0, 1, 1e9)")]:
    add(f"Resample error: {label}", call + " =")
pcm = write("sig.raw", bytes((k * 37 + (k >> 7) * 11) & 0xFF for k in range(200002)))
add("Decimate two channels by 2 and one by 5", 'Decimate("sig.raw", 1, 2) =', 'Decimate("sig.raw", 4, 1) =',
    setup=pcm)
add("Decimate of a constant by 2", 'Decimate("sig.raw", 2, 1) =', setup=write("sig.raw", (1000).to_bytes(2, "little") * 60))
for label, call, setup in [("factor", 'Decimate("sig.raw", 0.9, 1)', pcm), ("channels", 'Decimate("sig.raw", 1, 0)', pcm),
                           ("no such file", 'Decimate("nothing.raw", 1, 1)', None),
                           ("shorter than a frame", 'Decimate("sig.raw", 1, 4)', write("sig.raw", b"123"))]:
    add(f"Decimate error: {label}", call + " =", setup=setup)

# ---- WAVE files
add("WriteWav, ReadWavHdr and ReadWavDat, 8 and 16 bits, mono and stereo",
    'WriteWav("a.wav", [1, -2; 300, 40000; -40000, 127.5], 8000.5, 2)', 'h := ReadWavHdr("a.wav")', "h =",
    'ReadWavDat("a.wav", h) =', 'WriteWav("b.wav", [1; -2; 300; 127.5; -128.5], 44100, 1)', 'g := ReadWavHdr("b.wav")',
    "g =", 'ReadWavDat("b.wav", g) =', 'FileLen("b.wav") =')
for label, call, setup in [
        ("ReadWavHdr no such file", 'ReadWavHdr("nothing.wav")', None),
        ("ReadWavHdr not a wave file", 'ReadWavHdr("x.wav")', write("x.wav", b"RIFF\x10\0\0\0WAVExxxx")),
        ("ReadWavDat not PCM", 'ReadWavDat("x.wav", [3; 1; 8000; 16; 4; 44])', None),
        ("ReadWavDat short header vector", 'ReadWavDat("x.wav", [1; 1; 8000])', None),
        ("ReadWavDat no such file", 'ReadWavDat("nothing.wav", [1; 1; 8000; 16; 4; 44])', None),
        ("ReadWavDat past the end", 'ReadWavDat("x.wav", [1; 1; 8000; 16; 400; 4])', write("x.wav", bytes(20))),
        ("WriteWav no such type", 'WriteWav("a.wav", [1], 8000, 3)', None),
        ("WriteWav cannot open", 'WriteWav("no/such/a.wav", [1], 8000, 1)', None)]:
    add(label, call + " =", setup=setup)

# ---- large files
def sparse(name, size, tail=b""):
    def setup(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.truncate(size - len(tail))
            f.seek(size - len(tail))
            f.write(tail)
    return setup


tail = bytes(range(256)) * 16
add("FileLen and ReadBin past 4 GiB", 'FileLen("big") =', 'ReadBin("big", 1258291199, 2, 2, 1) =',
    'ReadBin("big", 4831838207 - 1i, 3, 1, 9) =', 'ReadBin("big", 0 + 2147483647i, 2, 1, 4) =',
    setup=sparse("big", (9 << 29) + len(tail), tail), large=True)
add("Decimate of a file past 2 GiB", 'Decimate("long.raw", 3, 2) =',
    setup=sparse("long.raw", (1 << 31) + len(tail) * 64, tail * 64), large=True)
add("ReadBin of 10^8 int16 samples", 'X := ReadBin("samples.i16", 0, 100000000, 1, 1)', "rows(X) =",
    'WriteBin("copy.i16", 0, X, 1)', 'FileLen("copy.i16") =',
    setup=write("samples.i16", (bytes(range(256)) * 256) * 3051 + bytes(2 * 100000000 - 256 * 256 * 3051)),
    large=True)
# A result of more than 4 GiB has no size on the 32-bit host: the stand-in
# host refuses it instead of taking a wrapped-around block.
add("ReadBin result beyond the 32-bit address space", 'ReadBin("short.bin", 0, 1, 715827883, 1) =',
    setup=write("short.bin", bytes(40)),
    windows=(1, b"", b'-e:1:1: ReadBin: insufficient memory: the host refused a real result of 1 x 715827883\n'
                     b'ReadBin("short.bin", 0, 1, 715827883, 1) =\n^\n'),
    only=("x86",), only_why="a result beyond the 32-bit address space, which a 64-bit host has room for")
