"""Where the package finds the libraries, from fresh interpreters."""

import os
import shutil
import subprocess
import sys

import pytest
from conftest import PACKAGE_ROOT, library_dir

PROBE = "import sigplug; print(sigplug._library.lib_dir); print(sigplug.Window(1, 4)[2])"


def libraries_into(folder):
    """The libraries, and the catalogue the build leaves beside them."""
    folder.mkdir(parents=True, exist_ok=True)
    for name in ("libmcaduser.so", "libsigplug.so", "sigplug_catalogue.json"):
        shutil.copy2(library_dir() / name, folder / name)


def run_probe(path_entry, env_changes, cwd=None):
    env = {k: v for k, v in os.environ.items() if k not in ("SIGPLUG_LIB_DIR", "PYTHONPATH")}
    env.update(env_changes)
    env["PYTHONPATH"] = str(path_entry)
    return subprocess.run([sys.executable, "-c", PROBE], capture_output=True, text=True, env=env,
                          cwd=cwd or path_entry, timeout=120)


def package_copy(site):
    shutil.copytree(PACKAGE_ROOT / "sigplug", site / "sigplug", ignore=shutil.ignore_patterns("__pycache__"))
    return site


def test_the_setting_wins(tmp_path):
    libraries_into(tmp_path / "elsewhere")
    site = package_copy(tmp_path / "site")
    libraries_into(site / "sigplug")
    done = run_probe(site, {"SIGPLUG_LIB_DIR": str(tmp_path / "elsewhere")})
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [str(tmp_path / "elsewhere"), "1.0"]


def test_a_relative_setting_is_made_absolute_at_import(tmp_path):
    libraries_into(tmp_path / "build" / "lib")
    site = package_copy(tmp_path / "site")
    done = run_probe(site, {"SIGPLUG_LIB_DIR": "build/lib"}, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [str(tmp_path / "build" / "lib"), "1.0"]


def test_a_setting_without_the_libraries_fails_the_import_naming_it(tmp_path):
    site = package_copy(tmp_path / "site")
    libraries_into(site / "sigplug")
    done = run_probe(site, {"SIGPLUG_LIB_DIR": str(tmp_path / "empty")})
    assert done.returncode != 0
    assert "ImportError" in done.stderr and str(tmp_path / "empty") in done.stderr
    assert "SIGPLUG_LIB_DIR" in done.stderr


def test_without_the_setting_the_libraries_are_the_packages_own(tmp_path):
    site = package_copy(tmp_path / "site")
    libraries_into(site / "sigplug")
    done = run_probe(site, {})
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [str(site / "sigplug"), "1.0"]


@pytest.mark.parametrize("layout", ["nowhere", "prefix lib", "project build"])
def test_libraries_outside_the_package_are_not_looked_for(tmp_path, layout):
    python = f"python{sys.version_info.major}.{sys.version_info.minor}"
    if layout == "prefix lib":
        site = package_copy(tmp_path / "lib" / python / "site-packages")
        libraries_into(tmp_path / "lib")
    else:
        site = package_copy(tmp_path / "python")
        if layout == "project build":
            libraries_into(tmp_path / "build" / "lib")
    done = run_probe(site, {})
    assert done.returncode != 0
    assert "ImportError" in done.stderr and str(site / "sigplug") in done.stderr
    assert "pip" in done.stderr and "SIGPLUG_LIB_DIR" in done.stderr
