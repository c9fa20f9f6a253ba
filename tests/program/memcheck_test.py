# SPDX-License-Identifier: MIT
"""The real program under valgrind's memcheck, on a few inputs that take
every path: each verdict, long words and lines, and input that ends early.

Usage: memcheck_test.py -- [EMULATOR...] PROGRAM
"""

import sys
import unittest

from running import run_command
from screen_texts import FIRST_GREATER, IDENTICAL, SECOND_GREATER, transcript
from test_script import command_line, emulated, require_tools, skip
from time_limits import seconds

_, PROGRAM = command_line()

CASES = [
    (b"Haus\nHand\n\n", transcript(FIRST_GREATER, 3)),
    (b"Haus\nHaus\n\n", transcript(IDENTICAL)),
    (b"x" * 40 + b"\ny " + b"z" * 100 + b"\n\n", transcript(SECOND_GREATER, 1)),
    (b"\xf6l", transcript(SECOND_GREATER, 1)),
    (b"", transcript(IDENTICAL)),
]


class MemcheckTest(unittest.TestCase):
    def test_memcheck_finds_nothing(self):
        for stdin_bytes, expected in CASES:
            with self.subTest(stdin_bytes[:20]):
                # With -q, valgrind writes to standard error only what it finds.
                done = run_command(["valgrind", "-q", "--error-exitcode=99", "--leak-check=full", *PROGRAM],
                                   input=stdin_bytes, capture_output=True, timeout=seconds(120))
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, expected, b""))


if __name__ == "__main__":
    if emulated(PROGRAM):
        skip("valgrind here checks programs of this machine only; under the emulator it would check the emulator")
    require_tools("valgrind")
    unittest.main(argv=sys.argv[:1], verbosity=2)
