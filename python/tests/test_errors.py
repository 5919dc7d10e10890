"""Nonzero codes as exceptions that ordinary except clauses catch."""

import errno
import os
import pickle
import resource
import struct

import numpy as np
import pytest
import sigplug
from conftest import live_arrays, run_sheet
from sigplug._errors import error_class


@pytest.mark.parametrize(
    "args, code, message, explanation, builtin, cls",
    [
        ((7, 8), 7, "no such window", ": w = 7; the windows are 0 (box) to 6 (flattop)", ValueError,
         sigplug.SigplugValueError),
        ((-1, 8), 7, "no such window", ": w = -1; the windows are 0 (box) to 6 (flattop)", ValueError,
         sigplug.SigplugValueError),
        ((1, -3), 2, "insufficient memory", ": n = -3; n must be at least 1", MemoryError,
         sigplug.SigplugMemoryError),
        # The host's refusal, as the runner explains it.
        ((1, 0), 2, "insufficient memory", ": the host has no empty arrays, and 0 x 1 was asked for", MemoryError,
         sigplug.SigplugMemoryError),
    ],
)
def test_window_errors_carry_code_function_message_and_explanation(args, code, message, explanation, builtin, cls):
    before = live_arrays()
    with pytest.raises(builtin) as caught:
        sigplug.Window(*args)
    error = caught.value
    assert type(error) is cls and isinstance(error, sigplug.SigplugError)
    assert (error.code, error.function, error.message, error.explanation) == (code, "Window", message, explanation)
    assert str(error) == message + explanation
    assert live_arrays() == before


def test_a_block_beyond_the_address_space_limit_is_a_memory_error():
    # The limit is set above what the process maps now: a sanitizer runtime
    # reserves terabytes at start-up.
    with open("/proc/self/statm") as f:
        mapped = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
    previous = resource.getrlimit(resource.RLIMIT_AS)
    before = live_arrays()
    resource.setrlimit(resource.RLIMIT_AS, (mapped + 256 * 2**20, previous[1]))
    try:
        with pytest.raises(sigplug.SigplugMemoryError):
            sigplug.Window(1, 1e8)
        assert len(sigplug.Window(1, 4096)) == 4096
    finally:
        resource.setrlimit(resource.RLIMIT_AS, previous)
    assert live_arrays() == before


def test_window_errors_show_the_runners_message():
    done = run_sheet("Window(7, 8) =")
    assert done.returncode == 1
    shown = "no such window: w = 7; the windows are 0 (box) to 6 (flattop)"
    assert done.stderr.decode() == f"-e:1:1: Window: {shown}\nWindow(7, 8) =\n^\n"
    with pytest.raises(sigplug.SigplugError) as caught:
        sigplug.Window(7, 8)
    assert str(caught.value) == shown


def test_every_code_maps_to_its_builtin_exception():
    expected = {1: OSError, 2: MemoryError, 4: OSError}
    for code in range(1, 15):
        cls = error_class(code)
        assert issubclass(cls, sigplug.SigplugError)
        assert issubclass(cls, expected.get(code, ValueError)), code
        others = {OSError, MemoryError, ValueError} - {expected.get(code, ValueError)}
        assert not any(issubclass(cls, o) for o in others), code


def test_errors_survive_pickling():
    error = sigplug.SigplugOSError(1, "FileLen", "error opening file", "gone.bin", errno.ENOENT)
    copy = pickle.loads(pickle.dumps(error))
    assert (type(copy), copy.code, copy.function, copy.message, copy.filename, copy.errno, str(copy)) == (
        sigplug.SigplugOSError, 1, "FileLen", "error opening file", "gone.bin", errno.ENOENT, str(error))
    with pytest.raises(sigplug.SigplugError) as caught:
        sigplug.Butterworth([1.0, 2.0], 0, 0.1, 1)
    copy = pickle.loads(pickle.dumps(caught.value))
    assert (type(copy), str(copy)) == (sigplug.SigplugValueError, str(caught.value))


FILE_FUNCTIONS = [
    ("FileLen", lambda fn: sigplug.FileLen(fn)),
    ("ReadBin", lambda fn: sigplug.ReadBin(fn, 0, 1, 1, 4)),
]


@pytest.mark.parametrize("name, call", FILE_FUNCTIONS, ids=[n for n, _ in FILE_FUNCTIONS])
def test_a_missing_file_is_an_os_error_with_the_file_name(name, call, in_tmp):
    for fn in ("no such.bin", b"no such.bin", in_tmp / "no such.bin"):
        with pytest.raises(OSError) as caught:
            call(fn)
        error = caught.value
        assert isinstance(error, sigplug.SigplugOSError)
        assert (error.code, error.function, error.message) == (1, name, "error opening file")
        assert error.filename == (fn if isinstance(fn, (str, bytes)) else str(fn))
        # The system's reason, and the text the sheet runner shows after the name.
        assert (error.errno, error.strerror) == (errno.ENOENT, os.strerror(errno.ENOENT))
        assert str(error) == f'error opening file "{os.fsdecode(error.filename)}": {os.strerror(errno.ENOENT)}'


def test_a_file_error_reads_as_the_runner_shows_it(in_tmp):
    done = run_sheet('FileLen("no such.bin")', cwd=in_tmp)
    with pytest.raises(OSError) as caught:
        sigplug.FileLen("no such.bin")
    assert done.stderr.decode().splitlines()[0] == "-e:1:1: FileLen: " + str(caught.value)


def test_an_error_after_the_result_was_allocated_frees_it():
    before = live_arrays()
    with pytest.raises(sigplug.SigplugValueError) as caught:
        sigplug.PSD(np.ones(64), 1, 1, 64, 9)
    assert caught.value.code == 7
    assert live_arrays() == before


def _wave_0xfffe(path):
    """A 24-bit stereo WAVE file as sox writes it: format tag 0xFFFE."""
    fmt = struct.pack("<HHIIHH", 0xFFFE, 2, 48000, 48000 * 6, 6, 24) + bytes(24)
    data = bytes(12)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    path.write_bytes(b"RIFF" + struct.pack("<I", len(body)) + body)


EXPLAINED = [
    ("Window(1, -3)", lambda: sigplug.Window(1, -3), sigplug.SigplugMemoryError),
    ("Butterworth([1; 2; 3], 0, 0.1, 1)", lambda: sigplug.Butterworth([1, 2, 3], 0, 0.1, 1), ValueError),
    ("Resample([1; 2; 3; 4], 0, 0, 1)", lambda: sigplug.Resample([1, 2, 3, 4], 0, 0, 1), ValueError),
    ('Decimate("sig.raw", 0, 1)', lambda: sigplug.Decimate("sig.raw", 0, 1), ValueError),
    ('ReadWavDat("sox.wav", ReadWavHdr("sox.wav"))',
     lambda: sigplug.ReadWavDat("sox.wav", sigplug.ReadWavHdr("sox.wav")), ValueError),
    ('Decimate("held.raw", 1, 1)', lambda: sigplug.Decimate("held.raw", 1, 1), OSError),
    ('WriteStr("/dev/full", 0, str2vec("hi"))', lambda: sigplug.WriteStr("/dev/full", 0, list(b"hi")), OSError),
]


@pytest.mark.parametrize("sheet, call, cls", EXPLAINED, ids=[s for s, _, _ in EXPLAINED])
def test_each_code_is_explained_as_the_runner_explains_it(sheet, call, cls, in_tmp):
    (in_tmp / "sig.raw").write_bytes(bytes(40))
    (in_tmp / "held.raw").write_bytes(bytes(40))
    (in_tmp / "held.tmp").write_bytes(b"")
    _wave_0xfffe(in_tmp / "sox.wav")
    done = run_sheet(sheet, cwd=in_tmp)
    with pytest.raises(cls) as caught:
        call()
    error = caught.value
    assert error.explanation
    assert done.stderr.decode().splitlines()[0] == f"-e:1:1: {error.function}: {error}"


def test_a_file_error_names_the_file_that_failed_with_the_systems_reason(in_tmp):
    (in_tmp / "held.raw").write_bytes(bytes(40))
    (in_tmp / "held.tmp").write_bytes(b"")
    for fn, shown in (("held.raw", "held.tmp"), (b"held.raw", b"held.tmp"), (in_tmp / "held.raw", str(in_tmp / "held.tmp"))):
        with pytest.raises(sigplug.SigplugOSError) as caught:
            sigplug.Decimate(fn, 1, 1)
        error = caught.value
        # Decimate's temporary, not its input, in the form the input came in.
        assert (error.filename, error.errno, error.strerror) == (shown, errno.EEXIST, os.strerror(errno.EEXIST))
        assert str(error) == f'error opening file "{os.fsdecode(shown)}": {os.strerror(errno.EEXIST)}'
    with pytest.raises(sigplug.SigplugOSError) as caught:
        sigplug.WriteBin("/dev/full", 0, [1.0], 4)
    assert (caught.value.filename, caught.value.errno) == ("/dev/full", errno.ENOSPC)
    assert str(caught.value) == f'error reading from file "/dev/full": writing failed: {os.strerror(errno.ENOSPC)}'
