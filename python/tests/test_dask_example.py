"""The dask.distributed example on a local cluster of two worker processes,
against the same calls in this process."""

import importlib.util
import os
import subprocess
import sys
import wave

import numpy as np
import sigplug
from conftest import PACKAGE_ROOT, library_dir

EXAMPLE = PACKAGE_ROOT / "examples" / "wave_folder_psd.py"
POINTS = 512


def example_module():
    found = importlib.util.spec_from_file_location("wave_folder_psd", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def wave_folder(folder):
    """Twelve files of mono and stereo tones at three rates; the tone of each."""
    folder.mkdir()
    rng = np.random.default_rng(4)
    tones = {}
    for k in range(12):
        rate, tone = (8000, 11025, 44100)[k % 3], 125.0 * (k + 1)
        t = np.arange(POINTS * (2 + k)) / rate
        x = np.round(8000 * np.sin(2 * np.pi * tone * t) + 50 * rng.standard_normal(t.size))
        name = f"take{k:02}.wav"
        sigplug.WriteWav(folder / name, np.column_stack([x, -x]) if k % 2 else x, rate, 2)
        tones[name] = (rate, tone)
    (folder / "notes.txt").write_text("not a WAVE file")
    return tones


def unreadable_files(folder):
    """Files the example cannot read, and the reason it gives for each."""
    with wave.open(str(folder / "deep.wav"), "wb") as f:  # 24-bit PCM
        f.setnchannels(1)
        f.setsampwidth(3)
        f.setframerate(48000)
        f.writeframes(bytes(3 * POINTS * 4))
    (folder / "junk.wav").write_text("not a WAVE file either")
    sigplug.WriteWav(folder / "brief.wav", np.ones(POINTS // 2), 8000, 2)
    return {
        "brief.wav": f"{POINTS // 2} frames, fewer than the {POINTS} points of a segment",
        "deep.wav": f'ReadWavDat: error reading from file "{folder / "deep.wav"}": hdr gives 24 bits per sample; '
                    "only 8 or 16 bits are read",
        "junk.wav": f'ReadWavHdr: not a wave file "{folder / "junk.wav"}"',
    }


def run_example(*arguments, cwd):
    env = {**os.environ, "PYTHONPATH": str(PACKAGE_ROOT), "SIGPLUG_LIB_DIR": str(library_dir())}
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, arguments)],
                          capture_output=True, text=True, env=env, cwd=cwd, timeout=300)


def test_two_worker_processes_give_the_spectra_of_one_process(tmp_path):
    tones = wave_folder(tmp_path / "waves")
    unread = unreadable_files(tmp_path / "waves")
    saved = tmp_path / "psds.npz"
    done = run_example(tmp_path / "waves", "--workers", 2, "--points", POINTS, "--out", saved, cwd=tmp_path)
    # Each file it could not read is named with its reason; the others are done.
    assert done.returncode == 1, done.stderr
    for name, reason in unread.items():
        assert f"wave_folder_psd.py: {name}: {reason}\n" in done.stderr
    lines = done.stdout.splitlines()
    assert lines[-1] == "12 files on 2 worker processes"

    here = example_module()
    with np.load(saved) as results:
        assert results["names"].tolist() == sorted(tones)
        for name, rate, psd, line in zip(results["names"], results["rates"], results["psds"], lines):
            expected_rate, expected = here.file_psd(str(tmp_path / "waves" / name), POINTS, 1)
            assert rate == expected_rate == tones[name][0]
            np.testing.assert_array_equal(psd, expected)
            # The tone is the peak, to a bin's width.
            peak = float(line.rsplit(" ", 2)[1])
            assert abs(peak - tones[name][1]) <= rate / POINTS, line


def test_a_folder_that_cannot_be_listed_is_one_line_and_status_2(tmp_path):
    done = run_example(tmp_path / "none", cwd=tmp_path)
    assert (done.returncode, done.stdout) == (2, "")
    assert done.stderr == f"wave_folder_psd.py: cannot list the folder {tmp_path / 'none'}: No such file or directory\n"
