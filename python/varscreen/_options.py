"""The screening options as the module takes them, checked."""

from __future__ import annotations

import os
from dataclasses import dataclass
from numbers import Integral
from typing import Any

import numpy as np


def available_cores() -> int:
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:  # not on every platform
        return max(1, os.cpu_count() or 1)


def threads_of(n_jobs: Any) -> int:
    """scikit-learn's n_jobs as a thread count: None is 1, -1 every core,
    -2 all but one. More threads than cores would only wait on one another
    (the results are the same on any count), so the count stops there."""
    if n_jobs is None:
        return 1
    if isinstance(n_jobs, (bool, np.bool_)) or not isinstance(n_jobs, Integral):
        raise TypeError(f"n_jobs must be an integer or None, not {n_jobs!r}")
    count = int(n_jobs)
    if count == 0:
        raise ValueError("n_jobs must not be 0 (None for one thread, -1 for every core)")
    cores = available_cores()
    if count < 0:
        return max(1, cores + 1 + count)
    return min(count, cores)


def check_clusters(n_clusters: Any) -> int:
    if isinstance(n_clusters, (bool, np.bool_)) or not isinstance(n_clusters, Integral):
        raise TypeError(f"n_clusters must be an integer or a range of integers, not {n_clusters!r}")
    return int(n_clusters)


@dataclass(frozen=True)
class Options:
    all_objects: bool = True
    drop_constant: bool = False
    drop_incomplete: bool = False

    def keywords(self) -> dict[str, Any]:
        return {
            "all_objects": self.all_objects,
            "drop_constant_variables": self.drop_constant,
            "drop_incomplete_rows": self.drop_incomplete,
        }


def _flag(name: str, value: Any) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


def options_of(working_objects: Any, drop_constant: Any, drop_incomplete: Any) -> Options:
    if working_objects not in ("method", "all"):
        raise ValueError(f'working_objects must be "all" or "method", not {working_objects!r}')
    return Options(working_objects == "all", _flag("drop_constant", drop_constant),
                   _flag("drop_incomplete", drop_incomplete))
