"""pip install ./python into a fresh venv, then test the installed module.

Run by ctest: makes a venv with --system-site-packages, installs the
package with pip (--no-build-isolation, reusing the extension the build
made when VARSCREEN_EXTENSION names it, unless --from-source asks for
setup.py to compile it), and runs the companion and
instruction tests against it from a directory that holds nothing else.
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path


def run(command: list[str], **kwargs) -> None:
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True, help="the python/ folder")
    parser.add_argument("--work", type=Path, required=True, help="a scratch folder, emptied first")
    parser.add_argument("--from-source", action="store_true", help="compile the extension with setup.py")
    args = parser.parse_args()
    tests = Path(__file__).resolve().parent

    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    venv = args.work / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)])
    python = str(venv / "bin" / "python")

    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env["VARSCREEN_BUILD_BASE"] = str(args.work / "build")
    if os.environ.get("VARSCREEN_EXTENSION") and not args.from_source:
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


if __name__ == "__main__":
    sys.exit(main())
