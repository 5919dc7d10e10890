import os
import subprocess
import sys
from pathlib import Path

import pytest

PACKAGE_ROOT = Path(__file__).resolve().parent.parent
# The package of this source tree, also when another copy is installed.
sys.path.insert(0, str(PACKAGE_ROOT))

import sigplug  # noqa: E402


def library_dir():
    return Path(sigplug._library.lib_dir)


# Made absolute at once, as the package does with SIGPLUG_LIB_DIR: tests
# change the working directory.
RUNNER = Path(os.path.abspath(os.environ.get("SIGPLUG_RUNNER") or library_dir().parent / "bin" / "sigplug"))


def run_runner(*arguments, cwd=None):
    """Runs the sheet runner; returns the completed process (bytes output)."""
    if not RUNNER.is_file():
        pytest.fail(f"no sheet runner at {RUNNER}; set SIGPLUG_RUNNER")
    return subprocess.run([str(RUNNER), *arguments], capture_output=True, cwd=cwd, timeout=60)


def run_sheet(*lines, cwd=None):
    """Evaluates sheet lines given as -e texts."""
    arguments = []
    for line in lines:
        arguments += ["-e", line]
    return run_runner(*arguments, cwd=cwd)


def live_arrays():
    with sigplug._functions.call_lock:
        return sigplug._library.live_arrays()


@pytest.fixture
def in_tmp(tmp_path, monkeypatch):
    """Runs the test in an empty working directory (log files land there)."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
