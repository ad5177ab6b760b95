"""Runs pytest for ctest: exit code 5 (no test collected) is a failure."""

import sys

import pytest

code = pytest.main(sys.argv[1:])
if code == pytest.ExitCode.NO_TESTS_COLLECTED:
    print("run_pytest: no test was collected", file=sys.stderr)
    sys.exit(1)
sys.exit(int(code))
