# SPDX-License-Identifier: MIT
"""The Windows ZIP as a Windows user gets it: one folder with the stripped
program, carrying its version, and plain-text documents with CRLF line ends;
the unpacked program runs the whole transcript table.

Usage: zip_test.py BUILD_FOLDER OBJDUMP -- EMULATOR... PROGRAM
"""

import os
import sys
import unittest
import zipfile

from ctest_script import command_line
from folders import temporary_folder
from release_layout import WINDOWS_FILES, release_files, windows_folder
from running import run_program, run_tool
from screen_texts import DIALOGUES, transcript
from sources import SOURCE, built_version

ARGUMENTS, PROGRAM = command_line()
BUILD, OBJDUMP = os.path.abspath(ARGUMENTS[0]), ARGUMENTS[1]
BUILT_VERSION = built_version(SOURCE)
WINDOWS_ZIP, WINDOWS_FOLDER = release_files(BUILT_VERSION)["windows"], windows_folder(BUILT_VERSION)


class ZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = temporary_folder(cls)
        run_tool(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", folder])
        cls.zip_path = os.path.join(folder, WINDOWS_ZIP)
        with zipfile.ZipFile(cls.zip_path) as archive:
            archive.extractall(folder)
            cls.names = sorted(archive.namelist())
        cls.unpacked = os.path.join(folder, WINDOWS_FOLDER)

    def test_one_folder_with_the_program_and_two_documents(self):
        self.assertEqual(self.names, [WINDOWS_FOLDER + name for name in WINDOWS_FILES])

    def test_documents_are_plain_text_with_crlf_line_ends(self):
        for name in ("LICENSE.txt", "README.txt"):
            with self.subTest(name), open(os.path.join(self.unpacked, name), "rb") as file:
                text = file.read()
                self.assertTrue(text.isascii())
                self.assertGreater(text.count(b"\r\n"), 10)
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"))
        with open(os.path.join(self.unpacked, "README.txt"), "rb") as file:
            self.assertIn(f"Version {BUILT_VERSION}".encode(), file.read())

    def test_the_program_is_stripped_and_carries_its_version(self):
        program = os.path.join(self.unpacked, "stringvergleich.exe")
        sections = run_tool([OBJDUMP, "-h", program], text=True).stdout
        self.assertNotIn(".debug", sections)
        self.assertIn(".rsrc", sections)
        with open(program, "rb") as file:
            image = file.read()
        # The version resource's strings are UTF-16.
        for text in ("FileVersion", "ProductVersion", BUILT_VERSION, "ProductName", "LegalCopyright",
                     "the stringvergleich authors"):
            self.assertIn(text.encode("utf-16-le"), image, text)

    def test_the_unpacked_program_runs_the_transcript_table(self):
        program = [*PROGRAM[:-1], os.path.join(self.unpacked, "stringvergleich.exe")]
        for name, stdin_bytes, result, position in DIALOGUES:
            with self.subTest(name):
                self.assertEqual(run_program(stdin_bytes, program=program), (0, transcript(result, position), b""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
