"""VarScreen: the screening as a scikit-learn feature selector."""

from __future__ import annotations

from numbers import Integral, Real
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
    """Keeps the variables selected beyond chance: above the largest gap of
    the screening, with an adjusted p-value below `level`.

    When no variable is beyond chance, the support is empty: fit() warns
    with a :class:`ChanceLevelWarning`, and transform() gives an array of no
    columns with scikit-learn's own "No features were selected" warning (a
    UserWarning), as its univariate selectors do; a Pipeline step after it
    then refuses the empty array with its own message.

    Parameters
    ----------
    n_clusters : int, default 3
        Clusters per variable (1 to 20).
    working_objects : {"all", "method"}, default "all"
        As for :func:`varscreen.screen`.
    drop_constant : bool, default True
        Screen without the constant variables (they are never selected
        either way).
    group_copies : bool, default True
        Leave out variables that copy an earlier one (never selected).
    scale : bool, default False
        Standardise each variable over the working objects first.
    level : float, default 0.05
        The false-discovery rate of the selection beyond chance.
    seed : int, default 0
        The seed of the permutations and of the stability halves.
    stability : "auto", bool, int or None, default None
        Random halves screened to measure the stability (see
        :func:`varscreen.screen`); off by default here, as a selector is
        fitted many times in a search.
    n_jobs : int, optional
        Threads for the screening (-1: every core).

    Attributes
    ----------
    result_ : ScreenResult
        The screening of the training data, labelled by a DataFrame's own
        index and columns.
    support_ : ndarray of bool
        Which input features are selected beyond chance.
    scores_ : ndarray of float
        The z of each input feature's total against its chance level; NaN
        for features left out (constant, or copies of another).
    pvalues_ : ndarray of float
        The adjusted p-value (Benjamini-Yekutieli) of each input feature;
        NaN for features left out.
    n_features_in_ : int
    feature_names_in_ : ndarray of str
        Only when the training data had string column names.
    """

    _parameter_constraints: ClassVar[dict[str, list[Any]]] = {
        "n_clusters": [Interval(Integral, 1, 20, closed="both")],
        "working_objects": [StrOptions({"all", "method"})],
        "drop_constant": ["boolean"],
        "group_copies": ["boolean"],
        "scale": ["boolean"],
        "level": [Interval(Real, 0, 1, closed="neither")],
        "seed": [Interval(Integral, 0, None, closed="left")],
        "stability": [StrOptions({"auto"}), "boolean", Interval(Integral, 0, 10_000, closed="both"), None],
        "n_jobs": [Interval(Integral, None, None, closed="neither"), None],
    }

    def __init__(
        self, n_clusters: int = 3, *, working_objects: str = "all", drop_constant: bool = True,
        group_copies: bool = True, scale: bool = False, level: float = 0.05, seed: int = 0,
        stability: str | bool | int | None = None, n_jobs: Any = None
    ) -> None:
        self.n_clusters = n_clusters
        self.working_objects = working_objects
        self.drop_constant = drop_constant
        self.group_copies = group_copies
        self.scale = scale
        self.level = level
        self.seed = seed
        self.stability = stability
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
        options = options_of(self.working_objects, bool(self.drop_constant), False,
                             group_copies=bool(self.group_copies), scale=bool(self.scale), level=self.level,
                             seed=self.seed, stability=self.stability, automatic_stability=True)
        self.result_ = screen_table(Table(values, labels), int(self.n_clusters), options, threads_of(self.n_jobs))
        issue_warnings(self.result_)
        raw = self.result_._raw
        screened = raw["variables"]
        support = np.zeros(values.shape[1], dtype=bool)
        support[screened[raw["selected"]]] = True
        self.support_ = support
        self.scores_ = np.full(values.shape[1], np.nan)
        self.pvalues_ = np.full(values.shape[1], np.nan)
        if self.result_.chance_measured:
            self.scores_[screened] = raw["z"]
            self.pvalues_[screened] = raw["p_adjusted"]
        return self

    def _get_support_mask(self) -> np.ndarray:
        check_is_fitted(self, "support_")
        return self.support_

    def _more_tags(self) -> dict[str, Any]:
        return {"requires_y": False}
