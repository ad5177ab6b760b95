"""The package gives varscreen-explain's results, bit for bit."""

from __future__ import annotations

import struct

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def bits(x: float | None) -> int | None:
    return None if x is None else struct.unpack("<Q", struct.pack("<d", x))[0]


CASES = [
    ("demo", 3),
    ("demo", 5),
    ("blobs", 4),
    ("wide", 2),
    ("subsampled", 3),
]


@pytest.mark.parametrize(("name", "clusters"), CASES)
def test_totals_and_everything_else_match_the_companion(tmp_path, demo, explain, name, clusters):
    data = {
        "demo": demo,
        "blobs": blobs(90, 7, 3, seed=11),
        "wide": blobs(40, 20, 6, seed=12),
        "subsampled": blobs(700, 6, 2, seed=13),
    }[name]
    csv = tmp_path / f"{name}.csv"
    frame = pd.DataFrame(data, columns=[f"v{j}" for j in range(data.shape[1])])
    # repr() of a double reads back as the same double.
    with open(csv, "w") as out:
        out.write(",".join(frame.columns) + "\n")
        for row in data:
            out.write(",".join(repr(float(x)) for x in row) + "\n")
    expected = explain(csv, clusters)

    read = pd.read_csv(csv, float_precision="round_trip")
    assert np.array_equal(read.to_numpy(), data)
    # varscreen-explain clusters the method's draw past 500 rows, as
    # working_objects="method" does.
    result = varscreen.screen(read, n_clusters=clusters, working_objects="method")
    got = result.to_dict()

    assert [bits(r["topri"]) for r in got["ranking"]] == [bits(r["topri"]) for r in expected["ranking"]]
    for key in ("objects", "variables", "clusters", "working_objects", "subsampled", "names", "labels", "selected"):
        assert got[key] == expected[key], key
    assert [[bits(x) for x in row] for row in got["agreement"]] == [
        [bits(x) for x in row] for row in expected["agreement"]
    ]
    # Each variable's total, in input order, is its total in the companion's ranking.
    theirs_by_name = {r["name"]: bits(r["topri"]) for r in expected["ranking"]}
    assert [bits(x) for x in result.totals.tolist()] == [theirs_by_name[name] for name in result.totals.index]
    assert bits(result.gap) == bits(got["largest_gap"]) == bits(expected["largest_gap"])
    # The frames themselves, not only to_dict(): the agreement matrix, the
    # labels (rows in input order there, the companion's in draw order) and
    # the working rows.
    assert [[bits(None if np.isnan(x) else float(x)) for x in row] for row in result.agreement.to_numpy()] == [
        [bits(x) for x in row] for row in expected["agreement"]
    ]
    drawn = [i - 1 for i in expected["working_objects"]]
    assert result.working_positions.tolist() == sorted(drawn)
    theirs = np.array(expected["labels"]).T[np.argsort(drawn)]
    assert np.array_equal(result.labels.to_numpy(), theirs)
    assert result.n_working == len(drawn) and result.subsampled == expected["subsampled"]
    assert result.selected == [expected["names"][v - 1] for v in expected["selected"]]
    assert list(got) == list(expected), "to_dict() gives the companion's keys in its order"
    for mine, theirs in zip(got["ranking"], expected["ranking"]):
        assert {k: mine[k] for k in ("rank", "variable", "name", "kept")} == {
            k: theirs[k] for k in ("rank", "variable", "name", "kept")
        }
