"""screen_many(): many data sets on every core, or on a Dask client."""

from __future__ import annotations

from typing import Any, Iterable

from . import _core
from ._input import as_table
from ._options import Options, options_of, threads_of
from ._refusals import refusal_error
from ._result import ScreenResult
from ._screen import _check_clusters, screen_table


def _screen_one(data: Any, n_clusters: int, options: Options, drop_non_numeric: bool) -> ScreenResult:
    return screen_table(as_table(data, drop_non_numeric), n_clusters, options, 1)


def screen_many(
    data_sets: Iterable[Any],
    n_clusters: int,
    *,
    n_jobs: int | None = -1,
    client: Any = None,
    working_objects: str = "method",
    drop_constant: bool = False,
    drop_incomplete: bool = False,
    drop_non_numeric: bool = False,
) -> list[ScreenResult]:
    """Screens many data sets, in parallel, and returns their results in order.

    Parameters
    ----------
    data_sets : iterable of DataFrame, ndarray or list of rows
        The data sets; each is read as :func:`screen` reads one.
    n_clusters : int
        Clusters per variable, for every data set.
    n_jobs : int, default -1
        Threads (-1: one per core), each screening data sets of its own
        with the GIL released.
    client : dask.distributed.Client, optional
        Screen on this client's workers instead (results travel pickled).
    working_objects, drop_constant, drop_incomplete, drop_non_numeric
        As for :func:`screen`.

    Returns
    -------
    list of ScreenResult
        In the order of ``data_sets``, with the bits of one-by-one calls.

    Raises
    ------
    ValueError
        When a data set is refused; the message starts with its index.
    """
    k = _check_clusters(n_clusters)
    options = options_of(working_objects, drop_constant, drop_incomplete)
    if client is not None:
        futures = client.map(
            _screen_one, list(data_sets), n_clusters=k, options=options, drop_non_numeric=drop_non_numeric, pure=False
        )
        return list(client.gather(futures))
    tables = [as_table(data, drop_non_numeric) for data in data_sets]
    raws = _core.screen_many([t.values for t in tables], k, threads=threads_of(n_jobs), **options.keywords())
    results = []
    for index, (raw, table) in enumerate(zip(raws, tables)):
        if "message" in raw:
            raise refusal_error(raw, table, f"data set {index}: ", options)
        results.append(ScreenResult(raw, table))
    return results
