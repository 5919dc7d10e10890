"""Docstrings and type stubs of the registered functions, made from their
registrations and the catalogue the build leaves beside the libraries: the
registered help text as it stands, then numpydoc sections for what each
parameter and the result are, the errors a call can raise, and an
example."""

import inspect
import json

from ._host import ARRAY, CATALOGUE_FILE, FILE_NAME, SCALAR, find_library_dir

# Python type and meaning of each argument kind: (numpydoc type, description
# where the catalogue has none, stub type).
ARGUMENT_KINDS = {
    SCALAR: ("number", "An int, float, complex or numpy number.", "_Number"),
    ARRAY: ("array_like",
            "Vector or matrix: 1-D as one column, 2-D as rows x columns. Numeric dtypes pass as\n"
            "float64; complex ones also pass their imaginary part.", "ArrayLike"),
    FILE_NAME: ("str, bytes or os.PathLike", "File name, used as given (a relative one from the working directory).",
                "_FileName"),
}

# What a file name is, whatever the function.
_FILE_NOTE = "\nThe name is used as given, a relative one from the working directory."


def _catalogue():
    """What the catalogue beside the libraries says of each function: the
    description of each parameter, in the words of the registered help texts
    and of the README's table for scipy users; what its result is, where the
    kind alone does not say it; and one short, runnable use of it, which the
    test suite runs. Numbers are read from their real parts; counts, codes
    and flags are truncated toward zero unless a text says otherwise; signals
    are the real part of a matrix's first column."""
    parameters, results, examples = {}, {}, {}
    for function in json.loads((find_library_dir() / CATALOGUE_FILE).read_text())["functions"]:
        name, python = function["name"], function["python"]
        kinds = dict(zip((p["name"] for p in python["parameters"]), function["arguments"]))
        parameters[name] = {p["name"]: p["text"] + (_FILE_NOTE if kinds[p["name"]] == "FileName" else "")
                            for p in python["parameters"]}
        if "returns" in python:
            results[name] = python["returns"]
        examples[name] = python["example"]
    return parameters, results, examples


PARAMETERS, RESULTS, EXAMPLES = _catalogue()

RESULT_KINDS = {
    SCALAR: ("float", "The real part of the result; 0.0 when the function leaves it unwritten.", "float"),
    ARRAY: ("numpy.ndarray",
            "New float64 array, complex128 when the result has an imaginary part; 1-D for one column,\n"
            "else rows x columns.", "_Result"),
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
