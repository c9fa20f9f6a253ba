# SPDX-License-Identifier: MIT
"""write_format's format, fenced as the program is compiled: a format that
lacks its "%d", and one that holds two, each stops the build of the file
that gives it, and the compiler's error names the check.

Usage: format_fence_test.py CMAKE BUILD_FOLDER TARGET...
"""

import sys
import unittest

from ctest_script import command_line
from running import run_in_session
from time_limits import seconds

(CMAKE, BUILD_FOLDER, *TARGETS), _ = command_line()
CHECK = "format_must_hold_one_percent_d"


class FormatFenceTest(unittest.TestCase):
    def test_a_format_without_one_percent_d_stops_the_build(self):
        for target in TARGETS:
            with self.subTest(target):
                done = run_in_session([CMAKE, "--build", BUILD_FOLDER, "--target", target],
                                      capture_output=True, text=True, timeout=seconds(300))
                self.assertNotEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertIn(CHECK, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
