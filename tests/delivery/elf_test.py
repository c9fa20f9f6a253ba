# SPDX-License-Identifier: MIT
"""The built program is hardened and loads only the C library (and what the
machine's ABI adds to it).

Usage: elf_test.py -- [EMULATOR...] PROGRAM
"""

import re
import sys
import unittest

from ctest_script import command_line, require_tools, skip
from running import run_tool

# What the program may load, by machine: the C library, and on aarch64 the
# dynamic loader too, which holds the stack protector's guard value there.
MAY_NEED = {
    "Advanced Micro Devices X86-64": {"libc.so.6"},
    "Intel 80386": {"libc.so.6"},
    "IBM S/390": {"libc.so.6"},
    "AArch64": {"libc.so.6", "ld-linux-aarch64.so.1"},
}

PROGRAM_FILE = command_line()[1][-1]


def readelf(option):
    return run_tool(["readelf", "-W", option, PROGRAM_FILE], text=True).stdout


class ElfTest(unittest.TestCase):
    def test_position_independent_executable(self):
        self.assertRegex(readelf("-h"), r"Type:\s+DYN")

    def test_relocations_resolved_at_start_and_then_read_only(self):
        dynamic = readelf("-d")
        self.assertRegex(dynamic, r"\(FLAGS\)\s+.*BIND_NOW|\(FLAGS_1\)\s+.*\bNOW\b")
        self.assertRegex(readelf("-l"), re.compile(r"^\s*GNU_RELRO\s", re.MULTILINE))

    def test_stack_not_executable(self):
        segment = re.search(r"^\s*GNU_STACK\s.*$", readelf("-l"), re.MULTILINE)
        self.assertIsNotNone(segment, "no GNU_STACK segment")
        flags = segment.group(0).split()[-2]
        self.assertNotIn("E", flags)

    def test_loads_no_library_but_the_c_library(self):
        machine = re.search(r"Machine:\s+(.*)", readelf("-h")).group(1).strip()
        self.assertIn(machine, MAY_NEED, "a machine this test does not know")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d"))
        self.assertIn("libc.so.6", needed)
        self.assertEqual(sorted(set(needed) - MAY_NEED[machine]), [])


if __name__ == "__main__":
    with open(PROGRAM_FILE, "rb") as program:
        if program.read(4) != b"\x7fELF":
            skip("the program is no ELF file")
    require_tools("readelf")
    unittest.main(argv=sys.argv[:1], verbosity=2)
