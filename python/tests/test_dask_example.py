"""The dask.distributed example on a local cluster of two worker processes,
against the same calls in this process."""

import importlib.util
import os
import subprocess
import sys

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


def test_two_worker_processes_give_the_spectra_of_one_process(tmp_path):
    tones = wave_folder(tmp_path / "waves")
    saved = tmp_path / "psds.npz"
    env = {**os.environ, "PYTHONPATH": str(PACKAGE_ROOT), "SIGPLUG_LIB_DIR": str(library_dir())}
    done = subprocess.run([sys.executable, str(EXAMPLE), str(tmp_path / "waves"), "--workers", "2",
                           "--points", str(POINTS), "--out", str(saved)],
                          capture_output=True, text=True, env=env, cwd=tmp_path, timeout=300)
    assert done.returncode == 0, done.stderr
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
