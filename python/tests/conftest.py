"""Shared fixtures: the demo data, a few small data sets and the companion."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("VARSCREEN_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session")
def demo() -> np.ndarray:
    """examples/demo/CLUSDAT: a header line "240 8 3", then the values."""
    return np.loadtxt(SOURCE_DIR / "examples" / "demo" / "CLUSDAT", skiprows=1)


def blobs(rows: int, columns: int, informative: int, seed: int) -> np.ndarray:
    """Data with `informative` variables sharing three groups, the rest noise."""
    rng = np.random.default_rng(seed)
    group = rng.integers(0, 3, rows)
    values = rng.normal(size=(rows, columns))
    values[:, :informative] += 4.0 * group[:, None]
    return values


@pytest.fixture(scope="session")
def explain():
    """Runs varscreen-explain --json on a CSV file and returns its object."""
    program = os.environ.get("VARSCREEN_EXPLAIN")
    if not program:
        pytest.fail("VARSCREEN_EXPLAIN names no varscreen-explain program")

    def run(csv: Path, clusters: int) -> dict:
        # --json=FILE: the form every version of the option reads as a path.
        out = csv.with_suffix(".json")
        subprocess.run([program, "--clusters", str(clusters), f"--json={out}", str(csv)], check=True)
        return json.loads(out.read_text())

    return run
