"""The screening options as the module takes them."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Any


def threads_of(n_jobs: int | None) -> int:
    """scikit-learn's n_jobs as a thread count: None is 1, -1 every core."""
    if n_jobs is None:
        return 1
    if n_jobs == 0:
        raise ValueError("n_jobs must not be 0 (use -1 for every core)")
    if n_jobs < 0:
        return max(1, (os.cpu_count() or 1) + 1 + n_jobs)
    return int(n_jobs)


@dataclass(frozen=True)
class Options:
    all_objects: bool = False
    drop_constant: bool = False
    drop_incomplete: bool = False

    def keywords(self) -> dict[str, Any]:
        return {
            "all_objects": self.all_objects,
            "drop_constant_variables": self.drop_constant,
            "drop_incomplete_rows": self.drop_incomplete,
        }


def options_of(working_objects: str, drop_constant: bool, drop_incomplete: bool) -> Options:
    if working_objects not in ("method", "all"):
        raise ValueError(f'working_objects must be "method" or "all", not {working_objects!r}')
    return Options(working_objects == "all", bool(drop_constant), bool(drop_incomplete))
