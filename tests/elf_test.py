# SPDX-License-Identifier: MIT
"""The built program is hardened and loads only the C library.

Usage: elf_test.py -- [EMULATOR...] PROGRAM
"""

import re
import subprocess
import sys
import unittest

from program import PROGRAM_FILE


def readelf(option):
    return subprocess.run(["readelf", "-W", option, PROGRAM_FILE], capture_output=True, text=True, check=True).stdout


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
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d"))
        self.assertEqual([name for name in needed if not name.startswith("libc.so")], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
