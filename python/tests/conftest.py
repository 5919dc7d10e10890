import os
import subprocess
import sys
from pathlib import Path

import pytest

PACKAGE_ROOT = Path(__file__).resolve().parent.parent
# The package of this source tree, also when another copy is installed.
sys.path.insert(0, str(PACKAGE_ROOT))

import sigplug  # noqa: E402


def registered(*names):
    """Skip marker for tests of functions this build does not register yet."""
    missing = [n for n in names if n not in sigplug.functions()]
    return pytest.mark.skipif(
        bool(missing), reason=f"not registered in this build of the plug-in: {', '.join(missing)}"
    )


def library_dir():
    return Path(sigplug._library.lib_dir)


def runner_path():
    setting = os.environ.get("SIGPLUG_RUNNER")
    return Path(setting) if setting else library_dir().parent / "bin" / "sigplug"


def run_runner(*arguments, cwd=None):
    """Runs the sheet runner; returns the completed process (bytes output)."""
    runner = runner_path()
    if not runner.is_file():
        pytest.skip(f"no sheet runner at {runner}")
    return subprocess.run([str(runner), *arguments], capture_output=True, cwd=cwd, timeout=60)


def run_sheet(*lines, cwd=None):
    """Evaluates sheet lines given as -e texts; skips while the runner only
    lists and describes functions."""
    arguments = []
    for line in lines:
        arguments += ["-e", line]
    done = run_runner(*arguments, cwd=cwd)
    if done.returncode == 2 and done.stderr.startswith(b"usage:"):
        pytest.skip("this build's sheet runner does not evaluate sheet text yet")
    return done


def live_arrays():
    with sigplug._functions.call_lock:
        return sigplug._library.live_arrays()


@pytest.fixture
def in_tmp(tmp_path, monkeypatch):
    """Runs the test in an empty working directory (log files land there)."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
