"""The three pictures, drawn with the Agg backend."""

from __future__ import annotations

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402

import varscreen  # noqa: E402


@pytest.fixture(scope="module")
def result(demo):
    return varscreen.screen(pd.DataFrame(demo, columns=list("abcdefgh")), 3)


def test_ranking_bars_and_cut(result):
    ax = result.plot()
    bars = ax.patches
    assert len(bars) == 8
    assert [round(b.get_height(), 12) for b in bars] == [round(t, 12) for t in result.ranking["topri"]]
    colours = {tuple(b.get_facecolor()) for b in bars[:4]}
    assert len(colours) == 1 and colours.isdisjoint({tuple(b.get_facecolor()) for b in bars[4:]})
    cuts = [line for line in ax.lines if line.get_linestyle() == "--"]
    assert len(cuts) == 1 and cuts[0].get_xdata()[0] == pytest.approx(3.5)
    assert [t.get_text() for t in ax.get_xticklabels()] == list(result.ranking["variable"])
    plt.close(ax.figure)


def test_agreement_heat_map(result):
    ax = result.plot("agreement")
    image = ax.get_images()[0].get_array()
    assert image.shape == (8, 8) and image.mask.diagonal().all()
    assert image[0, 1] == result.agreement.loc["a", "c"]
    plt.close(ax.figure)


def test_clusters_strips_on_given_axes(result):
    fig, ax = plt.subplots()
    assert result.plot("clusters", ax=ax) is ax
    assert len(ax.collections) == 8
    assert all(len(c.get_offsets()) == 240 for c in ax.collections)
    plt.close(fig)


def test_unknown_kind(result):
    with pytest.raises(ValueError, match="kind"):
        result.plot("pie")
