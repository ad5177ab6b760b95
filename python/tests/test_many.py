"""screen_many: input order, the bits of one-by-one calls, Dask."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def bits(result: varscreen.ScreenResult) -> list[int]:
    return result.ranking["topri"].to_numpy().view(np.uint64).tolist()


@pytest.fixture(scope="module")
def data_sets() -> list:
    sets: list = [blobs(40 + 13 * i, 3 + i % 6, 1 + i % 3, seed=100 + i) for i in range(40)]
    sets[5] = pd.DataFrame(sets[5], columns=[f"c{j}" for j in range(sets[5].shape[1])])
    sets[6] = sets[6].tolist()
    return sets


@pytest.mark.parametrize("n_jobs", [1, 2, -1])
def test_results_in_input_order_with_the_bits_of_single_calls(data_sets, n_jobs):
    results = varscreen.screen_many(data_sets, 3, n_jobs=n_jobs)
    assert len(results) == len(data_sets)
    for data, result in zip(data_sets, results):
        single = varscreen.screen(data, 3)
        assert bits(result) == bits(single)
        assert result.selected == single.selected
        assert np.array_equal(result.labels.to_numpy(), single.labels.to_numpy())
    assert results[5].variables[0] == "c0"


def _broken(data_sets: list) -> list:
    """Data sets 2 (a NaN) and 4 (a text column) refused, the others not."""
    broken = list(data_sets[:6])
    broken[2] = np.array(broken[2], copy=True)
    broken[2][3, 1] = np.nan
    broken[4] = pd.DataFrame(broken[4]).assign(note="x")
    return broken


def _check_returned(outcomes: list, broken: list) -> None:
    assert len(outcomes) == len(broken)
    for index, (data, outcome) in enumerate(zip(broken, outcomes)):
        if index in (2, 4):
            assert isinstance(outcome, varscreen.ScreeningRefused) and outcome.data_set == index
            assert str(outcome).startswith(f"data set {index}: ")
        else:
            assert bits(outcome) == bits(varscreen.screen(data, 3))
    assert (outcomes[2].code, outcomes[2].row, outcomes[2].column) == ("non_finite_value", 3, 1)


def test_a_refused_data_set_is_named_by_its_index(data_sets):
    broken = _broken(data_sets)
    with pytest.raises(varscreen.ScreeningRefused, match=r"^data set 2: row 3, column 1 holds nan") as caught:
        varscreen.screen_many(broken, 3)
    assert caught.value.data_set == 2
    _check_returned(varscreen.screen_many(broken, 3, errors="return", n_jobs=2), broken)


def test_on_a_two_worker_dask_cluster(data_sets):
    distributed = pytest.importorskip("distributed")
    wide = blobs(60, 30, 6, seed=31)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            results = varscreen.screen_many(data_sets[:12], 3, client=client)
            blocked = varscreen.screen(wide, 3, client=client, block_size=7)
            broken = _broken(data_sets)
            returned = varscreen.screen_many(broken, 3, client=client, errors="return")
            with pytest.raises(varscreen.ScreeningRefused, match=r"^data set 2: row 3, column 1 holds nan"):
                varscreen.screen_many(broken, 3, client=client)
    _check_returned(returned, broken)
    for data, result in zip(data_sets[:12], results):
        assert bits(result) == bits(varscreen.screen(data, 3))
    whole = varscreen.screen(wide, 3)
    assert bits(blocked) == bits(whole)
    # Pickled between processes, the pieces keep their bits too.
    assert blocked.gap_cut == whole.gap_cut and blocked.selected == whole.selected and blocked.chance_measured
    assert blocked.gap == whole.gap
    assert np.array_equal(blocked.agreement.to_numpy(), whole.agreement.to_numpy(), equal_nan=True)
    assert bits(blocked) == bits(whole) and blocked.warnings == whole.warnings
