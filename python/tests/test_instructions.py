"""The imported module holds no fused multiply-add: every sum is rounded on its own."""

from __future__ import annotations

import platform
import re
import shutil
import subprocess

import pytest

import varscreen._core


@pytest.mark.skipif(platform.machine() not in ("x86_64", "AMD64"), reason="x86 instruction names")
def test_no_fused_multiply_add_in_the_module():
    objdump = shutil.which("objdump")
    assert objdump, "objdump (binutils) is needed"
    listing = subprocess.run([objdump, "-d", varscreen._core.__file__], capture_output=True, text=True, check=True)
    assert "vaddsd" in listing.stdout or "addsd" in listing.stdout  # the listing is of real code
    fused = re.findall(r"vfmadd|vfmsub|vfnmadd|vfnmsub", listing.stdout)
    assert not fused, f"{len(fused)} fused multiply-add instructions in {varscreen._core.__file__}"
