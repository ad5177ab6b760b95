"""A user's script over every public name: mypy --strict must find the
types varscreen declares (assert_type fails on Any), and no attribute
that does not exist."""

from __future__ import annotations

import warnings
from typing import Any, Hashable, Union

import numpy as np
import numpy.typing as npt
from typing_extensions import assert_type

import varscreen
from varscreen import ScreeningRefused, ScreenResult, Summary, Sweep

data = np.random.default_rng(1).normal(size=(40, 4))

result = varscreen.screen(data, 3)
assert_type(result, ScreenResult)
assert_type(result.gap, float)
assert_type(result.n_clusters, int)
assert_type(result.n_objects, int)
assert_type(result.n_variables, int)
assert_type(result.n_working, int)
assert_type(result.subsampled, bool)
assert_type(result.selected, list[Hashable])
assert_type(result.variables, list[Hashable])
assert_type(result.warnings, list[str])
assert_type(result.warning_codes, list[str])
assert_type(result.warning_categories, list[type[Warning]])
assert_type(result.working_values(), npt.NDArray[np.float64])
assert_type(result.working_positions, npt.NDArray[np.int64])
assert_type(result.strongest_pairs(3), list[tuple[Hashable, Hashable, float]])
assert_type(result.summary(), Summary)
assert_type(result.summary().as_text(), str)
assert_type(result.summary().as_html(), str)
assert_type(result._repr_html_(), str)
assert_type(result.to_dict(fields=["ranking"]), dict[str, Any])  # JSON: values of many types
result.no_such_attribute  # type: ignore[attr-defined]

sweep = varscreen.screen(data, range(2, 5))
assert_type(sweep, Sweep)
assert_type(sweep[3], ScreenResult)
assert_type(sweep.results, dict[int, ScreenResult])
assert_type(sweep.selected(), dict[int, list[Hashable]])
assert_type(varscreen.screen(data, [2, 3]), Sweep)

many = varscreen.screen_many([data, data], 3)
assert_type(many, list[ScreenResult])
assert_type(many[0].gap, float)
returned = varscreen.screen_many([data], 3, errors="return")
assert_type(returned, list[Union[ScreenResult, ScreeningRefused]])
mode: str = "return"
assert_type(varscreen.screen_many([data], 3, errors=mode), list[Union[ScreenResult, ScreeningRefused]])

try:
    varscreen.screen(data, 30)
except ScreeningRefused as error:
    assert_type(error.code, str)
    assert_type(error.row, int)
    assert_type(error.column, int)
    assert_type(error.data_set, Union[int, None])

selector = varscreen.VarScreen(3, working_objects="all")
assert_type(selector.fit(data), varscreen.VarScreen)
assert_type(varscreen.limits(), dict[str, int])
assert_type(varscreen.JSON_FIELDS, tuple[str, ...])

warnings.simplefilter("error", varscreen.SubsampleWarning)
categories: list[type[varscreen.VarscreenWarning]] = [
    varscreen.SubsampleWarning, varscreen.ConstantVariablesWarning, varscreen.ConstantVariablesDroppedWarning,
    varscreen.ClustersNotBelowObjectsWarning, varscreen.IncompleteRowsWarning, varscreen.FewerClustersWarning,
    varscreen.UndefinedAgreementWarning, varscreen.UndefinedTotalsWarning, varscreen.SmallGapWarning,
    varscreen.ChanceLevelWarning, varscreen.CopiesWarning, varscreen.ScaleWarning,
    varscreen.NonNumericColumnsWarning,
]
