"""Builds varscreen._core from the library's sources beside this folder.

The library's sums must be rounded one by one: the extension is compiled
with -ffp-contract=off (no fused multiply-add) and -fno-fast-math, as the
CMake build compiles it. VARSCREEN_PREBUILT_EXTENSION=path/_core....so
installs an extension the CMake build made instead of compiling again;
VARSCREEN_BUILD_BASE=dir keeps the build's files out of this folder.
"""

from __future__ import annotations

import os
import shutil
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
LAYERS = ("core", "io", "sampling", "cluster", "ranking", "run")

EXACT_FLAGS = ["-ffp-contract=off", "-fno-fast-math"]


def library_sources() -> list[str]:
    # setuptools takes paths relative to this folder only.
    sources = [f"src/{name}" for name in ("core_module.cpp", "array_view.cpp", "result_objects.cpp")]
    for layer in LAYERS:
        sources += sorted(
            os.path.relpath(p, HERE) for p in (ROOT / "src" / layer).glob("*.cpp") if p.name != "main.cpp"
        )
    return sources


def pybind11_include() -> list[str]:
    try:
        import pybind11
    except ImportError:  # Debian's pybind11-dev puts the headers in /usr/include
        return []
    return [pybind11.get_include()]


class BuildExtension(build_ext):
    """Compiles the extension, or copies the one named by VARSCREEN_PREBUILT_EXTENSION."""

    def build_extension(self, ext: Extension) -> None:
        prebuilt = os.environ.get("VARSCREEN_PREBUILT_EXTENSION")
        target = Path(self.get_ext_fullpath(ext.name))
        if prebuilt:
            suffix = sysconfig.get_config_var("EXT_SUFFIX")
            if not prebuilt.endswith(suffix):
                raise RuntimeError(f"{prebuilt} is not an extension for this Python ({suffix})")
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(prebuilt, target)
            return
        if self.compiler.compiler_type == "unix":
            ext.extra_compile_args = ["-std=c++20", "-O3", "-fvisibility=hidden", *EXACT_FLAGS]
        super().build_extension(ext)


options = {}
build_base = os.environ.get("VARSCREEN_BUILD_BASE")
if build_base:
    Path(build_base).mkdir(parents=True, exist_ok=True)
    options = {"build": {"build_base": build_base}, "egg_info": {"egg_base": build_base}}

if not (ROOT / "src" / "run").is_dir():
    raise SystemExit("setup.py: build from the varscreen source tree (the library's sources are in ../src)")

setup(
    ext_modules=[
        Extension(
            "varscreen._core",
            sources=library_sources(),
            include_dirs=[str(ROOT / "src"), str(ROOT / "include"), *pybind11_include()],
            language="c++",
        )
    ],
    cmdclass={"build_ext": BuildExtension},
    options=options,
)
