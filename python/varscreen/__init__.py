"""varscreen: which variables of a data set are worth clustering on?

Each variable alone partitions the objects (Ward's agglomeration, then
K-means); every pair of partitions is compared by the adjusted Rand index;
the variables are ranked by their total agreement (TOPRI) and cut at the
largest gap.

>>> import varscreen
>>> res = varscreen.screen(df, n_clusters=3)        # doctest: +SKIP
>>> res.ranking, res.selected                       # doctest: +SKIP

Entry points: :func:`screen`, :func:`screen_many`, :class:`VarScreen` (a
scikit-learn selector); results: :class:`ScreenResult`, :class:`Sweep`,
:class:`Summary`; refusals: :class:`ScreeningRefused`; warnings: the
subclasses of :class:`VarscreenWarning`.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

try:
    from . import _core
except ImportError as _error:  # pragma: no cover - depends on where Python runs
    import os as _os

    if _os.path.isfile(_os.path.join(_os.path.dirname(__file__), "..", "setup.py")):
        raise ImportError(
            "varscreen is imported from its source folder, which holds no compiled module: "
            "install it (pip install --no-build-isolation ./python from the source tree) and import it "
            "from another folder"
        ) from _error
    raise

from ._errors import ScreeningRefused
from ._many import screen_many
from ._result import JSON_FIELDS, ScreenResult
from ._screen import Sweep, screen
from ._summary import Summary
from ._warnings import (
    ChanceLevelWarning,
    ClustersNotBelowObjectsWarning,
    ConstantVariablesDroppedWarning,
    ConstantVariablesWarning,
    CopiesWarning,
    FewerClustersWarning,
    IncompleteRowsWarning,
    NonNumericColumnsWarning,
    ScaleWarning,
    SmallGapWarning,
    SubsampleWarning,
    UndefinedAgreementWarning,
    UndefinedTotalsWarning,
    VarscreenWarning,
)

if TYPE_CHECKING:
    from ._selector import VarScreen

__all__ = [
    "JSON_FIELDS",
    "ChanceLevelWarning",
    "ClustersNotBelowObjectsWarning",
    "ConstantVariablesDroppedWarning",
    "ConstantVariablesWarning",
    "CopiesWarning",
    "FewerClustersWarning",
    "IncompleteRowsWarning",
    "NonNumericColumnsWarning",
    "ScaleWarning",
    "ScreenResult",
    "ScreeningRefused",
    "SmallGapWarning",
    "SubsampleWarning",
    "Summary",
    "Sweep",
    "UndefinedAgreementWarning",
    "UndefinedTotalsWarning",
    "VarScreen",
    "VarscreenWarning",
    "limits",
    "screen",
    "screen_many",
]
__version__ = "1.0.0"


def limits() -> dict[str, int]:
    """The library's limits.

    Returns
    -------
    dict
        ``max_rows``, ``max_working_objects``, ``max_variables``,
        ``max_clusters``.
    """
    return dict(_core.limits())


def __getattr__(name: str) -> Any:
    # scikit-learn is imported only by those who use the selector.
    if name == "VarScreen":
        from ._selector import VarScreen

        return VarScreen
    raise AttributeError(f"module 'varscreen' has no attribute {name!r}")


def __dir__() -> list[str]:
    return sorted(set(globals()) | {"VarScreen"})
