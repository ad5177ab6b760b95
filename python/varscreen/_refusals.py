"""The library's refusals as the ValueErrors a Python user reads."""

from __future__ import annotations

from typing import Any, NoReturn

from . import _core
from ._input import Table
from ._options import Options


def reraise(error: _core.ScreeningRefused, table: Table, prefix: str = "", options: Options | None = None) -> NoReturn:
    """Raises ValueError; a NaN or an infinity is named by its labels, and
    too many rows for working_objects="all" by the option that asked for
    them all."""
    code = getattr(error, "code", "")
    if code == "non_finite_value" and getattr(error, "row", -1) >= 0:
        row, column = int(error.row), int(error.column)
        value = table.values[row, column]
        raise ValueError(
            f"{prefix}row {table.row_label(row)!r}, column {table.column_labels[column]!r} holds {value} "
            f"(row {row}, column {column} from 0): every value must be finite (not NaN or inf), "
            "or pass drop_incomplete=True to leave such rows out"
        ) from None
    if code == "too_large" and options is not None and options.all_objects and "working objects" in str(error):
        raise ValueError(
            f"{prefix}{error}: working_objects='all' clusters every complete row; "
            "working_objects='method' (the default) clusters the method's fixed draw of 100"
        ) from None
    raise ValueError(f"{prefix}{error}") from None


def refusal_error(refusal: dict[str, Any], table: Table, prefix: str, options: Options | None = None) -> ValueError:
    """The ValueError of a refusal returned as a dict by screen_many."""
    error = _core.ScreeningRefused(refusal["message"])
    error.code, error.row, error.column = refusal["code"], refusal["row"], refusal["column"]
    try:
        reraise(error, table, prefix, options)
    except ValueError as converted:
        return converted
    raise AssertionError("unreachable")
