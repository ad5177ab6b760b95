"""The selection beyond chance, copies, constant variables and scale, as
the package's user meets them: the headline selection, its warnings and
the selector's support, scores and p-values."""

from __future__ import annotations

import warnings

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def noise() -> pd.DataFrame:
    return pd.DataFrame(np.random.default_rng(21).normal(size=(80, 6)), columns=[f"n{j}" for j in range(6)])


def structure() -> pd.DataFrame:
    return pd.DataFrame(blobs(90, 7, 3, seed=11), columns=[f"v{j}" for j in range(7)])


def lengths() -> pd.DataFrame:
    """One length stored three times (cm, inches to 2 decimals, mm) among
    three variables sharing the groups and two of noise."""
    frame = structure()
    cm = 170.0 + 5.0 * frame.pop("v0")
    frame.insert(0, "length_cm", cm)
    frame.insert(3, "length_in", (cm / 2.54).round(2))
    frame["length_mm"] = cm * 10.0
    return frame


def constants() -> pd.DataFrame:
    frame = structure()
    frame["flat"] = 1.0
    frame["flat_too"] = -3.0
    return frame


def tiny() -> pd.DataFrame:
    return structure() * 1e-6


# (case, data, keywords, the headline selection, the category warned, the columns never selected)
CASES = [
    ("noise", noise, {}, [], varscreen.ChanceLevelWarning, []),
    ("structure", structure, {}, ["v0", "v1", "v2"], None, []),
    ("copies", lengths, {}, ["length_cm", "v1", "v2"], varscreen.CopiesWarning, ["length_in", "length_mm"]),
    ("constants", constants, {}, ["v0", "v1", "v2"], varscreen.ConstantVariablesDroppedWarning,
     ["flat", "flat_too"]),
    ("constants kept", constants, {"drop_constant": False}, ["v0", "v1", "v2"], varscreen.ConstantVariablesWarning,
     ["flat", "flat_too"]),
    ("small values", tiny, {}, None, varscreen.ScaleWarning, []),
    ("small values scaled", tiny, {"scale": True}, ["v0", "v1", "v2"], None, []),
]


@pytest.mark.parametrize(("case", "make", "keywords", "selected", "category", "never"), CASES,
                         ids=[c[0] for c in CASES])
def test_the_headline_selection_its_warnings_and_the_selector(case, make, keywords, selected, category, never):
    data = make()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = varscreen.screen(data, 3, **keywords)
    issued = {w.category for w in caught}
    if category is not None:
        assert category in issued, [str(w.message) for w in caught]
        # Filterable by its class: the screening then raises it.
        with warnings.catch_warnings():
            warnings.simplefilter("error", category)
            with pytest.raises(category):
                varscreen.screen(data, 3, **keywords)
    else:
        assert not issued & {varscreen.ChanceLevelWarning, varscreen.CopiesWarning, varscreen.ScaleWarning}
    if selected is not None:
        assert sorted(result.selected) == sorted(selected)
    ranking = result.ranking
    assert ranking["variable"][ranking["selected"]].tolist() == result.selected
    assert set(result.selected) <= set(result.gap_cut)
    assert (ranking["p_adjusted"][ranking["selected"]] < 0.05).all()
    assert not set(never) & set(result.selected)

    selector = varscreen.VarScreen(3, **keywords)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", varscreen.VarscreenWarning)
        selector.fit(data)
    support = selector.get_support()
    assert [c for c, s in zip(data.columns, support) if s] == [c for c in data.columns if c in result.selected]
    # scores_ and pvalues_: z and the adjusted p-value of each input
    # column, NaN where the column was left out.
    by_name = ranking.set_index("variable")
    for column, score, p in zip(data.columns, selector.scores_, selector.pvalues_):
        if column in by_name.index:
            assert np.array_equal([score, p], by_name.loc[column, ["z", "p_adjusted"]].to_numpy(float),
                                  equal_nan=True), column
        else:
            assert np.isnan(score) and np.isnan(p), column


def test_nothing_beyond_chance_is_a_finding_in_the_text_and_an_empty_support():
    with pytest.warns(varscreen.ChanceLevelWarning, match="no variable agrees with the others beyond chance"):
        result = varscreen.screen(noise(), 3)
    assert result.selected == [] and result.gap_cut, "noise still has a largest gap"
    assert "finding: no variable agrees with the others beyond chance" in repr(result)
    assert "no variable agrees with the others beyond chance" in result._repr_html_()
    assert result.to_dict(fields=["selected"]) == {"selected": []}
    selector = varscreen.VarScreen(3)
    with pytest.warns(varscreen.ChanceLevelWarning):
        selector.fit(noise())
    assert not selector.get_support().any()
    # scikit-learn's own convention for an empty support: a warning and no columns.
    with pytest.warns(UserWarning, match="No features were selected"):
        assert selector.transform(noise().to_numpy()).shape == (80, 0)


def test_copies_map_to_the_variable_screened():
    with pytest.warns(varscreen.CopiesWarning, match="'length_in' of 'length_cm'"):
        result = varscreen.screen(lengths(), 3)
    assert result.copies.to_dict("list") == {"variable": ["length_in", "length_mm"],
                                             "copy_of": ["length_cm", "length_cm"]}
    assert "length_in" not in result.variables and "length_mm" not in result.variables
    kept = varscreen.screen(lengths(), 3, group_copies=False)
    assert kept.copies.empty and varscreen.CopiesWarning not in kept.warning_categories and {"length_in", "length_mm"} <= set(kept.variables)


def test_constant_variables_kept_have_no_total_and_say_why():
    with pytest.warns(varscreen.ConstantVariablesWarning):
        result = varscreen.screen(constants(), 3, drop_constant=False)
    ranking = result.ranking.set_index("variable")
    assert result.constant_variables == ["flat", "flat_too"]
    for name, other in (("flat", "flat_too"), ("flat_too", "flat")):
        assert np.isnan(ranking.loc[name, "topri"]) and not ranking.loc[name, "selected"]
        assert f"its agreement with '{other}' is 0/0" in ranking.loc[name, "nan_total_why"]
        assert f"{name}: no total" in repr(result)
    assert ranking["nan_total_why"].drop(["flat", "flat_too"]).isna().all()


@pytest.mark.stability
def test_the_same_bits_on_one_thread_and_two():
    data = structure()
    one = varscreen.screen(data, 3, n_jobs=1)
    two = varscreen.screen(data, 3, n_jobs=2)
    assert one.stability_resamples == 100, "a single screening of small data measures the stability"
    for column in ("topri", "z", "p_value", "p_adjusted", "selection_frequency", "median_rank"):
        assert one.ranking[column].to_numpy().tobytes() == two.ranking[column].to_numpy().tobytes(), column
    assert one.ranking[["rank_low", "rank_high"]].equals(two.ranking[["rank_low", "rank_high"]])
    assert one.to_dict(fields=["ranking", "selected"]) == two.to_dict(fields=["ranking", "selected"])


@pytest.mark.stability
@pytest.mark.parametrize(("call", "resamples"), [
    (lambda data: varscreen.screen_many([data], 3, n_jobs=1)[0], 0),
    (lambda data: varscreen.screen_many([data], 3, n_jobs=1, stability=True)[0], 100),
    (lambda data: varscreen.screen(data, [2, 3])[3], 0),
    (lambda data: varscreen.screen(data, [2, 3], stability=20)[3], 20),
    (lambda data: varscreen.screen(data, 3, stability=None), 0),
    (lambda data: varscreen.screen(data, 3, stability=30), 30),
])
def test_the_stability_is_measured_where_asked(call, resamples):
    result = call(structure())
    assert result.stability_resamples == resamples
    assert ("selection_frequency" in result.ranking) == (resamples > 0)
    if resamples:
        assert result.ranking["selection_frequency"].between(0, 1).all()
        assert (result.ranking["rank_low"] <= result.ranking["rank_high"]).all()
