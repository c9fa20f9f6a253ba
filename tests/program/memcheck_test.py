# SPDX-License-Identifier: MIT
"""The real program under valgrind's memcheck, on a few inputs that take
every path that input through a pipe can take: each verdict, long words and
lines, text longer than a raw read, carriage returns, a Ctrl-Z, zero bytes,
and input that ends early.

Usage: memcheck_test.py -- [EMULATOR...] PROGRAM
"""

import sys
import unittest

from ctest_script import command_line, emulated, require_tools, skip
from running import run_in_session
from screen_texts import FIRST_GREATER, IDENTICAL, SECOND_GREATER, transcript
from time_limits import seconds

_, PROGRAM = command_line()

# A raw read takes at most 64 KiB: a run of more bytes takes two reads at least.
LONGER_THAN_A_READ = 70_000

CASES = [
    ("first word greater", b"Haus\nHand\n\n", transcript(FIRST_GREATER, 3)),
    ("identical words", b"Haus\nHaus\n\n", transcript(IDENTICAL)),
    ("long words and a long line", b"x" * 40 + b"\ny " + b"z" * 100 + b"\n\n", transcript(SECOND_GREATER, 1)),
    ("input ends in the first word", b"\xf6l", transcript(SECOND_GREATER, 1)),
    ("empty input", b"", transcript(IDENTICAL)),
    ("carriage returns, inside a word too", b"Ha\rus\r\nHand\r\n\r\n", transcript(FIRST_GREATER, 3)),
    ("a Ctrl-Z cuts the input in a word", b"Haus\nHa\x1and\n\n", transcript(FIRST_GREATER, 3)),
    # The zero byte after "Ha" ends the first word and begins the second.
    ("a zero byte ends a word", b"Ha\0us\n\n", transcript(FIRST_GREATER, 1)),
    ("a word begins with a zero byte", b"\0a\nHaus\n\n", transcript(SECOND_GREATER, 1)),
    ("a word and a line longer than a raw read",
     b"Haus\n" + b"a" * LONGER_THAN_A_READ + b" " + b"z" * LONGER_THAN_A_READ + b"\n\n", transcript(SECOND_GREATER, 1)),
    # Twice as many carriage returns hold a read of them alone, which leaves
    # no text, and the next read follows.
    ("white space and carriage returns longer than a raw read, then a Ctrl-Z",
     b" " * LONGER_THAN_A_READ + b"Haus\r\n" + b"\r" * (2 * LONGER_THAN_A_READ) + b"Hand\r\n\x1a\r\n",
     transcript(FIRST_GREATER, 3)),
]


class MemcheckTest(unittest.TestCase):
    def test_memcheck_finds_nothing(self):
        for name, stdin_bytes, expected in CASES:
            with self.subTest(name):
                # With -q, valgrind writes to standard error only what it finds.
                done = run_in_session(["valgrind", "-q", "--error-exitcode=99", "--leak-check=full", *PROGRAM],
                                      input=stdin_bytes, capture_output=True, timeout=seconds(120))
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, expected, b""))


if __name__ == "__main__":
    if emulated(PROGRAM):
        skip("valgrind here checks programs of this machine only; under the emulator it would check the emulator")
    require_tools("valgrind")
    unittest.main(argv=sys.argv[:1], verbosity=2)
