"""Builds the package with its native part: CMake builds the plug-in and the
stand-in host from the project's sources, and the package carries them in
its own folder, where it loads them; the type stubs are made from what that
plug-in registers.

The sources are the project's, one folder up, or their copy in native/
inside a source distribution, so that a wheel builds from either."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Command, setup
from setuptools.command.build import build
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel

HERE = Path(__file__).resolve().parent
# The CMake project of the libraries: the top level without the programs and tests.
NATIVE_SOURCES = ["CMakeLists.txt", "cmake", "elementary", "host", "spectral", "filter", "datafiles", "resample",
                  "plugin", "standin_host"]
LIBRARIES = ["libmcaduser.so", "libsigplug.so", "sigplug_catalogue.json"]


def native_root():
    for root in (HERE / "native", HERE.parent):
        if (root / "CMakeLists.txt").is_file() and (root / "standin_host").is_dir():
            return root
    sys.exit(f"sigplug: the library sources are neither in {HERE / 'native'} nor in {HERE.parent}")


def project_version():
    """The version of the CMake project, which the programs print too."""
    text = (native_root() / "CMakeLists.txt").read_text()
    match = re.search(r"^project\(\s*sigplug\s+VERSION\s+([0-9.]+)", text, re.M)
    if not match:
        sys.exit("sigplug: no project(sigplug VERSION ...) in CMakeLists.txt")
    return match.group(1)


def run(command, **kwargs):
    print(" ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


class BuildPy(build_py):
    """The Python files, and the version as _version.py."""

    def run(self):
        super().run()
        (Path(self.build_lib) / "sigplug" / "_version.py").write_text(f'__version__ = "{project_version()}"\n')


class BuildNative(Command):
    """The libraries into the package folder, then the type stubs, made by
    the built package itself."""

    description = "build the plug-in and the stand-in host with CMake"
    user_options = []

    def initialize_options(self):
        self.build_lib = self.build_temp = None

    def finalize_options(self):
        self.set_undefined_options("build", ("build_lib", "build_lib"), ("build_temp", "build_temp"))

    def run(self):
        build_lib, build_temp = Path(self.build_lib).absolute(), Path(self.build_temp).absolute()
        package = build_lib / "sigplug"
        cmake_build = build_temp / "cmake"
        staging = build_temp / "staging"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
        run(["cmake", "-S", str(native_root()), "-B", str(cmake_build), "-DCMAKE_BUILD_TYPE=Release",
             "-DSIGPLUG_PROGRAMS=OFF", "-DSIGPLUG_TESTS=OFF", "-DCMAKE_INSTALL_LIBDIR=lib"])
        run(["cmake", "--build", str(cmake_build), "--parallel", jobs])
        # Installed, not copied from the build: run paths of the installed form.
        run(["cmake", "--install", str(cmake_build), "--component", "libraries", "--prefix", str(staging)])
        for name in LIBRARIES:
            shutil.copy2(staging / "lib" / name, package / name)
        env = {k: v for k, v in os.environ.items() if k not in ("SIGPLUG_LIB_DIR", "PYTHONPATH")}
        env["PYTHONPATH"] = str(build_lib)
        run([sys.executable, "-c", "import sigplug, sigplug._docs as d, pathlib; "
             f"pathlib.Path({str(package / '__init__.pyi')!r}).write_text(d.stub(sigplug))"],
            env=env, cwd=build_temp)


class Build(build):
    sub_commands = build.sub_commands + [("build_native", None)]


class Sdist(sdist):
    """Carries the library sources in native/."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        root = native_root()
        for name in NATIVE_SOURCES:
            source, target = root / name, Path(base_dir) / "native" / name
            if source.is_dir():
                shutil.copytree(source, target, ignore=shutil.ignore_patterns("__pycache__"))
            else:
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source, target)


class BdistWheel(bdist_wheel):
    # The libraries are loaded with ctypes, not as extension modules: the
    # wheel suits any Python 3 on this platform.
    def get_tag(self):
        return ("py3", "none", super().get_tag()[2])


class NativeDistribution(Distribution):
    """A distribution with a native part: a wheel per platform."""

    def has_ext_modules(self):
        return True


setup(
    version=project_version(),
    distclass=NativeDistribution,
    cmdclass={"build": Build, "build_py": BuildPy, "build_native": BuildNative, "sdist": Sdist,
              "bdist_wheel": BdistWheel},
)
