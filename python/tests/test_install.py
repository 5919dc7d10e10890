"""The package as users install it, each time into a fresh virtual
environment that sees the system's numpy, from a copy of the sources as a
fresh clone has them: `pip install ./python`, and the wheel that
`python3 -m build` makes from a source distribution, installed where no
compiler can be found. And `cmake --install` of the programs."""

import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest
import sigplug
from conftest import PACKAGE_ROOT, run_runner
from sigplug import _docs

BUILD_DIR = os.environ.get("SIGPLUG_BUILD_DIR")
CMAKE = os.environ.get("SIGPLUG_CMAKE", "cmake")
REPO_ROOT = PACKAGE_ROOT.parent

# A use the stubs allow, and two they refuse.
TYPED_USE = """\
import numpy as np
import sigplug

spectrum = sigplug.PSD(np.ones(64), 1, 1, 64, 1) + 1.0
length: float = sigplug.FileLen("x.bin")
try:
    sigplug.Window(7, 8)
except sigplug.SigplugError as error:
    print(error.code + 1, error.function.upper())
sigplug.FileLen(3)
text: str = sigplug.Window(1, 8)
"""

PROBE = """\
import importlib.metadata, numpy as np, sigplug
print(sigplug._library.lib_dir)
print(sigplug.__version__, importlib.metadata.version("sigplug"))
print(np.round(sigplug.Window(1, 4), 12).tolist())
"""


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, timeout=600, **kwargs)
    assert done.returncode == 0, f"{command}: {done.stdout}{done.stderr}"
    return done


def user_environment(**changes):
    """This environment less the suite's settings and the sanitizer's
    runtime: the package builds and runs as a user has it."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("SIGPLUG_LIB_DIR", "SIGPLUG_RUNNER", "PYTHONPATH", "LD_LIBRARY_PATH", "LD_PRELOAD",
                        "ASAN_OPTIONS")}
    env.update(changes)
    return env


def not_in_a_clone(folder, names):
    """What a fresh clone does not have: builds, the demo's output, caches."""
    top = Path(folder) == REPO_ROOT
    return [n for n in names
            if n in (".git", "__pycache__") or n.endswith(".egg-info")
            or (top and (n.startswith("build") or n == "demo-out"))
            or (Path(folder) == PACKAGE_ROOT and n == "build")]


@pytest.fixture(scope="module")
def source(tmp_path_factory):
    source = tmp_path_factory.mktemp("clone") / "sigplug"
    shutil.copytree(REPO_ROOT, source, ignore=not_in_a_clone)
    return source


def fresh_environment(folder):
    run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(folder)])
    return folder / "bin" / "python"


def pip_install(python, what, **kwargs):
    run([sys.executable, "-m", "pip", "--python", str(python), "install", "--no-index", "--no-build-isolation",
         "--no-deps", "--disable-pip-version-check", str(what)], **kwargs)


def installed_package(python):
    done = run([str(python), "-c", "import sigplug, pathlib; print(pathlib.Path(sigplug.__file__).parent)"],
               env=user_environment(), cwd=python.parent)
    return Path(done.stdout.strip())


def check_installed(python, env):
    """The installed package loads its own libraries, has the project's
    version and the stubs of this build."""
    done = run([str(python), "-c", PROBE], env=env, cwd=python.parent)
    package = installed_package(python)
    version = run_runner("--version").stdout.decode().split()[1]
    assert done.stdout.splitlines() == [str(package), f"{version} {version}", "[0.0, 0.5, 1.0, 0.5]"]
    assert (package / "py.typed").is_file()
    assert (package / "__init__.pyi").read_text() == _docs.stub(sigplug)
    use = python.parent.parent / "use.py"
    use.write_text(TYPED_USE)
    checked = subprocess.run([str(python), "-m", "mypy", "--cache-dir=/dev/null", "--no-error-summary", use.name],
                             capture_output=True, text=True, env=env, cwd=use.parent, timeout=300)
    assert [line.split(": ")[0] for line in checked.stdout.splitlines()] == ["use.py:10", "use.py:11"], checked.stdout


@pytest.mark.package_build
def test_pip_installs_the_source_folder_building_its_libraries(source, tmp_path):
    python = fresh_environment(tmp_path / "env")
    pip_install(python, "./python", cwd=source, env=user_environment())
    check_installed(python, user_environment())


@pytest.mark.package_build
def test_the_wheel_from_a_source_distribution_installs_and_works_without_a_compiler(source, tmp_path):
    dist = tmp_path / "dist"
    run([sys.executable, "-m", "build", "--no-isolation", "--outdir", str(dist), str(source / "python")],
        env=user_environment())
    version = run_runner("--version").stdout.decode().split()[1]
    wheel = dist / f"sigplug-{version}-py3-none-linux_x86_64.whl"
    names = zipfile.ZipFile(wheel).namelist()
    for name in ("libsigplug.so", "libmcaduser.so", "__init__.pyi", "py.typed", "_version.py"):
        assert f"sigplug/{name}" in names
    assert not any(n.endswith((".cpp", ".h", "CMakeLists.txt")) for n in names)

    python = fresh_environment(tmp_path / "env")
    # Nothing on the search path but the environment: no compiler, no cmake.
    bare = user_environment(PATH=str(python.parent), CC="/nonexistent/cc", CXX="/nonexistent/c++")
    pip_install(python, wheel, env=bare)
    check_installed(python, bare)


@pytest.mark.skipif(not BUILD_DIR, reason="SIGPLUG_BUILD_DIR names no build to install")
def test_the_libraries_and_programs_are_installed_and_find_each_other(tmp_path):
    prefix = tmp_path / "prefix"
    run([CMAKE, "--install", BUILD_DIR, "--prefix", str(prefix)], env=user_environment())
    for library in ("libmcaduser.so", "libsigplug.so"):
        assert (prefix / "lib" / library).is_file()
    programs = [p.name for p in (Path(BUILD_DIR) / "bin").iterdir() if p.name in ("sigplug", "vorkel")]
    assert "sigplug" in programs
    for program in programs:
        assert os.access(prefix / "bin" / program, os.X_OK), program
    # The installed runner loads the installed plug-in, which finds the
    # installed host library through its own run path.
    listed = run([str(prefix / "bin" / "sigplug"), "--functions"], env=user_environment(), cwd=prefix)
    assert "Window(w,n)" in listed.stdout.splitlines()
