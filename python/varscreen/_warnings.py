"""The library's warnings: worded with the data's own labels, each kind a
category of its own for Python's warnings filters."""

from __future__ import annotations

import os
import sys
import warnings
from typing import Any, Hashable, Iterable, Sequence

from ._input import Labels


class VarscreenWarning(UserWarning):
    """Base of every warning of varscreen: ``warnings.simplefilter("error",
    varscreen.VarscreenWarning)`` turns them all into errors."""


class SubsampleWarning(VarscreenWarning):
    """The method drew its fixed subsample: only some rows were clustered."""


class ClustersNotBelowObjectsWarning(VarscreenWarning):
    """As many clusters asked as working objects, or more."""


class IncompleteRowsWarning(VarscreenWarning):
    """Rows holding NaN or inf were left out (``drop_incomplete=True``)."""


class ConstantVariablesWarning(VarscreenWarning):
    """Variables constant on the working objects: they agree with no other."""


class ConstantVariablesDroppedWarning(ConstantVariablesWarning):
    """Constant variables left out (``drop_constant=True``)."""


class FewerClustersWarning(VarscreenWarning):
    """A variable's partition has fewer clusters than asked."""


class UndefinedAgreementWarning(VarscreenWarning):
    """Some agreements are 0/0 (NaN): two partitions of one cluster each."""


class UndefinedTotalsWarning(UndefinedAgreementWarning):
    """Every total is NaN: the ranking is the input order and means nothing."""


class SmallGapWarning(VarscreenWarning):
    """The largest gap is tiny: the cut means little."""


class ChanceLevelWarning(VarscreenWarning):
    """The agreements are not beyond what chance alone gives."""


class CopiesWarning(VarscreenWarning):
    """Variables that are copies of one another."""


class ScaleWarning(VarscreenWarning):
    """Variables whose scale makes their partitions questionable."""


class NonNumericColumnsWarning(VarscreenWarning):
    """Non-numeric columns were left out (``drop_non_numeric=True``)."""


# The category of each of the library's warning codes.
CATEGORIES: dict[str, type[VarscreenWarning]] = {
    "subsample_drawn": SubsampleWarning,
    "clusters_not_below_objects": ClustersNotBelowObjectsWarning,
    "incomplete_rows_dropped": IncompleteRowsWarning,
    "constant_variables": ConstantVariablesWarning,
    "constant_variables_dropped": ConstantVariablesDroppedWarning,
    "fewer_clusters_formed": FewerClustersWarning,
    "nan_agreements": UndefinedAgreementWarning,
    "all_totals_nan": UndefinedTotalsWarning,
    "small_largest_gap": SmallGapWarning,
    "nothing_beyond_chance": ChanceLevelWarning,
    "chance_level_approximate": ChanceLevelWarning,
    "chance_level_not_computed": ChanceLevelWarning,
    "copies_grouped": CopiesWarning,
    "identical_partitions": CopiesWarning,
    "small_values": ScaleWarning,
    "margin_decided_objects": ScaleWarning,
    "large_values": ScaleWarning,
}

PUBLIC = [
    "VarscreenWarning",
    *sorted({category.__name__ for category in CATEGORIES.values()}
            | {"ChanceLevelWarning", "CopiesWarning", "ScaleWarning", "NonNumericColumnsWarning"}),
]

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__)) + os.sep

# As many labels as a warning names before "and N more".
_NAMED_AT_MOST = 20


def category_of(code: str) -> type[VarscreenWarning]:
    return CATEGORIES.get(code, VarscreenWarning)


def user_stacklevel() -> int:
    """The stacklevel, for a warnings.warn() called in this package, of
    the first caller outside it: the user's own line."""
    frame = sys._getframe(1)
    level = 1
    while frame is not None and frame.f_code.co_filename.startswith(_PACKAGE_DIR):
        frame = frame.f_back  # type: ignore[assignment]
        level += 1
    return level


def emit(messages: Iterable[tuple[str, str]], prefix: str = "") -> None:
    """Issues each (code, text) through warnings.warn in its own category."""
    for code, text in messages:
        warnings.warn(prefix + text, category_of(code), stacklevel=user_stacklevel())


def _label_list(labels: Sequence[Hashable]) -> str:
    named = [repr(label) for label in labels[:_NAMED_AT_MOST]]
    if len(labels) > _NAMED_AT_MOST:
        return ", ".join(named) + f" and {len(labels) - _NAMED_AT_MOST} more"
    return ", ".join(named)


def warning_text(warning: dict[str, Any], labels: Labels) -> str:
    """One warning of the library in Python's terms: columns and rows by
    their labels, the option by its keyword."""
    code = warning["code"]
    columns = [labels.column_label(k) for k in warning["variables"]]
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
        rows = [labels.row_label(i) for i in warning["rows"]]
        return (
            f"{len(rows)} of the {warning['objects']} rows hold NaN or inf and were left out: {_label_list(rows)}"
        )
    return _chance_copies_or_scale_text(warning, labels, columns) or str(warning["message"])


def _pairs_text(columns: Sequence[Hashable], partners: Sequence[Hashable]) -> str:
    pairs = [f"{a!r} of {b!r}" for a, b in zip(columns, partners)]
    named = ", ".join(pairs[:_NAMED_AT_MOST])
    return named + (f" and {len(pairs) - _NAMED_AT_MOST} more" if len(pairs) > _NAMED_AT_MOST else "")


def _chance_copies_or_scale_text(warning: dict[str, Any], labels: Labels, columns: list[Hashable]) -> str:
    """The chance level's, the copies' and the scale's warnings; "" for another code."""
    code = warning["code"]
    if code == "nothing_beyond_chance":
        text = (f"no variable agrees with the others beyond chance (adjusted p-value below {warning['level']:g}); "
                "nothing is selected")
        if columns:
            text += f", although the largest gap puts {_label_list(columns)} above it (see gap_cut)"
        return text
    if code == "chance_level_approximate":
        return (f"the permutation budget allowed {warning['drawn']} shuffles a variable: the p-value of "
                f"{_label_list(columns)} is no smaller than 1/{warning['drawn'] + 1} unless Cantelli's bound gives "
                "less; still valid, but coarser than the permutations asked would make it")
    if code == "chance_level_not_computed":
        return (f"the chance level is not computed for {warning['all_pairs']} variables: no variable is selected "
                "beyond chance; gap_cut holds the largest gap's cut")
    partners = [labels.column_label(k) for k in warning.get("partners", [])]
    if code == "copies_grouped":
        return (f"copies of other variables (an affine function of them on the working objects), left out and "
                f"never selected: {_pairs_text(columns, partners)}; group_copies=False screens them too")
    if code == "identical_partitions":
        return (f"variables that group the objects identically though their values are not copies: "
                f"{_pairs_text(columns, partners)}")
    if code == "small_values":
        return (f"values span so little that the relocation's margin, not the data, decides the clusters of "
                f"{_label_list(columns)}; scale=True standardises each variable")
    if code == "margin_decided_objects":
        return (f"on {_label_list(columns)}, {len(warning['rows'])} objects sit within the relocation's margin of "
                "another cluster, which the margin, not the data, decided; scale=True standardises each variable")
    if code == "large_values":
        return (f"values of {_label_list(columns)} are so large that their squared distances overflow; "
                "scale=True standardises each variable")
    return ""
