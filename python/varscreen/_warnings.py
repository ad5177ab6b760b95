"""The library's warnings worded with the data's own labels."""

from __future__ import annotations

from typing import Any, Hashable, Sequence

from ._input import Table

# As many labels as a warning names before "and N more".
_NAMED_AT_MOST = 20


def _label_list(labels: Sequence[Hashable]) -> str:
    named = [repr(label) for label in labels[:_NAMED_AT_MOST]]
    if len(labels) > _NAMED_AT_MOST:
        return ", ".join(named) + f" and {len(labels) - _NAMED_AT_MOST} more"
    return ", ".join(named)


def warning_text(warning: dict[str, Any], table: Table) -> str:
    """One warning of the library in Python's terms: columns and rows by
    their labels, the option by its keyword."""
    code = warning["code"]
    columns = [table.column_labels[k] for k in warning["variables"]]
    if code == "subsample_drawn":
        return (
            f"the working objects are the method's fixed draw of {warning['drawn']} of the "
            f"{warning['objects']} rows (more than 500); working_objects='all' clusters every row"
        )
    if code == "constant_variables":
        return (
            f"constant on the working objects: {_label_list(columns)}; such a variable puts every object in "
            "one cluster and agrees with no other (0, and 0/0 = NaN with another constant one)"
        )
    if code == "constant_variables_dropped":
        return f"constant on the working objects and left out: {_label_list(columns)}"
    if code == "fewer_clusters_formed":
        count = len(columns)
        shown = [f"{label!r} ({formed})" for label, formed in zip(columns, warning["formed"])][:_NAMED_AT_MOST]
        more = f" and {count - _NAMED_AT_MOST} more" if count > _NAMED_AT_MOST else ""
        return (
            f"{count} {'variable' if count == 1 else 'variables'} formed fewer than the {warning['asked']} "
            f"clusters asked: {', '.join(shown)}{more}"
        )
    if code == "incomplete_rows_dropped":
        rows = [table.row_label(i) for i in warning["rows"]]
        return (
            f"{len(rows)} of the {warning['objects']} rows hold NaN or inf and were left out: {_label_list(rows)}"
        )
    return str(warning["message"])
