"""screen(): one data set, one number of clusters or a sweep of them."""

from __future__ import annotations

from typing import Any, Hashable, Iterable, Iterator

import numpy as np

from . import _core
from ._input import Table, as_table
from ._options import Options, options_of, threads_of
from ._refusals import reraise
from ._result import ScreenResult


def _check_clusters(n_clusters: Any) -> int:
    if isinstance(n_clusters, (bool, np.bool_)) or not isinstance(n_clusters, (int, np.integer)):
        raise TypeError(f"n_clusters must be an integer or a range of integers, not {n_clusters!r}")
    return int(n_clusters)


def screen_table(table: Table, n_clusters: int, options: Options, threads: int) -> ScreenResult:
    try:
        raw = _core.screen(table.values, n_clusters, threads=threads, **options.keywords())
    except _core.ScreeningRefused as error:
        reraise(error, table, options=options)
    return ScreenResult(raw, table)


class Sweep:
    """Screenings of one data set for several numbers of clusters.

    Attributes
    ----------
    results : dict of int to ScreenResult
        One screening per number of clusters.
    table : pandas.DataFrame
        Which variables each number of clusters keeps: one row per k, one
        boolean column per variable (in input order).
    """

    def __init__(self, results: dict[int, ScreenResult]) -> None:
        self.results = results

    @property
    def table(self) -> Any:
        import pandas as pd

        first = next(iter(self.results.values()))
        columns = pd.Index(first._table.column_labels)
        rows = {k: [name in set(result.selected) for name in columns] for k, result in self.results.items()}
        frame = pd.DataFrame.from_dict(rows, orient="index", columns=columns)
        frame.index.name = "n_clusters"
        return frame

    def selected(self) -> dict[int, list[Hashable]]:
        """The kept variables of each number of clusters."""
        return {k: result.selected for k, result in self.results.items()}

    def __getitem__(self, n_clusters: int) -> ScreenResult:
        return self.results[n_clusters]

    def __iter__(self) -> Iterator[int]:
        return iter(self.results)

    def __len__(self) -> int:
        return len(self.results)

    def __repr__(self) -> str:
        return "varscreen sweep: the variables each number of clusters keeps\n" + self.table.replace(
            {True: "*", False: "."}
        ).to_string()


def screen(
    data: Any,
    n_clusters: int | Iterable[int],
    *,
    working_objects: str = "method",
    drop_constant: bool = False,
    drop_incomplete: bool = False,
    drop_non_numeric: bool = False,
    n_jobs: int | None = None,
    client: Any = None,
    block_size: int = 256,
) -> Any:
    """Screens the variables of a data set for a cluster analysis.

    Each variable alone partitions the objects into ``n_clusters`` clusters;
    every pair of partitions is compared by the adjusted Rand index; the
    variables are ranked by their total agreement (TOPRI) and cut at the
    largest gap.

    Parameters
    ----------
    data : pandas.DataFrame, numpy.ndarray or list of rows
        Objects (rows) by variables (columns). float64 arrays, in either
        order, are read in place; other numbers are converted once.
    n_clusters : int or iterable of int
        Clusters per variable (1 to 20). A range (or list) gives a
        :class:`Sweep`, one screening per number.
    working_objects : {"method", "all"}, default "method"
        ``"method"``: all rows of a data set of up to 500, else a fixed draw
        of 100. ``"all"``: every row, up to ``limits()["max_working_objects"]``.
    drop_constant : bool, default False
        Leave out variables constant on the working objects.
    drop_incomplete : bool, default False
        Leave out rows holding NaN or inf instead of raising ValueError.
    drop_non_numeric : bool, default False
        Leave out non-numeric DataFrame columns (with a warning) instead of
        raising ValueError.
    n_jobs : int, optional
        Threads for the screening (-1: every core). The bits of the results
        are the same on any count.
    client : dask.distributed.Client, optional
        Compute the agreement matrix in blocks of variables on this client
        (for very wide data); the results have the same bits.
    block_size : int, default 256
        Variables per block side on the client.

    Returns
    -------
    ScreenResult or Sweep

    Raises
    ------
    ValueError
        For data or arguments the screening refuses (its message says why;
        a NaN or inf is named by its row and column).
    """
    table = as_table(data, drop_non_numeric)
    options = options_of(working_objects, drop_constant, drop_incomplete)
    threads = threads_of(n_jobs)
    if isinstance(n_clusters, (int, np.integer)) and not isinstance(n_clusters, (bool, np.bool_)):
        if client is not None:
            from ._blocks import screen_in_blocks

            return screen_in_blocks(table, int(n_clusters), options, client, block_size)
        return screen_table(table, int(n_clusters), options, threads)
    try:
        counts = [_check_clusters(k) for k in n_clusters]  # type: ignore[union-attr]
    except TypeError:
        raise TypeError(f"n_clusters must be an integer or a range of integers, not {n_clusters!r}") from None
    if not counts:
        raise ValueError("n_clusters is empty")
    return Sweep({k: screen(table, k, working_objects=working_objects, drop_constant=drop_constant,
                            drop_incomplete=drop_incomplete, n_jobs=n_jobs, client=client, block_size=block_size)
                  for k in counts})
