"""pip install ./python into a fresh venv, then test the installed module.

Run by ctest: makes a venv with --system-site-packages, installs the
package with pip (--no-build-isolation --no-index, reusing the extension
the build made when VARSCREEN_EXTENSION names it), and runs the companion
and instruction tests against it from a directory that holds nothing else.

With --from-sdist: builds the source distribution instead (checking that
this writes nothing into the source folder), installs the tarball from
another folder, which compiles the extension, and checks what a user
receives: the wheel's metadata and licence, an extension without debug
information (under 2 MB), no rebuild when nothing changed and a rebuild
when a header changed, and a clear message on importing from the source
folder.
"""

from __future__ import annotations

import argparse
import os
import re
import shutil
import subprocess
import sys
import tarfile
import time
from pathlib import Path

LARGEST_EXTENSION = 2 * 1024 * 1024


def run(command: list[str], **kwargs) -> None:
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True, help="the python/ folder")
    parser.add_argument("--work", type=Path, required=True, help="a scratch folder, emptied first")
    parser.add_argument("--from-sdist", action="store_true", help="build the sdist, install it, compile the extension")
    args = parser.parse_args()
    tests = Path(__file__).resolve().parent

    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    venv = args.work / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    python = str(venv / "bin" / "python")

    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env["VARSCREEN_BUILD_BASE"] = str(args.work / "build")
    if args.from_sdist:
        install_from_sdist(args.source, args.work, python, env)
    else:
        if os.environ.get("VARSCREEN_EXTENSION"):
            env["VARSCREEN_PREBUILT_EXTENSION"] = os.environ["VARSCREEN_EXTENSION"]
        run(
            [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet", "./" + args.source.name],
            cwd=args.source.parent,
            env=env,
        )

    clean = args.work / "clean"
    clean.mkdir()
    for name in ("conftest.py", "test_companion.py", "test_instructions.py", "run_pytest.py"):
        shutil.copy(tests / name, clean / name)
    where = subprocess.run(
        [python, "-c", "import varscreen, varscreen._core as c; print(c.__file__)"],
        cwd=clean, env=env, capture_output=True, text=True, check=True,
    ).stdout.strip()
    print("installed module:", where)
    if not Path(where).resolve().is_relative_to(venv.resolve()):
        print(f"venv_install_check: imported {where}, not the venv's module", file=sys.stderr)
        return 1
    run([python, "run_pytest.py", "-q", "-p", "no:cacheprovider", "."], cwd=clean, env=env)
    return 0


def tree_state(folder: Path) -> set[str]:
    """Every file and folder below `folder`, bytecode caches left aside."""
    return {str(p.relative_to(folder)) for p in folder.rglob("*") if "__pycache__" not in p.parts}


def check(condition: bool, what: str) -> None:
    if not condition:
        raise SystemExit(f"venv_install_check: {what}")


def install_from_sdist(source: Path, work: Path, python: str, env: dict[str, str]) -> None:
    before = tree_state(source)
    dist = work / "dist"
    run([sys.executable, "setup.py", "-q", "sdist", "--dist-dir", str(dist)], cwd=source, env=env)
    check(tree_state(source) == before, f"sdist wrote into {source}: {sorted(tree_state(source) ^ before)}")
    (tarball,) = dist.glob("varscreen-*.tar.gz")
    with tarfile.open(tarball) as archive:
        names = archive.getnames()
    top = names[0].split("/")[0]
    for needed in ("LICENSE", "setup.py", "src/core_module.cpp", "library/include/varscreen/varscreen.hpp",
                   "library/src/run/screening.cpp", "varscreen/py.typed"):
        check(f"{top}/{needed}" in names, f"{needed} is missing from the sdist")

    elsewhere = work / "elsewhere"
    elsewhere.mkdir()
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet", str(tarball)],
        cwd=elsewhere, env=env)
    site = Path(subprocess.run([python, "-c", "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                               env=env, capture_output=True, text=True, check=True).stdout.strip())
    (extension,) = (site / "varscreen").glob("_core*.so")
    size = extension.stat().st_size
    print(f"installed extension: {size} bytes")
    check(size < LARGEST_EXTENSION, f"the extension is {size} bytes (debug information left in?)")
    (info,) = site.glob("varscreen-*.dist-info")
    metadata = (info / "METADATA").read_text()
    for line in (r"License: MIT", r"Classifier: License :: OSI Approved :: MIT License", r"Requires-Python: >=3\.9",
                 r"Requires-Dist: numpy \(?>=", r"Requires-Dist: pandas \(?>=", r"Author: the varscreen developers",
                 r"Project-URL: Documentation"):
        check(re.search(f"^{line}", metadata, flags=re.M) is not None, f"{line!r} is not in the wheel's METADATA")
    licences = list(info.rglob("LICENSE"))
    check(len(licences) == 1 and "MIT License" in licences[0].read_text(), "no LICENSE in the wheel's dist-info")

    # A header change rebuilds the extension; no change rebuilds nothing.
    unpacked = work / "unpacked"
    with tarfile.open(tarball) as archive:
        archive.extractall(unpacked)
    tree = unpacked / top
    (built,) = (work / "build").glob("lib*/varscreen/_core*.so")
    wheels = work / "wheels"
    wheel = [python, "-m", "pip", "wheel", "--no-build-isolation", "--no-index", "--no-deps", "--quiet",
             "-w", str(wheels), str(tree)]
    stamp = built.stat().st_mtime_ns
    run(wheel, cwd=elsewhere, env=env)
    check(built.stat().st_mtime_ns == stamp, "the extension was rebuilt though nothing changed")
    time.sleep(1.0)
    (tree / "library" / "include" / "varscreen" / "matrix_view.hpp").touch()
    run(wheel, cwd=elsewhere, env=env)
    check(built.stat().st_mtime_ns > stamp, "a changed header did not rebuild the extension")

    # From inside the source folder the package has no compiled module.
    said = subprocess.run([python, "-c", "import varscreen"], cwd=source, env=env, capture_output=True, text=True)
    check(said.returncode != 0 and "source folder" in said.stderr,
          f"importing in the source folder said: {said.stderr.strip().splitlines()[-1:]}")


if __name__ == "__main__":
    sys.exit(main())
