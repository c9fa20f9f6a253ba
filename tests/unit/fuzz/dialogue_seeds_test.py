# SPDX-License-Identifier: MIT
"""The dialogue fuzz target's seeds, as checked in, are what their script,
corpus/dialogue_cases.py, writes from its cases: file for file, byte for
byte.

Usage: dialogue_seeds_test.py
"""

import os
import sys
import unittest

from folders import folder_contents, temporary_folder
from running import run_tool
from sources import SOURCE
from time_limits import seconds

CORPUS = os.path.join(SOURCE, "tests", "unit", "fuzz", "corpus")
CHECKED_IN = os.path.join(CORPUS, "dialogue")


class SeedsTest(unittest.TestCase):
    def test_the_checked_in_seeds_are_what_the_script_writes(self):
        written = os.path.join(temporary_folder(self), "dialogue")
        run_tool([sys.executable, os.path.join(CORPUS, "dialogue_cases.py"), written], timeout=seconds(60))
        self.assertEqual(folder_contents(CHECKED_IN), folder_contents(written),
                         "the checked-in seeds are not what the script writes: run it without a folder")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
