"""The registration store as the module presents it."""

import inspect

import pytest
import sigplug
from conftest import run_runner
from sigplug._functions import parameter_names
from sigplug._host import ARRAY, FILE_NAME, SCALAR


def test_functions_match_the_runners_list_in_order():
    listed = run_runner("--functions")
    assert listed.returncode == 0
    expected = listed.stdout.decode("latin-1").splitlines()
    assert [f"{name}({getattr(sigplug, name).parameters})" for name in sigplug.functions()] == expected
    assert "Window" in sigplug.functions()


def test_docstrings_begin_with_the_registered_help_texts_byte_for_byte():
    for name in sigplug.functions():
        described = run_runner("--describe", name)
        assert described.returncode == 0
        function = getattr(sigplug, name)
        assert function.description.encode("latin-1") + b"\n" == described.stdout, name
        assert function.__doc__.startswith(function.description + "\n\nParameters\n"), name


def test_window_signature_and_names():
    assert str(inspect.signature(sigplug.Window)) == "(w, n)"
    assert sigplug.Window.__name__ == "Window"
    assert sigplug.Window.parameters == "w,n"
    assert "Window" in sigplug.__all__
    assert sigplug.functions() is not sigplug.functions()  # a fresh list each time


@pytest.mark.parametrize(
    "name, parameters, kinds, expected",
    [
        ("PSD", "X,r,d,n,w", (ARRAY, SCALAR, SCALAR, SCALAR, SCALAR), ["X", "r", "d", "n", "w"]),
        ("ReadWavDat", "fn, hdr", (FILE_NAME, ARRAY), ["fn", "hdr"]),
        ("WriteStr", 'fn,A,str2vec("S")', (FILE_NAME, SCALAR, ARRAY), ["fn", "A", "S"]),
        # A text that names the function itself gives no parameter name.
        ("FileLen", "FileLen", (FILE_NAME,), ["fn"]),
        ("F", "a,b", (SCALAR,), ["arg1"]),
        ("F", "x,x,lambda,_y", (SCALAR,) * 4, ["x", "x_", "arg3", "arg4"]),
    ],
)
def test_parameter_names_from_registered_texts(name, parameters, kinds, expected):
    assert parameter_names(name, parameters, kinds) == expected
