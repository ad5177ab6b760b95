"""What the Python layer costs over the library, and screen_many's throughput.

    PYTHONPATH=build-full/python/package /usr/bin/python3 python/bench/overhead.py

1. A 500 x 20 DataFrame: varscreen.screen(df, 3) followed by reading
   res.ranking, against the module's own call on the same float64 array
   (the library's screening plus the conversion of its vectors). The
   difference is the Python layer's overhead.
2. 1,000 data sets of 200 x 10 through screen_many on 2 threads, against
   a loop of screen() calls on one.
"""

from __future__ import annotations

import argparse
import statistics
import time

import numpy as np
import pandas as pd

import varscreen
from varscreen import _core


def timed(call, repeats: int) -> list[float]:
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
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
    # busy machine hides it: the layer's work around one module call.
    raw = _core.screen(values, 3)
    options = varscreen._options.options_of("method", False, False)

    def layer_only() -> None:
        table = varscreen._input.as_table(frame)
        varscreen._options.threads_of(None)
        options.keywords()
        _ = varscreen.ScreenResult(dict(raw), table).ranking

    layer = timed(layer_only, args.repeats * 10)
    print(f"  the layer alone (DataFrame in, ranking out): median {statistics.median(layer) * 1e6:.0f} us, "
          f"min {min(layer) * 1e6:.0f} us")

    sets = [rng.normal(size=(200, 10)) for _ in range(args.data_sets)]
    start = time.perf_counter()
    one_by_one = [varscreen.screen(data, 3) for data in sets]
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
