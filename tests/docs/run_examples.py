"""Runs the code examples of the documentation and compares their output.

A fenced block whose info string holds the word ``runnable`` is run:

    ```sh runnable            a shell script (bash, stops at the first failure)
    ```python runnable        a Python program, run by the venv's python
    ```r runnable             an R script, run by Rscript on the R library given
    ```cpp runnable           a C++ program, compiled against the library

``exit=N`` in the info string expects exit status N instead of 0. A block
hidden in an HTML comment, ``<!-- runnable sh`` up to ``-->``, is run the
same way but not shown: it makes the files a reader already has. With the
word ``prelude`` (``<!-- runnable python prelude``) it is not run on its
own but put before the next block of its language: it makes the values a
reader already has (their data frame, say).

A block whose info string holds the word ``output`` shows what the
runnable block before it writes to standard output (``output stderr``: to
standard error); a line ``...`` alone in it stands for any number of lines.
With ``--update`` the runner writes the output it saw into every output
block that does not match, in the source files themselves.

A block in sh, python, r or cpp that is not runnable must follow the line
``<!-- not run: REASON -->``, so that no example is left out by accident
(the README's set-up commands, which would run the whole test workflow
inside a test, are such a block).

The blocks of one document run in order, in one folder that starts as a
fresh copy of the source tree's tracked files, with the programs on PATH,
the venv's python first, and R_LIBS naming the R library.
"""

from __future__ import annotations

import argparse
import dataclasses
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

LANGUAGES = ("sh", "python", "r", "cpp")
FENCE = re.compile(r"^(`{3,}|~{3,})\s*(.*)$")
HIDDEN_START = re.compile(r"^<!--\s*runnable\s+(\S+)(.*)$")
NOT_RUN = re.compile(r"^<!--\s*not run:.*-->\s*$")
EXIT = re.compile(r"\bexit=(\d+)\b")
# A block that would start the whole test workflow (or install the
# machine's packages) inside a test.
FORBIDDEN = re.compile(r"cmake\s+--workflow|\.ci/install-deps|\.ci/run")
BLOCK_TIMEOUT_SECONDS = 900


@dataclasses.dataclass
class Block:
    document: Path
    line: int  # 1-based line of the opening fence
    words: list[str]
    body_start: int  # 0-based index of the first body line
    body_end: int  # 0-based index one past the last body line
    text: str
    hidden: bool = False

    @property
    def language(self) -> str:
        return self.words[0].lower() if self.words else ""

    @property
    def runnable(self) -> bool:
        return "runnable" in self.words

    @property
    def output(self) -> bool:
        return "output" in self.words

    @property
    def prelude(self) -> bool:
        return self.hidden and "prelude" in self.words

    @property
    def expected_exit(self) -> int:
        match = EXIT.search(" ".join(self.words))
        return int(match.group(1)) if match else 0

    def where(self) -> str:
        return f"{self.document}:{self.line}"


def closes(line: str, marker: str) -> bool:
    """Whether the line closes a block opened by the fence marker."""
    text = line.strip()
    return len(text) >= len(marker) and set(text) == {marker[0]}


def parse(document: Path, lines: list[str]) -> tuple[list[Block], list[str]]:
    """The fenced and hidden blocks of a document, and the problems found."""
    blocks: list[Block] = []
    problems: list[str] = []
    i = 0
    while i < len(lines):
        hidden = HIDDEN_START.match(lines[i])
        fence = FENCE.match(lines[i])
        if hidden:
            end = next((j for j in range(i + 1, len(lines)) if lines[j].strip() == "-->"), None)
            if end is None:
                problems.append(f"{document}:{i + 1}: hidden block without a closing '-->' line")
                break
            words = [hidden.group(1), "runnable"] + hidden.group(2).split()
            blocks.append(Block(document, i + 1, words, i + 1, end, "".join(lines[i + 1 : end]), hidden=True))
            i = end + 1
            continue
        if fence:
            marker = fence.group(1)
            end = next((j for j in range(i + 1, len(lines)) if closes(lines[j], marker)), None)
            if end is None:
                problems.append(f"{document}:{i + 1}: unclosed fenced block")
                break
            block = Block(document, i + 1, fence.group(2).split(), i + 1, end, "".join(lines[i + 1 : end]))
            previous = lines[i - 1] if i > 0 else ""
            if block.language in LANGUAGES and not block.runnable and not NOT_RUN.match(previous.strip()):
                problems.append(
                    f"{block.where()}: a {block.language} block that is neither runnable nor marked"
                    " '<!-- not run: REASON -->' on the line before it"
                )
            blocks.append(block)
            i = end + 1
            continue
        i += 1
    return blocks, problems


def matches(expected: str, actual: str) -> bool:
    """Whether the actual text fits the expected one, where a line '...' stands for any lines."""
    want = expected.rstrip("\n").split("\n") if expected.strip() else []
    have = actual.rstrip("\n").split("\n") if actual.strip() else []
    # fits[i][j]: want[i:] fits have[j:]
    fits = [[False] * (len(have) + 1) for _ in range(len(want) + 1)]
    fits[len(want)][len(have)] = True
    for i in range(len(want) - 1, -1, -1):
        for j in range(len(have), -1, -1):
            if want[i].strip() == "...":
                fits[i][j] = fits[i + 1][j] or (j < len(have) and fits[i][j + 1])
            else:
                fits[i][j] = j < len(have) and want[i].rstrip() == have[j].rstrip() and fits[i + 1][j + 1]
    return fits[0][0]


def normalised(data: bytes) -> str:
    return data.decode("utf-8", errors="replace").replace("\r\n", "\n")


@dataclasses.dataclass
class Environment:
    folder: Path
    env: dict[str, str]
    python: str
    rscript: str
    cxx: str
    prefix: Path | None


def run_block(block: Block, text: str, number: int, where: Environment) -> subprocess.CompletedProcess[bytes]:
    folder = where.folder
    script = folder / f".example-{number}"
    if block.language == "sh":
        script.write_text(text)
        command = ["bash", "-e", "-o", "pipefail", str(script)]
    elif block.language == "python":
        script.write_text(text)
        command = [where.python, str(script)]
    elif block.language == "r":
        script.write_text(text)
        command = [where.rscript, "--vanilla", str(script)]
    elif block.language == "cpp":
        if where.prefix is None:
            raise RuntimeError("a C++ example needs --build (the library is installed from it)")
        source = script.with_suffix(".cpp")
        source.write_text(text)
        libraries = sorted(where.prefix.glob("lib*/libvarscreen.a"))
        if not libraries:
            raise RuntimeError(f"no libvarscreen.a under {where.prefix}")
        program = folder / f".example-{number}.bin"
        compiled = subprocess.run(
            [where.cxx, "-std=c++20", "-O1", "-I", str(where.prefix / "include"), str(source), str(libraries[0]),
             "-pthread", "-o", str(program)],
            cwd=folder, env=where.env, capture_output=True, timeout=BLOCK_TIMEOUT_SECONDS,
        )
        if compiled.returncode != 0:
            return compiled
        command = [str(program)]
    else:
        raise RuntimeError(f"{block.where()}: no runner for the language '{block.language}'")
    return subprocess.run(command, cwd=folder, env=where.env, capture_output=True, timeout=BLOCK_TIMEOUT_SECONDS)


def fresh_copy(source: Path, destination: Path) -> None:
    """The files a fresh clone holds: git's tracked files (and new ones not ignored)."""
    listed = subprocess.run(
        ["git", "-C", str(source), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        capture_output=True,
    )
    if listed.returncode != 0:
        raise RuntimeError(f"git ls-files failed in {source}: {listed.stderr.decode()}")
    for name in sorted(set(listed.stdout.decode().split("\0")) - {""}):
        origin = source / name
        if not origin.is_file():
            continue  # deleted in the working tree
        target = destination / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(origin, target)


def run_document(document: Path, args: argparse.Namespace, base: Environment) -> list[str]:
    lines = (args.source / document).read_text().splitlines(keepends=True)
    blocks, problems = parse(document, lines)
    if not any(b.runnable for b in blocks):
        return problems
    folder = args.work / re.sub(r"[^A-Za-z0-9_.-]", "_", str(document))
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    fresh_copy(args.source, folder)
    where = dataclasses.replace(base, folder=folder)

    replacements: list[tuple[Block, str]] = []
    last: tuple[Block, subprocess.CompletedProcess[bytes]] | None = None
    preludes: dict[str, str] = {}
    for number, block in enumerate(blocks):
        if block.prelude:
            preludes[block.language] = preludes.get(block.language, "") + block.text
        elif block.runnable:
            if FORBIDDEN.search(block.text):
                problems.append(f"{block.where()}: a runnable block may not start the test workflow or install packages")
                last = None
                continue
            print(f"--- {block.where()} ({block.language})", flush=True)
            result = run_block(block, preludes.pop(block.language, "") + block.text, number, where)
            if result.returncode != block.expected_exit:
                problems.append(
                    f"{block.where()}: exit status {result.returncode}, expected {block.expected_exit}\n"
                    f"{block.text}--- standard output:\n{normalised(result.stdout)}"
                    f"--- standard error:\n{normalised(result.stderr)}"
                )
            last = (block, result)
        elif block.output:
            if last is None:
                problems.append(f"{block.where()}: an output block without a runnable block before it")
                continue
            source_block, result = last
            actual = normalised(result.stderr if "stderr" in block.words else result.stdout)
            if not matches(block.text, actual):
                if args.update:
                    replacements.append((block, actual))
                    print(f"updated {block.where()} (output of {source_block.where()})")
                else:
                    problems.append(
                        f"{block.where()}: the output of {source_block.where()} differs\n--- shown:\n{block.text}"
                        f"--- written:\n{actual}"
                    )
            last = None
        else:
            last = None  # an output block belongs to the block just before it

    for language in preludes:
        problems.append(f"{document}: a {language} prelude with no {language} block after it")

    if replacements:
        for block, actual in sorted(replacements, key=lambda r: r[0].body_start, reverse=True):
            text = actual if actual.endswith("\n") or not actual else actual + "\n"
            lines[block.body_start : block.body_end] = [text]
        (args.source / document).write_text("".join(lines))
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("documents", nargs="*", type=Path, help="Markdown files, relative to --source "
                        "(default: README.md and doc/*.md)")
    parser.add_argument("--source", type=Path, required=True, help="the source tree")
    parser.add_argument("--work", type=Path, required=True, help="a scratch folder, emptied first")
    parser.add_argument("--program", action="append", default=[], type=Path,
                        help="a program the examples call, put on PATH (repeatable)")
    parser.add_argument("--build", type=Path, help="the build tree, whose library is installed for the C++ examples")
    parser.add_argument("--python-package", type=Path,
                        help="the python/ folder, installed with pip into a fresh venv for the Python examples")
    parser.add_argument("--r-library", type=Path, help="an R library holding the installed package")
    parser.add_argument("--cmake", default="cmake", help="the cmake that installs the library from --build")
    parser.add_argument("--cxx", default=os.environ.get("CXX", "c++"), help="the C++ compiler")
    parser.add_argument("--update", action="store_true",
                        help="write the output seen into the output blocks that differ")
    args = parser.parse_args()
    args.source = args.source.resolve()
    args.work = args.work.resolve()

    documents = args.documents or [Path("README.md")] + sorted(
        p.relative_to(args.source) for p in (args.source / "doc").glob("*.md"))
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)

    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME", "R_LIBS_USER")}
    env["MPLBACKEND"] = "Agg"
    bin_folder = args.work / "bin"
    bin_folder.mkdir()
    for program in args.program:
        (bin_folder / program.name).symlink_to(program.resolve())
    path = [str(bin_folder)]

    python = sys.executable
    if args.python_package:
        venv = args.work / "venv"
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
        python = str(venv / "bin" / "python")
        install_env = dict(env, VARSCREEN_BUILD_BASE=str(args.work / "python-build"))
        if os.environ.get("VARSCREEN_EXTENSION"):
            install_env["VARSCREEN_PREBUILT_EXTENSION"] = os.environ["VARSCREEN_EXTENSION"]
        subprocess.run(
            [python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet",
             "./" + args.python_package.name],
            cwd=args.python_package.parent, env=install_env, check=True,
        )
        path.append(str(venv / "bin"))
    if args.r_library:
        env["R_LIBS"] = str(args.r_library.resolve())
    prefix = None
    if args.build:
        prefix = args.work / "prefix"
        subprocess.run([args.cmake, "--install", str(args.build), "--component", "varscreen_development", "--prefix",
                        str(prefix)], check=True, capture_output=True)
    env["PATH"] = os.pathsep.join(path + [env.get("PATH", "/usr/bin:/bin")])

    base = Environment(args.work, env, python, shutil.which("Rscript") or "Rscript", args.cxx, prefix)
    problems: list[str] = []
    for document in documents:
        problems += run_document(document, args, base)
    for problem in problems:
        print(f"\nFAILED {problem}", file=sys.stderr)
    print(f"\n{len(problems)} problem(s) in {len(documents)} document(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
