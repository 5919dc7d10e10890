"""Numbers in files are in the C locale's form whatever locale the Python
program has set: a decimal comma in the process's locale changes nothing
that the functions write, and the program's locale is as it was after a call."""

import locale

import numpy as np
import pytest
import sigplug

COMMA_LOCALE = "de_DE.UTF-8"


@pytest.fixture
def decimal_comma():
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, COMMA_LOCALE)
    except locale.Error:
        pytest.fail(f"the locale {COMMA_LOCALE} is not available; scripts/install-deps test generates it")
    assert locale.localeconv()["decimal_point"] == ","
    yield
    locale.setlocale(locale.LC_ALL, saved)


def written(folder):
    """The text writers' file and MakeFilter's logs, with the filter's output."""
    x = np.array([[1.5, -0.25], [1e-7, 123456.789]])
    sigplug.WriteFor(folder / "for.txt", 0, x, [ord(c) for c in "%.17g "], 2)
    sigplug.WriteForM(folder / "form.txt", 0, x, [ord(c) for c in "%10.4f %e"])
    y = sigplug.MakeFilter(np.sin(np.arange(64) / 3), 3, -0.5, 3, 4, 0.1, 0.15)
    files = {name: (folder / name).read_bytes() for name in ("for.txt", "form.txt", "filtin.txt", "filtout.txt")}
    return files, y


def test_files_are_written_as_in_the_c_locale_under_a_decimal_comma(in_tmp, decimal_comma):
    with_comma, y_comma = written(in_tmp)
    assert locale.localeconv()["decimal_point"] == ",", "the program's locale is back"
    assert locale.setlocale(locale.LC_NUMERIC) == COMMA_LOCALE
    locale.setlocale(locale.LC_ALL, "C")
    in_c, y_c = written(in_tmp)
    assert with_comma == in_c
    np.testing.assert_array_equal(y_comma, y_c)
    assert in_c["for.txt"].startswith(b"1.5 -0.25 \n")
    assert b"-a 0.1 0.15" in in_c["filtin.txt"] and b"," not in in_c["filtin.txt"]
