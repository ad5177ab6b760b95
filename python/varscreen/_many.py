"""screen_many(): many data sets on every core, or on a Dask client."""

from __future__ import annotations

from typing import Any, Iterable, Literal, Union, overload

from . import _core
from ._errors import ScreeningRefused
from ._input import as_table
from ._options import Options, check_clusters, options_of, threads_of
from ._refusals import refusal_error
from ._result import ScreenResult
from ._screen import issue_warnings, screen_table


def _screen_one(data: Any, index: int, n_clusters: int, options: Options,
                drop_non_numeric: bool) -> ScreenResult | ScreeningRefused:
    """One data set on a Dask worker: its refusal is returned, never raised,
    so that it travels with its position and the other results stay."""
    try:
        return screen_table(as_table(data, drop_non_numeric), n_clusters, options, 1)
    except ScreeningRefused as error:
        return _placed(error, index)


def _placed(error: ScreeningRefused, index: int) -> ScreeningRefused:
    return ScreeningRefused(f"data set {index}: {error}", error.code, error.row, error.column, error.row_label,
                            error.column_label, index)


# "raise" is also a str: the first match wins, as the type checkers read overloads.
@overload
def screen_many(  # type: ignore[misc]
    data_sets: Iterable[Any], n_clusters: int, *, n_jobs: int | None = ..., client: Any = ...,
    working_objects: str = ..., drop_constant: bool = ..., drop_incomplete: bool = ...,
    drop_non_numeric: bool = ..., group_copies: bool = ..., scale: bool = ..., chance_level: bool = ...,
    level: float = ..., seed: int = ..., stability: str | bool | int | None = ..., errors: Literal["raise"] = ...
) -> list[ScreenResult]: ...


@overload
def screen_many(data_sets: Iterable[Any], n_clusters: int, *, n_jobs: int | None = ..., client: Any = ...,
                working_objects: str = ..., drop_constant: bool = ..., drop_incomplete: bool = ...,
                drop_non_numeric: bool = ..., group_copies: bool = ..., scale: bool = ...,
                chance_level: bool = ..., level: float = ..., seed: int = ...,
                stability: str | bool | int | None = ...,
                errors: Literal["return"]) -> list[Union[ScreenResult, ScreeningRefused]]: ...


@overload
def screen_many(data_sets: Iterable[Any], n_clusters: int, *, n_jobs: int | None = ..., client: Any = ...,
                working_objects: str = ..., drop_constant: bool = ..., drop_incomplete: bool = ...,
                drop_non_numeric: bool = ..., group_copies: bool = ..., scale: bool = ...,
                chance_level: bool = ..., level: float = ..., seed: int = ...,
                stability: str | bool | int | None = ..., errors: str) -> list[Union[ScreenResult, ScreeningRefused]]: ...


def screen_many(
    data_sets: Iterable[Any],
    n_clusters: int,
    *,
    n_jobs: int | None = -1,
    client: Any = None,
    working_objects: str = "all",
    drop_constant: bool = True,
    drop_incomplete: bool = False,
    drop_non_numeric: bool = False,
    group_copies: bool = True,
    scale: bool = False,
    chance_level: bool = True,
    level: float = 0.05,
    seed: int = 0,
    stability: str | bool | int | None = None,
    errors: str = "raise",
) -> list[ScreenResult] | list[ScreenResult | ScreeningRefused]:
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
    working_objects, drop_constant, drop_incomplete, drop_non_numeric, group_copies, scale, chance_level, level, seed
        As for :func:`screen`.
    stability : "auto", bool, int or None, default None
        The stability over random halves costs 100 screenings per data set,
        so it is off here unless asked: True (100 halves), an integer (that
        many) or ``"auto"`` (none: as with a client or a sweep, the
        automatic measure is off).
    errors : {"raise", "return"}, default "raise"
        ``"raise"``: the first refused data set (in input order) raises its
        :class:`ScreeningRefused`. ``"return"``: a refused data set's
        place in the list holds its ScreeningRefused, the others their
        results.

    Returns
    -------
    list of ScreenResult (or ScreeningRefused with ``errors="return"``)
        In the order of ``data_sets``, with the bits of one-by-one calls.

    Raises
    ------
    ScreeningRefused
        With ``errors="raise"``, for a refused data set: its message starts
        with "data set i: " and its ``data_set`` is i (from 0).

    Warns
    -----
    VarscreenWarning
        Each data set's warnings, prefixed by "data set i: ".
    """
    k = check_clusters(n_clusters)
    if errors not in ("raise", "return"):
        raise ValueError(f'errors must be "raise" or "return", not {errors!r}')
    options = options_of(working_objects, drop_constant, drop_incomplete, group_copies=group_copies, scale=scale,
                         chance_level=chance_level, level=level, seed=seed, stability=stability,
                         automatic_stability=False)
    threads = threads_of(n_jobs)
    data_sets = list(data_sets)
    outcomes: list[ScreenResult | ScreeningRefused]
    if client is not None:
        futures = client.map(_screen_one, data_sets, range(len(data_sets)), n_clusters=k, options=options,
                             drop_non_numeric=drop_non_numeric, pure=False)
        outcomes = list(client.gather(futures))
    else:
        outcomes = _on_threads(data_sets, k, options, threads, drop_non_numeric)
    for index, outcome in enumerate(outcomes):
        if isinstance(outcome, ScreeningRefused):
            if errors == "raise":
                raise outcome
        else:
            issue_warnings(outcome, f"data set {index}: ")
    return outcomes


def _on_threads(data_sets: list[Any], k: int, options: Options, threads: int,
                drop_non_numeric: bool) -> list[ScreenResult | ScreeningRefused]:
    outcomes: list[ScreenResult | ScreeningRefused | None] = []
    tables = []
    for index, data in enumerate(data_sets):
        try:
            tables.append(as_table(data, drop_non_numeric))
            outcomes.append(None)
        except ScreeningRefused as error:
            outcomes.append(_placed(error, index))
    readable = [i for i, outcome in enumerate(outcomes) if outcome is None]
    raws = _core.screen_many([tables[n].values for n in range(len(tables))], k, threads=threads,
                             **options.keywords())
    for n, (index, raw) in enumerate(zip(readable, raws)):
        table = tables[n]
        if "message" in raw:
            outcomes[index] = refusal_error(raw, table, f"data set {index}: ", options, index)
        else:
            outcomes[index] = ScreenResult(raw, table)
    return [outcome for outcome in outcomes if outcome is not None]
