#!/usr/bin/python3
"""Writes src/varscreen/run_order.txt: the functions of the batch program in
the order in which its runs first execute them, for the linker to lay them
out side by side (see the batch program's link in CMakeLists.txt).

    bench/write_run_order.py BUILD_DIR

BUILD_DIR holds a bench build (the batch program and first_executed). Each
run of a few generated data sets is traced instruction by instruction, the
addresses are named with nm, and the functions are listed in the order of
their first execution over the runs. The list only lays the code out: a
function missing from it (a stale list, another processor's vector
routines) costs a page fault, never a result.
"""

import bisect
import os
import random
import subprocess
import sys
import tempfile

# (objects, variables, clusters, values): the shortest run, a screening of
# continuous values with every cluster, one of whole-number answers, and a
# file large enough to be drawn from.
DATA_SETS = [
    (3, 2, 2, "continuous"),
    (100, 4, 20, "continuous"),
    (100, 3, 5, "likert"),
    (600, 2, 3, "continuous"),
]


def clusdat_text(nobj, nvar, ncl, values, rng):
    lines = [f"{nobj} {nvar} {ncl}"]
    for _ in range(nobj):
        if values == "likert":
            row = [str(rng.randint(1, 5)) for _ in range(nvar)]
        else:
            row = ["%.17g" % (rng.random() * 100.0) for _ in range(nvar)]
        lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


def code_symbols(program):
    """(address, name) of the program's functions, by address."""
    listing = subprocess.run(["nm", "-n", "--defined-only", program], check=True, capture_output=True, text=True)
    symbols = []
    for line in listing.stdout.splitlines():
        fields = line.split(maxsplit=2)
        if len(fields) == 3 and fields[1] in "tTwW":
            symbols.append((int(fields[0], 16), fields[2]))
    return symbols


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: write_run_order.py BUILD_DIR")
    build = os.path.abspath(sys.argv[1])
    program = os.path.join(build, "varscreen")
    tracer = os.path.join(build, "bench", "first_executed")
    symbols = code_symbols(program)
    addresses = [address for address, _ in symbols]
    rng = random.Random(20261218)
    order = []
    listed = set()
    for nobj, nvar, ncl, values in DATA_SETS:
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "CLUSDAT"), "w") as clusdat:
                clusdat.write(clusdat_text(nobj, nvar, ncl, values, rng))
            trace = subprocess.run([tracer, program], cwd=directory, check=True, capture_output=True, text=True)
        for line in trace.stdout.split():
            at = bisect.bisect_right(addresses, int(line, 16)) - 1
            name = symbols[at][1] if at >= 0 else None
            if name is not None and name not in listed:
                listed.add(name)
                order.append(name)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "varscreen", "run_order.txt")
    with open(target + ".new", "w") as out:
        out.write("# The batch program's functions in the order in which its runs first\n")
        out.write("# execute them, written by bench/write_run_order.py; the linker lays\n")
        out.write("# them out in this order, so that a run's code lies on few pages.\n")
        out.write("\n".join(order) + "\n")
    os.replace(target + ".new", target)
    print(f"{len(order)} functions")


if __name__ == "__main__":
    main()
