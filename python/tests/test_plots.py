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
    # The chance band: each total's chance mean plus and minus 2 sd, bar by bar.
    band = ax.collections[0].get_paths()[0].vertices
    ranking = result.ranking
    for low_or_high in (ranking["chance_mean"] - 2 * ranking["chance_sd"],
                        ranking["chance_mean"] + 2 * ranking["chance_sd"]):
        for position, value in enumerate(low_or_high):
            assert any(vx == position and vy == pytest.approx(value) for vx, vy in band), (position, value)
    assert "selected beyond chance" in ax.get_title()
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


@pytest.fixture(scope="module")
def wide():
    from conftest import blobs

    return varscreen.screen(blobs(40, 1_000, 12, seed=5), 3)


@pytest.mark.parametrize("kind", ["ranking", "agreement", "clusters"])
def test_pictures_of_a_thousand_variables_stay_readable(wide, kind):
    ax = wide.plot(kind)
    assert ax.figure.get_layout_engine().__class__.__name__ == "ConstrainedLayoutEngine"
    ax.figure.canvas.draw()
    labels = [t for t in ax.get_xticklabels() if t.get_text()]
    assert len(labels) <= 40
    if kind == "ranking":
        assert len(ax.patches) == 0
        profile = ax.lines[0].get_ydata()
        assert list(profile) == list(wide.ranking["topri"])
    else:
        leading = [str(v) for v in wide.ranking["variable"][: len(labels)]]
        assert [t.get_text() for t in labels] == leading
        assert "leading 40 of 1000" in ax.get_title()
    # Rotated labels inside the figure: constrained layout makes room.
    figure_box = ax.figure.bbox
    for label in labels:
        box = label.get_window_extent()
        assert box.y0 >= figure_box.y0 - 1
    plt.close(ax.figure)


def test_the_title_says_when_a_draw_was_taken():
    from conftest import blobs

    with pytest.warns(varscreen.SubsampleWarning):
        drawn = varscreen.screen(blobs(600, 4, 2, seed=3), 3, working_objects="method")
    for kind in ("ranking", "agreement", "clusters"):
        ax = drawn.plot(kind)
        assert "a draw of 100 of 600 rows" in ax.get_title()
        plt.close(ax.figure)


def test_sweep_plot_selected_and_largest_z_against_k(demo):
    sweep = varscreen.screen(pd.DataFrame(demo, columns=list("abcdefgh")), range(2, 7))
    ax = sweep.plot()
    assert [b.get_height() for b in ax.patches] == [len(sweep[k].selected) for k in sweep]
    z_line = ax.figure.axes[-1].lines[0]
    assert list(z_line.get_xdata()) == list(sweep)
    assert list(z_line.get_ydata()) == [sweep[k].ranking["z"].max() for k in sweep]
    plt.close(ax.figure)
