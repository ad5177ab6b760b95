"""Every form of input gives the same screening; float64 is never copied."""

from __future__ import annotations

import tracemalloc

import numpy as np
import pandas as pd
import pytest
from conftest import blobs

import varscreen


def totals(result: varscreen.ScreenResult) -> list[int]:
    return result.ranking["topri"].to_numpy().view(np.uint64).tolist()


INPUTS = {
    "row-major array": lambda d: np.ascontiguousarray(d),
    "column-major array": lambda d: np.asarray(d, order="F"),
    "row slice of a wider array": lambda d: np.hstack([d, d])[:, : d.shape[1]],
    "column slice of a taller array": lambda d: np.asarray(np.vstack([d, d]), order="F")[: d.shape[0]],
    "reversed strides (copied)": lambda d: d[::-1][::-1, ::-1][:, ::-1],
    "float32 of exact values": lambda d: d.astype(np.float32),
    "nested lists": lambda d: d.tolist(),
    "DataFrame": lambda d: pd.DataFrame(d),
    "DataFrame of mixed int and float": lambda d: pd.DataFrame(d).astype({0: np.int64}),
    "DataFrame with an index and integer column names": lambda d: pd.DataFrame(
        d, index=[f"r{i}" for i in range(len(d))], columns=[10 * (j + 1) for j in range(d.shape[1])]
    ),
}


@pytest.fixture(scope="module")
def integers() -> np.ndarray:
    # Integral values, so that float32 and int64 forms hold the same numbers.
    return np.round(blobs(60, 5, 2, seed=3) * 4.0)


@pytest.mark.parametrize("form", sorted(INPUTS))
def test_every_input_form_gives_the_same_bits(integers, form):
    expected = varscreen.screen(integers, 3)
    got = varscreen.screen(INPUTS[form](integers), 3)
    assert totals(got) == totals(expected)
    assert got.ranking["rank"].tolist() == expected.ranking["rank"].tolist()
    assert np.array_equal(got.labels.to_numpy(), expected.labels.to_numpy())


def test_integer_arrays_and_lists_are_converted(integers):
    expected = totals(varscreen.screen(integers, 3))
    assert totals(varscreen.screen(integers.astype(np.int64), 3)) == expected
    assert totals(varscreen.screen(integers.astype(np.int32).tolist(), 3)) == expected


def test_labels_follow_the_dataframe():
    data = blobs(30, 4, 2, seed=5)
    frame = pd.DataFrame(data, index=pd.Index([f"obj{i}" for i in range(30)], name="id"), columns=[3, "b", 2.5, ("t", 1)])
    result = varscreen.screen(frame, 2)
    assert list(result.labels.columns) == [3, "b", 2.5, ("t", 1)]
    assert list(result.labels.index) == [f"obj{i}" for i in range(30)]
    assert list(result.working_rows) == [f"obj{i}" for i in range(30)]
    assert set(result.selected) <= {3, "b", 2.5, ("t", 1)}
    assert list(result.agreement.index) == list(result.agreement.columns) == [3, "b", 2.5, ("t", 1)]
    assert np.isnan(np.diag(result.agreement.to_numpy())).all()
    assert result.ranking.columns.tolist() == ["rank", "variable", "topri", "kept", "selected", "z", "p_value",
                                               "p_adjusted", "chance_mean", "chance_sd", "nan_total_why"]
    assert result.ranking["kept"].sum() == len(result.gap_cut)
    assert result.ranking["variable"][result.ranking["kept"]].tolist() == result.gap_cut
    assert result.ranking["variable"][result.ranking["selected"]].tolist() == result.selected
    assert set(result.labels.to_numpy().ravel()) <= {1, 2}


def test_subsample_rows_are_named_by_the_index():
    data = blobs(800, 4, 2, seed=6)
    frame = pd.DataFrame(data, index=np.arange(800) * 7)
    result = varscreen.screen(frame, 3, working_objects="method")
    assert result.subsampled and len(result.working_rows) == 100
    assert (np.asarray(result.working_rows) == result.working_positions * 7).all()
    assert result.labels.index.equals(result.working_rows)
    assert any("100" in w for w in result.warnings)


@pytest.mark.parametrize(("order", "columns"), [("F", 2_000), ("C", 500)])
def test_float64_is_read_in_place(order, columns):
    # 10,000 x 2,000 doubles are 160 MB: a copy would show in the peak.
    data = np.asarray(blobs(10_000, columns, 0, seed=7), order=order)
    frame = pd.DataFrame(data) if order == "F" else None
    tracemalloc.start()
    try:
        result = varscreen.screen(data, 2, drop_constant=True, working_objects="method")
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert result.n_working == 100
    assert peak < data.nbytes // 2, f"peak {peak} bytes: the data were copied"
    assert varscreen._input.as_table(data).values is data
    if frame is not None:
        table = varscreen._input.as_table(frame)
        assert np.shares_memory(table.values, data)
