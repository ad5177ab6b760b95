"""The three pictures of a screening, with matplotlib."""

from __future__ import annotations

from typing import Any

import numpy as np

KEPT = "tab:blue"
OTHER = "tab:gray"


def _axes(ax: Any) -> Any:
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.figure().add_subplot()


def _ranking(result: Any, ax: Any) -> Any:
    ranking = result.ranking
    kept = int(ranking["kept"].sum())
    positions = np.arange(len(ranking))
    colours = [KEPT if flag else OTHER for flag in ranking["kept"]]
    ax.bar(positions, ranking["topri"].to_numpy(), color=colours)
    ax.set_xticks(positions, [str(name) for name in ranking["variable"]], rotation=90 if len(ranking) > 12 else 0)
    if 0 < kept < len(ranking):
        ax.axvline(kept - 0.5, linestyle="--", color="black", label="largest gap")
    ax.set_ylabel("TOPRI")
    ax.set_title(f"Ranking, {result.n_clusters} clusters: {kept} kept")
    return ax


def _agreement(result: Any, ax: Any) -> Any:
    order = list(result.ranking["variable"])
    matrix = result.agreement.loc[order, order].to_numpy()
    image = ax.imshow(np.ma.masked_invalid(matrix), cmap="RdBu_r", vmin=-1.0, vmax=1.0)
    ax.figure.colorbar(image, ax=ax, label="adjusted Rand index")
    ticks = np.arange(len(order))
    names = [str(name) for name in order]
    ax.set_xticks(ticks, names, rotation=90)
    ax.set_yticks(ticks, names)
    ax.set_title("Agreement of the variables' partitions")
    return ax


def _clusters(result: Any, ax: Any) -> Any:
    values = result.working_values()
    labels = result._raw["labels"]
    order = result._raw["ranking_variables"].tolist()
    colours = [f"C{c % 10}" for c in range(result.n_clusters)]
    for place, k in enumerate(order):
        column = values[:, k]
        spread = column.max() - column.min()
        scaled = (column - column.min()) / spread if spread > 0 else np.zeros_like(column)
        ax.scatter(
            np.full(column.shape, place, dtype=float),
            scaled,
            c=[colours[(c - 1) % len(colours)] for c in labels[:, k]],
            s=12,
            alpha=0.7,
        )
    ax.set_xticks(np.arange(len(order)), [str(result.variables[k]) for k in order], rotation=90)
    ax.set_ylabel("value (scaled to 0..1 per variable)")
    ax.set_title("Each variable's working objects, coloured by cluster")
    return ax


_KINDS = {"ranking": _ranking, "agreement": _agreement, "clusters": _clusters}


def plot_result(result: Any, kind: str, ax: Any) -> Any:
    if kind not in _KINDS:
        raise ValueError(f"kind must be one of {sorted(_KINDS)}, not {kind!r}")
    return _KINDS[kind](result, _axes(ax))
