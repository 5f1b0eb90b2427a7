"""Builds velkarion._core with the repository's CMake (python/CMakeLists.txt
over the core libraries) for the interpreter running this build."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
REPOSITORY = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(os.environ.get("VELK_PYTHON_BUILD_DIR", Path(self.build_temp).resolve() / "cmake"))
        configure = [
            "cmake", "-S", str(REPOSITORY), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DVELK_BUILD_PYTHON=ON",
            "-DVELK_BUILD_QT=OFF",
            "-DVELK_BUILD_TESTS=OFF",
            "-DVELK_BUILD_BENCH=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 6)))
        subprocess.run(["cmake", "--build", str(build), "--target", "velkarion_core", "-j", jobs], check=True)
        built = sorted((build / "python").glob("_core*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one module _core*.so in {build / 'python'}, found {built}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(ext_modules=[CMakeExtension("velkarion._core")], cmdclass={"build_ext": CMakeBuild})
