"""VarScreen: the screening as a scikit-learn feature selector."""

from __future__ import annotations

from numbers import Integral
from typing import Any, ClassVar

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.feature_selection import SelectorMixin
from sklearn.utils._param_validation import Interval, StrOptions
from sklearn.utils.validation import check_is_fitted

from ._input import Labels, Table
from ._options import options_of, threads_of
from ._result import ScreenResult
from ._screen import issue_warnings, screen_table


class VarScreen(SelectorMixin, BaseEstimator):
    """Keeps the variables above the largest gap of the screening.

    Parameters
    ----------
    n_clusters : int, default 3
        Clusters per variable (1 to 20).
    working_objects : {"all", "method"}, default "all"
        As for :func:`varscreen.screen`.
    drop_constant : bool, default False
        Screen without the constant variables (they are never selected).
    n_jobs : int, optional
        Threads for the screening (-1: every core).

    Attributes
    ----------
    result_ : ScreenResult
        The screening of the training data, labelled by a DataFrame's own
        index and columns.
    support_ : ndarray of bool
        Which input features are kept.
    n_features_in_ : int
    feature_names_in_ : ndarray of str
        Only when the training data had string column names.
    """

    _parameter_constraints: ClassVar[dict[str, list[Any]]] = {
        "n_clusters": [Interval(Integral, 1, 20, closed="both")],
        "working_objects": [StrOptions({"all", "method"})],
        "drop_constant": ["boolean"],
        "n_jobs": [Interval(Integral, None, None, closed="neither"), None],
    }

    def __init__(
        self, n_clusters: int = 3, *, working_objects: str = "all", drop_constant: bool = False, n_jobs: Any = None
    ) -> None:
        self.n_clusters = n_clusters
        self.working_objects = working_objects
        self.drop_constant = drop_constant
        self.n_jobs = n_jobs

    def fit(self, X: Any, y: Any = None) -> "VarScreen":
        """Screens X; y is ignored.

        Parameters
        ----------
        X : array-like of shape (n_samples, n_features)
        y : ignored

        Returns
        -------
        self : VarScreen
        """
        self._validate_params()
        values = self._validate_data(X, dtype=np.float64, ensure_min_samples=2, force_all_finite=True)
        frame = hasattr(X, "columns") and hasattr(X, "index") and getattr(X, "ndim", 0) == 2
        labels = Labels(X.index if frame else None, X.columns if frame else None, *values.shape)
        options = options_of(self.working_objects, bool(self.drop_constant), False)
        self.result_ = screen_table(Table(values, labels), int(self.n_clusters), options, threads_of(self.n_jobs))
        issue_warnings(self.result_)
        support = np.zeros(values.shape[1], dtype=bool)
        screened = self.result_._raw["variables"]
        support[screened[self.result_._raw["kept"]]] = True
        self.support_ = support
        return self

    def _get_support_mask(self) -> np.ndarray:
        check_is_fitted(self, "support_")
        return self.support_

    def _more_tags(self) -> dict[str, Any]:
        return {"requires_y": False}
