"""Warnings in categories of their own, refusals as ScreeningRefused, and
arguments checked before any screening."""

from __future__ import annotations

import warnings

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def _spread() -> pd.DataFrame:
    """'b' constant, 'd' two-valued, 'a' and 'c' grouped."""
    a = np.r_[np.arange(1.0, 7.0), np.arange(11.0, 17.0)]
    return pd.DataFrame({"a": a, "b": np.full(12, 4.0), "c": a + np.r_[np.zeros(6), np.full(6, 10.0)],
                         "d": np.tile([1.0, 9.0], 6)})


CATEGORIES = [
    ("draw", lambda: blobs(600, 3, 1, seed=9), {"working_objects": "method"}, varscreen.SubsampleWarning),
    ("constant", _spread, {"drop_constant": False}, varscreen.ConstantVariablesWarning),
    ("constant dropped", _spread, {"drop_constant": True}, varscreen.ConstantVariablesDroppedWarning),
    ("fewer clusters", _spread, {}, varscreen.FewerClustersWarning),
    ("0/0 agreements", lambda: np.c_[np.ones(10), np.ones(10), np.arange(10.0)], {"drop_constant": False},
     varscreen.UndefinedAgreementWarning),
    ("incomplete rows", lambda: np.r_[blobs(11, 2, 1, seed=3), [[np.nan, 1.0]]], {"drop_incomplete": True},
     varscreen.IncompleteRowsWarning),
]


@pytest.mark.parametrize(("case", "make", "options", "category"), CATEGORIES, ids=[c[0] for c in CATEGORIES])
def test_each_warning_has_its_category_and_points_at_the_callers_line(case, make, options, category):
    with pytest.warns(category) as caught:
        result = varscreen.screen(make(), 3, **options)
    ours = [w for w in caught if issubclass(w.category, category)]
    assert all(w.filename == __file__ for w in ours), [w.filename for w in ours]
    assert category in result.warning_categories
    assert {str(w.message) for w in ours} <= set(result.warnings)
    # Filterable by its class: the screening then raises it.
    with warnings.catch_warnings():
        warnings.simplefilter("error", category)
        with pytest.raises(category):
            varscreen.screen(make(), 3, **options)
    assert issubclass(category, varscreen.VarscreenWarning) and issubclass(category, UserWarning)


def test_a_filter_on_the_base_class_silences_them_all_and_the_result_keeps_them():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        warnings.simplefilter("ignore", varscreen.VarscreenWarning)
        result = varscreen.screen(_spread(), 3, drop_constant=False)
    assert set(result.warning_codes) >= {"constant_variables", "fewer_clusters_formed"}


def test_the_selector_and_screen_many_issue_the_warnings_too():
    sklearn = pytest.importorskip("sklearn")
    assert sklearn
    with pytest.warns(varscreen.ConstantVariablesWarning):
        varscreen.VarScreen(3).fit(_spread())
    with pytest.warns(varscreen.ConstantVariablesWarning, match=r"^data set 1: constant"):
        varscreen.screen_many([blobs(20, 3, 1, seed=1), _spread()], 3, n_jobs=1)


def _incomplete_frame() -> pd.DataFrame:
    frame = pd.DataFrame(blobs(12, 3, 1, seed=1), index=[f"r{i}" for i in range(12)], columns=["x", "y", "z"])
    frame.iloc[7, 2] = np.inf
    return frame


def _all_missing_column() -> pd.DataFrame:
    frame = pd.DataFrame(blobs(30, 3, 1, seed=1), columns=["x", "gone", "z"])
    frame["gone"] = np.nan
    return frame


REFUSALS = [
    # case, data, keywords, code, (row, column, row_label, column_label), message
    ("non-finite value", _incomplete_frame, {}, "non_finite_value", (7, 2, "r7", "z"), r"row 'r7', column 'z' holds inf"),
    ("too many clusters", lambda: blobs(30, 3, 1, seed=4), {"n_clusters": 21}, "clusters_out_of_range",
     (-1, -1, None, None), r"21"),
    ("no columns", lambda: np.empty((30, 0)), {}, "empty_input", (-1, -1, None, None), r"30 rows and 0 columns"),
    ("no rows", lambda: pd.DataFrame(columns=["a", "b"], dtype=float), {}, "empty_input", (-1, -1, None, None),
     r"0 rows and 2 columns"),
    ("duplicate labels", lambda: pd.DataFrame(blobs(10, 3, 1, seed=2), columns=["a", "b", "a"]), {},
     "duplicate_labels", (-1, -1, None, None), r"'a' appear more than once"),
    ("all-missing column", _all_missing_column, {"drop_incomplete": True}, None, (-1, -1, None, None),
     r"column 'gone' hold(s)? no finite value"),
]


@pytest.mark.parametrize(("case", "make", "keywords", "code", "fields", "message"), REFUSALS,
                         ids=[r[0] for r in REFUSALS])
def test_refusals_are_caught_by_class_with_their_fields(case, make, keywords, code, fields, message):
    arguments = {"n_clusters": 2, **keywords}
    with pytest.raises(varscreen.ScreeningRefused, match=message) as caught:
        varscreen.screen(make(), **arguments)
    error = caught.value
    assert isinstance(error, ValueError)
    if code is not None:
        assert error.code == code
    assert (error.row, error.column, error.row_label, error.column_label) == fields
    assert error.data_set is None


BAD_ARGUMENTS = [
    ({"n_jobs": "2"}, TypeError, r"n_jobs must be an integer"),
    ({"n_jobs": 2.0}, TypeError, r"n_jobs must be an integer"),
    ({"n_jobs": 0}, ValueError, r"n_jobs must not be 0"),
    ({"working_objects": "every"}, ValueError, r"working_objects must be"),
    ({"drop_constant": "yes"}, TypeError, r"drop_constant must be True or False"),
    ({"n_clusters": 3.5}, TypeError, r"n_clusters must be an integer"),
    ({"n_clusters": "3"}, TypeError, r"n_clusters must be an integer"),
    ({"n_clusters": [2, 2]}, ValueError, r"repeats"),
    ({"block_size": 0}, ValueError, r"block_size"),
    ({"group_copies": 1}, TypeError, r"group_copies must be True or False"),
    ({"scale": "no"}, TypeError, r"scale must be True or False"),
    ({"chance_level": None}, TypeError, r"chance_level must be True or False"),
    ({"level": 0.0}, ValueError, r"level must lie between 0 and 1"),
    ({"level": 1.0}, ValueError, r"level must lie between 0 and 1"),
    ({"level": "0.05"}, TypeError, r"level must be a number"),
    ({"seed": -1}, ValueError, r"seed must be an integer from 0"),
    ({"seed": 1.5}, TypeError, r"seed must be an integer"),
    ({"stability": "sometimes"}, ValueError, r'stability must be "auto"'),
    ({"stability": 2.5}, TypeError, r'stability must be "auto"'),
    ({"stability": -1}, ValueError, r"stability must be from 0"),
]


@pytest.mark.parametrize(("keywords", "error", "message"), BAD_ARGUMENTS, ids=[str(b[0]) for b in BAD_ARGUMENTS])
def test_arguments_are_checked_with_clear_messages(keywords, error, message):
    arguments = {"n_clusters": 2, **keywords}
    with pytest.raises(error, match=message):
        varscreen.screen(blobs(20, 3, 1, seed=1), **arguments)


def test_threads_never_exceed_the_cores():
    from varscreen._options import available_cores, threads_of

    assert threads_of(1000) == available_cores()
    assert threads_of(-1) == available_cores()
    assert threads_of(None) == 1


@pytest.mark.parametrize(("parameters", "message"), [({"n_clusters": 3.5}, "n_clusters"),
                                                     ({"n_clusters": 0}, "n_clusters"),
                                                     ({"working_objects": "some"}, "working_objects"),
                                                     ({"n_jobs": "2"}, "n_jobs"),
                                                     ({"level": 1.5}, "level"),
                                                     ({"stability": "sometimes"}, "stability")])
def test_the_selectors_parameters_are_checked_at_fit(parameters, message):
    pytest.importorskip("sklearn")
    with pytest.raises((TypeError, ValueError), match=message):
        varscreen.VarScreen(**parameters).fit(blobs(20, 3, 1, seed=1))


def test_sparse_matrices_are_refused_with_the_conversion_to_use():
    sparse = pytest.importorskip("scipy.sparse")
    with pytest.raises(TypeError, match=r"convert with \.toarray\(\)"):
        varscreen.screen(sparse.csr_matrix(blobs(20, 3, 1, seed=1)), 2)


def test_booleans_are_zero_and_one_in_frames_and_arrays_alike():
    rng = np.random.default_rng(5)
    flags = rng.random((40, 4)) < 0.5
    as_numbers = varscreen.screen(flags.astype(np.float64), 2)
    for data in (flags, pd.DataFrame(flags), pd.DataFrame(flags).astype("boolean")):
        got = varscreen.screen(data, 2)
        assert got.ranking["topri"].to_numpy().view(np.uint64).tolist() == \
            as_numbers.ranking["topri"].to_numpy().view(np.uint64).tolist()
