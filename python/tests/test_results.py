"""A result's labels, names, text forms, JSON fields and ownership."""

from __future__ import annotations

import itertools
import json
import pickle

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def _frame(index: pd.Index, columns: pd.Index) -> pd.DataFrame:
    return pd.DataFrame(blobs(len(index), len(columns), 2, seed=21), index=index, columns=columns)


LABELLED = [
    ("named index and columns", lambda: _frame(pd.Index([f"o{i}" for i in range(30)], name="id")[::-1],
                                               pd.Index(["z", "y", "x", "w"], name="measure"))),
    ("MultiIndex rows and columns", lambda: _frame(
        pd.MultiIndex.from_product([["a", "b", "c"], range(10)], names=["site", "visit"]),
        pd.MultiIndex.from_tuples([("t", 1), ("t", 2), ("u", 1), ("u", 2)], names=["kind", "rep"]))),
    ("integer labels out of order", lambda: _frame(pd.Index(np.arange(30) * 3 + 5), pd.Index([40, 10, 30, 20]))),
]


@pytest.mark.parametrize(("case", "make"), LABELLED, ids=[c[0] for c in LABELLED])
def test_every_frame_carries_the_inputs_labels_and_names(case, make):
    frame = make()
    result = varscreen.screen(frame, 3)
    columns, index = frame.columns, frame.index
    for got in (result.agreement.index, result.agreement.columns, result.labels.columns, result.totals.index):
        assert got.equals(columns) and got.names == columns.names
    assert result.labels.index.equals(index) and result.labels.index.names == index.names
    assert result.working_rows.equals(index)
    assert np.array_equal(result.working_values(), frame.to_numpy())
    assert set(result.selected) <= set(columns)
    assert result.ranking["variable"].tolist() == [columns[k] for k in result._raw["ranking_variables"]]


def test_a_drawn_subsample_is_in_input_order_with_its_values():
    frame = pd.DataFrame(blobs(600, 3, 1, seed=2), index=pd.Index(np.arange(600)[::-1], name="id"))
    with pytest.warns(varscreen.SubsampleWarning):
        result = varscreen.screen(frame, 3, working_objects="method")
    positions = result.working_positions
    assert len(positions) == 100 and (np.diff(positions) > 0).all()
    assert result.labels.index.equals(frame.index[positions]) and result.labels.index.name == "id"
    assert np.array_equal(result.working_values(), frame.to_numpy()[positions])
    # The JSON keeps the library's draw order, as varscreen-explain writes it.
    assert sorted(result.to_dict()["working_objects"]) == (positions + 1).tolist()


def test_six_hundred_rows_are_all_clustered_by_default():
    frame = pd.DataFrame(blobs(600, 4, 2, seed=3), columns=list("abcd"))
    result = varscreen.screen(frame, 3)
    assert result.n_working == 600 and not result.subsampled
    assert "600 rows clustered" in repr(result)
    with pytest.warns(varscreen.SubsampleWarning, match="100 of the 600 rows"):
        drawn = varscreen.screen(frame, 3, working_objects="method")
    assert drawn.n_working == 100 and "a fixed draw of 100" in repr(drawn)


def test_array_input_uses_positions_everywhere():
    data = blobs(40, 6, 3, seed=4)
    result = varscreen.screen(data, 3)
    assert result.variables == list(range(6))
    assert result.selected == result.ranking["variable"][result.ranking["kept"]].tolist()
    numbers = result.to_dict()["selected"]
    assert numbers == [label + 1 for label in result.selected]
    assert result.agreement.index.tolist() == list(range(6))


def test_the_selectors_result_is_labelled_by_the_frame():
    pytest.importorskip("sklearn")
    frame = _frame(pd.Index([f"o{i}" for i in range(30)], name="id"), pd.Index(list("pqrs"), name="m"))
    selector = varscreen.VarScreen(3).fit(frame)
    assert selector.result_.labels.index.equals(frame.index)
    assert selector.result_.agreement.columns.name == "m"
    assert list(selector.get_feature_names_out()) == [c for c in frame.columns if c in selector.result_.selected]


def test_the_result_owns_its_values_and_pickles_without_the_input():
    data = blobs(300, 5, 2, seed=5)
    result = varscreen.screen(data, 3)
    before = result.working_values().copy()
    data[:] = 0.0
    assert np.array_equal(result.working_values(), before)
    with pytest.raises(ValueError):
        result.working_values()[0, 0] = 1.0
    again = pickle.loads(pickle.dumps(result))
    assert not any(isinstance(v, np.ndarray) and np.shares_memory(v, data) for v in vars(result).values())
    assert again.to_dict() == result.to_dict()
    assert np.array_equal(again.working_values(), before)
    assert again.ranking.equals(result.ranking)


def test_totals_are_each_variables_summed_agreement_in_input_order():
    data = blobs(60, 7, 3, seed=6)
    result = varscreen.screen(data, 3)
    matrix = result.agreement.to_numpy()
    # Sums in input column order, NaN left out: an independent computation
    # (the last bits may differ by the order of the additions).
    expected = np.nansum(matrix, axis=1)
    assert np.allclose(result.totals.to_numpy(), expected, rtol=0, atol=1e-12)
    by_name = dict(zip(result.ranking["variable"], result.ranking["topri"]))
    assert [by_name[v] for v in result.totals.index] == result.totals.tolist()


def test_strongest_pairs_match_a_search_of_every_pair():
    from varscreen._pairs import row_maxima, strongest_pairs

    rng = np.random.default_rng(7)
    for p, digits in itertools.product((1, 2, 5, 13, 40), (0, 1, 6)):
        values = np.round(rng.normal(size=(p, p)), digits)
        matrix = (values + values.T) / 2
        matrix[rng.random((p, p)) < 0.1] = np.nan
        matrix = np.fmin(matrix, matrix.T)
        np.fill_diagonal(matrix, np.nan)
        every = sorted(((float(matrix[q, r]), q, r) for q in range(p) for r in range(q + 1, p)
                        if not np.isnan(matrix[q, r])), key=lambda t: (-t[0], t[1], t[2]))
        for count in (1, 3, 5):
            assert strongest_pairs(matrix, row_maxima(matrix), count) == [(q, r, v) for v, q, r in every[:count]]
    # A result's pairs by their labels, from the row maxima the module gives.
    frame = pd.DataFrame(blobs(50, 9, 4, seed=8), columns=[f"v{j}" for j in range(9)])
    result = varscreen.screen(frame, 3)
    agreement = result.agreement
    every = sorted(((agreement.iloc[q, r], q, r) for q in range(9) for r in range(q + 1, 9)),
                   key=lambda t: (-t[0], t[1], t[2]))
    assert result.strongest_pairs(4) == [(f"v{q}", f"v{r}", v) for v, q, r in every[:4]]


def test_repr_html_and_summary_show_the_head_the_cut_the_tail_and_the_warnings():
    frame = pd.DataFrame(blobs(80, 40, 5, seed=8), columns=[f"v{j:02d}" for j in range(40)])
    frame["flat"] = 1.0
    with pytest.warns(varscreen.ConstantVariablesWarning):
        result = varscreen.screen(frame, 3, drop_constant=False)
    ranking = result.ranking
    kept = int(ranking["kept"].sum())
    text = repr(result)
    lines = text.splitlines()
    assert lines[0].startswith("varscreen: 80 objects, 41 variables, 3 clusters")
    assert len(lines) < 40
    rule = next(i for i, line in enumerate(lines) if "largest gap" in line)
    assert lines[rule - 1].split()[:2] == [str(kept), str(ranking["variable"].iloc[kept - 1])]
    assert lines[rule + 1].split()[:2] == [str(kept + 1), str(ranking["variable"].iloc[kept])]
    assert lines[-1].startswith(" ConstantVariablesWarning: constant on the working objects: 'flat'")
    last = ranking.iloc[-1]
    assert any(line.split()[:2] == [str(last["rank"]), str(last["variable"])] for line in lines)
    html = result._repr_html_()
    shown = [name for name in ranking["variable"] if f"  {name} " in text]
    assert 10 <= len(shown) < len(ranking)
    assert [name for name in ranking["variable"] if f">{name}<" in html] == shown
    assert "largest gap" in html and "ConstantVariablesWarning" in html
    summary = result.summary(max_rows=50)
    assert all(str(name) in summary.as_text() for name in ranking["variable"])
    assert str(summary) == summary.as_text() and summary._repr_html_() == summary.as_html()


def test_to_dict_fields_leave_the_big_ones_out():
    result = varscreen.screen(blobs(50, 6, 2, seed=9), 3)
    whole = result.to_dict()
    assert tuple(whole) == varscreen.JSON_FIELDS
    small = result.to_dict(fields=[f for f in varscreen.JSON_FIELDS if f not in ("agreement", "labels")])
    assert "agreement" not in small and "labels" not in small
    assert small == {k: v for k, v in whole.items() if k in small}
    json.dumps(small, allow_nan=False)
    with pytest.raises(ValueError, match="unknown field"):
        result.to_dict(fields=["agreements"])


def test_a_sweep_has_a_table_repr_and_a_strength_frame(demo):
    frame = pd.DataFrame(demo, columns=pd.Index(list("abcdefgh"), name="v"))
    sweep = varscreen.screen(frame, range(2, 6))
    strength = sweep.strength
    assert strength.index.tolist() == [2, 3, 4, 5]
    assert strength["selected"].tolist() == [len(sweep[k].selected) for k in sweep]
    assert strength["largest_z"].tolist() == [sweep[k].ranking["z"].max() for k in sweep]
    assert strength["kept"].tolist() == [len(sweep[k].gap_cut) for k in sweep]
    assert strength["gap"].tolist() == [sweep[k].gap for k in sweep]
    assert "stability" not in strength, "a sweep measures no stability unless asked"
    assert sweep.table.columns.name == "v"
    lines = repr(sweep).splitlines()
    assert len(lines) == 2 + len(sweep)
    assert lines[2].split()[:2] == ["2", str(len(sweep[2].selected))]
