"""Docstrings and type stubs of the registered functions, made from their
registrations: the registered help text as it stands, then numpydoc
sections for what the argument and result kinds mean in Python, the errors
a call can raise, and an example."""

import inspect

from ._host import ARRAY, FILE_NAME, SCALAR

# Python type and meaning of each argument kind: (numpydoc type, description
# where a function's table below has none, stub type).
ARGUMENT_KINDS = {
    SCALAR: ("number", "An int, float, complex or numpy number.", "_Number"),
    ARRAY: ("array_like",
            "Vector or matrix: 1-D as one column, 2-D as rows x columns. Numeric dtypes pass as\n"
            "float64; complex ones also pass their imaginary part.", "ArrayLike"),
    FILE_NAME: ("str, bytes or os.PathLike", "File name, used as given (a relative one from the working directory).",
                "_FileName"),
}

# What each parameter is, in the words of the registered help texts and of
# the README's table for scipy users. Numbers are read from their real parts;
# counts, codes and flags are truncated toward zero unless a text says
# otherwise. Signals are the real part of a matrix's first column.


def _file(what):
    return what + "\nThe name is used as given, a relative one from the working directory."


_MODE = "0 to overwrite the file, anything else (1) to append."
_TYPES = ("Element type in the file: 0 char, 1 int16, 2 int32, 3 float32, 4 float64,\n"
          "5 complex32, 6 complex64, 7 uint16, 8 uint32, 9 uchar (little-endian).")
_SIGNAL = "Signal: the first column of its real part, one sample a row."
_SEGMENTS = ("Number of segments (subdivisions of the data), not an overlap: segment i\n"
             "starts at row floor((rows - n) i / (d - 1)), so d = 2 (rows - n) / n + 1\n"
             "overlaps them by half.")
_POINTS = ("Points per segment (subdivision), 1 to the rows of X; every one of the n\n"
           "bins is returned, bin k at k / n of the sample rate, the negative frequencies\n"
           "above n / 2, as numpy.fft.fftfreq orders them.")
_WINDOW = ("Window kind: 0 box, 1 Hanning, 2 Hamming, 3 triangle, 4 Blackman, 5 Blackman-Harris,\n"
           "6 flat top (scipy's get_window 'boxcar', 'hann', 'hamming', 'bartlett' for even n,\n"
           "'blackman', 'blackmanharris'; the flat top has coefficients of its own).")
_SECOND = ("Second signal, sampled with X: the first column of its real part, at least\n"
           "as many rows as X.")
_ORDER = "Filter order, 1 to 10; not used by the resonator."
PARAMETERS = {
    "WriteBin": {
        "fn": _file("File to write: created, replaced or appended to."),
        "A": _MODE,
        "X": ("Matrix written row by row; the complex types also store its imaginary parts\n"
              "(0 for a real X)."),
        "datatype": _TYPES,
    },
    "ReadBin": {
        "fn": _file("File of elements row by row, without a header."),
        "S": ("Start: the real part in rows of C elements, the imaginary part in bytes (a header\n"
              "to skip), both to the nearest integer: 2 + 10j starts 10 bytes after row 2."),
        "R": "Rows to read, to the nearest integer; what the file does not hold reads as 0.",
        "C": "Columns, elements a row, to the nearest integer.",
        "datatype": _TYPES,
    },
    "WriteFor": {
        "fn": _file("Text file to write."),
        "A": _MODE,
        "X": "Matrix whose elements are written row by row, cols values to a line.",
        "Fstring": ("Character codes of one printf format for a number, such as list(b\"%8.3f\")\n"
                    "(str2vec(\"%8.3f\") in a sheet): %e, %E, %f, %g or %G with flags, width and\n"
                    "precision, at most 15 characters."),
        "cols": "Values a line, at least 1.",
    },
    "WriteForM": {
        "fn": _file("Text file to write."),
        "A": _MODE,
        "X": "Matrix written one row a line, column k with the k-th format.",
        "Fstring": ("Character codes of the column formats, separated by blanks, such as\n"
                    "list(b\"%4.1f %8.3f\"); columns without a format are not written; at most\n"
                    "126 characters."),
    },
    "Window": {
        "w": _WINDOW,
        "n": ("Points, at least 1; the window is periodic, as get_window(name, n) with\n"
              "fftbins=True."),
    },
    "FileLen": {"fn": _file("File whose length is asked.")},
    "WriteStr": {
        "fn": _file("Text file to write."),
        "A": _MODE,
        "S": ("Character codes of the text, such as list(b\"text\"), each to the nearest integer;\n"
              "the text ends before a 0, and a line end follows it."),
    },
    "PowerSpectrum": {"X": _SIGNAL + " It must be real.", "d": _SEGMENTS, "n": _POINTS, "w": _WINDOW},
    "PSD": {
        "X": _SIGNAL + " It must be real.",
        "r": ("Sample rate (in Hz, or samples per unit of time): bin k lies at k r / n, and the\n"
              "density is per unit of r (scipy's fs)."),
        "d": _SEGMENTS,
        "n": _POINTS,
        "w": _WINDOW,
    },
    "Coherence": {"X": "First signal: the first column of its real part. It must be real.", "Z": _SECOND,
                  "d": _SEGMENTS, "n": _POINTS, "w": _WINDOW},
    "TransferFunction": {"X": "Input signal: the first column of its real part. It must be real.",
                         "Z": "Output signal, s" + _SECOND[1:], "d": _SEGMENTS, "n": _POINTS, "w": _WINDOW},
    "CrossSpectrum": {"X": "First signal: the first column of its real part. It must be real.", "Z": _SECOND,
                      "d": _SEGMENTS, "n": _POINTS, "w": _WINDOW},
    "Overlap": {
        "nt": "Total record length: the rows of the signal.",
        "d": "Number of segments (divisions), used as a real number; 1 (truncated) overlaps nothing.",
        "n": "Points per segment (division).",
    },
    "Butterworth": {
        "X": _SIGNAL,
        "N": "Number of second-order stages, at least 1: the filter's order is 2 N.",
        "F": ("Cutoff frequency divided by the sample rate, between 0 and 0.5 (scipy's\n"
              "normalised frequency is 2 F)."),
        "A": "1 for a low pass, 2 for a high pass.",
    },
    "Decimate": {
        "fn": _file("File of int16 samples, C channels a frame. The output goes beside it, the name\n"
                    "up to its last \".\" followed by \"dec.bin\" (rec.bin gives recdec.bin), through a\n"
                    "\".tmp\" file of the same base."),
        "D": "Points skipped per sample kept: the factor is D + 1, so D is at least 1.",
        "C": "Number of channels, at least 1.",
    },
    "Resample": {
        "Y": "Values Y(X) a spacing dX apart: the first column of its real part, at least 3 rows.",
        "X0": "Starting value for X; the values do not depend on it.",
        "dX": "Spacing of Y (delta X), positive.",
        "dXB": ("New spacing (delta XB), positive: the result has rows(Y) dX / dXB values, to\n"
                "the nearest integer."),
    },
    "MakeFilter": {
        "X": _SIGNAL,
        "ft": "Filter type: 1 Bessel, 2 Butterworth, 3 Chebyshev, 4 resonator.",
        "p": ("Filter parameter: the Chebyshev filter's pass-band ripple in dB (below 0), the\n"
              "resonator's Q; ignored for Bessel and Butterworth filters, but must be present."),
        "pt": "Pass type: 1 low pass, 2 high pass, 3 band pass, 4 band stop (a resonator: 3 or 4).",
        "N": _ORDER,
        "f1": ("(First) cutoff frequency divided by the sample rate, above 0 and at most 0.5\n"
               "(scipy's Wn = 2 f1)."),
        "f2": ("Second cutoff frequency divided by the sample rate, for band pass and band stop;\n"
               "0 to 0.5, checked also where it is not used."),
    },
    "ReadWavHdr": {"fn": _file("RIFF WAVE file.")},
    "ReadWavDat": {
        "fn": _file("RIFF WAVE file of 8-bit or 16-bit PCM samples."),
        "hdr": ("The header ReadWavHdr(fn) returned: format tag, channels, sample rate, bits\n"
                "per sample, bytes of data, header length."),
    },
    "WriteWav": {
        "fn": _file("WAVE file to write: created or replaced."),
        "data": ("Samples, one column per channel (1 for mono, 2 for stereo), one row a frame:\n"
                 "the file's integers, truncated and wrapped to 8 bits (0 to 255) or 16 bits."),
        "rate": "Sample rate in Hz.",
        "datatype": "1 for 8-bit samples, 2 for 16-bit samples.",
    },
}

RESULT_KINDS = {
    SCALAR: ("float", "The real part of the result; 0.0 when the function leaves it unwritten.", "float"),
    ARRAY: ("numpy.ndarray",
            "New float64 array, complex128 when the result has an imaginary part; 1-D for one column,\n"
            "else rows x columns.", "_Result"),
}

# What a result is, where the kind alone does not say it; the spectra as the
# README's table for scipy users puts them.
RESULTS = {
    "Window": "The n window values, float64.",
    "PowerSpectrum": ("The n bins, float64: 2 x scipy.signal.welch(x, window, nperseg=n, noverlap,\n"
                      "detrend=False, return_onesided=False, scaling='spectrum') where the segments coincide."),
    "PSD": ("The n bins, float64: 2 x scipy.signal.welch(x, fs=r, window, nperseg=n, noverlap,\n"
            "detrend=False, return_onesided=False, scaling='density') where the segments coincide;\n"
            "bins 0 < k < n/2 equal the one-sided density."),
    "Coherence": "The n bins, float64: scipy.signal.coherence(x, z, ...), the magnitude-squared coherence.",
    "TransferFunction": ("The n bins, complex128: conj(csd(x, z) / welch(x)) in scipy's terms, X the input;\n"
                         "the magnitude is scipy's, the phase of the opposite sign."),
    "CrossSpectrum": ("The n bins, complex128: 2 x conj(scipy.signal.csd(x, z, ..., scaling='spectrum',\n"
                      "return_onesided=False)), X times the conjugate of Z."),
    "ReadWavHdr": ("Six values: format tag (1 PCM), channels, sample rate, bits per sample, bytes of\n"
                   "data, header length."),
    "ReadWavDat": "The samples as the file holds them (8-bit 0 to 255, 16-bit signed), a column per channel.",
    "ReadBin": "R x C, float64, or complex128 for the complex types; 1-D for one column.",
    "Butterworth": "The filtered signal, float64, as many rows as X.",
    "MakeFilter": "The filtered signal, float64, as many rows as X, at unit gain at the reference frequency.",
    "Resample": "The resampled values, float64, from X0 on every dXB.",
    "Decimate": "The number of frames written to the output file.",
    "FileLen": "The file's length in bytes.",
    "Overlap": "The fraction 1 - ((nt - n) / n) / (d - 1) by which segments overlap, at least 0.",
}

# One short, runnable use of each function; the test suite runs them all.
EXAMPLES = {
    "WriteBin": """\
>>> sigplug.WriteBin("x.bin", 0, [1.5, -2.0, 3.0], 4)  # float64, overwriting
0.0
>>> np.fromfile("x.bin", dtype="<f8")
array([ 1.5, -2. ,  3. ])""",
    "ReadBin": """\
>>> np.arange(6.0).tofile("m.bin")  # six float64 values
>>> sigplug.ReadBin("m.bin", 0, 2, 3, 4)  # 2 rows of 3 float64 from the start
array([[0., 1., 2.],
       [3., 4., 5.]])""",
    "WriteFor": """\
>>> sigplug.WriteFor("x.txt", 0, np.arange(6.0), list(b"%6.2f"), 3)
0.0
>>> print(open("x.txt").read(), end="")
  0.00  1.00  2.00
  3.00  4.00  5.00""",
    "WriteForM": """\
>>> sigplug.WriteForM("m.txt", 0, [[1, 2.5], [3, 4.25]], list(b"%4.1f %8.3f"))
0.0
>>> print(open("m.txt").read(), end="")
 1.0   2.500
 3.0   4.250""",
    "Window": """\
>>> np.round(sigplug.Window(1, 4), 12)  # Hanning
array([0. , 0.5, 1. , 0.5])""",
    "FileLen": """\
>>> np.zeros(5).tofile("five.bin")
>>> sigplug.FileLen("five.bin")
40.0""",
    "WriteStr": """\
>>> sigplug.WriteStr("note.txt", 0, list(b"hello"))
0.0
>>> open("note.txt").read()
'hello\\n'""",
    "PowerSpectrum": """\
>>> x = np.cos(2 * np.pi * 8 * np.arange(64) / 64)  # 8 periods
>>> p = sigplug.PowerSpectrum(x, 1, 64, 0)
>>> int(np.argmax(p[:32])), round(float(p[8]), 12)
(8, 0.5)""",
    "PSD": """\
>>> x = np.sin(2 * np.pi * 125 * np.arange(4096) / 1000)  # 125 Hz at 1000 Hz
>>> p = sigplug.PSD(x, 1000, 7, 1024, 1)  # 7 half-overlapping Hanning segments
>>> p.shape, float(np.argmax(p[:512]) * 1000 / 1024)
((1024,), 125.0)""",
    "Coherence": """\
>>> x = np.random.default_rng(0).standard_normal(4096)
>>> c = sigplug.Coherence(x, 3 * x, 7, 1024, 1)
>>> bool(np.allclose(c, 1))
True""",
    "TransferFunction": """\
>>> x = np.random.default_rng(0).standard_normal(4096)
>>> h = sigplug.TransferFunction(x, 3 * x, 7, 1024, 1)
>>> h.dtype, bool(np.allclose(h, 3))
(dtype('complex128'), True)""",
    "CrossSpectrum": """\
>>> x = np.random.default_rng(0).standard_normal(4096)
>>> s = sigplug.CrossSpectrum(x, x, 7, 1024, 1)
>>> bool(np.allclose(s, sigplug.PowerSpectrum(x, 7, 1024, 1)))
True""",
    "Overlap": """\
>>> sigplug.Overlap(4096, 7, 1024)
0.5""",
    "Butterworth": """\
>>> y = sigplug.Butterworth(np.ones(2000), 2, 0.05, 1)  # low pass
>>> round(float(y[-1]), 6)
1.0""",
    "Decimate": """\
>>> np.zeros(2000, dtype="<i2").tofile("rec.bin")  # 1000 frames of 2 channels
>>> sigplug.Decimate("rec.bin", 4, 2)  # writes recdec.bin
200.0""",
    "Resample": """\
>>> y = sigplug.Resample(np.arange(11.0) ** 2, 0, 1, 0.5)
>>> y.shape, y[:5]
((22,), array([0.  , 0.25, 1.  , 2.25, 4.  ]))""",
    "MakeFilter": """\
>>> y = sigplug.MakeFilter(np.ones(2000), 2, 0, 1, 4, 0.1, 0)  # Butterworth low pass
>>> round(float(y[-1]), 6)
1.0""",
    "ReadWavHdr": """\
>>> sigplug.WriteWav("two.wav", [[1, -1], [2, -2], [3, -3]], 8000, 2)
0.0
>>> sigplug.ReadWavHdr("two.wav").tolist()
[1.0, 2.0, 8000.0, 16.0, 12.0, 44.0]""",
    "ReadWavDat": """\
>>> sigplug.WriteWav("two.wav", [[1, -1], [2, -2], [3, -3]], 8000, 2)
0.0
>>> sigplug.ReadWavDat("two.wav", sigplug.ReadWavHdr("two.wav"))
array([[ 1., -1.],
       [ 2., -2.],
       [ 3., -3.]])""",
    "WriteWav": """\
>>> sigplug.WriteWav("tone.wav", np.round(1000 * np.sin(np.arange(800) / 10)), 8000, 2)
0.0
>>> sigplug.FileLen("tone.wav")  # 44 header bytes and 800 16-bit samples
1644.0""",
}

_SETUP = ">>> import numpy as np, sigplug\n"


def _section(title, entries):
    lines = [title, "-" * len(title)]
    for head, text in entries:
        lines.append(head)
        lines += ["    " + line for line in text.split("\n")]
    return "\n".join(lines)


def _raises(kinds, messages):
    def quoted(code):
        return f'"{messages[code]}"' if code in messages else f"code {code}"

    entries = []
    if FILE_NAME in kinds:
        entries.append(("SigplugOSError", f"Codes 1 {quoted(1)} and 4 {quoted(4)}: an OSError with filename, and\n"
                                          "errno and strerror where the system gave a reason."))
    entries.append(("SigplugMemoryError", f"Code 2 {quoted(2)}: a MemoryError."))
    entries.append(("SigplugValueError", "Any other code: a ValueError."))
    entries.append(("TypeError", "An argument of the wrong number or kind, before the call."))
    refused = [text for kind, text in ((ARRAY, "an empty array"), (FILE_NAME, "a file name holding a null byte"))
               if kind in kinds]
    if refused:
        entries.append(("ValueError", " or ".join(refused).capitalize() + ", before the call."))
    return entries


_EXCEPTION_TEXT = ("Each exception reads as the sheet runner shows the code: its registered message,\n"
                   "then what it meant in this call (.explanation), such as\n"
                   "'interrupted: N = 0 stages; N must be at least 1'.")


def _warns(kinds):
    if FILE_NAME in kinds:
        return []
    return [("RuntimeWarning", "When the result holds NaN or infinite values that no argument held, with the\n"
                               "function's hint at the cause where it has one; and when the function warns\n"
                               "about its result (MakeFilter: an unstable design). Filter them with the\n"
                               "warnings module.")]


def docstring(name, description, result_kind, kinds, params, messages):
    """The registered help text, then Parameters, Returns, Raises, Warns and,
    where there is one, an example."""
    described = PARAMETERS.get(name, {})
    result_type, result_text = RESULT_KINDS[result_kind][:2]
    sections = [
        _section("Parameters", [(f"{p} : {ARGUMENT_KINDS[k][0]}", described.get(p) or ARGUMENT_KINDS[k][1])
                                for p, k in zip(params, kinds)]),
        _section("Returns", [(result_type, RESULTS.get(name, result_text))]),
        _section("Raises", _raises(kinds, messages)),
    ]
    warns = _warns(kinds)
    if warns:
        sections.append(_section("Warns", warns))
    sections.append("Notes\n-----\n" + _EXCEPTION_TEXT)
    if name in EXAMPLES:
        sections.append("Examples\n--------\n" + _SETUP + EXAMPLES[name])
    return description + "\n\n" + "\n\n".join(sections)


STUB_HEADER = '''\
"""sigplug's user functions from Python: type stubs made from the
registrations of this build."""

import os
from typing import Any, Optional, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

_Number = Union[complex, np.number[Any], np.bool_]
_FileName = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Result = NDArray[Union[np.float64, np.complex128]]

__version__: str

class SigplugError(Exception):
    code: int
    function: str
    message: str
    explanation: str
    def __init__(self, code: int, function: str, message: str, filename: Optional[Union[str, bytes]] = ...,
                 explanation: str = ...) -> None: ...

class SigplugOSError(SigplugError, OSError):
    def __init__(self, code: int, function: str, message: str, filename: Optional[Union[str, bytes]] = ...,
                 errno: Optional[int] = ..., explanation: str = ...) -> None: ...

class SigplugMemoryError(SigplugError, MemoryError): ...
class SigplugValueError(SigplugError, ValueError): ...

def functions() -> list[str]: ...
'''


def _literal(text):
    """A triple-quoted literal whose value is text, its lines kept as they
    read."""
    escaped = text.replace("\\", "\\\\").replace("\r", "\\r").replace("\t", "\\t").replace('"""', '\\"""')
    if escaped.endswith('"'):
        escaped = escaped[:-1] + '\\"'
    return f'"""{escaped}"""'


def stub(module):
    """The module's stub: the fixed part, then each registered function with
    its signature and docstring."""
    parts = [STUB_HEADER]
    for name in module.functions():
        function = getattr(module, name)
        registration = function._registration
        names = inspect.signature(function).parameters
        params = ", ".join(f"{p}: {ARGUMENT_KINDS[k][2]}" for p, k in zip(names, registration.arg_kinds))
        parts.append(f"\ndef {name}({params}) -> {RESULT_KINDS[registration.result_kind][2]}:\n"
                     f"    {_literal(function.__doc__)}\n    ...\n")
    parts.append(f"\n__all__ = {module.__all__!r}\n")
    return "".join(parts)
