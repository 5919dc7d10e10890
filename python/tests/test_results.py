"""Results as Python values, equal to what a worksheet gets."""

import numpy as np
import sigplug
from conftest import live_arrays, run_sheet

WINDOW_CASES = [(w, n) for w in range(7) for n in (1, 2, 7, 8, 33)] + [(1.9, 8.5), (6, 1000)]


def displayed_matrices(text):
    """Matrices the runner displayed, by the statement text before '='."""
    matrices, current = {}, None
    for line in text.splitlines():
        if line.endswith(" ="):
            current = matrices.setdefault(line[:-2], [])
        else:
            current.append([float(v) for v in line.split(" ")])
    return {k: np.array(v) for k, v in matrices.items()}


def test_window_equals_the_sheet_runners_result_exactly():
    lines = [f"Window({w}, {n}) =" for w, n in WINDOW_CASES] + ["Window(1+2i, 8-1i) ="]
    done = run_sheet(*lines)
    assert done.returncode == 0, done.stderr
    shown = displayed_matrices(done.stdout.decode())
    for w, n in WINDOW_CASES:
        expected = shown[f"Window({w}, {n})"]
        assert expected.shape[1] == 1
        np.testing.assert_array_equal(sigplug.Window(w, n), expected[:, 0])
    np.testing.assert_array_equal(sigplug.Window(1 + 2j, 8 - 1j), shown["Window(1+2i, 8-1i)"][:, 0])


def test_array_results_are_float64_vectors_that_give_the_host_storage_back_when_they_go():
    before = live_arrays()
    first = sigplug.Window(1, 8)
    second = sigplug.Window(1, 8)
    # Real results stay in the storage the function filled: no copy.
    assert live_arrays() == before + 2
    assert all(
        isinstance(r, np.ndarray) and r.dtype == np.float64 and r.shape == (8,) and r.flags.writeable
        and r.flags.c_contiguous for r in (first, second)
    )
    kept = second.copy()
    first[:] = -1  # no storage is shared between calls
    np.testing.assert_array_equal(second, kept)
    view = first[2:]
    del first, second
    assert live_arrays() == before + 1  # a view keeps the storage
    np.testing.assert_array_equal(view, -1)
    del view
    assert live_arrays() == before


def test_several_columns_give_a_rows_by_columns_matrix(in_tmp):
    m = np.arange(12.0).reshape(4, 3) * 0.5
    m.astype("<f8").tofile("m.bin")  # row by row
    result = sigplug.ReadBin("m.bin", 0, 4, 3, 4)
    assert result.shape == (4, 3) and result.dtype == np.float64 and result.flags.f_contiguous
    np.testing.assert_array_equal(result, m)


def test_complex_results_are_complex128():
    from scipy import signal

    rng = np.random.default_rng(3)
    x, z = rng.standard_normal(640), rng.standard_normal(640)
    result = sigplug.CrossSpectrum(x, z, 4, 256, 1)
    assert result.dtype == np.complex128 and result.shape == (256,) and result.flags.owndata
    _, expected = signal.csd(x, z, window="hann", nperseg=256, noverlap=256 - 128, detrend=False,
                             return_onesided=False, scaling="spectrum")
    np.testing.assert_allclose(result, 2 * np.conj(expected), rtol=1e-9, atol=1e-12 * np.abs(expected).max())


def test_scalar_results_are_python_floats(in_tmp):
    (in_tmp / "seven").write_bytes(b"1234567")
    length = sigplug.FileLen("seven")
    assert type(length) is float and length == 7.0


def test_results_equal_the_sheet_runners_for_a_file_function(in_tmp):
    (in_tmp / "f.bin").write_bytes(bytes(1000))
    done = run_sheet('FileLen("f.bin") =', cwd=in_tmp)
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode() == f'FileLen("f.bin") = {sigplug.FileLen("f.bin"):.17g}\n'
