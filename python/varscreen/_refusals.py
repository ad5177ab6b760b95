"""The library's refusals as the ScreeningRefused a Python user reads."""

from __future__ import annotations

from typing import Any, NoReturn

import numpy as np

from ._errors import ScreeningRefused
from ._input import Table
from ._options import Options


def _all_missing_columns(table: Table) -> list[Any]:
    finite_somewhere = np.isfinite(table.values).any(axis=0)
    return [table.column_label(j) for j in np.flatnonzero(~finite_somewhere).tolist()]


def refusal_of(
    code: str, message: str, row: int, column: int, table: Table, prefix: str = "", options: Options | None = None,
    data_set: int | None = None,
) -> ScreeningRefused:
    """The refusal in Python's terms: a NaN or an infinity named by its
    labels, too many rows for working_objects="all" by the option that
    asked for them all, columns with no finite value by their labels."""
    row_label = table.row_label(row) if row >= 0 else None
    column_label = table.column_label(column) if column >= 0 else None
    text = f"{prefix}{message}"
    if code == "non_finite_value" and row >= 0:
        value = table.values[row, column]
        text = (
            f"{prefix}row {row_label!r}, column {column_label!r} holds {value} "
            f"(row {row}, column {column} from 0): every value must be finite (not NaN or inf), "
            "or pass drop_incomplete=True to leave such rows out"
        )
    elif code == "too_large" and options is not None and options.all_objects and "working objects" in message:
        text = (
            f"{prefix}{message}: working_objects='all' clusters every complete row; "
            "working_objects='method' clusters the method's fixed draw of 100"
        )
    elif options is not None and options.drop_incomplete and code in ("too_few_objects", "empty_input"):
        empty = _all_missing_columns(table)
        if empty:
            named = ", ".join(repr(label) for label in empty[:20]) + (f" and {len(empty) - 20} more" if len(empty) > 20 else "")
            text = (
                f"{prefix}{message}: {'column' if len(empty) == 1 else 'columns'} {named} "
                "hold no finite value, so drop_incomplete=True leaves out every row; leave such columns out first"
            )
    return ScreeningRefused(text, code, row, column, row_label, column_label, data_set)


def reraise(error: Exception, table: Table, prefix: str = "", options: Options | None = None) -> NoReturn:
    """Raises the library's refusal as a ScreeningRefused."""
    raise refusal_of(
        str(getattr(error, "code", "invalid_argument")), str(error), int(getattr(error, "row", -1)),
        int(getattr(error, "column", -1)), table, prefix, options,
    ) from None


def refusal_error(
    refusal: dict[str, Any], table: Table, prefix: str, options: Options | None = None, data_set: int | None = None
) -> ScreeningRefused:
    """The ScreeningRefused of a refusal returned as a dict by screen_many."""
    return refusal_of(
        refusal["code"], refusal["message"], int(refusal["row"]), int(refusal["column"]), table, prefix, options,
        data_set,
    )
