"""ScreenResult: one screening's results as pandas objects."""

from __future__ import annotations

import math
from functools import cached_property
from typing import Any, Hashable

import numpy as np

from ._frames import frame_from_columns
from ._input import Table
from ._warnings import warning_text

_RANKING_COLUMNS = ("rank", "variable", "topri", "kept")


class ScreenResult:
    """The results of screening one data set.

    Attributes
    ----------
    n_clusters : int
        The number of clusters each variable was partitioned into.
    ranking : pandas.DataFrame
        One row per screened variable, best first: ``rank`` (from 1),
        ``variable`` (the column label), ``topri`` (the variable's total
        agreement with all others) and ``kept`` (above the largest gap).
    selected : list
        The column labels of the kept variables, in rank order.
    gap : float
        The largest drop between consecutive totals in rank order.
    agreement : pandas.DataFrame
        Adjusted Rand index of every pair of variables; NaN on the diagonal.
    labels : pandas.DataFrame
        Cluster (1..k) of each working row on each variable, indexed by the
        input's row labels.
    working_rows : pandas.Index
        The row labels of the rows clustered.
    warnings : list of str
        What the library noted about degenerate data.
    """

    def __init__(self, raw: dict[str, Any], table: Table) -> None:
        self._raw = raw
        self._table = table
        self.n_clusters: int = int(raw["clusters"])
        self.gap: float = float(raw["largest_drop"])
        self.warnings: list[str] = [warning_text(warning, table) for warning in raw["warnings"]]
        self.warning_codes: list[str] = [warning["code"] for warning in raw["warnings"]]

    # --- the labels the results are indexed by ---------------------------
    @cached_property
    def variables(self) -> list[Hashable]:
        """Column labels of the screened variables, in input order."""
        names = self._table.column_labels
        return [names[k] for k in self._raw["variables"].tolist()]

    @cached_property
    def working_rows(self) -> Any:
        """Row labels of the working objects (a pandas Index)."""
        import pandas as pd

        positions = self._raw["working_rows"]
        if self._table.row_labels is None:
            return pd.Index(positions, name=None)
        return self._table.row_labels[positions]

    @property
    def working_positions(self) -> np.ndarray:
        """Positions (from 0) in the input of the working objects."""
        return self._raw["working_rows"]

    # --- the results ----------------------------------------------------------
    @cached_property
    def ranking(self) -> Any:
        order = self._raw["ranking_variables"]
        count = len(order)
        names = self.variables
        kept = np.zeros(count, dtype=bool)
        kept[: len(self._raw["kept"])] = True
        variable = np.empty(count, dtype=object)
        variable[:] = [names[k] for k in order.tolist()]
        columns = [np.arange(1, count + 1), variable, self._raw["ranking_totals"].copy(), kept]
        return frame_from_columns(columns, _RANKING_COLUMNS)

    @cached_property
    def selected(self) -> list[Hashable]:
        names = self.variables
        return [names[k] for k in self._raw["kept"].tolist()]

    @cached_property
    def totals(self) -> Any:
        """TOPRI of each screened variable, in input order (a pandas Series)."""
        import pandas as pd

        return pd.Series(self._raw["totals"], index=pd.Index(self.variables), name="topri")

    @cached_property
    def agreement(self) -> Any:
        import pandas as pd

        index = pd.Index(self.variables)
        return pd.DataFrame(self._raw["agreement"], index=index, columns=index)

    @cached_property
    def labels(self) -> Any:
        import pandas as pd

        return pd.DataFrame(self._raw["labels"], index=self.working_rows, columns=pd.Index(self.variables))

    @property
    def subsampled(self) -> bool:
        """Whether the method drew its fixed subsample (more than 500 rows)."""
        return "subsample_drawn" in self.warning_codes

    @property
    def n_objects(self) -> int:
        return int(self._table.values.shape[0])

    def working_values(self) -> np.ndarray:
        """Values of the working objects on the screened variables (n x p)."""
        return self._table.values[np.ix_(self._raw["working_rows"], self._raw["variables"])]

    # --- text and JSON --------------------------------------------------------
    def _strongest_pairs(self, count: int) -> list[tuple[int, int, float]]:
        matrix = self._raw["agreement"]
        p = matrix.shape[0]
        pairs = [
            (q, r, float(matrix[q, r])) for q in range(p) for r in range(q + 1, p) if not math.isnan(matrix[q, r])
        ]
        pairs.sort(key=lambda pair: -pair[2])
        return pairs[:count]

    def __repr__(self) -> str:
        raw = self._raw
        n_work = len(raw["working_rows"])
        how = f"a fixed subsample of {n_work}" if self.subsampled else f"all {n_work}"
        lines = [
            f"varscreen: {self.n_objects} objects, {len(self._table.column_labels)} variables, "
            f"{self.n_clusters} clusters; {how} objects clustered",
            "",
            " rank  variable       TOPRI  kept  name",
        ]
        numbers = raw["variables"]
        order = raw["ranking_variables"].tolist()
        kept = len(raw["kept"])
        for rank, (k, total) in enumerate(zip(order, raw["ranking_totals"].tolist()), start=1):
            mark = "   *  " if rank <= kept else "      "
            lines.append(f"{rank:5d}{int(numbers[k]) + 1:10d}  {total:10.6f}{mark}{self.variables[k]}")
            if rank == kept and rank < len(order):
                lines.append(" ----- the largest gap in TOPRI: the variables above are kept -----")
        if kept == 0:
            lines.append(" (no gap qualifies: the cut keeps no variable)")
        pairs = self._strongest_pairs(5)
        if pairs:
            lines += ["", " strongest agreements (adjusted Rand index)"]
            for q, r, value in pairs:
                lines.append(
                    f"{int(numbers[q]) + 1:5d} & {int(numbers[r]) + 1:2d}  {value:9.6f}"
                    f"  {self.variables[q]} & {self.variables[r]}"
                )
        lines += [f" warning: {message}" for message in self.warnings]
        return "\n".join(lines)

    def to_dict(self) -> dict[str, Any]:
        """The results as varscreen-explain's JSON gives them (numbers from 1).

        Variable numbers are input column numbers, working objects input row
        numbers; NaN is written as None.
        """
        raw = self._raw
        numbers = [int(v) + 1 for v in raw["variables"].tolist()]
        kept = len(raw["kept"])

        def real(x: float) -> float | None:
            return None if math.isnan(x) else x

        ranking = [
            {
                "rank": rank,
                "variable": numbers[k],
                "name": str(self.variables[k]),
                "topri": real(total),
                "kept": rank <= kept,
            }
            for rank, (k, total) in enumerate(zip(raw["ranking_variables"].tolist(), raw["ranking_totals"].tolist()), 1)
        ]
        return {
            "objects": self.n_objects,
            "variables": len(self._table.column_labels),
            "clusters": self.n_clusters,
            "working_objects": [int(i) + 1 for i in raw["working_rows"].tolist()],
            "subsampled": self.subsampled,
            "names": [str(name) for name in self._table.column_labels],
            "labels": [column.tolist() for column in raw["labels"].T],
            "agreement": [[real(x) for x in row] for row in raw["agreement"].tolist()],
            "ranking": ranking,
            "selected": [numbers[k] for k in raw["kept"].tolist()],
            "warnings": list(self.warnings),
        }

    def plot(self, kind: str = "ranking", ax: Any = None) -> Any:
        """Draws the results with matplotlib and returns the Axes.

        Parameters
        ----------
        kind : {"ranking", "agreement", "clusters"}
            ``"ranking"``: the totals as bars in rank order, kept variables
            in blue, the cut as a dashed line. ``"agreement"``: the matrix
            as a heat map in rank order. ``"clusters"``: each variable's
            working values coloured by cluster.
        ax : matplotlib.axes.Axes, optional
            Where to draw; a new figure when omitted.
        """
        from ._plot import plot_result

        return plot_result(self, kind, ax)
