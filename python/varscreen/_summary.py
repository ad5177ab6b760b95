"""Summary: a screening's report as text and as HTML."""

from __future__ import annotations


class Summary:
    """A screening's report, as statistical packages give one: ``print()`` it,
    or let a notebook show its HTML.

    Methods
    -------
    as_text()
        The plain-text report.
    as_html()
        The same as an HTML fragment.
    """

    def __init__(self, text: str, html: str) -> None:
        self._text = text
        self._html = html

    def as_text(self) -> str:
        """The report as plain text."""
        return self._text

    def as_html(self) -> str:
        """The report as an HTML fragment."""
        return self._html

    def __str__(self) -> str:
        return self._text

    def __repr__(self) -> str:
        return self._text

    def _repr_html_(self) -> str:
        return self._html
