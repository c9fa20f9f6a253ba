# SPDX-License-Identifier: MIT
"""A lintian run that checked nothing fails the test that asked for it:
here lintian is given a file that is no Debian package, says so, and exits
with the status of a package with errors, naming none.

Usage: lintian_test.py
"""

import os
import sys
import unittest

from ctest_script import require_tools
from folders import temporary_folder
from lintian import lintian_complaints


class LintianTest(unittest.TestCase):
    def test_a_lintian_that_checked_nothing_fails(self):
        package = os.path.join(temporary_folder(self), "stringvergleich_1.0-1_amd64.deb")
        with open(package, "w") as file:
            file.write("no package\n")
        with self.assertRaisesRegex(AssertionError, "lintian failed with status 1, having checked nothing"):
            lintian_complaints(package)


if __name__ == "__main__":
    require_tools("lintian")
    unittest.main(argv=sys.argv[:1], verbosity=2)
