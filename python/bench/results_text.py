"""The text forms of a wide result: repr, _repr_html_ and summary() at
200 objects x 5,000 variables (12.5 million pairs), and to_dict() without
the agreement matrix and the labels.

    PYTHONPATH=build-full/python/package /usr/bin/python3 python/bench/results_text.py

Each form should take well under 50 ms; the screening itself (seconds) is
timed once for scale.
"""

from __future__ import annotations

import argparse
import statistics
import time

import numpy as np

import varscreen


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--objects", type=int, default=200)
    parser.add_argument("--variables", type=int, default=5_000)
    parser.add_argument("--repeats", type=int, default=20)
    args = parser.parse_args()
    rng = np.random.default_rng(1)
    group = rng.integers(0, 3, args.objects)
    data = rng.normal(size=(args.objects, args.variables))
    data[:, :20] += 4.0 * group[:, None]

    start = time.perf_counter()
    result = varscreen.screen(data, 3, n_jobs=-1)
    print(f"screening {args.objects} x {args.variables}: {time.perf_counter() - start:.2f} s")

    fields = [f for f in varscreen.JSON_FIELDS if f not in ("agreement", "labels")]
    forms = {
        "repr": lambda: repr(result),
        "_repr_html_": result._repr_html_,
        "summary": lambda: result.summary().as_text(),
        "to_dict(fields without agreement, labels)": lambda: result.to_dict(fields=fields),
    }
    for name, form in forms.items():
        times = []
        for _ in range(args.repeats):
            start = time.perf_counter()
            text = form()
            times.append(time.perf_counter() - start)
        size = len(text) if isinstance(text, str) else len(str(text))
        print(f"{name}: median {statistics.median(times) * 1e3:.2f} ms, min {min(times) * 1e3:.2f} ms "
              f"({size} characters)")


if __name__ == "__main__":
    main()
