"""Python values to argument records, checked before any call."""

import ctypes
import os
from pathlib import Path

import numpy as np
import pytest
import sigplug
from conftest import live_arrays
from sigplug._arguments import to_array, to_file_name


def columns(record, table_field="realColumns"):
    """Reads an array record back as rows x cols float64."""
    table = (ctypes.c_void_p * record.cols).from_address(getattr(record, table_field))
    out = np.empty((record.rows, record.cols))
    for c in range(record.cols):
        out[:, c] = np.ctypeslib.as_array((ctypes.c_double * record.rows).from_address(table[c]))
    return out


HANN8 = np.hanning(9)[:8]


@pytest.mark.parametrize(
    "w, n",
    [
        (1, 8),
        (1.0, 8.0),
        (1.9, 8.7),  # truncated toward zero
        (1 + 5j, 8 - 2j),  # imaginary parts are not read
        (np.int64(1), np.float32(8)),
        (np.float64(1), np.uint8(8)),
        (np.complex64(1 + 1j), 8),
        (True, 8),
    ],
)
def test_numbers_of_every_kind_become_scalars(w, n):
    result = sigplug.Window(w, n)
    np.testing.assert_allclose(result, HANN8, rtol=0, atol=1e-15)


def test_keyword_arguments_use_the_registered_names():
    np.testing.assert_array_equal(sigplug.Window(n=8, w=1), sigplug.Window(1, 8))


@pytest.mark.parametrize(
    "args, kwargs, text",
    [
        ((1,), {}, "missing 1 required positional argument: 'n'"),
        ((1, 8, 3), {}, "takes 2 positional arguments but 3 were given"),
        ((1,), {"m": 8}, "unexpected keyword argument 'm'"),
        (("1", 8), {}, "argument 'w' must be a number, not str"),
        ((1, None), {}, "argument 'n' must be a number, not NoneType"),
        ((1, [8]), {}, "argument 'n' must be a number, not list"),
        ((1, np.array(8)), {}, "argument 'n' must be a number, not ndarray"),
        ((b"1", 8), {}, "argument 'w' must be a number, not bytes"),
    ],
)
def test_wrong_number_or_kind_is_a_type_error_before_the_call(args, kwargs, text):
    before = live_arrays()
    with pytest.raises(TypeError, match=text.replace("(", r"\(").replace(")", r"\)")):
        sigplug.Window(*args, **kwargs)
    assert live_arrays() == before


@pytest.mark.parametrize(
    "value, dtype",
    [
        ([1, 2, 3, 4, 5, 6], np.float64),
        (np.arange(6, dtype=np.int16), np.float64),
        (np.arange(6, dtype=np.uint32), np.float64),
        (np.arange(6, dtype=np.float32), np.float64),
        (np.arange(6, dtype=">f8"), np.float64),  # foreign byte order
        (np.arange(12.0)[::2], np.float64),  # strided view
        ((1.5, -2.0, 3.25), np.float64),
    ],
)
def test_real_vectors_become_one_real_column(value, dtype):
    record = to_array(value, "F", "X")
    expected = np.asarray(value, dtype=dtype)
    assert (record.rows, record.cols) == (expected.size, 1)
    assert record.imagColumns is None
    np.testing.assert_array_equal(columns(record)[:, 0], expected)


def test_matrices_become_rows_by_columns_in_either_memory_order():
    m = np.arange(12.0).reshape(3, 4)
    for value in (m, np.asfortranarray(m), m.tolist(), m.T.copy().T, m.astype(np.int8)):
        record = to_array(value, "F", "X")
        assert (record.rows, record.cols) == (3, 4)
        np.testing.assert_array_equal(columns(record), m)


def test_complex_dtypes_get_the_imaginary_table_even_when_zero():
    z = np.array([[1 + 2j, 3 - 4j], [5j, -6]], dtype=np.complex64)
    record = to_array(z, "F", "X")
    np.testing.assert_array_equal(columns(record), z.real)
    np.testing.assert_array_equal(columns(record, "imagColumns"), z.imag)
    zero = to_array(np.zeros(3, dtype=complex), "F", "X")
    assert zero.imagColumns is not None
    np.testing.assert_array_equal(columns(zero, "imagColumns")[:, 0], np.zeros(3))


def test_a_float64_column_is_passed_without_a_copy():
    x = np.arange(5.0)
    record = to_array(x, "F", "X")
    assert (ctypes.c_void_p * 1).from_address(record.realColumns)[0] == x.ctypes.data


@pytest.mark.parametrize(
    "value, error, text",
    [
        (np.array(["a", "b"]), TypeError, "dtype <U1, not a numeric one"),
        (np.array([True, False]), TypeError, "dtype bool"),
        (np.array([1, None], dtype=object), TypeError, "dtype object"),
        (np.array(["2020-01-01"], dtype="datetime64[D]"), TypeError, "dtype datetime64"),
        ([[1, 2], [3]], TypeError, "not a numeric array"),
        (np.zeros((2, 2, 2)), TypeError, "must be 1-D or 2-D, not 3-D"),
        (3.0, TypeError, "must be an array, not float"),
        (np.float64(3.0), TypeError, "must be an array, not float64"),
        ("abc", TypeError, "must be an array, not str"),
        (None, TypeError, "must be an array, not NoneType"),
        (np.zeros(0), ValueError, "is empty"),
        (np.zeros((3, 0)), ValueError, "is empty"),
    ],
)
def test_arrays_that_cannot_be_passed_are_refused(value, error, text):
    with pytest.raises(error, match=text):
        to_array(value, "F", "X")


class Named(os.PathLike):
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


def test_paths_become_file_names():
    for value, expected in [
        ("data.bin", b"data.bin"),
        (b"raw/\xff.bin", b"raw/\xff.bin"),
        (Path("dir") / "x.wav", b"dir/x.wav"),
        (Named("n\u00e9.txt"), os.fsencode("n\u00e9.txt")),
        (Named(b"bytes.txt"), b"bytes.txt"),
    ]:
        assert to_file_name(value, "F", "fn").text == expected


@pytest.mark.parametrize(
    "value, error",
    [(3, TypeError), (None, TypeError), (bytearray(b"x"), TypeError), (["x"], TypeError), ("a\0b", ValueError)],
)
def test_values_that_are_no_file_names_are_refused(value, error):
    with pytest.raises(error):
        to_file_name(value, "F", "fn")


def test_array_arguments_reach_the_function_unchanged():
    rng = np.random.default_rng(1)
    x = rng.standard_normal(256)
    expected = sigplug.PSD(x, 1, 1, 256, 0)
    np.testing.assert_allclose(expected, 2 * np.abs(np.fft.fft(x)) ** 2 / 256, rtol=1e-12)
    # Only the first column is read, whatever the dtype it came in.
    np.testing.assert_array_equal(sigplug.PSD(np.column_stack([x, -x, x]), 1, 1, 256, 0), expected)
    ints = np.arange(256) % 7
    np.testing.assert_array_equal(sigplug.PSD(ints.astype(np.int32), 1, 1, 256, 0), sigplug.PSD(ints * 1.0, 1, 1, 256, 0))
    np.testing.assert_array_equal(sigplug.PSD(list(x), 1, 1, 256, 0), expected)


def test_a_complex_array_is_passed_as_complex():
    with pytest.raises(sigplug.SigplugValueError) as caught:
        sigplug.PSD(np.ones(64, dtype=complex), 1, 1, 64, 1)
    assert caught.value.code == 6
    assert str(caught.value) == "argument must be real: X has an imaginary part"


def test_every_form_of_a_file_name_reaches_the_same_file(in_tmp):
    (in_tmp / "d\u00e9j\u00e0.bin").write_bytes(b"x" * 123)
    name = "d\u00e9j\u00e0.bin"
    for value in (name, os.fsencode(name), Path(name), in_tmp / name, Named(name)):
        assert sigplug.FileLen(value) == 123.0
