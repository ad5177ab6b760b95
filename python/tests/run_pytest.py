"""Runs pytest for ctest: exit code 5 (no test collected) is a failure."""

import sys

import pytest


def main() -> int:
    code = pytest.main(sys.argv[1:])
    if code == pytest.ExitCode.NO_TESTS_COLLECTED:
        print("run_pytest: no test was collected", file=sys.stderr)
        return 1
    return int(code)


# Dask's worker processes start by importing this file again (spawn): only
# the script itself may run the tests.
if __name__ == "__main__":
    sys.exit(main())
