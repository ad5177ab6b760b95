"""The data as the library reads them: a 2-D float64 array and its labels."""

from __future__ import annotations

import warnings
from dataclasses import dataclass
from typing import Any, Hashable

import numpy as np

_ITEM = 8  # bytes of a float64


def refused(message: str, code: str = "invalid_argument") -> Exception:
    """A ScreeningRefused raised by the Python layer."""
    from ._errors import ScreeningRefused

    return ScreeningRefused(message, code)


@dataclass(frozen=True)
class Labels:
    """The row and column labels of a data set, without its values.

    ``row_labels`` is the frame's index (None for an array: positions);
    ``column_labels`` the frame's columns (a pandas Index with its name and
    level names) or the positions 0..p-1 of an array's columns.
    """

    row_labels: Any
    column_labels: Any
    n_rows: int
    n_columns: int

    def column_label(self, position: int) -> Hashable:
        if self.column_labels is None:
            return position
        return self.column_labels[position]  # type: ignore[no-any-return]

    def row_label(self, position: int) -> Hashable:
        if self.row_labels is None:
            return position
        return self.row_labels[position]  # type: ignore[no-any-return]

    def rows_at(self, positions: np.ndarray) -> Any:
        """A pandas Index of the rows at these positions, in this order."""
        import pandas as pd

        if self.row_labels is None:
            return pd.Index(positions.astype(np.int64, copy=True))
        return self.row_labels.take(positions)

    def columns_at(self, positions: np.ndarray) -> Any:
        """A pandas Index of the columns at these (increasing) positions, name(s)
        kept; it may be the input's own Index, so copy it before handing it out."""
        import pandas as pd

        if self.column_labels is None:
            return pd.Index(positions.astype(np.int64, copy=True))
        if len(positions) == self.n_columns:  # every column, in order: the frame's own Index
            return self.column_labels
        return self.column_labels.take(positions)


@dataclass(frozen=True)
class Table:
    """A float64 matrix (objects x variables) with its labels.

    ``values`` is the caller's own array whenever it was float64 with rows or
    columns contiguous; otherwise a converted copy. A result never keeps it.
    """

    values: np.ndarray
    labels: Labels

    def column_label(self, position: int) -> Hashable:
        return self.labels.column_label(position)

    def row_label(self, position: int) -> Hashable:
        return self.labels.row_label(position)


def _readable(values: np.ndarray) -> np.ndarray:
    """The array itself when the library can read it in place, else a copy."""
    if values.dtype != np.float64 or not values.dtype.isnative:
        if values.dtype.kind not in "biuf":
            raise refused(f"the data must be numbers, not {values.dtype}")
        return np.asarray(values, dtype=np.float64, order="F" if values.flags.f_contiguous else "C")
    if values.ndim == 2:
        rows, columns = values.strides
        if (columns == _ITEM and rows > 0) or (rows == _ITEM and columns > 0):
            return values
    return np.ascontiguousarray(values)


def _is_dataframe(data: Any) -> bool:
    return type(data).__module__.startswith("pandas") and type(data).__name__ == "DataFrame"


def _is_sparse(data: Any) -> bool:
    # pandas' sparse columns convert to dense values by themselves.
    return type(data).__module__.startswith("scipy.sparse")


def _check_shape(values: np.ndarray) -> None:
    rows, columns = values.shape
    if rows == 0 or columns == 0:
        raise refused(f"the data have {rows} rows and {columns} columns: nothing to screen", "empty_input")


def _check_unique(columns: Any) -> None:
    if columns.is_unique:
        return
    repeated = columns[columns.duplicated()].unique().tolist()
    raise refused(
        f"the column labels must be unique, and {', '.join(repr(c) for c in repeated[:5])} appear more than once: "
        "rename them (for example frame.columns = [f'{c}_{i}' for i, c in enumerate(frame.columns)])",
        "duplicate_labels",
    )


def _frame_table(frame: Any, drop_non_numeric: bool) -> Table:
    from pandas.api.types import is_bool_dtype, is_numeric_dtype

    _check_unique(frame.columns)
    # Numbers only, the common case: one float64 block gives a view
    # (column-major), ints and floats together one float64 copy.
    values = frame.to_numpy()
    if values.dtype.kind not in "biuf" or frame.shape[1] == 0:
        dtypes = frame.dtypes
        bad = [i for i, dtype in enumerate(dtypes) if not (is_numeric_dtype(dtype) or is_bool_dtype(dtype))]
        if bad:
            names = [frame.columns[i] for i in bad]
            if not drop_non_numeric:
                raise refused(
                    f"column {names[0]!r} is not numeric ({dtypes.iloc[bad[0]]}); "
                    "convert it, or pass drop_non_numeric=True to leave such columns out"
                )
            from ._warnings import NonNumericColumnsWarning, user_stacklevel

            warnings.warn(
                f"left out {len(names)} non-numeric column(s): " + ", ".join(repr(n) for n in names),
                NonNumericColumnsWarning,
                stacklevel=user_stacklevel(),
            )
            frame = frame.iloc[:, [i for i in range(frame.shape[1]) if i not in set(bad)]]
        # Nullable columns' missing values become NaN, which the screening
        # names; booleans become 0 and 1, as in an array.
        values = frame.astype("float64").to_numpy(dtype=np.float64, na_value=np.nan)
    table = Table(_readable(values), Labels(frame.index, frame.columns, *frame.shape))
    _check_shape(table.values)
    return table


def as_table(data: Any, drop_non_numeric: bool = False) -> Table:
    """Converts a DataFrame, an array or nested lists (rows of numbers)."""
    if isinstance(data, Table):
        return data
    if _is_sparse(data):
        raise TypeError(
            f"a sparse matrix ({type(data).__name__}) is not screened: convert with .toarray() "
            "(every value, zeros included, is a value of a variable)"
        )
    if _is_dataframe(data):
        return _frame_table(data, drop_non_numeric)
    if hasattr(data, "__array__") or isinstance(data, np.ndarray):
        values = np.asarray(data)
    else:
        try:
            values = np.asarray(data, dtype=np.float64)
        except (TypeError, ValueError) as error:
            raise refused(f"the data must be rows of numbers of equal length ({error})") from None
    if values.ndim != 2:
        raise refused(f"the data must be 2-D (objects x variables), not {values.ndim}-D")
    table = Table(_readable(values), Labels(None, None, *values.shape))
    _check_shape(table.values)
    return table
