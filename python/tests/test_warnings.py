"""RuntimeWarnings for results of calls that succeeded, worded as the sheet
runner words its warnings, and as filterable as numpy's."""

import warnings

import numpy as np
import pytest
import sigplug
from conftest import run_sheet

X = np.sin(np.arange(64.0))


def only_warning(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    assert [w.category for w in caught] == [RuntimeWarning]
    # Reported where the call is, not inside the binding.
    assert caught[0].filename == __file__
    return str(caught[0].message)


WARNED = [
    ("PSD(range(0, 63), 1, 0, 32, 1)", lambda: sigplug.PSD(np.arange(64.0), 1, 0, 32, 1),
     "PSD: 32 of 32 values are NaN (d = 0 segments?)"),
    ("PSD(range(0, 63), 0, 2, 32, 1)", lambda: sigplug.PSD(np.arange(64.0), 0, 2, 32, 1),
     "PSD: 32 of 32 values are infinite (r = 0?)"),
    ("PSD([1; 1; 1; 1], 0, 1, 4, 0)", lambda: sigplug.PSD([1, 1, 1, 1], 0, 1, 4, 0),
     "PSD: 3 of 4 values are NaN and 1 infinite (r = 0?)"),
    ("TransferFunction(range(0, 63) * 0, range(0, 63), 2, 8, 1)",
     lambda: sigplug.TransferFunction(np.zeros(64), np.arange(64.0), 2, 8, 1),
     "TransferFunction: 8 of 8 values are NaN (X has no power in those bins?)"),
    ("MakeFilter(range(0, 63), 2, 0, 3, 4, 0.15, 0.1)",
     lambda: sigplug.MakeFilter(np.arange(64.0), 2, 0, 3, 4, 0.15, 0.1),
     "MakeFilter: the filter is unstable: a pole has |z| = 1.17"),
]


@pytest.mark.parametrize("sheet, call, text", WARNED, ids=[s for s, _, _ in WARNED])
def test_a_result_the_arguments_do_not_explain_is_warned_about_as_the_runner_does(sheet, call, text, in_tmp):
    assert only_warning(call) == text
    done = run_sheet(f"r := {sheet}", cwd=in_tmp)
    assert done.returncode == 0
    assert done.stderr.decode().splitlines()[0] == f"-e:1:6: warning: {text}"


def test_the_warnings_module_filters_them_like_numpys():
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises(RuntimeWarning, match=r"^PSD: 32 of 32 values are NaN \(d = 0 segments\?\)$"):
            sigplug.PSD(X, 1, 0, 32, 1)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("ignore", RuntimeWarning)
        assert np.isnan(sigplug.PSD(X, 1, 0, 32, 1)).all()
    assert caught == []


def test_values_the_arguments_held_or_a_file_holds_are_no_news(in_tmp):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert np.isnan(sigplug.PSD(np.where(np.arange(64) == 3, np.nan, X), 1, 2, 32, 1)).all()
        assert np.isnan(sigplug.PSD(X, complex(np.nan, 1), 2, 32, 1)).all()
        np.array([np.nan, np.inf]).tofile("odd.bin")
        assert np.isnan(sigplug.ReadBin("odd.bin", 0, 2, 1, 4)[0])
        # Finite results, and a design that is stable.
        sigplug.PSD(X, 1, 2, 32, 1)
        sigplug.MakeFilter(X, 2, 0, 3, 4, 0.1, 0.15)
        assert sigplug.Overlap(1000, 4, 400) == 0.5
