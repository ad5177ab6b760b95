"""Small DataFrames built fast: one block per dtype, no inference.

pandas' general constructors infer dtypes, check and consolidate: about
50 us for a four-column ranking, most of a small screening's overhead,
and a block made per column costs pandas' checks per column. The columns
here are ready-made 1-D arrays, so the frame is assembled directly from
one block per dtype, as pandas keeps a consolidated frame. That goes
through pandas' internals, whose names moved between versions: the
assembly is tried where its spelling is known, and the public constructor
is the fall-back.
"""

from __future__ import annotations

from functools import lru_cache
from typing import Any, Sequence

import numpy as np


@lru_cache(maxsize=None)
def _block_assembly() -> Any:
    """The internals the fast path needs, or None where they are not known."""
    import pandas as pd

    if int(pd.__version__.split(".")[0]) >= 3:
        return None  # pandas 3 deprecates building frames from blocks
    try:
        from pandas._libs.internals import BlockPlacement
        from pandas.core.internals import BlockManager
        from pandas.core.internals.blocks import new_block_2d
    except ImportError:
        return None
    from_manager = getattr(pd.DataFrame, "_from_mgr", None)
    return new_block_2d, BlockPlacement, BlockManager, from_manager


@lru_cache(maxsize=None)
def _column_index(names: tuple[str, ...]) -> Any:
    import pandas as pd

    return pd.Index(list(names))


def _fresh_column_index(names: tuple[str, ...]) -> Any:
    # A copy each time: an Index's name can be set in place, which must not
    # reach other frames.
    return _column_index(names).copy()


def _blocks_by_dtype(columns: Sequence[np.ndarray], count: int) -> list[tuple[np.ndarray, np.ndarray]]:
    """Each dtype's columns as the rows of one new array, with their places."""
    places: dict[np.dtype, list[int]] = {}
    for i, column in enumerate(columns):
        places.setdefault(column.dtype, []).append(i)
    blocks = []
    for dtype, where in places.items():
        values = np.empty((len(where), count), dtype=dtype)
        for row, i in enumerate(where):
            values[row] = columns[i]
        blocks.append((values, np.asarray(where, dtype=np.intp)))
    return blocks


def frame_from_columns(columns: Sequence[np.ndarray], names: tuple[str, ...], fast: bool = True) -> Any:
    """A DataFrame with a RangeIndex whose columns are these arrays' values."""
    import pandas as pd

    count = len(columns[0])
    assembly = _block_assembly() if fast else None
    if assembly is not None:
        new_block, placement_type, manager_type, from_manager = assembly
        try:
            blocks = [new_block(values, placement_type(where)) for values, where in _blocks_by_dtype(columns, count)]
            manager = manager_type(blocks, [_fresh_column_index(names), pd.RangeIndex(count)], verify_integrity=False)
            if from_manager is not None:
                return from_manager(manager, axes=manager.axes)
            return pd.DataFrame(manager)
        except (TypeError, ValueError, AttributeError):
            pass
    return pd.DataFrame(dict(zip(names, columns)), columns=list(names))


def fast_path_available() -> bool:
    """Whether frame_from_columns assembles blocks with this pandas."""
    return _block_assembly() is not None
