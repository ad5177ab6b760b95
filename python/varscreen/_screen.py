"""screen(): one data set, one number of clusters or a sweep of them."""

from __future__ import annotations

from numbers import Integral
from typing import TYPE_CHECKING, Any, Hashable, Iterable, Iterator, Sequence, overload

import numpy as np

from . import _core
from ._input import Table, as_table
from ._options import Options, check_clusters, options_of, threads_of
from ._refusals import reraise
from ._result import ScreenResult
from ._warnings import emit

if TYPE_CHECKING:
    import pandas as pd


def screen_table(table: Table, n_clusters: int, options: Options, threads: int) -> ScreenResult:
    """The screening, its warnings kept on the result and not issued."""
    try:
        raw = _core.screen(table.values, n_clusters, threads=threads, **options.keywords())
    except _core.ScreeningRefused as error:
        reraise(error, table, options=options)
    return ScreenResult(raw, table)


def issue_warnings(result: ScreenResult, prefix: str = "") -> None:
    emit(zip(result.warning_codes, result.warnings), prefix)


class Sweep:
    """Screenings of one data set for several numbers of clusters.

    Index it by a number of clusters for that screening; iterate for the
    numbers.
    """

    def __init__(self, results: dict[int, ScreenResult]) -> None:
        self._results = dict(results)

    @property
    def results(self) -> dict[int, ScreenResult]:
        """One screening per number of clusters, in the order asked."""
        return dict(self._results)

    @property
    def table(self) -> pd.DataFrame:
        """Which variables each number of clusters selects beyond chance:
        one row per k (index ``n_clusters``), one boolean column per
        variable in input order (the input's column labels, their name
        kept)."""
        import pandas as pd

        first = next(iter(self._results.values()))
        columns = first._labels.columns_at(np.arange(first.n_variables)).copy()
        rows = []
        for result in self._results.values():
            kept = np.zeros(first.n_variables, dtype=bool)
            kept[result._raw["variables"][result._raw.get("selected", np.empty(0, np.int64))]] = True
            rows.append(kept)
        frame = pd.DataFrame(np.array(rows).reshape(len(rows), -1), index=pd.Index(list(self._results),
                             name="n_clusters"), columns=columns)
        return frame

    @property
    def strength(self) -> pd.DataFrame:
        """Per number of clusters: ``selected`` (how many variables are
        selected beyond chance), ``largest_z`` (the largest z of a total
        against its chance level: the strength of the structure), ``kept``
        (how many lie above the largest gap), ``gap`` (the largest drop)
        and ``leading`` (the top variable's TOPRI). When the stability was
        asked (``stability=True`` or a number), ``stability``: the mean
        selection frequency of the variables selected (NaN when none is).

        Choosing the k with the largest ``largest_z`` is itself a choice
        among several tests: the best of several looks stronger than any
        one of them would by chance, so read it as a guide to where the
        structure lies, not as a p-value of its own."""
        import pandas as pd

        results = list(self._results.values())
        columns: dict[str, list[Any]] = {
            "selected": [len(r.selected) for r in results],
            "largest_z": [_largest_z(r) for r in results],
            "kept": [len(r.gap_cut) for r in results],
            "gap": [r.gap for r in results],
            "leading": [float(r._raw["ranking_totals"][0]) if len(r._raw["ranking_totals"]) else np.nan
                        for r in results],
        }
        if any(r.stability_resamples > 0 for r in results):
            columns["stability"] = [_selected_stability(r) for r in results]
        return pd.DataFrame(columns, index=pd.Index(list(self._results), name="n_clusters"))

    def selected(self) -> dict[int, list[Hashable]]:
        """The variables each number of clusters selects beyond chance."""
        return {k: result.selected for k, result in self._results.items()}

    def __getitem__(self, n_clusters: int) -> ScreenResult:
        return self._results[n_clusters]

    def __iter__(self) -> Iterator[int]:
        return iter(self._results)

    def __len__(self) -> int:
        return len(self._results)

    def _rows(self) -> list[tuple[int, int, float, float, str]]:
        rows = []
        for k, result in self._results.items():
            chosen = result.selected
            shown = ", ".join(str(name) for name in chosen[:8]) + (f", ... ({len(chosen) - 8} more)"
                                                                   if len(chosen) > 8 else "")
            if not result.chance_measured:
                shown = "(chance level not measured)"
            elif not chosen:
                shown = "nothing beyond chance"
            rows.append((k, len(chosen), _largest_z(result), result.gap, shown))
        return rows

    def _text_table(self) -> Any:
        from ._text import Column, Table as TextTable, number

        return TextTable((Column("n_clusters", str), Column("selected", str),
                          Column("largest z", lambda z: "NaN" if z != z else f"{z:.2f}"),
                          Column("gap", number), Column("selected variables", str, right=False)),
                         list(self._rows()))

    def __repr__(self) -> str:
        from ._text import as_text

        first = next(iter(self._results.values()))
        lines = [f"varscreen sweep: {first.n_objects} objects, {first.n_variables} variables, "
                 f"{len(self)} numbers of clusters"] + as_text(self._text_table())
        return "\n".join(lines)

    def _repr_html_(self) -> str:
        import html

        from ._text import as_html

        first = next(iter(self._results.values()))
        return (f"<div><p><b>{html.escape(f'varscreen sweep: {first.n_objects} objects, {first.n_variables} variables')}"
                f"</b></p>{as_html(self._text_table())}</div>")

    def plot(self, ax: Any = None) -> Any:
        """Draws the number of variables selected beyond chance and the
        largest z against the number of clusters (matplotlib); returns the
        Axes."""
        from ._plot import plot_sweep

        return plot_sweep(self, ax)


def _largest_z(result: ScreenResult) -> float:
    """The largest z of the screening (NaN without the chance level or a finite z)."""
    z = result._raw.get("z")
    if not result.chance_measured or z is None or not np.isfinite(z).any():
        return float("nan")
    return float(np.nanmax(np.where(np.isfinite(z), z, np.nan)))


def _selected_stability(result: ScreenResult) -> float:
    """The mean share of random halves that selected the variables selected."""
    chosen = result._raw.get("selected", np.empty(0, np.int64))
    if result.stability_resamples == 0 or len(chosen) == 0:
        return float("nan")
    return float(np.mean(result._raw["stability"]["selected_fraction"][chosen]))


@overload
def screen(data: Any, n_clusters: int, *, working_objects: str = ..., drop_constant: bool = ...,
           drop_incomplete: bool = ..., drop_non_numeric: bool = ..., group_copies: bool = ..., scale: bool = ...,
           chance_level: bool = ..., level: float = ..., seed: int = ..., stability: str | bool | int | None = ...,
           n_jobs: int | None = ..., client: Any = ..., block_size: int = ...) -> ScreenResult: ...


@overload
def screen(data: Any, n_clusters: range | Sequence[int] | Iterable[int], *, working_objects: str = ...,
           drop_constant: bool = ..., drop_incomplete: bool = ..., drop_non_numeric: bool = ...,
           group_copies: bool = ..., scale: bool = ..., chance_level: bool = ..., level: float = ..., seed: int = ...,
           stability: str | bool | int | None = ..., n_jobs: int | None = ..., client: Any = ...,
           block_size: int = ...) -> Sweep: ...


def screen(
    data: Any,
    n_clusters: int | Iterable[int],
    *,
    working_objects: str = "all",
    drop_constant: bool = True,
    drop_incomplete: bool = False,
    drop_non_numeric: bool = False,
    group_copies: bool = True,
    scale: bool = False,
    chance_level: bool = True,
    level: float = 0.05,
    seed: int = 0,
    stability: str | bool | int | None = "auto",
    n_jobs: int | None = None,
    client: Any = None,
    block_size: int = 256,
) -> ScreenResult | Sweep:
    """Screens the variables of a data set for a cluster analysis.

    Each variable alone partitions the objects into ``n_clusters`` clusters;
    every pair of partitions is compared by the adjusted Rand index; the
    variables are ranked by their total agreement (TOPRI) and cut at the
    largest gap.

    Parameters
    ----------
    data : pandas.DataFrame, numpy.ndarray or list of rows
        Objects (rows) by variables (columns), numbers or booleans (read as
        0 and 1). float64 arrays, row-major or column-major, are read in
        place; other numbers are converted once. Column labels must be
        unique. Sparse matrices are refused: convert with ``.toarray()``.
    n_clusters : int or iterable of int
        Clusters per variable (1 to 20). A range (or list) gives a
        :class:`Sweep`, one screening per number.
    working_objects : {"all", "method"}, default "all"
        ``"all"``: every complete row, up to
        ``limits()["max_working_objects"]``. ``"method"``: all rows of a
        data set of up to 500, else the method's fixed draw of 100 (with a
        :class:`SubsampleWarning`).
    drop_constant : bool, default True
        Leave out variables constant on the working objects (with a
        :class:`ConstantVariablesWarning`); False screens them too, and
        they are never selected.
    drop_incomplete : bool, default False
        Leave out rows holding NaN or inf instead of refusing them.
    drop_non_numeric : bool, default False
        Leave out non-numeric DataFrame columns (with a
        :class:`NonNumericColumnsWarning`) instead of refusing them.
    group_copies : bool, default True
        Leave out each variable that is an affine function of an earlier
        one on the working objects (a length in cm and the same in inches):
        it is listed in :attr:`ScreenResult.copies` with a
        :class:`CopiesWarning` and never selected. False screens copies
        too, and each doubles its partner's weight.
    scale : bool, default False
        Standardise each variable over the working objects before it is
        clustered.
    chance_level : bool, default True
        Compare each total with the totals the variable's labels give when
        they are permuted over the objects: ``z``, p-values and the
        selection beyond chance. False: nothing is selected beyond chance
        (:attr:`ScreenResult.gap_cut` still holds the largest-gap cut).
    level : float, default 0.05
        The false-discovery rate of the selection beyond chance.
    seed : int, default 0
        The seed of the permutations and of the stability halves.
    stability : "auto", bool, int or None, default "auto"
        Screenings of random halves of the working objects that measure
        how often each variable is selected and its rank interval.
        ``"auto"``: 100 halves when working objects x variables^2 x 100
        stays within 5.0e7, else none; and none for a range of
        ``n_clusters``. None or False: none; True: 100; an integer: that
        many. With a ``client`` the halves are screened on its workers.
    n_jobs : int, optional
        Threads for the screening (None: one, -1: every core; no more than
        the cores available); with a ``client``, for the steps that run in
        this process. The bits of the results are the same on any count.
    client : dask.distributed.Client, optional
        Run the clustering of each variable, the agreement matrix (in
        blocks of variables) and the stability halves on this client's
        workers, for long or very wide data; the working objects, the
        copies, the ranking and the chance level are found in this
        process. Every result has the bits of a call without a client, but
        the warning about identical partitions, which only a whole
        screening gives.
    block_size : int, default 256
        Variables per block side on the client.

    Returns
    -------
    ScreenResult or Sweep

    Raises
    ------
    ScreeningRefused
        For data or arguments the screening refuses (a ``ValueError``; its
        message says why, a NaN or inf is named by its row and column).
    TypeError
        For arguments of the wrong type (a sparse matrix among them).

    Warns
    -----
    VarscreenWarning
        Each of the library's warnings in its own subclass (for example
        :class:`SubsampleWarning`, :class:`ConstantVariablesWarning`).
    """
    table = as_table(data, drop_non_numeric)
    single = isinstance(n_clusters, Integral) and not isinstance(n_clusters, (bool, np.bool_))
    options = options_of(working_objects, drop_constant, drop_incomplete, group_copies=group_copies, scale=scale,
                         chance_level=chance_level, level=level, seed=seed, stability=stability,
                         automatic_stability=single)
    threads = threads_of(n_jobs)
    if isinstance(block_size, bool) or not isinstance(block_size, Integral) or block_size < 1:
        raise ValueError(f"block_size must be an integer of 1 or more, not {block_size!r}")
    if single:
        result = _screen_one(table, int(n_clusters), options, threads, client, int(block_size))
        issue_warnings(result)
        return result
    if isinstance(n_clusters, (str, bytes)) or not isinstance(n_clusters, Iterable):
        raise TypeError(f"n_clusters must be an integer or a range of integers, not {n_clusters!r}")
    counts = [check_clusters(k) for k in n_clusters]
    if not counts:
        raise ValueError("n_clusters is empty")
    if len(set(counts)) != len(counts):
        raise ValueError(f"n_clusters repeats a number: {counts}")
    results = {}
    for k in counts:
        results[k] = _screen_one(table, k, options, threads, client, int(block_size))
        issue_warnings(results[k], f"n_clusters={k}: ")
    return Sweep(results)


def _screen_one(table: Table, n_clusters: int, options: Options, threads: int, client: Any,
                block_size: int) -> ScreenResult:
    if client is not None:
        from ._blocks import screen_in_blocks

        return screen_in_blocks(table, n_clusters, options, client, block_size, threads)
    return screen_table(table, n_clusters, options, threads)
