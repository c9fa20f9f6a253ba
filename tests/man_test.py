# SPDX-License-Identifier: MIT
"""The man pages render without a single warning, with every section, and
the commands their examples give do what the pages say, run as written.

Usage: man_test.py PAGE... -- [EMULATOR...] PROGRAM
"""

import os
import shlex
import shutil
import subprocess
import sys
import unittest

from program import ARGUMENTS, PROGRAM, require_tools, seconds, temporary_folder
from transcript import FIRST_GREATER, transcript

# What the examples' commands leave: standard output, or the file it goes to.
# The interactive example is given the words Haus and Hand.
EXAMPLE_RESULTS = {
    "stringvergleich": ("", transcript(FIRST_GREATER, 3)),
    "printf 'apfel\\nBirne\\n\\n' | stringvergleich > result.txt": ("result.txt", transcript(FIRST_GREATER, 1)),
    "printf 'apfel\\nBirne\\n\\n' | stringvergleich > ergebnis.txt": ("ergebnis.txt", transcript(FIRST_GREATER, 1)),
}


def rendered(page):
    return subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", page], capture_output=True, text=True,
                          check=True).stdout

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
                text = rendered(page)
                headings = [line for line in text.splitlines() if line and not line[0].isspace()]
                language = "de" if "/de/" in page else "en"
                for section in SECTIONS[language]:
                    self.assertIn(section, headings)

    def test_plain_ascii_writes_umlauts_as_two_letters(self):
        # Not "drucken", which is another word.
        for page in PAGES:
            with self.subTest(page):
                text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", page], capture_output=True, text=True,
                                      check=True, env={**os.environ, "LC_ALL": "C"}).stdout
                self.assertIn("Zum beenden Return druecken...", text)
                self.assertNotIn("drucken", text)

    def test_the_examples_do_what_the_pages_say(self):
        # The program on PATH as the examples name it, behind the emulator where there is one.
        tools = temporary_folder(self)
        with open(os.path.join(tools, "stringvergleich"), "w") as wrapper:
            wrapper.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part) for part in PROGRAM) + ' "$@"\n')
        os.chmod(os.path.join(tools, "stringvergleich"), 0o755)
        for page in PAGES:
            commands = [line.strip()[2:] for line in rendered(page).splitlines() if line.strip().startswith("$ ")]
            self.assertEqual(len(commands), 2, page)
            for command in commands:
                with self.subTest(page=page, command=command):
                    self.assertIn(command, EXAMPLE_RESULTS)
                    folder = temporary_folder(self)
                    done = subprocess.run(["sh", "-c", command], cwd=folder, input=b"Haus\nHand\n\n",
                                          capture_output=True, timeout=seconds(30),
                                          env={**os.environ, "PATH": tools + os.pathsep + os.environ["PATH"]})
                    result_file, expected = EXAMPLE_RESULTS[command]
                    if result_file:
                        with open(os.path.join(folder, result_file), "rb") as file:
                            self.assertEqual((done.returncode, file.read()), (0, expected))
                    else:
                        self.assertEqual((done.returncode, done.stdout), (0, expected))


if __name__ == "__main__":
    require_tools("groff")
    PAGES = ARGUMENTS
    unittest.main(argv=sys.argv[:1], verbosity=2)
