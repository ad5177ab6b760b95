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

_RANKING_COLUMNS = ("rank", "variable", "topri", "kept", "selected", "z", "p_value", "p_adjusted", "chance_mean",
                    "chance_sd")
_STABILITY_COLUMNS = ("selection_frequency", "median_rank", "rank_low", "rank_high")

#: The keys of :meth:`ScreenResult.to_dict`, in varscreen-explain's order.
JSON_FIELDS: tuple[str, ...] = (
    "file", "objects", "variables", "clusters", "working_objects", "subsampled", "names", "labels", "agreement",
    "ranking", "selected", "gap_cut", "largest_gap", "chance_level", "selected_by", "level", "permutations",
    "stability_resamples", "stability_objects", "copies", "constant_variables", "nan_totals", "warnings",
    "notices",
)

# As many variables as the reason for a NaN total names.
_NAN_PARTNERS_NAMED = 5

# The ranking as a compact table shows it: one entry per column.
_RANKING_TEXT = (
    Column("rank", str),
    Column("variable", str, right=False),
    Column("TOPRI", number),
    Column("kept", lambda kept: "*" if kept else ""),
)
_CHANCE_TEXT = (
    Column("z", lambda z: "NaN" if z != z else f"{z:.2f}"),
    Column("p adj.", lambda p: "NaN" if p != p else f"{p:.4f}"),
    Column("selected", lambda selected: "*" if selected else ""),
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
    def chance_measured(self) -> bool:
        """Whether the chance level was measured: ``z`` and p-values for every screened variable."""
        return len(self._raw.get("p_values", ())) == len(self._raw["variables"]) > 0

    @property
    def level(self) -> float:
        """The false-discovery rate of the selection beyond chance."""
        return float(self._raw.get("level", 0.0))

    @property
    def permutations(self) -> int:
        """The most permutations drawn for any one variable (0: none)."""
        return int(self._raw.get("permutations", 0))

    @property
    def stability_resamples(self) -> int:
        """The random halves of the working objects screened for the stability (0: not measured)."""
        return int(self._raw.get("stability", {}).get("resamples", 0))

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
    def _per_position(self, key: str) -> npt.NDArray[np.float64]:
        """A chance-level array per screened position; NaN where not measured."""
        values = self._raw.get(key)
        if values is None or len(values) != len(self._raw["variables"]):
            return np.full(len(self._raw["variables"]), np.nan)
        return np.asarray(values, dtype=np.float64)

    @cached_property
    def ranking(self) -> pd.DataFrame:
        """One row per screened variable, best first: ``rank`` (from 1),
        ``variable`` (the column label), ``topri`` (the variable's total
        agreement with all others), ``kept`` (above the largest gap: the
        method's cut), ``selected`` (the headline: kept and beyond chance),
        ``z`` (how many standard deviations the total lies above its chance
        level), ``p_value`` and ``p_adjusted`` (Benjamini-Yekutieli),
        ``chance_mean`` and ``chance_sd`` (the mean and standard deviation
        of the total when the variable's labels are permuted over the
        objects); NaN when the chance level was not measured. When the stability was
        measured: ``selection_frequency`` (the share of random halves that
        selected the variable), ``median_rank``, ``rank_low`` and
        ``rank_high`` (a 90 % interval of its rank). ``nan_total_why``:
        why a variable has no total (None for the others)."""
        order = self._raw["ranking_variables"]
        count = len(order)
        kept = np.zeros(count, dtype=bool)
        kept[: len(self._raw["kept"])] = True
        chosen = set(self._raw.get("selected", np.empty(0, np.int64)).tolist())
        selected = np.array([k in chosen for k in order.tolist()], dtype=bool)
        variable = np.empty(count, dtype=object)
        names = self.variables
        variable[:] = [names[k] for k in order.tolist()]
        columns = [np.arange(1, count + 1), variable, self._raw["ranking_totals"].copy(), kept, selected]
        columns += [self._per_position(key)[order] for key in
                    ("z", "p_values", "p_adjusted", "chance_mean", "chance_sd")]
        titles: tuple[str, ...] = _RANKING_COLUMNS
        stability = self._raw.get("stability", {})
        if stability.get("resamples", 0) > 0:
            columns += [np.asarray(stability[key])[order] for key in
                        ("selected_fraction", "median_rank", "rank_low", "rank_high")]
            titles += _STABILITY_COLUMNS
        why = np.empty(count, dtype=object)
        why[:] = [self._nan_total_why(k) for k in order.tolist()]
        return frame_from_columns(columns + [why], titles + ("nan_total_why",))

    def _nan_total_why(self, k: int, label: Any = None) -> str | None:
        """Why screened position k has no total (None when it has one);
        `label` words a partner (by default its column label)."""
        if not math.isnan(float(self._raw["totals"][k])):
            return None
        row = self._raw["agreement"][k]
        partners = [r for r in range(len(row)) if r != k and math.isnan(float(row[r]))]
        if not partners:
            return "no total: it is NaN"
        word = label or (lambda r: repr(self.variables[r]))
        named = [word(r) for r in partners[:_NAN_PARTNERS_NAMED]]
        text = "no total: its agreement with "
        for at, name in enumerate(named):
            if at > 0:
                text += " and " if at + 1 == len(partners) else ", "
            text += name
        if len(partners) > _NAN_PARTNERS_NAMED:
            text += f" and {len(partners) - _NAN_PARTNERS_NAMED} more"
        return text + " is 0/0, as both partitions put every object in one cluster (or every object alone)"

    @cached_property
    def selected(self) -> list[Hashable]:
        """The headline selection: the column labels of the variables above
        the largest gap whose adjusted p-value is below :attr:`level`, in
        rank order. Empty when none is beyond chance (a
        :class:`ChanceLevelWarning` says so) or the chance level was not
        measured; :attr:`gap_cut` holds the method's largest-gap cut."""
        names = self.variables
        return [names[k] for k in self._raw.get("selected", np.empty(0, np.int64)).tolist()]

    @cached_property
    def gap_cut(self) -> list[Hashable]:
        """The column labels of the variables above the largest gap (the
        method's cut, beyond chance or not), in rank order."""
        names = self.variables
        return [names[k] for k in self._raw["kept"].tolist()]

    @cached_property
    def copies(self) -> pd.DataFrame:
        """The variables left out as copies of screened ones: one row per
        copy, ``variable`` (its column label) and ``copy_of`` (the label of
        the screened variable it copies); no rows when none was grouped."""
        import pandas as pd

        copies = self._raw.get("copy_variables", np.empty(0, np.int64)).tolist()
        partners = self._raw.get("copy_of", np.empty(0, np.int64)).tolist()
        column = self._labels.column_label
        return pd.DataFrame({"variable": pd.Series([column(j) for j in copies], dtype=object),
                             "copy_of": pd.Series([column(j) for j in partners], dtype=object)})

    @cached_property
    def constant_variables(self) -> list[Hashable]:
        """The column labels of the variables constant on the working
        objects (left out unless ``drop_constant=False``)."""
        return [self._labels.column_label(j) for j in self._constant_columns()[0]]

    def _constant_columns(self) -> tuple[list[int], bool]:
        columns: list[int] = []
        left_out = False
        for warning in self._raw["warnings"]:
            if warning["code"] in ("constant_variables", "constant_variables_dropped"):
                columns = [int(j) for j in warning["variables"]]
                left_out = warning["code"] == "constant_variables_dropped"
        return columns, left_out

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
        chance = self.chance_measured
        chosen = set(self._raw.get("selected", np.empty(0, np.int64)).tolist())
        z = self._per_position("z")
        adjusted = self._per_position("p_adjusted")
        table = TextTable(_RANKING_TEXT + (_CHANCE_TEXT if chance else ()))
        for position in shown_positions(len(order), kept, head, tail):
            if position is None:
                table.rows.append(None)
                continue
            if position == kept - 1 and kept < len(order):
                table.rule_after = len(table.rows)
            k = int(order[position])
            row: tuple[Any, ...] = (position + 1, names[k], float(totals[position]), position < kept)
            if chance:
                row += (float(z[k]), float(adjusted[k]), k in chosen)
            table.rows.append(row)
        above = "the variable above is kept" if kept == 1 else f"the {kept} variables above are kept"
        table.rule_text = f"----- the largest gap in TOPRI ({self.gap:.6f}): {above} -----"
        return table

    def _cut_note(self) -> list[str]:
        notes = []
        if len(self._raw["kept"]) == 0:
            notes.append("no gap qualifies: the cut keeps no variable")
        if not self.chance_measured:
            notes.append("the chance level was not measured: nothing is selected beyond chance "
                         "(gap_cut holds the largest gap's cut)")
        elif self.selected:
            shown = ", ".join(str(name) for name in self.selected[:8])
            more = f", ... ({len(self.selected) - 8} more)" if len(self.selected) > 8 else ""
            notes.append(f"selected beyond chance (adjusted p-value below {self.level:g}): "
                         f"{len(self.selected)} of {len(self._raw['variables'])}: {shown}{more}")
        else:
            notes.append(f"finding: no variable agrees with the others beyond chance (adjusted p-value below "
                         f"{self.level:g}); nothing is selected")
        if self.stability_resamples > 0:
            notes.append(f"stability: {self.stability_resamples} random halves of "
                         f"{self._raw['stability']['objects']} objects (ranking columns selection_frequency, "
                         "rank_low, rank_high)")
        for k in range(len(self._raw["variables"])):
            why = self._nan_total_why(k)
            if why is not None:
                notes.append(f"{self.variables[k]!s}: {why}")
        if len(self.copies):
            notes.append("copies left out: " + ", ".join(
                f"{a!s} (copy of {b!s})" for a, b in zip(self.copies["variable"], self.copies["copy_of"])))
        return notes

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
        chance = self.chance_measured
        chosen = set(raw.get("selected", np.empty(0, np.int64)).tolist())
        stability = raw.get("stability", {})
        measured = stability.get("resamples", 0) > 0
        column = self._labels.column_label

        def real(x: float) -> float | None:
            return None if not math.isfinite(x) else x

        def of_chance(key: str, k: int) -> float | None:
            return real(float(raw[key][k])) if chance else None

        def entry(rank: int, k: int, total: float) -> dict[str, Any]:
            item = {"rank": rank, "variable": numbers[k], "name": str(variables[k]), "topri": real(total),
                    "kept": rank <= kept, "selected": k in chosen, "z": of_chance("z", k),
                    "p_value": of_chance("p_values", k), "p_adjusted": of_chance("p_adjusted", k)}
            item["selection_frequency"] = float(stability["selected_fraction"][k]) if measured else None
            item["median_rank"] = float(stability["median_rank"][k]) if measured else None
            item["rank_interval"] = ([int(stability["rank_low"][k]), int(stability["rank_high"][k])] if measured
                                     else None)
            return item

        def by_number(r: int) -> str:
            named = str(variables[r]) != str(numbers[r])
            return f"{numbers[r]} ({_printable(str(variables[r]), 24)})" if named else str(numbers[r])

        def nan_totals() -> list[dict[str, Any]]:
            found = []
            for k in range(len(numbers)):
                why = self._nan_total_why(k, by_number)
                if why is not None:
                    found.append({"variable": numbers[k], "name": str(variables[k]), "why": why})
            return found

        def constant() -> list[dict[str, Any]]:
            columns, left_out = self._constant_columns()
            return [{"variable": j + 1, "name": str(column(j)), "left_out": left_out} for j in columns]

        makers = {
            "file": lambda: None,
            "objects": lambda: self.n_objects,
            "variables": lambda: len(numbers),
            "clusters": lambda: self.n_clusters,
            "working_objects": lambda: [int(i) + 1 for i in raw["working_rows"].tolist()],
            "subsampled": lambda: self.subsampled,
            "names": lambda: [str(name) for name in variables],
            "labels": lambda: [column.tolist() for column in raw["labels"].T],
            "agreement": lambda: [[real(x) for x in row] for row in raw["agreement"].tolist()],
            "ranking": lambda: [entry(rank, k, total) for rank, (k, total) in enumerate(
                zip(raw["ranking_variables"].tolist(), raw["ranking_totals"].tolist()), 1)],
            "selected": lambda: [numbers[k] for k in raw.get("selected", np.empty(0, np.int64)).tolist()],
            "gap_cut": lambda: [numbers[k] for k in raw["kept"].tolist()],
            "largest_gap": lambda: real(self.gap),
            "chance_level": lambda: chance,
            "selected_by": lambda: "chance",
            "level": lambda: self.level,
            "permutations": lambda: self.permutations,
            "stability_resamples": lambda: self.stability_resamples,
            "stability_objects": lambda: int(stability.get("objects", 0)),
            "copies": lambda: [
                {"variable": int(j) + 1, "name": str(column(int(j))), "copy_of": int(c) + 1,
                 "copy_of_name": str(column(int(c)))}
                for j, c in zip(raw.get("copy_variables", []), raw.get("copy_of", []))],
            "constant_variables": constant,
            "nan_totals": nan_totals,
            "warnings": lambda: list(self._warnings),
            # What reading a file guessed or left out: a frame or an array
            # is taken as it is.
            "notices": lambda: list[str](),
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


_ESCAPES = {"\t": "\\t", "\n": "\\n", "\r": "\\r", "\\": "\\\\"}


def _printable(text: str, limit: int) -> str:
    """The name as varscreen-explain shows it in a sentence: its first
    `limit` bytes of UTF-8 (not splitting a character), control characters
    escaped, then "..." when it is longer."""
    encoded = text.encode("utf-8", "surrogatepass")
    end = min(limit, len(encoded))
    while 0 < end < len(encoded) and limit - end < 3 and (encoded[end] & 0xC0) == 0x80:
        end -= 1
    shown = "".join(_ESCAPES.get(c, f"\\x{ord(c):02x}" if ord(c) < 0x20 or ord(c) == 0x7F else c)
                    for c in encoded[:end].decode("utf-8", "replace"))
    return shown + ("..." if len(encoded) > limit else "")


def _checked_fields(fields: Collection[str]) -> set[str]:
    if isinstance(fields, str):
        raise TypeError(f"fields must be a collection of names, not the string {fields!r}")
    unknown = [name for name in fields if name not in JSON_FIELDS]
    if unknown:
        raise ValueError(f"unknown field(s) {unknown}: to_dict() gives {list(JSON_FIELDS)}")
    return set(fields)
