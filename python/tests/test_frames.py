"""The ranking frame assembled from blocks is the frame pandas would build."""

import numpy as np
import pandas as pd
import pytest

import varscreen
from varscreen._frames import fast_path_available, frame_from_columns

# Columns of one dtype apart from each other, as in the ranking: the frame
# keeps one block per dtype, each column at its own place.
NAMES = ("rank", "variable", "topri", "kept", "z", "selected", "rank_low", "why")


def columns():
    return [
        np.arange(1, 4),
        np.array(["a", "b", 3], dtype=object),
        np.array([0.5, np.nan, -0.0]),
        np.array([True, False, False]),
        np.array([2.5, -1.0, np.inf]),
        np.array([False, False, True]),
        np.array([7, 8, 9]),
        np.array([None, "no total", None], dtype=object),
    ]


def test_fast_path_is_taken_where_pandas_allows_it():
    if int(pd.__version__.split(".")[0]) >= 3:
        pytest.skip("pandas 3 builds the ranking with its public constructor")
    assert fast_path_available()


def test_assembled_frame_equals_the_constructed_one():
    fast = frame_from_columns(columns(), NAMES)
    slow = frame_from_columns(columns(), NAMES, fast=False)
    pd.testing.assert_frame_equal(fast, slow, check_exact=True)
    assert list(fast.dtypes) == [np.dtype(t) for t in ("int64", "object", "float64", "bool", "float64", "bool",
                                                       "int64", "object")]
    assert np.signbit(fast["topri"].iloc[2])
    assert fast["z"].tolist() == [2.5, -1.0, np.inf] and fast["rank_low"].tolist() == [7, 8, 9]
    assert fast["selected"].tolist() == [False, False, True] and fast["why"].tolist() == [None, "no total", None]
    # Usable as any frame: sorted, filtered, a column added.
    fast["extra"] = 1.0
    assert fast.sort_values("topri", na_position="first")["variable"].tolist() == ["b", 3, "a"]


def test_rankings_share_nothing_a_user_can_change():
    data = np.random.default_rng(3).normal(size=(40, 4))
    result = varscreen.screen(data, 2)
    first = result.ranking
    first.columns.name = "changed"
    first.loc[0, "topri"] = 99.0
    again = varscreen.screen(data, 2).ranking
    assert again.columns.name is None
    assert again.loc[0, "topri"] != 99.0
    assert result.totals.max() != 99.0
