"""Shared fixtures: the demo data, a few small data sets and the companion."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("VARSCREEN_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def pytest_configure(config: pytest.Config) -> None:
    config.addinivalue_line("markers", "stability: the test measures the stability over random halves")


@pytest.fixture(autouse=True)
def no_automatic_stability(request: pytest.FixtureRequest, monkeypatch: pytest.MonkeyPatch) -> None:
    """The stability screens 100 random halves; a test that does not look
    at it (no `stability` mark) gets none unless it asks for it by a number
    or True, so the suite's time does not grow by 100 screenings a test."""
    if request.node.get_closest_marker("stability") is not None:
        return
    import varscreen._options as options

    asked = options.stability_of
    monkeypatch.setattr(options, "stability_of",
                        lambda stability, automatic=True: 0 if stability == "auto" else asked(stability, automatic))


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

    def run(csv: Path, clusters: int, *options: str) -> dict:
        # --json=FILE: the form every version of the option reads as a path.
        out = csv.with_suffix(".json")
        subprocess.run([program, "--clusters", str(clusters), *options, f"--json={out}", str(csv)], check=True)
        return json.loads(out.read_text())

    return run
