"""An exception that lands anywhere in a call (a Ctrl-C, or any other that a
signal handler raises) leaves nothing of the call's result in the host, and
the plug-in free for the next call.

Every point is tried in turn: a trace function raises the exception at the
k-th point of the binding's own code where the interpreter looks for
pending signals, for k = 1, 2, ... until the call runs to its end first.
Since Python 3.11 those points are the start of a function, the return from
a call and the jump back of a loop; an asynchronous exception lands at no
other."""

import dis
import gc
import itertools
import sys
import threading
from pathlib import Path

import numpy as np
import pytest
import sigplug
from conftest import live_arrays

PACKAGE = str(Path(sigplug.__file__).resolve().parent)


class Landed(Exception):
    """Any exception of a signal handler other than KeyboardInterrupt."""


def _binding_code(filename, known={}):
    if filename not in known:
        known[filename] = filename.startswith("<sigplug ") or str(Path(filename).resolve().parent) == PACKAGE
    return known[filename]


_CALLS = {"CALL", "CALL_KW", "CALL_FUNCTION_EX"}


def _signal_points(code, known={}):
    """Offsets of the instructions at which a pending signal's exception is
    raised: the function's start, the one after each call, a loop's jump back."""
    if code not in known:
        points, previous = set(), None
        for instruction in dis.get_instructions(code):
            if instruction.opname in ("RESUME", "JUMP_BACKWARD") or previous in _CALLS:
                points.add(instruction.offset)
            previous = instruction.opname
        known[code] = points
    return known[code]


def _landed_at(k, call, exception):
    """Runs call with exception raised at the k-th signal point of the
    binding's code; True when it landed, False when the call ended first."""
    passed = 0

    def trace(frame, event, arg):
        nonlocal passed
        if not _binding_code(frame.f_code.co_filename):
            return None
        frame.f_trace_lines = False
        frame.f_trace_opcodes = True
        if event == "opcode" and frame.f_lasti in _signal_points(frame.f_code):
            passed += 1
            if passed == k:
                raise exception()
        return trace

    # The result, or the exception with the frames it holds, goes once the
    # tracing has stopped: the finalizers that run then are no part of the call.
    result = landed = None
    sys.settrace(trace)
    try:
        result = call()
    except exception as error:
        landed = error
    finally:
        sys.settrace(None)
    del result
    return landed is not None


def _plug_in_is_free():
    """The call lock can be taken by another thread (this one may hold it
    again at will: it is reentrant)."""
    taken = []

    def take():
        if sigplug._functions.call_lock.acquire(timeout=5):
            taken.append(True)
            sigplug._functions.call_lock.release()

    other = threading.Thread(target=take)
    other.start()
    other.join()
    return bool(taken)


X = np.sin(np.arange(256) * 0.3)
Z = np.cos(np.arange(256) * 0.7)


def _error_code():
    try:
        sigplug.Window(7, 8)
    except sigplug.SigplugValueError as error:
        return error


# One call for each way a result goes: kept in the host's storage, copied
# out of it (complex), a returned code, a scalar.
CALLS = {
    "kept": lambda: sigplug.Window(1, 64),
    "copied": lambda: sigplug.CrossSpectrum(X, Z, 3, 128, 1),
    "code": _error_code,
    "scalar": lambda: sigplug.Overlap(256, 3, 128),
}


@pytest.mark.skipif(sys.version_info < (3, 11), reason="signals are looked for at every instruction before 3.11")
@pytest.mark.parametrize("exception", [KeyboardInterrupt, Landed], ids=["KeyboardInterrupt", "other"])
@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_an_exception_at_any_point_of_a_call_leaves_nothing_behind(call, exception):
    call()
    gc.collect()
    before = live_arrays()
    for k in itertools.count(1):
        landed = _landed_at(k, call, exception)
        gc.collect()
        assert live_arrays() == before, f"a result left in the host by an exception at point {k}"
        assert _plug_in_is_free(), f"the plug-in held by an exception at point {k}"
        if not landed:
            break
    assert k > 10, "the call passed too few points of the binding to be traced"
    call()
