"""Docstrings and type stubs as numpydoc and a type checker read them."""

import ast
import doctest
import inspect
import os
import shlex
import subprocess
import sys

import pytest
import sigplug
from conftest import PACKAGE_ROOT, library_dir
from numpydoc.docscrape import NumpyDocString
from sigplug import _docs
from sigplug._host import ARRAY, FILE_NAME, SCALAR

FUNCTIONS = sigplug.functions()
PARAMETER_TYPES = {SCALAR: "number", ARRAY: "array_like", FILE_NAME: "str, bytes or os.PathLike"}


@pytest.mark.parametrize("name", FUNCTIONS)
def test_numpydoc_reads_the_parameters_result_and_errors_of_each_function(name):
    function = getattr(sigplug, name)
    registration = function._registration
    doc = NumpyDocString(function.__doc__)
    assert "\n".join(doc["Summary"] + doc["Extended Summary"]).startswith(
        function.description.replace("\r\n", "\n").split("\n")[0].strip())
    parameters = [(p.name, p.type) for p in doc["Parameters"]]
    assert parameters == [(p, PARAMETER_TYPES[k])
                          for p, k in zip(inspect.signature(function).parameters, registration.arg_kinds)]
    assert [r.type for r in doc["Returns"]] == ["float" if registration.result_kind == SCALAR else "numpy.ndarray"]
    raised = [r.type for r in doc["Raises"]]
    assert ("SigplugOSError" in raised) == (FILE_NAME in registration.arg_kinds)
    assert {"SigplugMemoryError", "SigplugValueError", "TypeError"} <= set(raised)
    assert any(f"sigplug.{name}(" in line for line in doc["Examples"])


def test_every_registered_function_has_an_example_and_no_other():
    assert set(_docs.EXAMPLES) == set(FUNCTIONS)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_each_example_gives_what_it_shows(name, in_tmp):
    test = doctest.DocTestParser().get_doctest(getattr(sigplug, name).__doc__, {}, name, None, 0)
    report = []
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    result = runner.run(test, out=report.append)
    assert result.attempted > 1 and result.failed == 0, "".join(report)


def test_the_stub_declares_each_function_as_the_module_has_it():
    tree = ast.parse(_docs.stub(sigplug))
    declared = {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}
    assert list(declared) == ["functions", *FUNCTIONS]
    for name in FUNCTIONS:
        function, node = getattr(sigplug, name), declared[name]
        kinds = function._registration.arg_kinds
        assert [a.arg for a in node.args.args] == list(inspect.signature(function).parameters)
        assert [ast.unparse(a.annotation) for a in node.args.args] == [_docs.ARGUMENT_KINDS[k][2] for k in kinds]
        assert ast.unparse(node.returns) == _docs.RESULT_KINDS[function._registration.result_kind][2]
        assert ast.get_docstring(node, clean=False) == function.__doc__
    (names,) = [node.value for node in tree.body if isinstance(node, ast.Assign) and node.targets[0].id == "__all__"]
    assert ast.literal_eval(names) == sigplug.__all__
    classes = [node.name for node in tree.body if isinstance(node, ast.ClassDef)]
    assert classes == ["SigplugError", "SigplugOSError", "SigplugMemoryError", "SigplugValueError"]


def test_every_parameter_says_what_it_is():
    generic = {text for _, text, _ in _docs.ARGUMENT_KINDS.values()}
    assert set(_docs.PARAMETERS) == set(FUNCTIONS)
    for name in FUNCTIONS:
        function = getattr(sigplug, name)
        assert list(_docs.PARAMETERS[name]) == list(inspect.signature(function).parameters), name
        for p in NumpyDocString(function.__doc__)["Parameters"]:
            assert "\n".join(p.desc) not in generic, (name, p.name)
    assert "both its parts are passed" not in sigplug.PSD.__doc__
    described = {p.name: " ".join(p.desc) for p in NumpyDocString(sigplug.PSD.__doc__)["Parameters"]}
    for parameter, words in [("r", "Sample rate"), ("d", "Number of segments"), ("n", "Points per segment"),
                             ("w", "Window kind")]:
        assert described[parameter].startswith(words), parameter
    assert "scaling='density'" in " ".join(NumpyDocString(sigplug.PSD.__doc__)["Returns"][0].desc)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_functions_that_can_warn_say_so(name):
    doc = NumpyDocString(getattr(sigplug, name).__doc__)
    can_warn = FILE_NAME not in getattr(sigplug, name)._registration.arg_kinds
    assert [w.type for w in doc["Warns"]] == (["RuntimeWarning"] if can_warn else [])


def test_the_readmes_one_line_example_prints_what_the_readme_says(tmp_path):
    readme = (PACKAGE_ROOT.parent / "README.md").read_text()
    (line,) = [line for line in readme.splitlines() if line.startswith("~/sigplug-env/bin/python3 -c ")]
    (promised,) = [line for line in readme.splitlines() if line.startswith("# prints: ")]
    code = shlex.split(line)[2]
    env = {**os.environ, "PYTHONPATH": str(PACKAGE_ROOT), "SIGPLUG_LIB_DIR": str(library_dir())}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, cwd=tmp_path,
                          timeout=60)
    assert (done.returncode, done.stderr) == (0, "")
    assert promised.startswith("# prints: " + done.stdout.strip() + " ")
