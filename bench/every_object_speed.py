#!/usr/bin/python3
"""Every object screened, beside numpy's column sort of the same table.

For each size and each kind of column (plain N(0,1), N(0,1) rounded to one
decimal, 1e6 + N(0,1)), writes the table column-major to a scratch file,
times numpy's sort of its columns (the fastest of three) and runs
every_object_speed on it, which times the library's call with every object
a working object and takes the call's peak memory over its input. Run on
an idle machine; prints one row a case.

    bench/every_object_speed.py BUILD/bench/every_object_speed [--sizes small|all]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

# rows, columns, clusters, threads
SIZES = {
    "small": [(10_000, 20, 20, 1)],
    "all": [(10_000, 20, 20, 1), (1_000_000, 20, 10, 2), (10_000_000, 5, 5, 2)],
}


def table(kind, rows, columns, seed):
    values = np.random.default_rng(seed).standard_normal((rows, columns))
    if kind == "rounded":
        values = np.round(values, 1)
    elif kind == "offset":
        values = values + 1e6
    return np.asarray(values, order="F")


def numpy_sort_seconds(values):
    fastest = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        np.sort(values, axis=0)
        fastest = min(fastest, time.perf_counter() - start)
    return fastest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the built every_object_speed")
    parser.add_argument("--sizes", choices=sorted(SIZES), default="small")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    print(f"{'rows':>10} {'cols':>4} {'k':>3} {'thr':>3} {'kind':>8} {'library s':>10} "
          f"{'numpy s':>9} {'ratio':>7} {'peak/input':>10}")
    failed = False
    for rows, columns, clusters, threads in SIZES[args.sizes]:
        for seed, kind in enumerate(["plain", "rounded", "offset"]):
            values = table(kind, rows, columns, seed)
            sort_seconds = numpy_sort_seconds(values)
            with tempfile.NamedTemporaryFile(suffix=".f64") as scratch:
                values.T.tofile(scratch.name)  # column after column
                del values
                run = subprocess.run([args.program, scratch.name, str(rows), str(columns), str(clusters),
                                      str(threads), str(args.repeats)], capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{rows:>10} {columns:>4} {clusters:>3} {threads:>3} {kind:>8}  {run.stderr.strip()}")
                failed = True
                continue
            seconds, peak, working = run.stdout.split()
            print(f"{rows:>10} {columns:>4} {clusters:>3} {threads:>3} {kind:>8} {float(seconds):>10.4f} "
                  f"{sort_seconds:>9.4f} {float(seconds) / sort_seconds:>7.1f} {float(peak):>10.2f}"
                  + ("" if int(working) == rows else f"  ({working} working objects)"))
            sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
