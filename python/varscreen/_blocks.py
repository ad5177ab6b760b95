"""The agreement matrix of very wide data in blocks on a Dask client."""

from __future__ import annotations

from typing import Any

import numpy as np

from . import _core
from ._input import Table
from ._options import Options
from ._refusals import reraise
from ._result import ScreenResult


def _block(labels: np.ndarray, clusters: int, rows: tuple[int, int], columns: tuple[int, int]) -> np.ndarray:
    return _core.agreement_block(labels, clusters, rows[0], rows[1], columns[0], columns[1])


def _chance_note(options: Options) -> list[dict[str, Any]]:
    """The chance level needs the whole screening in one process: over a
    client it is not measured, and a warning says so where it was asked."""
    if not options.chance_level:
        return []
    return [{"code": "chance_level_not_on_client", "message": "", "variables": [], "rows": [], "partners": []}]


def screen_in_blocks(table: Table, n_clusters: int, options: Options, client: Any, block_size: int) -> ScreenResult:
    """cluster() here, agreement blocks on and above the diagonal on the
    client (mirrored below it), rank_by_agreement() here: the bits of
    screen()'s agreements, ranking and largest-gap cut, without the chance
    level or the stability."""
    try:
        parts = _core.cluster(table.values, n_clusters, **options.keywords())
    except _core.ScreeningRefused as error:
        reraise(error, table, options=options)
    labels = parts["labels"]
    p = labels.shape[1]
    edges = list(range(0, p, block_size)) + [p]
    spans = list(zip(edges[:-1], edges[1:]))
    pairs = [(a, b) for i, a in enumerate(spans) for b in spans[i:]]
    shared = client.scatter(labels, broadcast=True)
    futures = [client.submit(_block, shared, n_clusters, rows, columns, pure=False) for rows, columns in pairs]
    agreement = np.empty((p, p), dtype=np.float64)
    for (rows, columns), values in zip(pairs, client.gather(futures)):
        agreement[rows[0] : rows[1], columns[0] : columns[1]] = values
        agreement[columns[0] : columns[1], rows[0] : rows[1]] = values.T
    np.fill_diagonal(agreement, np.nan)
    ranked = _core.rank_by_agreement(agreement)
    raw = {
        "clusters": parts["clusters"],
        "working_rows": parts["working_rows"],
        "variables": parts["variables"],
        "labels": labels,
        "agreement": agreement,
        "totals": ranked["totals"],
        "ranking_variables": ranked["ranking_variables"],
        "ranking_totals": ranked["ranking_totals"],
        "kept": ranked["kept"],
        "largest_drop": ranked["largest_drop"],
        "warnings": parts["warnings"] + ranked["warnings"] + _chance_note(options),
        "copy_variables": parts["copy_variables"],
        "copy_of": parts["copy_of"],
    }
    return ScreenResult(raw, table)
