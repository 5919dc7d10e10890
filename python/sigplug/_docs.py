"""Docstrings and type stubs of the registered functions, made from their
registrations: the registered help text as it stands, then numpydoc
sections for what the argument and result kinds mean in Python, the errors
a call can raise, and an example."""

import inspect

from ._host import ARRAY, FILE_NAME, SCALAR

# Python type and meaning of each argument kind: (numpydoc type, description, stub type).
ARGUMENT_KINDS = {
    SCALAR: ("number", "An int, float, complex or numpy number; both its parts are passed.", "_Number"),
    ARRAY: ("array_like",
            "Vector or matrix: 1-D as one column, 2-D as rows x columns. Numeric dtypes pass as\n"
            "float64; complex ones also pass their imaginary part.", "ArrayLike"),
    FILE_NAME: ("str, bytes or os.PathLike", "File name, used as given (a relative one from the working directory).",
                "_FileName"),
}

RESULT_KINDS = {
    SCALAR: ("float", "The real part of the result; 0.0 when the function leaves it unwritten.", "float"),
    ARRAY: ("numpy.ndarray",
            "New float64 array, complex128 when the result has an imaginary part; 1-D for one column,\n"
            "else rows x columns.", "_Result"),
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
    entries.append(("SigplugValueError", "Any other code, with its registered message: a ValueError."))
    entries.append(("TypeError", "An argument of the wrong number or kind, before the call."))
    refused = [text for kind, text in ((ARRAY, "an empty array"), (FILE_NAME, "a file name holding a null byte"))
               if kind in kinds]
    if refused:
        entries.append(("ValueError", " or ".join(refused).capitalize() + ", before the call."))
    return entries


def docstring(name, description, result_kind, kinds, params, messages):
    """The registered help text, then Parameters, Returns, Raises and, where
    there is one, an example."""
    sections = [
        _section("Parameters", [(f"{p} : {ARGUMENT_KINDS[k][0]}", ARGUMENT_KINDS[k][1]) for p, k in zip(params, kinds)]),
        _section("Returns", [RESULT_KINDS[result_kind][:2]]),
        _section("Raises", _raises(kinds, messages)),
    ]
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
    def __init__(self, code: int, function: str, message: str, filename: Optional[Union[str, bytes]] = ...) -> None: ...

class SigplugOSError(SigplugError, OSError):
    def __init__(self, code: int, function: str, message: str, filename: Optional[Union[str, bytes]] = ...,
                 errno: Optional[int] = ...) -> None: ...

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
