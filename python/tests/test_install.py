"""`cmake --install` and `pip install` of the package, end to end, in a
fresh prefix that is also a virtual environment."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
from conftest import PACKAGE_ROOT

BUILD_DIR = os.environ.get("SIGPLUG_BUILD_DIR")
CMAKE = os.environ.get("SIGPLUG_CMAKE", "cmake")

pytestmark = pytest.mark.skipif(not BUILD_DIR, reason="SIGPLUG_BUILD_DIR names no build to install")

EXAMPLE = "import sigplug, numpy as np; print(sigplug._library.lib_dir); print(np.round(sigplug.Window(1, 4), 12).tolist())"


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)
    assert done.returncode == 0, f"{command}: {done.stdout}{done.stderr}"
    return done


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    root = tmp_path_factory.mktemp("install")
    prefix = root / "prefix"
    # numpy comes from the system's packages; nothing is fetched.
    run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(prefix)])
    run([CMAKE, "--install", BUILD_DIR, "--prefix", str(prefix)])
    source = root / "source"  # pip builds in place: keep the tree clean
    shutil.copytree(PACKAGE_ROOT, source, ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
    run([sys.executable, "-m", "pip", "--python", str(prefix / "bin" / "python"), "install", "--no-index",
         "--no-build-isolation", "--no-deps", "--disable-pip-version-check", str(source)])
    return prefix


def clean_environment():
    return {k: v for k, v in os.environ.items()
            if k not in ("SIGPLUG_LIB_DIR", "SIGPLUG_RUNNER", "PYTHONPATH", "LD_LIBRARY_PATH")}


def test_the_libraries_and_programs_are_installed_and_find_each_other(prefix):
    for library in ("libmcaduser.so", "libsigplug.so"):
        assert (prefix / "lib" / library).is_file()
    programs = [p.name for p in (Path(BUILD_DIR) / "bin").iterdir() if p.name in ("sigplug", "vorkel")]
    assert "sigplug" in programs
    for program in programs:
        assert os.access(prefix / "bin" / program, os.X_OK), program
    # The installed runner loads the installed plug-in, which finds the
    # installed host library through its own run path.
    listed = run([str(prefix / "bin" / "sigplug"), "--functions"], env=clean_environment(), cwd=prefix)
    assert "Window(w,n)" in listed.stdout.splitlines()


def test_the_installed_package_finds_the_installed_libraries(prefix, tmp_path):
    done = run([str(prefix / "bin" / "python"), "-c", EXAMPLE], env=clean_environment(), cwd=tmp_path)
    assert done.stdout.splitlines() == [str(prefix / "lib"), "[0.0, 0.5, 1.0, 0.5]"]
