"""The package gives varscreen-explain's results, bit for bit."""

from __future__ import annotations

import struct
import warnings
from typing import Any

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def bits(x: float | None) -> int | None:
    return None if x is None else struct.unpack("<Q", struct.pack("<d", x))[0]


def bitwise(value: Any) -> Any:
    """The value with every real replaced by its bits, so that == compares them exactly."""
    if isinstance(value, float):
        return ("real", bits(value))
    if isinstance(value, list):
        return [bitwise(v) for v in value]
    if isinstance(value, dict):
        return {k: bitwise(v) for k, v in value.items()}
    return value


def with_copy_and_constants(data: np.ndarray) -> np.ndarray:
    """The data, then its first column in other units and two constant ones."""
    return np.column_stack([data, data[:, 0] / 2.54, np.full(len(data), 7.0), np.full(len(data), -1.0)])


# (name, clusters, the companion's options, the package's keywords, the
# companion's keys that must not be empty for the case to show anything)
CASES = [
    ("demo", 3, (), {}, ("selected", "stability_resamples")),
    ("demo", 5, (), {}, ()),
    ("blobs", 4, (), {}, ("selected",)),
    ("wide", 2, (), {}, ()),
    ("subsampled", 3, (), {}, ()),
    ("copies", 3, (), {}, ("copies", "constant_variables")),
    ("copies", 3, ("--keep-copies", "--keep-constant"), {"group_copies": False, "drop_constant": False},
     ("constant_variables", "nan_totals")),
    ("blobs", 3, ("--scale", "--level", "0.01", "--seed", "5"), {"scale": True, "level": 0.01, "seed": 5},
     ("selected",)),
    ("blobs", 3, ("--no-chance-level",), {"chance_level": False}, ("gap_cut",)),
    ("noise", 3, (), {}, ("gap_cut",)),
]


@pytest.mark.stability
@pytest.mark.parametrize(("name", "clusters", "options", "keywords", "nonempty"), CASES)
def test_totals_and_everything_else_match_the_companion(tmp_path, demo, explain, name, clusters, options, keywords,
                                                        nonempty):
    data = {
        "demo": demo,
        "blobs": blobs(90, 7, 3, seed=11),
        "wide": blobs(40, 20, 6, seed=12),
        "subsampled": blobs(700, 6, 2, seed=13),
        "copies": with_copy_and_constants(blobs(60, 5, 3, seed=14)),
        "noise": blobs(70, 6, 0, seed=15),
    }[name]
    csv = tmp_path / f"{name}.csv"
    frame = pd.DataFrame(data, columns=[f"v{j}" for j in range(data.shape[1])])
    # repr() of a double reads back as the same double.
    with open(csv, "w") as out:
        out.write(",".join(frame.columns) + "\n")
        for row in data:
            out.write(",".join(repr(float(x)) for x in row) + "\n")
    # The method's draw past 500 rows on both sides.
    expected = explain(csv, clusters, "--working-objects=method", *options)

    read = pd.read_csv(csv, float_precision="round_trip")
    assert np.array_equal(read.to_numpy(), data)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", varscreen.VarscreenWarning)
        result = varscreen.screen(read, n_clusters=clusters, working_objects="method", **keywords)
    got = result.to_dict()
    for key in nonempty:
        assert expected[key], f"the case shows no {key}"

    assert list(got) == list(expected), "to_dict() gives the companion's keys in its order"
    # Every key but the file (None here) and the warnings (worded for
    # Python), reals compared by their bits.
    for key in got:
        if key not in ("file", "warnings"):
            assert bitwise(got[key]) == bitwise(expected[key]), key
    # Each variable's total, in input order, is its total in the companion's ranking.
    theirs_by_name = {r["name"]: bits(r["topri"]) for r in expected["ranking"]}
    assert [bits(None if np.isnan(x) else x) for x in result.totals.tolist()] == [
        theirs_by_name[name] for name in result.totals.index]
    assert bits(result.gap) == bits(expected["largest_gap"])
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
    assert result.selected == [f"v{v - 1}" for v in expected["selected"]]
    assert result.gap_cut == [f"v{v - 1}" for v in expected["gap_cut"]]
