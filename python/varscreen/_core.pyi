from typing import Any

import numpy as np
import numpy.typing as npt

class ScreeningRefused(ValueError):
    code: str
    row: int
    column: int

def limits() -> dict[str, int]: ...
def screen(
    data: npt.NDArray[np.float64],
    clusters: int,
    *,
    all_objects: bool = ...,
    drop_constant_variables: bool = ...,
    drop_incomplete_rows: bool = ...,
    threads: int = ...,
    group_copies: bool = ...,
    copy_tolerance: float = ...,
    scale: bool = ...,
    chance_level: bool = ...,
    level: float = ...,
    permutations: int = ...,
    seed: int = ...,
    stability_resamples: int = ...,
) -> dict[str, Any]: ...
def cluster(
    data: npt.NDArray[np.float64],
    clusters: int,
    *,
    all_objects: bool = ...,
    drop_constant_variables: bool = ...,
    drop_incomplete_rows: bool = ...,
    threads: int = ...,
    group_copies: bool = ...,
    copy_tolerance: float = ...,
    scale: bool = ...,
    chance_level: bool = ...,
    level: float = ...,
    permutations: int = ...,
    seed: int = ...,
    stability_resamples: int = ...,
) -> dict[str, Any]: ...
def plan_clustering(
    data: npt.NDArray[np.float64],
    clusters: int,
    *,
    all_objects: bool = ...,
    drop_constant_variables: bool = ...,
    drop_incomplete_rows: bool = ...,
    threads: int = ...,
    group_copies: bool = ...,
    copy_tolerance: float = ...,
    scale: bool = ...,
    chance_level: bool = ...,
    level: float = ...,
    permutations: int = ...,
    seed: int = ...,
    stability_resamples: int = ...,
) -> dict[str, Any]: ...
def cluster_variables(values: npt.NDArray[np.float64], clusters: int, *, scale: bool = ...) -> list[dict[str, Any]]: ...
def partitions_of(
    clusters: int,
    working_rows: npt.NDArray[np.int64],
    variables: npt.NDArray[np.int64],
    copy_variables: npt.NDArray[np.int64],
    copy_of: npt.NDArray[np.int64],
    clusterings: list[dict[str, Any]],
    *,
    drop_constant_variables: bool = ...,
) -> dict[str, Any]: ...
def screen_many(
    data_sets: list[npt.NDArray[np.float64]],
    clusters: int,
    *,
    all_objects: bool = ...,
    drop_constant_variables: bool = ...,
    drop_incomplete_rows: bool = ...,
    threads: int = ...,
    group_copies: bool = ...,
    copy_tolerance: float = ...,
    scale: bool = ...,
    chance_level: bool = ...,
    level: float = ...,
    permutations: int = ...,
    seed: int = ...,
    stability_resamples: int = ...,
) -> list[dict[str, Any]]: ...
def agreement_block(
    labels: npt.NDArray[np.int32],
    clusters: int,
    row_begin: int,
    row_end: int,
    column_begin: int,
    column_end: int,
    *,
    threads: int = ...,
) -> npt.NDArray[np.float64]: ...
def rank_by_agreement(agreement: npt.NDArray[np.float64]) -> dict[str, Any]: ...
def chance_level(
    labels: npt.NDArray[np.int32],
    variables: npt.NDArray[np.int64],
    totals: npt.NDArray[np.float64],
    kept: npt.NDArray[np.int64],
    *,
    level: float = ...,
    permutations: int = ...,
    seed: int = ...,
    threads: int = ...,
) -> dict[str, Any]: ...
def stability_halves(objects: int, variables: int, *, stability_resamples: int = ...) -> int: ...
def screen_half(
    data: npt.NDArray[np.float64],
    clusters: int,
    working_rows: npt.NDArray[np.int64],
    variables: npt.NDArray[np.int64],
    index: int,
    *,
    scale: bool = ...,
    level: float = ...,
    seed: int = ...,
) -> dict[str, Any]: ...
def combine_halves(halves: list[dict[str, Any]], variables: int) -> dict[str, Any]: ...
