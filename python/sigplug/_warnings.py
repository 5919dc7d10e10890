"""RuntimeWarnings about results of calls that succeeded, as the sheet
runner shows them: the plug-in's warning ('MakeFilter: the filter is
unstable: a pole has |z| = 1.17'), and NaN or infinite values that none of
the arguments held ('PSD: 32 of 32 values are NaN (d = 0 segments?)', with
the plug-in's hint at the cause where it gave one). Calls with a file-name
argument are not checked for such values: the file's values are arguments
too, and unseen. Like numpy's, the warnings go through the warnings module,
which can filter them or make them errors."""

import cmath
import math
import warnings

import numpy as np


def _finite(value):
    if isinstance(value, (int, float, complex)):
        return cmath.isfinite(value)
    if isinstance(value, (str, bytes)) or hasattr(value, "__fspath__"):
        return True
    array = np.asarray(value)
    return array.dtype.kind not in "fc" or bool(np.isfinite(array).all())


def _counted(n, total, what):
    return f"{n} of {total} value{'' if total == 1 else 's'} {'is' if n == 1 else 'are'} {what}"


def non_finite_text(value, arguments, hint):
    """'N of T values are NaN (HINT?)', or None when every value is finite
    or an argument held a value that is not."""
    if isinstance(value, float):
        if math.isfinite(value):
            return None
        values = np.array([value])
    else:
        if np.isfinite(value).all():
            return None
        values = value
    if not all(_finite(a) for a in arguments):
        return None
    if values.dtype.kind == "c":
        nan_at = np.isnan(values.real) | np.isnan(values.imag)
        infinite = int(np.count_nonzero(~nan_at & (np.isinf(values.real) | np.isinf(values.imag))))
    else:
        nan_at = np.isnan(values)
        infinite = int(np.count_nonzero(np.isinf(values)))
    nan, total = int(np.count_nonzero(nan_at)), values.size
    if nan and infinite:
        text = _counted(nan, total, "NaN") + f" and {infinite} infinite"
    elif nan:
        text = _counted(nan, total, "NaN")
    else:
        text = _counted(infinite, total, "infinite")
    return text + (f" ({hint}?)" if hint else "")


def warn_about(name, value, arguments, warning, hint, check_values):
    """Issues the call's warnings; warning and hint are the plug-in's bytes."""
    if warning:
        warnings.warn(f"{name}: {warning.decode('utf-8', 'replace')}", RuntimeWarning, stacklevel=3)
    if check_values:
        text = non_finite_text(value, arguments, hint.decode("utf-8", "replace") if hint else "")
        if text:
            warnings.warn(f"{name}: {text}", RuntimeWarning, stacklevel=3)
