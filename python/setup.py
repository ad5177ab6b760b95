"""Builds varscreen._core from the library's sources.

In the varscreen source tree the library's sources are beside this folder
(../src, ../include); a source distribution carries them in library/, with
the licence. The library's sums must be rounded one by one: the extension
is compiled with -ffp-contract=off (no fused multiply-add) and
-fno-fast-math, as the CMake build compiles it, and without debug
information. Every header is a dependency: editing one rebuilds the
extension.

No build step writes into the source folder: the build's files go to
VARSCREEN_BUILD_BASE, or to a folder of this tree's own under the system's
temporary directory. VARSCREEN_PREBUILT_EXTENSION=path/_core....so installs
an extension the CMake build made instead of compiling again.
"""

from __future__ import annotations

import hashlib
import os
import shutil
import sysconfig
import tempfile
import types
from multiprocessing.pool import ThreadPool
from pathlib import Path
from typing import Any

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
LAYERS = ("core", "io", "sampling", "cluster", "ranking", "run")
BINDING = ("core_module.cpp", "array_view.cpp", "result_objects.cpp")

EXACT_FLAGS = ["-ffp-contract=off", "-fno-fast-math"]


def library_root() -> Path:
    """The source tree's root, or the library/ folder of a source distribution."""
    for root in (HERE.parent, HERE / "library"):
        if (root / "src" / "run").is_dir() and (root / "include" / "varscreen").is_dir():
            return root
    raise SystemExit(
        "setup.py: the library's sources are missing: build from the varscreen source tree "
        "(python/ beside src/ and include/) or from its source distribution"
    )


ROOT = library_root()


def library_sources() -> list[str]:
    # setuptools takes paths relative to this folder only.
    sources = [f"src/{name}" for name in BINDING]
    for layer in LAYERS:  # a layer's sources, those of its inner layers included
        sources += sorted(
            os.path.relpath(p, HERE) for p in (ROOT / "src" / layer).rglob("*.cpp") if p.name != "main.cpp"
        )
    return sources


def headers() -> list[str]:
    found = [*(ROOT / "src").rglob("*.hpp"), *(ROOT / "include").rglob("*.hpp"), *(HERE / "src").glob("*.hpp")]
    return sorted(os.path.relpath(p, HERE) for p in found)


def pybind11_include() -> list[str]:
    try:
        import pybind11
    except ImportError:  # Debian's pybind11-dev puts the headers in /usr/include
        return []
    return [pybind11.get_include()]


def compile_in_parallel(compiler: Any, sources: list[str], output_dir: str | None = None, macros: Any = None,
                        include_dirs: Any = None, debug: bool = False, extra_preargs: Any = None,
                        extra_postargs: Any = None, depends: Any = None) -> list[str]:
    """The compiler's compile(), one object per core at a time: setuptools
    compiles one extension's objects one by one."""
    macros, objects, extra_postargs, pp_opts, build = compiler._setup_compile(
        output_dir, macros, include_dirs, sources, depends, extra_postargs)
    cc_args = compiler._get_cc_args(pp_opts, debug, extra_preargs)

    def one(obj: str) -> None:
        source, extension = build[obj]
        compiler._compile(obj, source, extension, cc_args, extra_postargs, pp_opts)

    with ThreadPool(os.cpu_count() or 1) as pool:
        pool.map(one, objects)
    return list(objects)


class BuildExtension(build_ext):
    """Compiles the extension (its objects in parallel, without debug
    information), or copies the one named by VARSCREEN_PREBUILT_EXTENSION."""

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
            # -g0 last: Python's own flags ask for debug information.
            ext.extra_compile_args = ["-std=c++20", "-O3", "-fvisibility=hidden", *EXACT_FLAGS, "-g0"]
            ext.extra_link_args = ["-Wl,--strip-debug"]
            self.compiler.compile = types.MethodType(compile_in_parallel, self.compiler)
        super().build_extension(ext)


class SourceDistribution(sdist):
    """The source distribution with the library's sources, headers and
    licence in library/ and LICENSE, so that it builds anywhere."""

    def make_release_tree(self, base_dir: str, files: list[str]) -> None:
        # The library's files are listed as ../src/...: copied as listed they
        # would land beside this folder, so they go to library/ below.
        super().make_release_tree(base_dir, [f for f in files if not f.startswith("..")])
        library = Path(base_dir) / "library"
        for layer in LAYERS:
            source = ROOT / "src" / layer
            for path in sorted([*source.rglob("*.cpp"), *source.rglob("*.hpp")]):
                if path.name != "main.cpp":
                    self._copy(path, library / path.relative_to(ROOT))
        for path in sorted((ROOT / "include").rglob("*.hpp")):
            self._copy(path, library / path.relative_to(ROOT))
        licence = Path(base_dir) / "LICENSE"
        if licence.is_symlink() or licence.exists():
            licence.unlink()
        self._copy(ROOT / "LICENSE", licence)

    @staticmethod
    def _copy(source: Path, target: Path) -> None:
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)


def build_base() -> str:
    chosen = os.environ.get("VARSCREEN_BUILD_BASE")
    if chosen:
        return chosen
    tree = hashlib.sha256(str(HERE).encode()).hexdigest()[:12]
    return os.path.join(tempfile.gettempdir(), f"varscreen-build-{tree}")


base = build_base()
Path(base).mkdir(parents=True, exist_ok=True)

setup(
    ext_modules=[
        Extension(
            "varscreen._core",
            sources=library_sources(),
            depends=headers(),
            include_dirs=[str(ROOT / "src"), str(ROOT / "include"), *pybind11_include()],
            language="c++",
        )
    ],
    cmdclass={"build_ext": BuildExtension, "sdist": SourceDistribution},
    options={"build": {"build_base": base}, "egg_info": {"egg_base": base}},
)
