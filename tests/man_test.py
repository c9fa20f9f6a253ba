# SPDX-License-Identifier: MIT
"""The man pages render without a single warning, with every section.

Usage: man_test.py PAGE...
"""

import shutil
import subprocess
import sys
import unittest

from program import ARGUMENTS, require_tools

PAGES = []
SECTIONS = {
    "en": ["NAME", "SYNOPSIS", "DESCRIPTION", "COMPARISON", "INPUT", "OUTPUT", "EXIT STATUS", "FILES", "EXAMPLES",
           "NOTES"],
    "de": ["BEZEICHNUNG", "\u00dcBERSICHT", "BESCHREIBUNG", "VERGLEICH", "EINGABE", "AUSGABE", "EXIT-STATUS",
           "DATEIEN", "BEISPIELE", "ANMERKUNGEN"],
}


class ManTest(unittest.TestCase):
    def test_pages_render_without_warnings(self):
        for page in PAGES:
            with self.subTest(page):
                done = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stderr), (0, ""))

    @unittest.skipUnless(shutil.which("mandoc"), "needs mandoc, which this machine lacks")
    def test_mandoc_finds_nothing_to_mend(self):
        for page in PAGES:
            with self.subTest(page):
                done = subprocess.run(["mandoc", "-Tlint", "-W", "all", page], capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_pages_have_every_section(self):
        for page in PAGES:
            with self.subTest(page):
                text = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", page], capture_output=True,
                                      text=True, check=True).stdout
                headings = [line for line in text.splitlines() if line and not line[0].isspace()]
                language = "de" if "/de/" in page else "en"
                for section in SECTIONS[language]:
                    self.assertIn(section, headings)


if __name__ == "__main__":
    require_tools("groff")
    PAGES = ARGUMENTS
    unittest.main(argv=sys.argv[:1], verbosity=2)
