"""Small DataFrames built fast: one block per column, no inference.

pandas' general constructors infer dtypes, check and consolidate: about
50 us for a four-column ranking, most of a small screening's overhead. The
columns here are ready-made 1-D arrays of distinct dtypes, so the frame is
assembled from its blocks directly. That goes through pandas' internals,
whose names moved between versions: the assembly is tried where its
spelling is known, and the public constructor is the fall-back.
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
        from pandas.core.internals import BlockManager
        from pandas.core.internals.api import make_block
    except ImportError:
        return None
    from_manager = getattr(pd.DataFrame, "_from_mgr", None)
    return make_block, BlockManager, from_manager


@lru_cache(maxsize=None)
def _column_index(names: tuple[str, ...]) -> Any:
    import pandas as pd

    return pd.Index(list(names))


def _fresh_column_index(names: tuple[str, ...]) -> Any:
    # A copy each time: an Index's name can be set in place, which must not
    # reach other frames.
    return _column_index(names).copy()


def frame_from_columns(columns: Sequence[np.ndarray], names: tuple[str, ...], fast: bool = True) -> Any:
    """A DataFrame with a RangeIndex whose columns are these arrays (not copied:
    the caller hands over arrays nobody else writes to)."""
    import pandas as pd

    count = len(columns[0])
    assembly = _block_assembly() if fast else None
    if assembly is not None:
        make_block, manager_type, from_manager = assembly
        try:
            blocks = [
                make_block(column.reshape(1, count), placement=slice(i, i + 1), ndim=2)
                for i, column in enumerate(columns)
            ]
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
