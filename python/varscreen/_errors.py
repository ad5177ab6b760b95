"""ScreeningRefused: the library's refusals as one exception class."""

from __future__ import annotations

from typing import Any, Hashable

from . import _core


class ScreeningRefused(_core.ScreeningRefused):
    """The screening refused the data or the arguments.

    A subclass of ``ValueError``: ``except ValueError`` catches it too.

    Attributes
    ----------
    code : str
        Why, as the library names it: ``"empty_input"``,
        ``"too_few_objects"``, ``"clusters_out_of_range"``,
        ``"non_finite_value"``, ``"too_large"``, ``"invalid_argument"``,
        ``"cancelled"``, ``"out_of_memory"``, ``"internal_error"``, or the
        Python layer's own ``"duplicate_labels"``.
    row, column : int
        Position (from 0) in the input of the value refused, or -1.
    row_label, column_label : hashable or None
        The same by the data's own labels, or None.
    data_set : int or None
        With :func:`screen_many`, the position of the refused data set.
    """

    code: str
    row: int
    column: int
    row_label: Hashable | None
    column_label: Hashable | None
    data_set: int | None

    def __init__(
        self,
        message: str,
        code: str = "invalid_argument",
        row: int = -1,
        column: int = -1,
        row_label: Hashable | None = None,
        column_label: Hashable | None = None,
        data_set: int | None = None,
    ) -> None:
        super().__init__(message)
        self.code, self.row, self.column = code, row, column
        self.row_label, self.column_label, self.data_set = row_label, column_label, data_set

    def __reduce__(self) -> tuple[Any, ...]:
        # Dask carries refusals from its workers pickled: every field goes.
        return (
            type(self),
            (str(self), self.code, self.row, self.column, self.row_label, self.column_label, self.data_set),
        )
