"""Results against scipy for functions with an independent peer."""

import re

import numpy as np
import pytest
import sigplug

scipy_signal = pytest.importorskip("scipy.signal")

WINDOW_NAMES = {0: "boxcar", 1: "hann", 2: "hamming", 4: "blackman", 5: "blackmanharris"}


def welch_density(x, rate, d, n, w):
    # Segment starts coincide when rows - n is a multiple of d - 1.
    hop = (len(x) - n) // (d - 1) if d > 1 else n
    assert d == 1 or hop * (d - 1) == len(x) - n
    _, p = scipy_signal.welch(x, fs=rate, window=WINDOW_NAMES[w], nperseg=n, noverlap=n - hop,
                              detrend=False, return_onesided=False, scaling="density")
    return 2 * p


@pytest.mark.parametrize(
    "rows, rate, d, n, w",
    [
        (4096, 1, 4, 1024, 1),
        (1792, 1000, 4, 1024, 1),
        (1792, 48000, 4, 1024, 2),
        (1000, 2.5, 1, 1000, 4),
        (3000, 1, 11, 1000, 5),  # n not a power of two
        (513, 1, 2, 512, 0),  # hop of one sample
    ],
)
def test_psd_equals_welch_with_matching_segment_starts(rows, rate, d, n, w):
    rng = np.random.default_rng(rows + d)
    x = np.sin(0.3 * np.arange(rows)) + 0.1 * rng.standard_normal(rows)
    expected = welch_density(x, rate, d, n, w)
    result = sigplug.PSD(x, rate, d, n, w)
    assert result.shape == (n,)
    np.testing.assert_allclose(result, expected, rtol=1e-9, atol=1e-13 * expected.max())


TERM = re.compile(r"\(\s*([-+0-9.eE]+) \* ([xy])\[n-\s*(\d+)\]\)")


def logged_recurrence(path):
    """Gain and lfilter's b, a from the recurrence the log records:
    y[n] = sum b_k x[n-k] + sum c_k y[n-k], so a = 1, -c_1, -c_2, ..."""
    text = path.read_text()
    gain = float(re.search(r"^Gain  = (\S+)$", text, re.M).group(1))
    terms = {"x": {}, "y": {}}
    for value, which, lag in TERM.findall(text):
        terms[which][int(lag)] = float(value)
    b = np.zeros(max(terms["x"]) + 1)
    for lag, value in terms["x"].items():
        b[lag] = value
    a = np.zeros(max(terms["y"], default=0) + 1)
    a[0] = 1
    for lag, value in terms["y"].items():
        a[lag] = -value
    return gain, b, a


@pytest.mark.parametrize(
    "ft, p, pt, order, f1, f2",
    [
        (2, 0, 1, 2, 0.1, 0),  # Butterworth low pass
        (1, 0, 2, 3, 0.05, 0),  # Bessel high pass
        (3, -0.5, 3, 4, 0.1, 0.2),  # Chebyshev band pass
        (4, 10, 4, 0, 0.25, 0),  # resonator band stop
    ],
)
def test_make_filter_runs_the_recurrence_it_logs(ft, p, pt, order, f1, f2, in_tmp):
    rng = np.random.default_rng(11)
    x = rng.standard_normal(2000)
    result = sigplug.MakeFilter(x, ft, p, pt, order, f1, f2)
    gain, b, a = logged_recurrence(in_tmp / "filtout.txt")
    expected = scipy_signal.lfilter(b, a, x) / gain
    assert result.shape == x.shape
    # The log keeps ten decimals of each coefficient.
    np.testing.assert_allclose(result, expected, rtol=0, atol=1e-6 * np.abs(expected).max())


def test_make_filter_butterworth_equals_scipys_design(in_tmp):
    x = np.random.default_rng(5).standard_normal(3000)
    for order, f1 in [(2, 0.1), (5, 0.02), (8, 0.3)]:
        b, a = scipy_signal.butter(order, 2 * f1)
        expected = scipy_signal.lfilter(b, a, x)
        result = sigplug.MakeFilter(x, 2, 0, 1, order, f1, 0)
        # Poles near z = 1 magnify rounding differences of the coefficients.
        np.testing.assert_allclose(result, expected, rtol=0, atol=1e-7 * np.abs(expected).max())
