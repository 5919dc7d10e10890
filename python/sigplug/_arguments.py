"""Python values to argument records: numbers to ComplexScalar, arrays and
sequences to ComplexArray (stored by columns), paths to HostString.

Each converter returns the record; whatever the record points into is kept
alive by the record itself until the call has returned."""

import numbers
import os

import numpy as np

from ._host import ARRAY, FILE_NAME, SCALAR, ComplexArray, ComplexScalar, HostString

_INT32_MAX = 2**31 - 1
_DOUBLE_SIZE = 8
# dtype kinds taken as numbers: signed, unsigned, floating, complex.
_REAL_KINDS = "iuf"
_COMPLEX_KIND = "c"


def _describe(value):
    return type(value).__name__


def to_scalar(value, function, parameter):
    kind = type(value)
    if kind is float or kind is int:
        return ComplexScalar(value, 0.0)
    if kind is complex:
        return ComplexScalar(value.real, value.imag)
    if isinstance(value, numbers.Number) and not isinstance(value, np.ndarray):
        if isinstance(value, numbers.Real):
            return ComplexScalar(float(value), 0.0)
        if isinstance(value, numbers.Complex):
            z = complex(value)
            return ComplexScalar(z.real, z.imag)
    raise TypeError(f"{function}() argument '{parameter}' must be a number, not {_describe(value)}")


def _column_table(block, rows, cols):
    """Addresses of the columns of an F-ordered float64 block."""
    base = block.ctypes.data
    return np.arange(cols, dtype=np.uintp) * np.uintp(rows * _DOUBLE_SIZE) + np.uintp(base)


def to_array(value, function, parameter):
    if isinstance(value, (str, bytes, bytearray, numbers.Number)) or value is None:
        raise TypeError(f"{function}() argument '{parameter}' must be an array, not {_describe(value)}")
    try:
        data = np.asarray(value)
    except (ValueError, TypeError) as error:
        raise TypeError(f"{function}() argument '{parameter}' is not a numeric array: {error}") from None
    kind = data.dtype.kind
    if kind not in _REAL_KINDS and kind != _COMPLEX_KIND:
        raise TypeError(f"{function}() argument '{parameter}' has dtype {data.dtype}, not a numeric one")
    if data.ndim == 1:
        rows, cols = data.shape[0], 1
    elif data.ndim == 2:
        rows, cols = data.shape
    else:
        raise TypeError(f"{function}() argument '{parameter}' must be 1-D or 2-D, not {data.ndim}-D")
    if rows == 0 or cols == 0:
        raise ValueError(f"{function}() argument '{parameter}' is empty")
    if rows > _INT32_MAX or cols > _INT32_MAX or rows * cols * _DOUBLE_SIZE > np.iinfo(np.intp).max:
        raise ValueError(f"{function}() argument '{parameter}' has too many rows or columns")

    if kind == _COMPLEX_KIND:
        real = np.asarray(data.real, dtype=np.float64, order="F")
        imag = np.asarray(data.imag, dtype=np.float64, order="F")
    else:
        real = np.asarray(data, dtype=np.float64, order="F")
        imag = None
    real_table = _column_table(real, rows, cols)
    record = ComplexArray(rows, cols, real_table.ctypes.data, None)
    if imag is None:
        record._keep = (real, real_table)
    else:
        imag_table = _column_table(imag, rows, cols)
        record.imagColumns = imag_table.ctypes.data
        record._keep = (real, real_table, imag, imag_table)
    return record


def file_name_text(value, function, parameter):
    """The path as the bytes the host passes, refused when it is no path."""
    if not isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(
            f"{function}() argument '{parameter}' must be a file name (str, bytes or os.PathLike), "
            f"not {_describe(value)}"
        )
    text = os.fsencode(value)
    if b"\0" in text:
        raise ValueError(f"{function}() argument '{parameter}' holds an embedded null byte")
    return text


def to_file_name(value, function, parameter):
    return HostString(file_name_text(value, function, parameter))


CONVERTERS = {SCALAR: to_scalar, ARRAY: to_array, FILE_NAME: to_file_name}
