"""The pictures of a screening and of a sweep, with matplotlib.

Past WIDE variables a picture of every variable cannot be read: the
ranking becomes the profile of the totals with the selected variables marked,
and the agreement and cluster pictures show the kept variables and those
leading the ranking only.
"""

from __future__ import annotations

from typing import Any

import numpy as np

KEPT = "tab:blue"
# Above the largest gap but not beyond chance.
GAP_ONLY = "lightsteelblue"
OTHER = "tab:gray"
WIDE = 60
# Variables the wide agreement and cluster pictures show at most.
SHOWN = 40


def _axes(ax: Any) -> Any:
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.figure(layout="constrained").add_subplot()


def _title(result: Any, what: str) -> str:
    drawn = f"; a draw of {result.n_working} of {result.n_objects} rows" if result.subsampled else ""
    return f"{what}, {result.n_clusters} clusters{drawn}"


def _shown_order(result: Any) -> tuple[list[int], str]:
    """Screened positions in rank order: every one, or past WIDE the kept
    ones and those leading the ranking (SHOWN at most)."""
    order = result._raw["ranking_variables"].tolist()
    if len(order) <= WIDE:
        return order, ""
    count = max(min(SHOWN, len(order)), 0)
    return order[:count], f" (the leading {count} of {len(order)} variables)"


def _ranking(result: Any, ax: Any) -> Any:
    totals = result._raw["ranking_totals"]
    kept = len(result._raw["kept"])
    count = len(totals)
    positions = np.arange(count)
    chosen = set(result._raw.get("selected", np.empty(0)).tolist())
    selected = [k in chosen for k in result._raw["ranking_variables"].tolist()]
    x = positions if count <= WIDE else positions + 1
    if count <= WIDE:
        names = result._variable_index.take(result._raw["ranking_variables"])
        ax.bar(positions, totals, color=[KEPT if selected[i] else GAP_ONLY if i < kept else OTHER
                                         for i in range(count)])
        texts = [str(name) for name in names]
        upright = count <= 12 and max(len(text) for text in texts) <= 6
        ax.set_xticks(positions, texts, rotation=0 if upright else 90)
    else:
        ax.plot(x, totals, color=OTHER, linewidth=1)
        marked = np.flatnonzero(selected)
        ax.plot(x[marked], totals[marked], color=KEPT, linestyle="none", marker="o", markersize=3,
                label=f"selected beyond chance ({len(marked)})")
        ax.set_xlabel("rank")
    if result.chance_measured:
        ranking = result.ranking
        mean = ranking["chance_mean"].to_numpy()
        sd = ranking["chance_sd"].to_numpy()
        ax.fill_between(x, mean - 2 * sd, mean + 2 * sd, color="black", alpha=0.15, linewidth=0, zorder=0,
                        label="chance: mean ± 2 sd")
    if count > WIDE or result.chance_measured:
        ax.legend(loc="upper right")
    if 0 < kept < count:
        ax.axvline(kept - 0.5 if count <= WIDE else kept + 0.5, linestyle="--", color="black")
    ax.set_ylabel("TOPRI")
    what = (f"{len(chosen)} of {count} selected beyond chance" if result.chance_measured
            else f"{kept} of {count} above the largest gap")
    if result.chance_measured and not chosen:
        what = "nothing beyond chance"
    ax.set_title(_title(result, f"Ranking: {what}"))
    return ax


def _agreement(result: Any, ax: Any) -> Any:
    order, note = _shown_order(result)
    matrix = result._raw["agreement"][np.ix_(order, order)]
    image = ax.imshow(np.ma.masked_invalid(matrix), cmap="RdBu_r", vmin=-1.0, vmax=1.0)
    ax.figure.colorbar(image, ax=ax, label="adjusted Rand index")
    ticks = np.arange(len(order))
    names = [str(name) for name in result._variable_index.take(order)]
    ax.set_xticks(ticks, names, rotation=90)
    ax.set_yticks(ticks, names)
    ax.set_title(_title(result, "Agreement in rank order" + note))
    return ax


def _clusters(result: Any, ax: Any) -> Any:
    values = result.working_values()
    labels = result._raw["labels"][result._row_order]
    order, note = _shown_order(result)
    colours = np.array([f"C{c % 10}" for c in range(result.n_clusters)])
    for place, k in enumerate(order):
        column = values[:, k]
        spread = column.max() - column.min()
        scaled = (column - column.min()) / spread if spread > 0 else np.zeros_like(column)
        ax.scatter(np.full(column.shape, place, dtype=float), scaled, c=colours[(labels[:, k] - 1) % len(colours)],
                   s=12, alpha=0.7)
    ax.set_xticks(np.arange(len(order)), [str(name) for name in result._variable_index.take(order)], rotation=90)
    ax.set_ylabel("value (scaled to 0..1 per variable)")
    ax.set_title(_title(result, "Working objects by cluster" + note))
    return ax


_KINDS = {"ranking": _ranking, "agreement": _agreement, "clusters": _clusters}


def plot_result(result: Any, kind: str, ax: Any) -> Any:
    if kind not in _KINDS:
        raise ValueError(f"kind must be one of {sorted(_KINDS)}, not {kind!r}")
    return _KINDS[kind](result, _axes(ax))


def plot_sweep(sweep: Any, ax: Any) -> Any:
    """Variables selected beyond chance (bars) and the largest z (line,
    right axis) against k."""
    ax = _axes(ax)
    strength = sweep.strength
    ks = strength.index.to_numpy()
    ax.bar(ks, strength["selected"].to_numpy(), color=KEPT, label="selected beyond chance")
    ax.set_xlabel("number of clusters")
    ax.set_ylabel("variables selected beyond chance")
    ax.set_xticks(ks)
    from matplotlib.ticker import MaxNLocator

    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    z_ax = ax.twinx()
    z_ax.plot(ks, strength["largest_z"].to_numpy(), color="black", marker="o", label="largest z")
    z_ax.set_ylabel("largest z against the chance level (strength)")
    drawn = any(sweep[k].subsampled for k in sweep)
    ax.set_title("Selection beyond chance and its strength by number of clusters"
                 + ("; a draw of rows" if drawn else ""))
    return ax
