"""screen() on a Dask client: the chance level, the stability and long
data give the bits of the same call without a client."""

from __future__ import annotations

import warnings

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen

distributed = pytest.importorskip("distributed")

CHANCE_FIELDS = ("totals", "z", "chance_mean", "chance_sd", "p_values", "p_adjusted", "selected", "level",
                 "permutations")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as connected:
            yield connected


def both(data, client, **keywords):
    """The screening with the client and without, their warnings caught."""
    with warnings.catch_warnings(record=True) as on_client:
        warnings.simplefilter("always")
        remote = varscreen.screen(data, 3, client=client, **keywords)
    keywords.pop("block_size", None)
    with warnings.catch_warnings(record=True) as here:
        warnings.simplefilter("always")
        local = varscreen.screen(data, 3, **keywords)
    assert [str(w.message) for w in on_client] == [str(w.message) for w in here]
    return remote, local


def expect_same(remote: varscreen.ScreenResult, local: varscreen.ScreenResult) -> None:
    for field in CHANCE_FIELDS:
        assert np.array_equal(np.atleast_1d(remote._raw[field]).view(np.uint8),
                              np.atleast_1d(local._raw[field]).view(np.uint8)), field
    for field, value in local._raw["stability"].items():
        assert np.array_equal(np.asarray(remote._raw["stability"][field]), np.asarray(value)), field
    assert remote.warnings == local.warnings
    pd.testing.assert_frame_equal(remote.ranking, local.ranking)


def structure() -> pd.DataFrame:
    return pd.DataFrame(blobs(120, 9, 3, seed=41), columns=[f"v{j}" for j in range(9)])


def noise() -> pd.DataFrame:
    return pd.DataFrame(np.random.default_rng(42).normal(size=(150, 7)), columns=[f"n{j}" for j in range(7)])


def long_frame() -> pd.DataFrame:
    """200,000 objects on 4 variables: two share three groups."""
    rng = np.random.default_rng(43)
    values = rng.normal(size=(200_000, 4))
    values[:, :2] += 3.0 * rng.integers(0, 3, 200_000)[:, None]
    return pd.DataFrame(values, columns=["a", "b", "c", "d"])


def degenerate() -> pd.DataFrame:
    """A copy in other units, a constant column, values the relocation's
    margin decides, and two rows holding NaN among structure and noise."""
    frame = structure().iloc[:, :6].copy()
    frame["v1_in_mm"] = 10.0 * frame["v1"] + 3.0
    frame["constant"] = 2.5
    frame["tiny"] = 1.0e-7 * frame["v5"]
    frame.loc[[4, 17], "v4"] = np.nan
    return frame.drop(columns="v5")


@pytest.mark.parametrize("name, data, keywords", [
    ("degenerate", degenerate, {"drop_incomplete": True, "stability": 8}),
    ("the method's draw", lambda: blobs(600, 5, 2, seed=44), {"working_objects": "method", "stability": 5}),
    ("structure, blocks of 4, stability", structure, {"block_size": 4, "stability": 24, "seed": 3}),
    ("noise: nothing beyond chance", noise, {"stability": 12, "scale": True}),
    ("wide, blocks of 7", lambda: blobs(60, 30, 6, seed=31), {"block_size": 7, "stability": None}),
    ("long", long_frame, {"stability": 2}),
])
def test_the_client_gives_the_bits_of_one_process(client, name, data, keywords):
    remote, local = both(data(), client, **keywords)
    expect_same(remote, local)
    assert np.array_equal(remote.labels.to_numpy(), local.labels.to_numpy())
    pd.testing.assert_frame_equal(remote.copies, local.copies)
    assert remote.chance_measured
    if name.startswith("noise"):
        assert remote.selected == [] and "nothing_beyond_chance" in remote.warning_codes
    else:
        assert remote.selected
    assert remote.stability_resamples == (keywords["stability"] or 0)


@pytest.mark.stability
def test_a_single_screening_on_a_client_measures_the_stability_by_default(client):
    small = structure().iloc[:60, :5]
    remote, local = both(small, client)
    assert remote.stability_resamples == 100
    expect_same(remote, local)
    # Too much work for the budget: none, on the client as here.
    assert varscreen.screen(long_frame().iloc[:40_000], 3, client=client).stability_resamples == 0


def test_without_the_chance_level_on_a_client_nothing_is_selected(client):
    remote, local = both(structure(), client, chance_level=False, stability=None)
    expect_same(remote, local)
    assert remote.selected == [] and not remote.chance_measured and remote.gap_cut == local.gap_cut


def test_a_refusal_on_a_client_is_the_refusal_here(client):
    frame = degenerate()
    with pytest.raises(varscreen.ScreeningRefused) as here:
        varscreen.screen(frame, 3)
    with pytest.raises(varscreen.ScreeningRefused) as on_client:
        varscreen.screen(frame, 3, client=client)
    assert str(on_client.value) == str(here.value)
    assert (on_client.value.row, on_client.value.column) == (here.value.row, here.value.column)
