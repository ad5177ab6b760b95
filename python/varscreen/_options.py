"""The screening options as the module takes them, checked."""

from __future__ import annotations

import os
from dataclasses import dataclass
from numbers import Integral, Real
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


#: Random halves of the working objects a stability measure screens.
STABILITY_RESAMPLES = 100


@dataclass(frozen=True)
class Options:
    all_objects: bool = True
    drop_constant: bool = True
    drop_incomplete: bool = False
    group_copies: bool = True
    scale: bool = False
    chance_level: bool = True
    level: float = 0.05
    seed: int = 0
    # -1: the library's automatic choice within its budget; 0: none.
    stability_resamples: int = -1

    def keywords(self) -> dict[str, Any]:
        return {
            "all_objects": self.all_objects,
            "drop_constant_variables": self.drop_constant,
            "drop_incomplete_rows": self.drop_incomplete,
            "group_copies": self.group_copies,
            "scale": self.scale,
            "chance_level": self.chance_level,
            "level": self.level,
            "seed": self.seed,
            "stability_resamples": self.stability_resamples,
        }


def _flag(name: str, value: Any) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


def level_of(level: Any) -> float:
    if isinstance(level, (bool, np.bool_)) or not isinstance(level, Real):
        raise TypeError(f"level must be a number, not {level!r}")
    if not 0.0 < float(level) < 1.0:
        raise ValueError(f"level must lie between 0 and 1 (exclusive), not {level!r}")
    return float(level)


def seed_of(seed: Any) -> int:
    if isinstance(seed, (bool, np.bool_)) or not isinstance(seed, Integral):
        raise TypeError(f"seed must be an integer, not {seed!r}")
    if not 0 <= int(seed) < 2**64:
        raise ValueError(f"seed must be an integer from 0 to 2**64 - 1, not {seed!r}")
    return int(seed)


def stability_of(stability: Any, automatic: bool = True) -> int:
    """The stability keyword as resamples: "auto" is the library's choice
    (100 halves when the work stays within its budget, else none), or none
    where `automatic` is False (many screenings, a Dask client); None or
    False is none; True is 100; an integer is that many."""
    if isinstance(stability, str):
        if stability != "auto":
            raise ValueError(f'stability must be "auto", None, True, False or a number of resamples, not {stability!r}')
        return -1 if automatic else 0
    if stability is None:
        return 0
    if isinstance(stability, (bool, np.bool_)):
        return STABILITY_RESAMPLES if stability else 0
    if not isinstance(stability, Integral):
        raise TypeError(f'stability must be "auto", None, True, False or a number of resamples, not {stability!r}')
    if not 0 <= int(stability) <= 10_000:
        raise ValueError(f"stability must be from 0 to 10000 resamples, not {stability!r}")
    return int(stability)


def options_of(working_objects: Any, drop_constant: Any, drop_incomplete: Any, *, group_copies: Any = True,
               scale: Any = False, chance_level: Any = True, level: Any = 0.05, seed: Any = 0,
               stability: Any = "auto", automatic_stability: bool = True) -> Options:
    if working_objects not in ("method", "all"):
        raise ValueError(f'working_objects must be "all" or "method", not {working_objects!r}')
    return Options(working_objects == "all", _flag("drop_constant", drop_constant),
                   _flag("drop_incomplete", drop_incomplete), _flag("group_copies", group_copies),
                   _flag("scale", scale), _flag("chance_level", chance_level), level_of(level), seed_of(seed),
                   stability_of(stability, automatic_stability))
