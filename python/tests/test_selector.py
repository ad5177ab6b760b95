"""VarScreen as a scikit-learn selector."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest
from conftest import blobs
from sklearn.cluster import KMeans
from sklearn.pipeline import Pipeline
from sklearn.preprocessing import StandardScaler
from sklearn.utils.estimator_checks import check_estimator

import varscreen


def test_passes_check_estimator():
    check_estimator(varscreen.VarScreen())


def test_selects_what_screen_keeps(demo):
    frame = pd.DataFrame(demo, columns=list("abcdefgh"))
    selector = varscreen.VarScreen(n_clusters=3).set_output(transform="pandas")
    kept = selector.fit_transform(frame)
    expected = varscreen.screen(frame, 3).selected
    assert isinstance(kept, pd.DataFrame)
    assert kept.columns.tolist() == sorted(expected)
    assert selector.get_feature_names_out().tolist() == sorted(expected)
    assert selector.get_support().tolist() == [name in expected for name in "abcdefgh"]
    assert selector.result_.selected == expected
    assert kept.equals(frame[sorted(expected)])


def test_in_a_pipeline_with_kmeans():
    data = blobs(150, 8, 3, seed=21)
    frame = pd.DataFrame(data, columns=[f"q{j}" for j in range(8)])
    pipe = Pipeline(
        [("screen", varscreen.VarScreen(n_clusters=3)), ("scale", StandardScaler()), ("kmeans", KMeans(3, n_init=10, random_state=0))]
    )
    labels = pipe.fit_predict(frame)
    assert pipe.named_steps["screen"].get_feature_names_out().tolist() == ["q0", "q1", "q2"]
    assert pipe.named_steps["kmeans"].n_features_in_ == 3
    assert len(set(labels)) == 3
    assert np.array_equal(pipe.predict(frame), labels)


def test_transform_checks_its_input():
    selector = varscreen.VarScreen(n_clusters=2).fit(blobs(20, 4, 2, seed=2))
    with pytest.raises(ValueError, match="4 features"):
        selector.transform(blobs(20, 3, 2, seed=2))
