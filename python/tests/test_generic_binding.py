"""The binding over any registration: a function of every argument kind with
an array result, registered from Python with a ctypes entry, so that 2-D and
complex results, file names and errors after allocation are exercised
whatever the plug-in registers."""

import ctypes

import numpy as np
import pytest
import sigplug
from conftest import live_arrays
from sigplug._functions import bind
from sigplug._host import ARRAY, FILE_NAME, SCALAR, ComplexArray, ComplexScalar, FunctionInfo, HostString, Registration

HOST = sigplug._library.host
HOST.MathcadArrayAllocate.restype = ctypes.c_int32
HOST.MathcadArrayAllocate.argtypes = [ctypes.c_void_p] + [ctypes.c_int32] * 4

ENTRY = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p)
seen = []


def column(table, c, rows):
    address = (ctypes.c_void_p * (c + 1)).from_address(table)[c]
    return (ctypes.c_double * rows).from_address(address)


@ENTRY
def shifted(result_address, fn_address, shift_address, x_address):
    """Shifted(fn, s, X): X + s with X's shape and kind. fn "missing" gives
    1 before allocating, "late" gives 8 after allocating."""
    fn = HostString.from_address(fn_address).text
    shift = ComplexScalar.from_address(shift_address)
    x = ComplexArray.from_address(x_address)
    seen.append((fn, shift.real, shift.imag, x.rows, x.cols, x.imagColumns is not None))
    if fn == b"missing":
        return 1
    result = ComplexArray.from_address(result_address)
    complex_ = x.imagColumns is not None
    if not HOST.MathcadArrayAllocate(result_address, x.rows, x.cols, 1, int(complex_)):
        return 2
    if fn == b"late":
        return 8
    for c in range(x.cols):
        source, target = column(x.realColumns, c, x.rows), column(result.realColumns, c, x.rows)
        for r in range(x.rows):
            target[r] = source[r] + shift.real
        if complex_:
            source, target = column(x.imagColumns, c, x.rows), column(result.imagColumns, c, x.rows)
            for r in range(x.rows):
                target[r] = source[r]
    return 0


def registration(name, parameters, result_kind, kinds, entry):
    info = FunctionInfo(name.encode(), parameters.encode(), b"help\r\n\ttext", ctypes.cast(entry, ctypes.c_void_p),
                        result_kind, len(kinds))
    for k, kind in enumerate(kinds):
        info.argKinds[k] = kind
    return Registration(info)


MESSAGES = {1: "error opening file", 2: "insufficient memory", 8: "wrong array size"}
Shifted = bind(registration("Shifted", "fn,s,X", ARRAY, (FILE_NAME, SCALAR, ARRAY), shifted), sigplug._library,
               MESSAGES)


@pytest.mark.parametrize(
    "x",
    [
        np.arange(5.0),
        np.arange(12.0).reshape(3, 4),
        np.arange(6).reshape(2, 3) + 1j * np.arange(6).reshape(2, 3) * -1,
        np.array([1 + 0j, 2, 3]),
        np.ones((1, 1)),
        np.arange(3.0).reshape(3, 1),
    ],
    ids=["vector", "matrix", "complex matrix", "complex vector", "1x1", "one column"],
)
def test_results_keep_shape_and_kind_and_give_the_host_storage_back(x):
    before = live_arrays()
    result = Shifted("f", 0.5, x)
    # Real results stay in the host's storage until they go; complex ones
    # are interleaved into an array of their own.
    assert live_arrays() == before + (0 if np.iscomplexobj(x) else 1)
    # One column comes back as a vector.
    expected = x[:, 0] + 0.5 if x.ndim == 2 and x.shape[1] == 1 else x + 0.5
    assert result.shape == expected.shape and result.flags.owndata == np.iscomplexobj(x)
    assert result.dtype == (np.complex128 if np.iscomplexobj(x) else np.float64)
    np.testing.assert_array_equal(result, expected)
    assert seen[-1] == (b"f", 0.5, 0.0, x.shape[0], x.shape[1] if x.ndim == 2 else 1, np.iscomplexobj(x))
    del result
    assert live_arrays() == before


def test_the_signature_and_help_come_from_the_registration():
    import inspect

    assert str(inspect.signature(Shifted)) == "(fn, s, X)"
    assert Shifted.description == "help\r\n\ttext" and Shifted.__name__ == "Shifted"
    assert Shifted.__doc__.startswith("help\r\n\ttext\n\nParameters\n")


def test_a_file_error_names_the_file_as_passed():
    from pathlib import Path

    for fn, shown in [("missing", "missing"), (b"missing", b"missing"), (Path("missing"), "missing")]:
        with pytest.raises(OSError) as caught:
            Shifted(fn, 0, [1.0])
        error = caught.value
        assert type(error) is sigplug.SigplugOSError
        assert (error.code, error.function, error.message, error.filename) == (
            1, "Shifted", "error opening file", shown)
        # No system call failed: no reason, the registered message as strerror.
        assert (error.errno, error.strerror, str(error)) == (None, "error opening file", 'error opening file "missing"')


def test_an_error_after_allocation_gives_the_storage_back():
    before = live_arrays()
    with pytest.raises(ValueError) as caught:
        Shifted("late", 0, np.ones((4, 2)))
    assert (caught.value.code, str(caught.value)) == (8, "wrong array size")
    assert live_arrays() == before


def test_a_refused_allocation_is_a_memory_error():
    HOST.standinRefuseArrayAllocationAt(1)
    try:
        with pytest.raises(MemoryError) as caught:
            Shifted("f", 0, [1.0, 2.0])
    finally:
        HOST.standinRefuseArrayAllocationAt(0)
    assert caught.value.code == 2 and isinstance(caught.value, sigplug.SigplugError)


@ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p)
def FAILS(result_address, x_address):
    return 99


def test_an_unknown_code_is_a_value_error_with_its_number():
    fails = bind(registration("Fails", "x", SCALAR, (SCALAR,), FAILS), sigplug._library, MESSAGES)
    with pytest.raises(ValueError, match="^error code 99$") as caught:
        fails(1)
    assert caught.value.code == 99


def test_scalar_results_give_the_real_part_only():
    @ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p)
    def double(result_address, x_address):
        result = ComplexScalar.from_address(result_address)
        result.real = 2 * ComplexScalar.from_address(x_address).real
        result.imag = 5.0
        return 0

    twice = bind(registration("Twice", "x", SCALAR, (SCALAR,), double), sigplug._library, MESSAGES)
    assert twice(3.5 + 1j) == 7.0 and type(twice(1)) is float


@pytest.mark.parametrize(
    "result_kind, kinds, text",
    [(13, (SCALAR,), "result kind 13"), (ARRAY, (SCALAR, 3), "argument kind 3")],
)
def test_kinds_the_binding_does_not_know_are_refused_at_import(result_kind, kinds, text):
    with pytest.raises(ImportError, match=text):
        bind(registration("Odd", "a,b", result_kind, kinds, FAILS), sigplug._library, MESSAGES)
