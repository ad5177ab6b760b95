"""What the Python layer costs over the library, and screen_many's throughput.

    PYTHONPATH=build-full/python/package /usr/bin/python3 python/bench/overhead.py

1. A 500 x 20 DataFrame: varscreen.screen(df, 3) followed by reading
   res.ranking, against the module's own call on the same float64 array
   (the library's screening plus the conversion of its vectors). The
   difference is the Python layer's overhead; on a busy machine the
   screening's spread hides it, so it is also timed alone: the public call
   with the module's screening replaced by a copy of its result.
2. 1,000 data sets of 200 x 10 through screen_many on 2 threads, against
   a loop of screen() calls on one.
"""

from __future__ import annotations

import argparse
import statistics
import time
import types
import warnings
from unittest import mock

import numpy as np
import pandas as pd

import varscreen
from varscreen import _core


def timed(call, repeats: int, clock=time.perf_counter) -> list[float]:
    times = []
    for _ in range(repeats):
        start = clock()
        call()
        times.append(clock() - start)
    return times


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeats", type=int, default=300)
    parser.add_argument("--data-sets", type=int, default=1000)
    args = parser.parse_args()
    rng = np.random.default_rng(1)

    frame = pd.DataFrame(rng.normal(size=(500, 20)), columns=[f"v{j}" for j in range(20)])
    values = frame.to_numpy()
    core = timed(lambda: _core.screen(values, 3), args.repeats)
    package = timed(lambda: varscreen.screen(frame, 3).ranking, args.repeats)
    core_median, package_median = statistics.median(core), statistics.median(package)
    print(f"500 x 20, 3 clusters: module call {core_median * 1e3:.3f} ms (median of {args.repeats}), "
          f"screen(DataFrame) + ranking {package_median * 1e3:.3f} ms")
    print(f"  overhead: median {(package_median - core_median) * 1e6:.0f} us, "
          f"min {(min(package) - min(core)) * 1e6:.0f} us")
    # The same overhead without the screening's own time, whose spread on a
    # busy machine hides it: the whole public call, with the module's
    # screening replaced by a copy of its result for these data.
    raw = _core.screen(values, 3)
    module = types.SimpleNamespace(screen=lambda *_, **__: dict(raw), ScreeningRefused=_core.ScreeningRefused)

    def layer_only() -> None:
        with mock.patch.object(varscreen._screen, "_core", module):
            _ = varscreen.screen(frame, 3).ranking

    layer = timed(layer_only, args.repeats * 10)
    # Processor time of this thread: what the layer costs when other work
    # shares the cores and stretches the wall clock.
    layer_cpu = timed(layer_only, args.repeats * 10, time.thread_time)
    print(f"  the layer alone (DataFrame in, ranking out): median {statistics.median(layer) * 1e6:.0f} us, "
          f"min {min(layer) * 1e6:.0f} us; processor time median {statistics.median(layer_cpu) * 1e6:.0f} us")

    sets = [rng.normal(size=(200, 10)) for _ in range(args.data_sets)]
    # Noise: every data set warns that nothing is beyond chance. The loop
    # leaves out the stability, which screen_many leaves out by default.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", varscreen.VarscreenWarning)
        start = time.perf_counter()
        one_by_one = [varscreen.screen(data, 3, stability=False) for data in sets]
        serial = time.perf_counter() - start
        start = time.perf_counter()
        many = varscreen.screen_many(sets, 3, n_jobs=2)
        parallel = time.perf_counter() - start
    assert all(a.ranking.equals(b.ranking) for a, b in zip(one_by_one, many))
    print(f"{args.data_sets} data sets of 200 x 10: screen() loop {serial:.2f} s, "
          f"screen_many(n_jobs=2) {parallel:.2f} s ({serial / parallel:.2f}x, "
          f"{args.data_sets / parallel:.0f} data sets/s)")


if __name__ == "__main__":
    main()
