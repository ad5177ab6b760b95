"""What the package refuses, and how it says so."""

from __future__ import annotations

import threading
import time
import _thread

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


@pytest.fixture()
def frame() -> pd.DataFrame:
    return pd.DataFrame(blobs(12, 3, 1, seed=1), index=[f"r{i}" for i in range(12)], columns=["x", "y", "z"])


@pytest.mark.parametrize(("value", "shown"), [(np.nan, "nan"), (np.inf, "inf"), (-np.inf, "-inf")])
def test_a_non_finite_value_is_named_by_its_row_and_column(frame, value, shown):
    frame.iloc[7, 2] = value
    frame.iloc[9, 0] = value  # a later one is not the first
    with pytest.raises(ValueError, match=rf"row 'r7', column 'z' holds {shown} \(row 7, column 2 from 0\)"):
        varscreen.screen(frame, 2)
    result = varscreen.screen(frame, 2, drop_incomplete=True)
    assert "r7" not in result.working_rows and "r9" not in result.working_rows
    assert len(result.working_rows) == 10
    assert "incomplete_rows_dropped" in result.warning_codes


def test_a_non_finite_value_in_an_array_is_named_by_position():
    data = blobs(10, 3, 1, seed=2)
    data[4, 1] = np.nan
    with pytest.raises(ValueError, match=r"row 4, column 1 holds nan"):
        varscreen.screen(data, 2)


def test_non_numeric_columns(frame):
    frame["label"] = ["a", "b"] * 6
    frame["note"] = pd.Series(["p", None] * 6, dtype="string")
    with pytest.raises(varscreen.ScreeningRefused, match=r"column 'label' is not numeric"):
        varscreen.screen(frame, 2)
    with pytest.warns(varscreen.NonNumericColumnsWarning, match=r"left out 2 non-numeric column\(s\): 'label', 'note'"):
        result = varscreen.screen(frame, 2, drop_non_numeric=True)
    assert result.variables == ["x", "y", "z"]
    expected = varscreen.screen(frame[["x", "y", "z"]], 2)
    assert result.ranking.equals(expected.ranking)


REFUSED = [
    ("no rows", np.empty((0, 3)), 2, r"no|empty"),
    ("no columns", np.empty((5, 0)), 2, r"no|empty"),
    ("one row", np.ones((1, 3)), 2, r"2"),
    ("zero clusters", blobs(10, 3, 1, seed=4), 0, r"1\.\.20|clusters"),
    ("21 clusters", blobs(30, 3, 1, seed=4), 21, r"1\.\.20|clusters"),
    ("one dimension", np.arange(5.0), 2, r"2-D"),
    ("ragged lists", [[1.0, 2.0], [3.0]], 2, r"rows of numbers"),
    ("text in lists", [["a", "b"], ["c", "d"]], 2, r"rows of numbers"),
    ("object array", np.array([["a", 1], [2, 3]], dtype=object), 2, r"numbers"),
]


@pytest.mark.parametrize(("case", "data", "clusters", "message"), REFUSED, ids=[c[0] for c in REFUSED])
def test_refusals_are_value_errors(case, data, clusters, message):
    with pytest.raises(ValueError, match=message):
        varscreen.screen(data, clusters)


def test_library_messages_reach_the_user():
    with pytest.raises(ValueError) as caught:
        varscreen.screen(blobs(10, 3, 1, seed=4), 21)
    assert str(caught.value) and "21" in str(caught.value)


@pytest.mark.parametrize("bad", [2.5, "3", None, True])
def test_cluster_counts_must_be_integers(bad):
    with pytest.raises(TypeError):
        varscreen.screen(blobs(10, 3, 1, seed=4), bad)


def test_all_objects_beyond_the_limit_is_refused_by_the_option_that_asked():
    limit = varscreen.limits()["max_working_objects"]
    data = blobs(limit + 1, 2, 1, seed=8)
    said = rf"{limit + 1} working objects .* at most {limit} .*working_objects='all' clusters every complete row; "
    with pytest.raises(ValueError, match=said):
        varscreen.screen(data, 2, working_objects="all")
    with pytest.raises(ValueError, match="data set 1: " + said):
        varscreen.screen_many([data[:10], data], 2, working_objects="all", n_jobs=1)
    assert varscreen.screen(data, 2, working_objects="method").subsampled  # the method's rule draws 100 instead


def test_keyboard_interrupt_stops_a_long_screening():
    # 500 objects x 1,500 variables: over a million agreements, many seconds.
    data = blobs(500, 1_500, 10, seed=9)
    timer = threading.Timer(0.3, _thread.interrupt_main)
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            varscreen.screen(data, 3)
    finally:
        timer.cancel()
    # The screening stopped instead of running to its end (a second call
    # after the interrupt still works).
    assert time.monotonic() - started < 30
    assert len(varscreen.screen(data[:, :5], 3).ranking) == 5


def _spread() -> pd.DataFrame:
    """Column 'b' constant, 'd' two-valued, 'a' and 'c' grouped; rows named."""
    a = np.r_[np.arange(1.0, 7.0), np.arange(11.0, 17.0)]
    return pd.DataFrame(
        {"a": a, "b": np.full(12, 4.0), "c": a + np.r_[np.zeros(6), np.full(6, 10.0)], "d": np.tile([1.0, 9.0], 6)},
        index=[f"r{i}" for i in range(12)],
    )


def _gapped() -> pd.DataFrame:
    frame = _spread()[["a", "c"]].copy()
    frame.iloc[[2, 7], 0] = np.nan
    return frame


WARNED = [
    ("constant", _spread, {"n_clusters": 3, "drop_constant": False}, "constant_variables",
     "constant on the working objects: 'b'; such a variable"),
    ("constant dropped", _spread, {"n_clusters": 3, "drop_constant": True}, "constant_variables_dropped",
     "constant on the working objects and left out: 'b'"),
    ("fewer clusters", _spread, {"n_clusters": 3}, "fewer_clusters_formed",
     "1 variable formed fewer than the 3 clusters asked: 'd' (2)"),
    ("incomplete rows", _gapped, {"n_clusters": 2, "drop_incomplete": True}, "incomplete_rows_dropped",
     "2 of the 12 rows hold NaN or inf and were left out: 'r2', 'r7'"),
    ("draw", lambda: pd.DataFrame(blobs(800, 3, 1, seed=9), columns=["x", "y", "z"]),
     {"n_clusters": 2, "working_objects": "method"},
     "subsample_drawn", "fixed draw of 100 of the 800 rows (more than 500); working_objects='all' clusters every row"),
]


@pytest.mark.parametrize(("case", "make", "arguments", "code", "text"), WARNED, ids=[c[0] for c in WARNED])
def test_a_warning_names_its_variables_by_their_labels(case, make, arguments, code, text):
    result = varscreen.screen(make(), **arguments)
    said = [message for name, message in zip(result.warning_codes, result.warnings) if name == code]
    assert len(said) == 1, (case, result.warnings)
    assert text in said[0]
    for message in result.warnings:
        for word in ("WorkingObjects", "drop_incomplete_rows", "drop_constant_variables", "from 0", "::"):
            assert word not in message, message
