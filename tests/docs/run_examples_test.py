"""Checks of the example runner itself: that it fails where an example rots.

Run by ctest (doc_examples_runner); needs only Python and bash.
"""

from __future__ import annotations

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree

import run_examples  # noqa: E402

FENCE = "```"


class Matching(unittest.TestCase):
    def test_table(self) -> None:
        cases = [
            # shown, written, fits
            ("a\nb\n", "a\nb\n", True),
            ("a\nb\n", "a\nc\n", False),
            ("a\n", "a\nb\n", False),
            ("a\nb\n", "a\n", False),
            ("a\n...\n", "a\nb\nc\n", True),
            ("a\n...\n", "a\n", True),
            ("...\nc\n", "a\nb\nc\n", True),
            ("...\nc\n", "a\nb\n", False),
            ("a  \n", "a\n", True),  # trailing blanks are not compared
            ("", "something\n", False),
            ("", "", True),
        ]
        for shown, written, fits in cases:
            with self.subTest(shown=shown, written=written):
                self.assertEqual(run_examples.matches(shown, written), fits)


class Parsing(unittest.TestCase):
    def problems(self, text: str) -> list[str]:
        return run_examples.parse(Path("doc.md"), text.splitlines(keepends=True))[1]

    def test_unmarked_code_needs_a_reason(self) -> None:
        cases = [
            (f"{FENCE}sh\nls\n{FENCE}\n", 1),
            (f"<!-- not run: it installs -->\n{FENCE}sh\nls\n{FENCE}\n", 0),
            (f"{FENCE}sh runnable\nls\n{FENCE}\n", 0),
            (f"{FENCE}python\nprint(1)\n{FENCE}\n", 1),
            (f"{FENCE}\n5 3 2\n{FENCE}\n", 0),  # a file format shown, not code
            (f"{FENCE}cmake\nfind_package(x)\n{FENCE}\n", 0),
            (f"{FENCE}sh runnable\nls\n", 1),  # unclosed
            ("<!-- runnable sh\nls\n", 1),  # hidden, unclosed
        ]
        for text, count in cases:
            with self.subTest(text=text):
                self.assertEqual(len(self.problems(text)), count)


class Running(unittest.TestCase):
    """The runner on a small tree of its own, as ctest runs it."""

    def run_on(self, document: str, *options: str) -> tuple[int, str, str]:
        with tempfile.TemporaryDirectory() as folder:
            source = Path(folder) / "tree"
            source.mkdir()
            subprocess.run(["git", "init", "-q", str(source)], check=True)
            (source / "data.txt").write_text("3 1 2\n")
            (source / "README.md").write_text(document)
            done = subprocess.run(
                [sys.executable, str(HERE / "run_examples.py"), "--source", str(source), "--work",
                 str(Path(folder) / "work"), *options, "README.md"],
                capture_output=True, text=True,
            )
            return done.returncode, done.stderr, (source / "README.md").read_text()

    def test_outcomes(self) -> None:
        cases = [
            # document, passes
            (f"{FENCE}sh runnable\ntr ' ' '\\n' < data.txt | sort -n | tr '\\n' ' '\n{FENCE}\n\n{FENCE}text output\n1 2 3\n{FENCE}\n",
             True),
            (f"{FENCE}sh runnable\ntr ' ' '\\n' < data.txt | sort -n | head -n 1\n{FENCE}\n\n{FENCE}text output\n3\n{FENCE}\n", False),
            (f"{FENCE}sh runnable\nfalse\n{FENCE}\n", False),
            (f"{FENCE}sh runnable exit=3\nexit 3\n{FENCE}\n", True),
            (f"{FENCE}sh runnable\necho oops >&2\n{FENCE}\n\n{FENCE}text output stderr\noops\n{FENCE}\n", True),
            (f"{FENCE}sh runnable\necho one\n{FENCE}\n\n{FENCE}sh runnable\necho two\n{FENCE}\n"
             f"{FENCE}text output\ntwo\n{FENCE}\n", True),  # the output of the block just before
            (f"{FENCE}sh runnable\necho a\n{FENCE}\n\n{FENCE}\nx\n{FENCE}\n\n{FENCE}text output\na\n{FENCE}\n",
             False),  # an output block must follow its runnable block
            ("<!-- runnable sh prelude\nx=41\n-->\n"
             f"{FENCE}sh runnable\necho $((x + 1))\n{FENCE}\n\n{FENCE}text output\n42\n{FENCE}\n", True),
            ("<!-- runnable sh prelude\nx=41\n-->\n", False),  # a prelude with nothing after it
            ("<!-- runnable sh\necho made > made.txt\n-->\n"
             f"{FENCE}sh runnable\ncat made.txt\n{FENCE}\n\n{FENCE}text output\nmade\n{FENCE}\n", True),
            (f"{FENCE}sh runnable\ncmake --workflow --preset full\n{FENCE}\n", False),
        ]
        for document, passes in cases:
            with self.subTest(document=document):
                code, errors, _ = self.run_on(document)
                self.assertEqual(code == 0, passes, errors)

    def test_update_writes_what_was_seen(self) -> None:
        document = (f"# t\n\n{FENCE}sh runnable\nprintf 'x\\ny\\n'\n{FENCE}\n\n{FENCE}text output\nold\n{FENCE}\n"
                    "\nafter\n")
        code, errors, updated = self.run_on(document, "--update")
        self.assertEqual(code, 0, errors)
        self.assertEqual(updated, document.replace("old\n", "x\ny\n"))
        code, errors, _ = self.run_on(updated)
        self.assertEqual(code, 0, errors)


if __name__ == "__main__":
    unittest.main()
