"""The module in the lives of real processes: forked while another thread is
inside a call (multiprocessing forks by default on Linux), and imported
again in a process that has it already."""

import os
import subprocess
import sys
import threading
import time

import numpy as np
import sigplug
from conftest import PACKAGE_ROOT, library_dir


def _wait(pid, seconds):
    """The child's exit status, or None when it has not ended in time (it is
    then killed)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.01)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    return None


def test_a_fork_while_another_thread_is_inside_a_call_leaves_the_child_free_to_call():
    expected = sigplug.Window(1, 8)
    inside, leave = threading.Event(), threading.Event()

    def in_a_call():
        # What a thread inside a call holds, for as long as the test needs.
        with sigplug._functions.call_lock:
            inside.set()
            leave.wait(30)

    other = threading.Thread(target=in_a_call)
    other.start()
    try:
        assert inside.wait(10)
        pid = os.fork()
        if pid == 0:
            try:
                ok = np.array_equal(sigplug.Window(1, 8), expected)
            finally:
                os._exit(0 if ok else 1)
        assert _wait(pid, 10) == 0, "the child could not call (None: it hung on the call lock)"
    finally:
        leave.set()
        other.join()
    np.testing.assert_array_equal(sigplug.Window(1, 8), expected)


def _run(code):
    env = dict(os.environ, SIGPLUG_LIB_DIR=str(library_dir()), PYTHONPATH=str(PACKAGE_ROOT))
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=120)


# The host's start-up notifications as the process ends, after the module's
# own handlers: one attach (1) and one detach (0), however often it was imported.
_NOTIFICATIONS_AT_EXIT = """
import atexit, ctypes, os, sys
def report():
    host = ctypes.CDLL(os.path.join(os.environ["SIGPLUG_LIB_DIR"], "libmcaduser.so"))
    calls = (ctypes.c_uint32 * 16)()
    count = host.standinCrtInitCalls(calls, 16)
    print("notifications", list(calls[:count]))
atexit.register(report)
"""


def test_reload_and_a_new_import_give_a_working_module_attached_once():
    result = _run(
        _NOTIFICATIONS_AT_EXIT
        + """
import importlib
import sigplug
first = sigplug.Window(1, 8)
names = sigplug.functions()
importlib.reload(sigplug)
assert sigplug.functions() == names
assert (sigplug.Window(1, 8) == first).all()
del sys.modules["sigplug"]
import sigplug
assert (sigplug.Window(1, 8) == first).all()
for name in [m for m in sys.modules if m == "sigplug" or m.startswith("sigplug.")]:
    del sys.modules[name]
import sigplug
assert (sigplug.Window(1, 8) == first).all() and sigplug.functions() == names
try:
    sigplug.Window(7, 8)
except sigplug.SigplugValueError as error:
    print(error)
"""
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "no such window: w = 7; the windows are 0 (box) to 6 (flattop)\nnotifications [1, 0]\n"
