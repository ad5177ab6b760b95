"""The Python guide's examples run as they stand, in order."""

from __future__ import annotations

import re

from conftest import SOURCE_DIR


def test_every_example_of_the_guide_runs():
    guide = (SOURCE_DIR / "python" / "README.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", guide, flags=re.S)
    assert len(blocks) >= 8
    namespace: dict = {}
    for number, block in enumerate(blocks, 1):
        exec(compile(block, f"python/README.md, example {number}", "exec"), namespace)
    assert sorted(namespace["res"].selected) == ["a", "b", "c"]
