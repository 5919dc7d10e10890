"""Python callables for the registered user functions.

Everything a call needs (converters, the ctypes prototype of the entry, the
result record type, the error messages) is settled here once per function,
so that a call is: convert the arguments, take the lock, call, turn the
result into a Python value, release the lock."""

import ctypes
import cmath
import keyword
import os
import re
import threading

import numpy as np

from ._arguments import CONVERTERS
from ._docs import docstring
from ._errors import INSUFFICIENT_MEMORY, SigplugOSError, error_class
from ._host import ARRAY, FILE_NAME, SCALAR, ComplexArray, ComplexScalar
from ._warnings import warn_about

# One call at a time: the plug-in's functions keep nothing of a call but its
# note (what the code meant, read after the call), while the stand-in host's
# store of arrays and its counters are shared by every call, as under the
# worksheet host, which calls one function at a time. So a call, and the
# reading of its note, happen under this lock. Results give their storage
# back under the lock too, which may happen inside a call of the same thread
# (a collection while the result is converted).
call_lock = threading.RLock()
# A thread inside a call at a fork does not go on in the child: the child's
# lock starts free.
os.register_at_fork(after_in_child=call_lock._at_fork_reinit)

_DOUBLE_SIZE = 8
_WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def parameter_names(name, parameters, arg_kinds):
    """Python parameter names from the registered parameter text: one item
    per argument, the last word of each ("S" from str2vec("S")); items that
    give no usable name fall back to fn for a file name, else argK."""
    items = [item.strip() for item in parameters.split(",")]
    if len(items) != len(arg_kinds):
        items = [""] * len(arg_kinds)
    names = []
    for k, (item, kind) in enumerate(zip(items, arg_kinds)):
        words = _WORD.findall(item)
        candidate = words[-1] if words else ""
        if not candidate or candidate == name or keyword.iskeyword(candidate) or candidate.startswith("_"):
            candidate = "fn" if kind == FILE_NAME else f"arg{k + 1}"
        while candidate in names:
            candidate += "_"
        names.append(candidate)
    return names


class _HostColumns:
    """A real result left in the host's storage, seen by numpy through the
    array interface: the base of the array over it, holding the record that
    owns the storage. The function has just filled that storage; a copy
    would only fill as many fresh pages again."""

    __slots__ = ("__array_interface__", "_record")

    def __init__(self, record, shape, strides):
        self.__array_interface__ = {
            "shape": shape,
            "typestr": "<f8",
            "data": (ctypes.cast(record.realColumns, ctypes.POINTER(ctypes.c_void_p))[0], False),
            "strides": strides,
            "version": 3,
        }
        self._record = record


def _host_columns(table_address, rows, cols):
    """Views of the host's columns."""
    addresses = (ctypes.c_void_p * cols).from_address(table_address)
    return [np.ctypeslib.as_array((ctypes.c_double * rows).from_address(a)) for a in addresses]


def _follow_each_other(table_address, rows, cols):
    addresses = (ctypes.c_void_p * cols).from_address(table_address)
    first, step = addresses[0], rows * _DOUBLE_SIZE
    return all(a == first + c * step for c, a in enumerate(addresses))


def _make_collector(host):
    """The record type of array results and the function that turns a
    filled record into the call's value."""

    # Defaults keep what the release needs when the module is torn down.
    # The host's release empties the record, so a second one does nothing.
    def give_back(record, lock=call_lock, release=host.release_array):
        with lock:
            release(record)

    class Result(ComplexArray):
        """An array result's record, which owns the storage the function
        filled from the moment it is filled: whatever ends the call, an
        exception included, the storage goes back to the host when the last
        holder of the record goes (the call's frame, or the array over the
        storage)."""

        __slots__ = ()

        def __del__(self, lock=call_lock, release=host.release_array):
            with lock:
                release(self)

    def collect(result, code):
        """The array result (on success) as a numpy array: 1-D for one column,
        else rows x cols. A real result whose columns follow each other stays
        in the host's storage; any other is copied out and its storage given
        back at once, as on every failure."""
        if result.realColumns is None:
            return None
        if code:
            give_back(result)
            return None
        rows, cols = result.rows, result.cols
        shape = (rows,) if cols == 1 else (rows, cols)
        if result.imagColumns is None and _follow_each_other(result.realColumns, rows, cols):
            strides = None if cols == 1 else (_DOUBLE_SIZE, rows * _DOUBLE_SIZE)
            return np.asarray(_HostColumns(result, shape, strides))
        real = _host_columns(result.realColumns, rows, cols)
        complex_ = result.imagColumns is not None
        imag = _host_columns(result.imagColumns, rows, cols) if complex_ else None
        out = np.empty(shape, dtype=np.complex128 if complex_ else np.float64, order="F")
        columns = out.reshape(rows, cols, order="F")
        for c in range(cols):
            if complex_:
                columns[:, c].real = real[c]
                columns[:, c].imag = imag[c]
            else:
                columns[:, c] = real[c]
        del real, imag
        give_back(result)
        return out

    return Result, collect


def _make_failure(name, messages, host, note):
    def why(code, empty_before):
        """What explains an error code, read while the lock is still held:
        the words of the plug-in's note, the file it names and the system's
        reason (without a note, errno), and the host's refusal of an empty
        result, as the sheet runner shows them."""
        explanation, filename, reason = "", None, ctypes.get_errno() or None
        if note is not None and note.explanation:
            explanation, filename, reason = os.fsdecode(note.explanation), note.fileName, note.systemError or None
        if code == INSUFFICIENT_MEMORY:
            count, rows, cols = host.empty_requests()
            if count != empty_before:
                explanation += f": the host has no empty arrays, and {rows} x {cols} was asked for"
        return explanation, filename, reason

    def fail(code, argument, why):
        """The exception of an error code. A file error's filename is the
        file the note names, of the argument's type, else the argument."""
        explanation, filename, reason = why
        cls = error_class(code)
        message = messages.get(code) or f"error code {code}"
        if cls is not SigplugOSError:
            return cls(code, name, message, explanation=explanation)
        shown = os.fspath(argument) if argument is not None else None
        if filename is not None:
            shown = filename if isinstance(shown, bytes) else os.fsdecode(filename)
        return cls(code, name, message, shown, reason, explanation)

    return why, fail


def bind(registration, host, messages, note=None):
    """The Python function of a registration. note is the plug-in's call
    note (host.note) when the registration is the plug-in's own."""
    name = registration.name
    kinds = registration.arg_kinds
    if registration.result_kind not in (SCALAR, ARRAY):
        raise ImportError(f"sigplug: {name} has result kind {registration.result_kind}")
    for kind in kinds:
        if kind not in CONVERTERS:
            raise ImportError(f"sigplug: {name} has argument kind {kind}")
    if not registration.entry:
        raise ImportError(f"sigplug: {name} has no entry address")

    # errno of the call, for the reason of a file error.
    prototype = ctypes.CFUNCTYPE(ctypes.c_uint32, *([ctypes.c_void_p] * (len(kinds) + 1)), use_errno=True)
    params = parameter_names(name, registration.parameters, kinds)
    why, fail = _make_failure(name, messages, host, note)
    array_result, collect = _make_collector(host)
    scope = {
        "_entry": prototype(registration.entry),
        "_byref": ctypes.byref,
        "_set_errno": ctypes.set_errno,
        "_lock": call_lock,
        "_empty_requests": host.host.standinEmptyRequests,
        "_why": why,
        "_fail": fail,
        "_collect": collect,
        "_Result": array_result if registration.result_kind == ARRAY else ComplexScalar,
        "_NoArray": RuntimeError,
        "_note": note,
        "_warn": warn_about,
        "_finite": cmath.isfinite,
        "_sum": np.add.reduce,
    }
    for k, kind in enumerate(kinds):
        scope[f"_convert{k}"] = CONVERTERS[kind]

    file_param = next((p for p, kind in zip(params, kinds) if kind == FILE_NAME), None)
    fname = repr(name)
    lines = [f"def {name}({', '.join(params)}):"]
    lines += [f"    _a{k} = _convert{k}({p}, {fname}, {p!r})" for k, p in enumerate(params)]
    lines.append("    _result = _Result()")
    call_args = ", ".join(["_byref(_result)"] + [f"_byref(_a{k})" for k in range(len(params))])
    # Values that come from a file are the file's: only calls without a file
    # name are checked for NaN or infinite values they made.
    check = file_param is None
    # A sum is NaN or infinite when a value is (or when it overflows, which
    # the closer look then clears): one pass, and no array of flags.
    all_finite = "_finite(_sum(_value, None))" if registration.result_kind == ARRAY else "_finite(_value)"
    lines.append("    with _lock:")
    lines.append("        _set_errno(0)")
    lines.append("        _empty = _empty_requests(None, None)")
    lines.append(f"        _code = _entry({call_args})")
    if registration.result_kind == ARRAY:
        lines.append("        _value = _collect(_result, _code)")
    else:
        lines.append("        _value = _result.real")
    lines.append("        if _code:")
    lines.append("            _reason = _why(_code, _empty)")
    if note is not None:
        lines.append("        else:")
        lines.append("            _said, _hint = _note.warning, _note.hint")
    lines.append("    if _code:")
    lines.append(f"        raise _fail(_code, {file_param or 'None'}, _reason)")
    if registration.result_kind == ARRAY:
        lines.append("    if _value is None:")
        lines.append(f"        raise _NoArray({name + ' returned no array'!r})")
    said = "_said" if note is not None else "None"
    hint = "_hint" if note is not None else "None"
    tests = ([said] if note is not None else []) + ([f"not {all_finite}"] if check else [])
    if tests:
        lines.append(f"    if {' or '.join(tests)}:")
        lines.append(f"        _warn({fname}, _value, ({''.join(p + ', ' for p in params)}), {said}, {hint}, {check})")
    lines.append("    return _value")

    exec(compile("\n".join(lines), f"<sigplug {name}>", "exec"), scope)
    function = scope[name]
    function.__doc__ = docstring(name, registration.description, registration.result_kind, kinds, params, messages)
    function.__module__ = "sigplug"
    function.parameters = registration.parameters
    function.description = registration.description
    function._registration = registration
    return function


def bind_all(host):
    messages = {}
    code = 1
    while (message := host.error_message(code)) is not None:
        messages[code] = message
        code += 1
    bound = {}
    for registration in host.registrations():
        if not registration.name.isidentifier() or keyword.iskeyword(registration.name):
            raise ImportError(f"sigplug: {registration.name!r} is not a usable function name")
        if registration.name in bound:
            raise ImportError(f"sigplug: {registration.name} is registered twice")
        bound[registration.name] = bind(registration, host, messages, host.note)
    return bound
