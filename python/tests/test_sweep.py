"""A range of cluster counts gives one screening per count and a table."""

from __future__ import annotations

import numpy as np
import pandas as pd

import varscreen


def test_sweep_is_one_screening_per_count(demo):
    frame = pd.DataFrame(demo, columns=list("abcdefgh"))
    sweep = varscreen.screen(frame, n_clusters=range(2, 9))
    assert list(sweep) == list(range(2, 9)) and len(sweep) == 7
    table = sweep.table
    assert table.index.tolist() == list(range(2, 9)) and table.index.name == "n_clusters"
    assert table.columns.tolist() == list("abcdefgh")
    for k in range(2, 9):
        single = varscreen.screen(frame, k)
        assert sweep[k].ranking["topri"].to_numpy().view(np.uint64).tolist() == single.ranking[
            "topri"
        ].to_numpy().view(np.uint64).tolist()
        assert table.loc[k][table.loc[k]].index.tolist() == sorted(single.selected)
        assert sweep.selected()[k] == single.selected
    assert "n_clusters" in repr(sweep)


def test_a_list_of_counts_and_a_refused_count():
    data = np.random.default_rng(1).normal(size=(30, 3))
    assert list(varscreen.screen(data, [4, 2])) == [4, 2]
    try:
        varscreen.screen(data, range(19, 22))
    except ValueError as error:
        assert "21" in str(error)
    else:
        raise AssertionError("21 clusters were accepted")
