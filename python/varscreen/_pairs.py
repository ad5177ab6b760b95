"""The strongest agreements of a symmetric matrix without a pass over pairs."""

from __future__ import annotations

import numpy as np


def row_maxima(matrix: np.ndarray) -> np.ndarray:
    """The largest value of each row, NaN ignored (NaN for a row of NaN)."""
    return np.fmax.reduce(matrix, axis=1) if matrix.shape[0] else np.empty(0)


def strongest_pairs(matrix: np.ndarray, row_max: np.ndarray, count: int) -> list[tuple[int, int, float]]:
    """The `count` largest off-diagonal values of a symmetric matrix as
    (q, r, value) with q < r, largest first, ties by (q, r); NaN never.

    Let t be the (2 * count)-th largest row maximum. Those 2 * count rows
    reach their maxima in at least `count` distinct pairs, so the count-th
    largest pair is at least t, and both rows of every pair that large have
    maxima of at least t: only the rows whose maximum reaches t are read.
    `row_max` holds the rows' maxima (see row_maxima).
    """
    p = matrix.shape[0]
    if p < 2 or count < 1:
        return []
    finite = np.flatnonzero(~np.isnan(row_max))
    if finite.size == 0:
        return []
    take = min(2 * count, finite.size)
    threshold = -np.partition(-row_max[finite], take - 1)[take - 1]
    rows = finite[row_max[finite] >= threshold]
    block = matrix[rows]
    in_rows = np.zeros(p, dtype=bool)
    in_rows[rows] = True
    columns = np.arange(p)
    # Each pair once: a pair of two read rows from its smaller row only.
    once = ~in_rows[None, :] | (columns[None, :] > rows[:, None])
    valid = once & ~np.isnan(block)
    i, r = np.nonzero(valid)
    values = block[i, r]
    if values.size == 0:
        return []
    q = rows[i]
    low, high = np.minimum(q, r), np.maximum(q, r)
    if values.size > count:
        floor = -np.partition(-values, count - 1)[count - 1]
        keep = values >= floor
        values, low, high = values[keep], low[keep], high[keep]
    order = np.lexsort((high, low, -values))[:count]
    return [(int(a), int(b), float(v)) for a, b, v in zip(low[order], high[order], values[order])]
