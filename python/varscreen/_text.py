"""Text and HTML tables of a screening: a header, rows, the cut, notes.

A table is a list of columns (title, formatter, right-aligned) and rows of
values, so that a new column of results slots in as one more entry.
"""

from __future__ import annotations

import html
from dataclasses import dataclass, field
from typing import Any, Callable, Sequence


@dataclass(frozen=True)
class Column:
    title: str
    render: Callable[[Any], str]
    right: bool = True


@dataclass
class Table:
    """Rows of a table; None in `rows` is an elision ("..."), and `rule_after`
    the row index after which a rule (the cut) is drawn, with its text."""

    columns: Sequence[Column]
    rows: list[Sequence[Any] | None] = field(default_factory=list)
    rule_after: int | None = None
    rule_text: str = ""


def shown_positions(count: int, cut: int, head: int = 10, tail: int = 3) -> list[int | None]:
    """Which of `count` rank positions a compact table shows: the head, the
    rows around the cut and the tail; None where rows are left out."""
    wanted = set(range(min(head, count))) | set(range(max(0, count - tail), count))
    wanted |= {i for i in range(cut - 2, cut + 2) if 0 <= i < count}
    shown: list[int | None] = []
    previous = -1
    for i in sorted(wanted):
        if i != previous + 1:
            shown.append(None)
        shown.append(i)
        previous = i
    return shown


def as_text(table: Table) -> list[str]:
    cells = [[column.title for column in table.columns]]
    for row in table.rows:
        cells.append(["..." for _ in table.columns] if row is None else
                     [column.render(value) for column, value in zip(table.columns, row)])
    widths = [max(len(line[j]) for line in cells) for j in range(len(table.columns))]
    lines = []
    for number, line in enumerate(cells):
        parts = [cell.rjust(w) if column.right else cell.ljust(w)
                 for cell, w, column in zip(line, widths, table.columns)]
        lines.append(" " + "  ".join(parts).rstrip())
        if table.rule_after is not None and number - 1 == table.rule_after:
            lines.append(f" {table.rule_text}")
    return lines


def as_html(table: Table) -> str:
    head = "".join(f"<th>{html.escape(column.title)}</th>" for column in table.columns)
    body = []
    for number, row in enumerate(table.rows):
        if row is None:
            body.append(f"<tr><td colspan='{len(table.columns)}' style='text-align:center'>&#8942;</td></tr>")
        else:
            body.append("<tr>" + "".join(
                f"<td style='text-align:{'right' if column.right else 'left'}'>{html.escape(column.render(value))}</td>"
                for column, value in zip(table.columns, row)) + "</tr>")
        if table.rule_after is not None and number == table.rule_after:
            body.append(f"<tr><td colspan='{len(table.columns)}' style='border-top:2px solid;font-style:italic'>"
                        f"{html.escape(table.rule_text)}</td></tr>")
    return f"<table><thead><tr>{head}</tr></thead><tbody>{''.join(body)}</tbody></table>"


def number(value: float) -> str:
    return "NaN" if value != value else f"{value:.6f}"
