"""A screening whose agreements and stability halves run on a Dask client."""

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


def _cluster_group(values: np.ndarray, clusters: int, scale: bool) -> list[dict[str, Any]]:
    return _core.cluster_variables(values, clusters, scale=scale)


def _tasks_of(client: Any, count: int) -> list[tuple[int, int]]:
    """`count` pieces of work in spans, about four a worker."""
    return _spans(count, max(1, -(-count // (4 * max(1, len(client.nthreads()))))))


def _partitions_on_client(table: Table, n_clusters: int, options: Options, client: Any,
                          threads: int) -> dict[str, Any]:
    """cluster()'s partitions, each variable clustered on a worker from its
    values on the working objects (so long data is spread by variable)."""
    try:
        plan = _core.plan_clustering(table.values, n_clusters, threads=threads, **options.keywords())
    except _core.ScreeningRefused as error:
        reraise(error, table, options=options)
    rows, variables = plan["working_rows"], plan["variables"]
    groups = _tasks_of(client, len(variables))
    gathered = client.scatter([np.asarray(table.values[np.ix_(rows, variables[a:b])], order="F") for a, b in groups])
    futures = [client.submit(_cluster_group, values, n_clusters, options.scale, pure=False) for values in gathered]
    clusterings = [clustering for group in client.gather(futures) for clustering in group]
    parts = _core.partitions_of(plan["clusters"], rows, variables, plan["copy_variables"], plan["copy_of"],
                                clusterings, drop_constant_variables=options.drop_constant)
    parts["warnings"] = plan["warnings"] + parts["warnings"]
    return parts


def _halves(values: np.ndarray, clusters: int, working_rows: np.ndarray, variables: np.ndarray,
            indices: range, scale: bool, level: float, seed: int) -> list[dict[str, Any]]:
    """Random halves of the working objects, screened on a worker. A half
    whose screening is refused is left out of the measure, as screen()
    leaves it out."""
    screened = []
    for index in indices:
        try:
            screened.append(_core.screen_half(values, clusters, working_rows, variables, index, scale=scale,
                                              level=level, seed=seed))
        except _core.ScreeningRefused:
            continue
    return screened


def _no_chance_level() -> dict[str, Any]:
    """The chance fields of a screening that does not measure the chance level."""
    empty = np.empty(0, dtype=np.float64)
    return {"z": empty, "chance_mean": empty, "chance_sd": empty, "p_values": empty, "p_adjusted": empty,
            "selected": np.empty(0, dtype=np.int64), "level": 0.0, "permutations": 0, "warnings": []}


def _spans(count: int, size: int) -> list[tuple[int, int]]:
    edges = list(range(0, count, size)) + [count]
    return list(zip(edges[:-1], edges[1:]))


def screen_in_blocks(table: Table, n_clusters: int, options: Options, client: Any, block_size: int,
                     threads: int = 1) -> ScreenResult:
    """The screening with its heavy, independent pieces on the client:

    - here (on ``threads`` threads): the working objects and the copies,
      the ranking from the whole agreement matrix, and the chance level
      from the labels and totals (the library's own calls, so the same
      bits);
    - on the client: the clustering of every variable (in groups of
      variables, each from its values on the working objects), the
      agreement matrix in blocks of ``block_size`` variables on and above
      the diagonal (mirrored below it), and the random halves of the
      stability, each half screened on a worker; the library puts the
      pieces together here.

    Every field has the bits of screen() in one process, but for the
    warning about identical partitions, which only a whole screening
    gives."""
    parts = _partitions_on_client(table, n_clusters, options, client, threads)
    labels = parts["labels"]
    n, p = labels.shape
    spans = _spans(p, block_size)
    pairs = [(a, b) for i, a in enumerate(spans) for b in spans[i:]]
    shared = client.scatter(labels, broadcast=True)
    blocks = [client.submit(_block, shared, n_clusters, rows, columns, pure=False) for rows, columns in pairs]

    # The halves go out before the chance level is measured here, so that
    # the two overlap.
    halves = _core.stability_halves(n, p, stability_resamples=options.stability_resamples)
    half_futures = []
    if halves > 0:
        values, rows, variables = client.scatter([table.values, parts["working_rows"], parts["variables"]],
                                                 broadcast=True)
        half_futures = [client.submit(_halves, values, n_clusters, rows, variables, range(a, b), options.scale,
                                      options.level, options.seed, pure=False)
                        for a, b in _tasks_of(client, halves)]

    agreement = np.empty((p, p), dtype=np.float64)
    for (rows_span, columns_span), block in zip(pairs, client.gather(blocks)):
        agreement[rows_span[0] : rows_span[1], columns_span[0] : columns_span[1]] = block
        agreement[columns_span[0] : columns_span[1], rows_span[0] : rows_span[1]] = block.T
    np.fill_diagonal(agreement, np.nan)
    ranked = _core.rank_by_agreement(agreement)
    chance = _no_chance_level()
    if options.chance_level:
        try:
            chance = _core.chance_level(labels, parts["variables"], ranked["totals"], ranked["kept"],
                                        level=options.level, seed=options.seed, threads=threads)
        except _core.ScreeningRefused as error:
            reraise(error, table, options=options)
    screened = [half for group in client.gather(half_futures) for half in group]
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
        "warnings": parts["warnings"] + ranked["warnings"] + chance.pop("warnings"),
        "copy_variables": parts["copy_variables"],
        "copy_of": parts["copy_of"],
        **chance,
        "stability": _core.combine_halves(screened, p),
    }
    return ScreenResult(raw, table)
