"""ScreenResult: one screening's results as pandas objects."""

from __future__ import annotations

import html
import math
from functools import cached_property
from typing import TYPE_CHECKING, Any, Collection, Hashable

import numpy as np
import numpy.typing as npt

from ._frames import frame_from_columns
from ._input import Labels, Table
from ._pairs import row_maxima, strongest_pairs
from ._text import Column, as_html, as_text, number, shown_positions
from ._text import Table as TextTable
from ._warnings import category_of, warning_text

if TYPE_CHECKING:
    import pandas as pd

    from ._summary import Summary

_RANKING_COLUMNS = ("rank", "variable", "topri", "kept")

#: The keys of :meth:`ScreenResult.to_dict`, in varscreen-explain's order.
JSON_FIELDS: tuple[str, ...] = (
    "file", "objects", "variables", "clusters", "working_objects", "subsampled", "names", "labels", "agreement",
    "ranking", "selected", "largest_gap", "warnings",
)

# The ranking as a compact table shows it: one entry per column.
_RANKING_TEXT = (
    Column("rank", str),
    Column("variable", str, right=False),
    Column("TOPRI", number),
    Column("kept", lambda kept: "*" if kept else ""),
)


class ScreenResult:
    """The results of screening one data set.

    Every frame is labelled by the input's own row and column labels (an
    array's by positions from 0), in input order, with the index names
    kept. The result holds its own copy of the working values and no
    reference to the input.

    Warnings of the library were issued through :mod:`warnings` by the call
    that made the result; they are kept in :attr:`warnings` as well.
    """

    def __init__(self, raw: dict[str, Any], table: Table) -> None:
        self._raw = raw
        self._labels: Labels = table.labels
        rows = raw["working_rows"]
        # The draw comes in draw order; frames show rows in input order
        # (every row, or every complete one, comes in input order already).
        self._row_order = slice(None) if "subsample_drawn" not in (w["code"] for w in raw["warnings"]) \
            else np.argsort(rows, kind="stable")
        self._working_values = self._copy_working_values(table.values)
        self._warnings = [warning_text(warning, table.labels) for warning in raw["warnings"]]
        self._warning_codes = [str(warning["code"]) for warning in raw["warnings"]]

    def _copy_working_values(self, values: np.ndarray) -> npt.NDArray[np.float64]:
        rows = self._raw["working_rows"][self._row_order]
        variables = self._raw["variables"]
        if len(rows) == values.shape[0] and len(variables) == values.shape[1]:
            copy = np.array(values, dtype=np.float64, order="F")  # every row, every variable: one copy
        else:
            copy = np.asarray(values[np.ix_(rows, variables)], order="F")
        copy.flags.writeable = False
        return copy

    def __getstate__(self) -> dict[str, Any]:
        # The frames are built again from the arrays after unpickling.
        keep = ("_raw", "_labels", "_row_order", "_working_values", "_warnings", "_warning_codes")
        return {name: self.__dict__[name] for name in keep}

    def __setstate__(self, state: dict[str, Any]) -> None:
        self.__dict__.update(state)
        self._working_values.flags.writeable = False

    # --- facts ---------------------------------------------------------------
    @property
    def n_clusters(self) -> int:
        """The number of clusters each variable was partitioned into."""
        return int(self._raw["clusters"])

    @property
    def gap(self) -> float:
        """The largest drop between consecutive totals in rank order (the cut)."""
        return float(self._raw["largest_drop"])

    @property
    def n_objects(self) -> int:
        """Rows of the input."""
        return self._labels.n_rows

    @property
    def n_variables(self) -> int:
        """Columns of the input (screened or not)."""
        return self._labels.n_columns

    @property
    def n_working(self) -> int:
        """Rows clustered: every complete row, or the method's draw."""
        return len(self._raw["working_rows"])

    @property
    def subsampled(self) -> bool:
        """Whether the method drew its fixed subsample (``working_objects="method"``, more than 500 rows)."""
        return "subsample_drawn" in self._warning_codes

    @property
    def warnings(self) -> list[str]:
        """The library's warnings about these data, worded with their labels."""
        return list(self._warnings)

    @property
    def warning_codes(self) -> list[str]:
        """The library's code of each of :attr:`warnings`."""
        return list(self._warning_codes)

    @property
    def warning_categories(self) -> list[type[Warning]]:
        """The category (a :class:`VarscreenWarning` subclass) of each of :attr:`warnings`."""
        return [category_of(code) for code in self._warning_codes]

    # --- the labels the results are indexed by -------------------------------
    @cached_property
    def variables(self) -> list[Hashable]:
        """Column labels of the screened variables, in input order."""
        return self._variable_index.tolist()  # type: ignore[no-any-return]

    @cached_property
    def _variable_index(self) -> pd.Index:
        return self._labels.columns_at(self._raw["variables"])

    @property
    def working_rows(self) -> pd.Index:
        """Row labels of the working objects, in input order (a pandas Index)."""
        return self._labels.rows_at(self.working_positions)

    @property
    def working_positions(self) -> npt.NDArray[np.int64]:
        """Positions (from 0) in the input of the working objects, in input order."""
        return self._raw["working_rows"][self._row_order].astype(np.int64)

    # --- the results ---------------------------------------------------------
    @cached_property
    def ranking(self) -> pd.DataFrame:
        """One row per screened variable, best first: ``rank`` (from 1),
        ``variable`` (the column label), ``topri`` (the variable's total
        agreement with all others) and ``kept`` (above the largest gap)."""
        order = self._raw["ranking_variables"]
        count = len(order)
        kept = np.zeros(count, dtype=bool)
        kept[: len(self._raw["kept"])] = True
        variable = np.empty(count, dtype=object)
        names = self.variables
        variable[:] = [names[k] for k in order.tolist()]
        columns = [np.arange(1, count + 1), variable, self._raw["ranking_totals"].copy(), kept]
        return frame_from_columns(columns, _RANKING_COLUMNS)

    @cached_property
    def selected(self) -> list[Hashable]:
        """The column labels of the kept variables, in rank order."""
        names = self.variables
        return [names[k] for k in self._raw["kept"].tolist()]

    @cached_property
    def totals(self) -> pd.Series:
        """TOPRI of each screened variable, in input order (a pandas Series)."""
        import pandas as pd

        return pd.Series(self._raw["totals"].copy(), index=self._variable_index.copy(), name="topri")

    @cached_property
    def agreement(self) -> pd.DataFrame:
        """Adjusted Rand index of every pair of variables; NaN on the diagonal."""
        import pandas as pd

        index = self._variable_index
        return pd.DataFrame(self._raw["agreement"], index=index.copy(), columns=index.copy())

    @cached_property
    def labels(self) -> pd.DataFrame:
        """Cluster (1..k) of each working row on each variable, indexed by the
        input's row labels in input order."""
        import pandas as pd

        values = self._raw["labels"][self._row_order]
        return pd.DataFrame(values, index=self.working_rows, columns=self._variable_index.copy())

    def working_values(self) -> npt.NDArray[np.float64]:
        """The values of the working objects on the screened variables
        (rows in input order, as :attr:`labels`): a read-only copy taken
        when the screening ran."""
        return self._working_values

    # --- text ------------------------------------------------------------------
    def strongest_pairs(self, count: int = 5) -> list[tuple[Hashable, Hashable, float]]:
        """The `count` pairs of variables that agree most, strongest first.

        Returns
        -------
        list of (label, label, float)
            The two column labels and their adjusted Rand index.
        """
        found = self.__dict__.setdefault("_pairs_found", {})
        if count not in found:
            matrix = self._raw["agreement"]
            maxima = self._raw.get("agreement_row_maxima")
            if maxima is None:
                maxima = self._raw["agreement_row_maxima"] = row_maxima(matrix)
            found[count] = strongest_pairs(matrix, maxima, count)
        names = self._variable_index
        return [(names[q], names[r], value) for q, r, value in found[count]]

    def _header(self) -> str:
        how = (f"a fixed draw of {self.n_working} of the rows clustered" if self.subsampled
               else f"{self.n_working} rows clustered")
        return (f"varscreen: {self.n_objects} objects, {self.n_variables} variables, {self.n_clusters} clusters; "
                f"{how}")

    def _ranking_table(self, head: int, tail: int) -> TextTable:
        order = self._raw["ranking_variables"]
        totals = self._raw["ranking_totals"]
        kept = len(self._raw["kept"])
        names = self._variable_index
        table = TextTable(_RANKING_TEXT)
        for position in shown_positions(len(order), kept, head, tail):
            if position is None:
                table.rows.append(None)
                continue
            if position == kept - 1 and kept < len(order):
                table.rule_after = len(table.rows)
            table.rows.append((position + 1, names[int(order[position])], float(totals[position]),
                               position < kept))
        above = "the variable above is kept" if kept == 1 else f"the {kept} variables above are kept"
        table.rule_text = f"----- the largest gap in TOPRI ({self.gap:.6f}): {above} -----"
        return table

    def _cut_note(self) -> list[str]:
        if len(self._raw["kept"]) == 0:
            return ["no gap qualifies: the cut keeps no variable"]
        return []

    def _pair_lines(self, count: int) -> list[str]:
        return [f"{a!s} & {b!s}: {value:.6f}" for a, b, value in self.strongest_pairs(count)]

    def _text(self, head: int, tail: int, pairs: int) -> str:
        lines = [self._header(), ""]
        lines += as_text(self._ranking_table(head, tail))
        lines += [f" {note}" for note in self._cut_note()]
        pair_lines = self._pair_lines(pairs)
        if pair_lines:
            lines += ["", " strongest agreements (adjusted Rand index)"] + [f"   {line}" for line in pair_lines]
        lines += [f" {category.__name__}: {text}" for category, text in zip(self.warning_categories, self._warnings)]
        return "\n".join(lines)

    def _html(self, head: int, tail: int, pairs: int) -> str:
        parts = [f"<div><p><b>{html.escape(self._header())}</b></p>", as_html(self._ranking_table(head, tail))]
        parts += [f"<p>{html.escape(note)}</p>" for note in self._cut_note()]
        pair_lines = self._pair_lines(pairs)
        if pair_lines:
            parts.append("<p>strongest agreements (adjusted Rand index):<br>"
                         + "<br>".join(html.escape(line) for line in pair_lines) + "</p>")
        parts += [f"<p style='color:#a40'><b>{category.__name__}</b>: {html.escape(text)}</p>"
                  for category, text in zip(self.warning_categories, self._warnings)]
        return "".join(parts) + "</div>"

    def __repr__(self) -> str:
        return self._text(head=10, tail=3, pairs=5)

    def _repr_html_(self) -> str:
        return self._html(head=10, tail=3, pairs=5)

    def summary(self, max_rows: int = 30) -> Summary:
        """The screening's facts, ranking (its top and bottom around the
        cut, `max_rows` rows at most), strongest pairs and warnings.

        Returns
        -------
        Summary
            ``str(summary)`` or ``summary.as_text()`` gives the text,
            ``summary.as_html()`` (and a notebook's display) the HTML.
        """
        from ._summary import Summary

        head = max(1, max_rows - 3)
        return Summary(self._text(head, 3, 10), self._html(head, 3, 10))

    # --- JSON ------------------------------------------------------------------
    def to_dict(self, fields: Collection[str] | None = None) -> dict[str, Any]:
        """The results as varscreen-explain's JSON gives them (numbers from 1).

        Variable numbers are input column numbers, working objects input row
        numbers (in the order the screening took them); NaN is written as
        None, and ``"file"`` is None (the data came from Python).

        Parameters
        ----------
        fields : collection of str, optional
            The keys to give (all of :data:`JSON_FIELDS` when omitted), as
            varscreen-explain's ``--json-fields`` names them: leaving out
            ``"agreement"`` (p x p numbers) and ``"labels"`` (n x p) keeps
            the dictionary small for wide data.
        """
        wanted = JSON_FIELDS if fields is None else _checked_fields(fields)
        raw = self._raw
        numbers = [int(v) + 1 for v in raw["variables"].tolist()]
        kept = len(raw["kept"])
        variables = self._variable_index

        def real(x: float) -> float | None:
            return None if math.isnan(x) else x

        makers = {
            "file": lambda: None,
            "objects": lambda: self.n_objects,
            "variables": lambda: self.n_variables,
            "clusters": lambda: self.n_clusters,
            "working_objects": lambda: [int(i) + 1 for i in raw["working_rows"].tolist()],
            "subsampled": lambda: self.subsampled,
            "names": lambda: [str(self._labels.column_label(j)) for j in range(self.n_variables)],
            "labels": lambda: [column.tolist() for column in raw["labels"].T],
            "agreement": lambda: [[real(x) for x in row] for row in raw["agreement"].tolist()],
            "ranking": lambda: [
                {"rank": rank, "variable": numbers[k], "name": str(variables[k]), "topri": real(total),
                 "kept": rank <= kept}
                for rank, (k, total) in enumerate(
                    zip(raw["ranking_variables"].tolist(), raw["ranking_totals"].tolist()), 1)
            ],
            "selected": lambda: [numbers[k] for k in raw["kept"].tolist()],
            "largest_gap": lambda: real(self.gap),
            "warnings": lambda: list(self._warnings),
        }
        return {key: makers[key]() for key in JSON_FIELDS if key in wanted}

    def plot(self, kind: str = "ranking", ax: Any = None) -> Any:
        """Draws the results with matplotlib and returns the Axes.

        Parameters
        ----------
        kind : {"ranking", "agreement", "clusters"}
            ``"ranking"``: the totals as bars in rank order, kept variables
            in blue, the cut as a dashed line (past 60 variables: the
            profile of the totals, the kept ones marked). ``"agreement"``:
            the matrix as a heat map in rank order (past 60 variables: the
            kept and leading variables only). ``"clusters"``: each
            variable's working values coloured by cluster (the kept and
            leading variables past 60).
        ax : matplotlib.axes.Axes, optional
            Where to draw; a new figure (with constrained layout) when omitted.
        """
        from ._plot import plot_result

        return plot_result(self, kind, ax)


def _checked_fields(fields: Collection[str]) -> set[str]:
    if isinstance(fields, str):
        raise TypeError(f"fields must be a collection of names, not the string {fields!r}")
    unknown = [name for name in fields if name not in JSON_FIELDS]
    if unknown:
        raise ValueError(f"unknown field(s) {unknown}: to_dict() gives {list(JSON_FIELDS)}")
    return set(fields)
