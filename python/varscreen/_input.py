"""The data as the library reads them: a 2-D float64 array and its labels."""

from __future__ import annotations

import warnings
from dataclasses import dataclass
from typing import Any, Hashable, Sequence

import numpy as np

_ITEM = 8  # bytes of a float64


@dataclass(frozen=True)
class Table:
    """A float64 matrix (objects x variables) with its row and column labels.

    ``values`` is the caller's own array whenever it was float64 with rows or
    columns contiguous; otherwise a converted copy.
    """

    values: np.ndarray
    row_labels: Any  # a pandas Index, or None for positions 0..n-1
    column_labels: Sequence[Hashable]

    def row_label(self, position: int) -> Hashable:
        if self.row_labels is None:
            return position
        return self.row_labels[position]


def _readable(values: np.ndarray) -> np.ndarray:
    """The array itself when the library can read it in place, else a copy."""
    if values.dtype != np.float64 or not values.dtype.isnative:
        if values.dtype.kind not in "biuf":
            raise ValueError(f"the data must be numbers, not {values.dtype}")
        return np.asarray(values, dtype=np.float64, order="F" if values.flags.f_contiguous else "C")
    if values.ndim == 2:
        rows, columns = values.strides
        if (columns == _ITEM and rows > 0) or (rows == _ITEM and columns > 0):
            return values
        if values.shape[0] <= 1 or values.shape[1] <= 1:
            return np.ascontiguousarray(values)
    return np.ascontiguousarray(values)


def _is_dataframe(data: Any) -> bool:
    return type(data).__module__.startswith("pandas") and type(data).__name__ == "DataFrame"


def _frame_table(frame: Any, drop_non_numeric: bool) -> Table:
    # Numbers only, the common case: one float64 block gives a view
    # (column-major), ints and floats together one float64 copy.
    values = frame.to_numpy()
    if values.dtype.kind in "fiu" and frame.shape[1] > 0:
        return Table(_readable(values), frame.index, list(frame.columns))
    from pandas.api.types import is_bool_dtype, is_numeric_dtype

    dtypes = frame.dtypes
    bad = [i for i, dtype in enumerate(dtypes) if not is_numeric_dtype(dtype) or is_bool_dtype(dtype)]
    if bad:
        names = [frame.columns[i] for i in bad]
        if not drop_non_numeric:
            raise ValueError(
                f"column {names[0]!r} is not numeric ({dtypes.iloc[bad[0]]}); "
                "convert it, or pass drop_non_numeric=True to leave such columns out"
            )
        warnings.warn(
            f"left out {len(names)} non-numeric column(s): " + ", ".join(repr(n) for n in names),
            UserWarning,
            stacklevel=4,
        )
        frame = frame.iloc[:, [i for i in range(frame.shape[1]) if i not in set(bad)]]
    # Nullable columns' missing values become NaN, which the screening names.
    values = frame.to_numpy(dtype=np.float64, na_value=np.nan)
    return Table(_readable(values), frame.index, list(frame.columns))


def as_table(data: Any, drop_non_numeric: bool = False) -> Table:
    """Converts a DataFrame, an array or nested lists (rows of numbers)."""
    if isinstance(data, Table):
        return data
    if _is_dataframe(data):
        return _frame_table(data, drop_non_numeric)
    if hasattr(data, "__array__") or isinstance(data, np.ndarray):
        values = np.asarray(data)
    else:
        try:
            values = np.asarray(data, dtype=np.float64)
        except (TypeError, ValueError) as error:
            raise ValueError(f"the data must be rows of numbers of equal length ({error})") from None
    if values.ndim != 2:
        raise ValueError(f"the data must be 2-D (objects x variables), not {values.ndim}-D")
    return Table(_readable(values), None, list(range(values.shape[1])))
