"""varscreen: which variables of a data set are worth clustering on?

Each variable alone partitions the objects (Ward's agglomeration, then
K-means); every pair of partitions is compared by the adjusted Rand index;
the variables are ranked by their total agreement (TOPRI) and cut at the
largest gap.

>>> import varscreen
>>> res = varscreen.screen(df, n_clusters=3)        # doctest: +SKIP
>>> res.ranking, res.selected                       # doctest: +SKIP
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any

from . import _core
from ._core import ScreeningRefused
from ._many import screen_many
from ._result import ScreenResult
from ._screen import Sweep, screen

if TYPE_CHECKING:
    from ._selector import VarScreen

__all__ = ["ScreenResult", "ScreeningRefused", "Sweep", "VarScreen", "limits", "screen", "screen_many"]
__version__ = "1.0.0"


def limits() -> dict[str, int]:
    """The library's limits: max_rows, max_working_objects, max_variables, max_clusters."""
    return dict(_core.limits())


def __getattr__(name: str) -> Any:
    # scikit-learn is imported only by those who use the selector.
    if name == "VarScreen":
        from ._selector import VarScreen

        return VarScreen
    raise AttributeError(f"module 'varscreen' has no attribute {name!r}")
