# SPDX-License-Identifier: MIT
"""The commands the tests' guide, tests/README.md, gives, run as written: a test
script run by hand, its helpers found as the command says; and a rare
failure chased with CTest, on a stand-in project of the real presets, with
the generator of the build that runs this test, whose test fails at its
third run.

Usage: tests_guide_test.py GENERATOR MAKE_PROGRAM -- [EMULATOR...] PROGRAM
"""

import os
import re
import shlex
import shutil
import sys
import unittest

import documents
from presets import write_presets
from running import run_command
from sources import SOURCE, source_text
from test_folders import temporary_folder, test_folder
from test_script import SKIPPED, command_line, without_ctest
from time_limits import seconds

(GENERATOR, MAKE_PROGRAM), PROGRAM = command_line()
GUIDE = source_text("tests", "README.md")
# The program as the command names it, in the release preset's build.
DOCUMENTED_PROGRAM = "build/release/stringvergleich"

# A test that fails at its third run, and one that never fails; each counts its runs in a file.
STAND_IN_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(stand_in LANGUAGES NONE)
enable_testing()
add_test(NAME cleanup_test
         COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/count.sh" "${CMAKE_CURRENT_BINARY_DIR}/cleanup runs" 3)
add_test(NAME other_test
         COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/count.sh" "${CMAKE_CURRENT_BINARY_DIR}/other runs" 0)
"""
COUNT = 'echo run >> "$1"; [ "$(wc -l < "$1")" -ne "$2" ]\n'


class TestsGuideTest(unittest.TestCase):
    def test_a_test_script_run_by_hand(self):
        command = documents.command(r"PYTHONPATH=\S+ python3 tests/\S+\.py .* -- " + re.escape(DOCUMENTED_PROGRAM),
                                 GUIDE)
        command = command.replace(DOCUMENTED_PROGRAM, " ".join(shlex.quote(part) for part in PROGRAM))
        before = os.listdir(test_folder())
        done = run_command(["sh", "-c", command], cwd=SOURCE, env=without_ctest(os.environ), capture_output=True,
                           text=True, timeout=seconds(300))
        if done.returncode == SKIPPED:
            self.skipTest(f"the script it runs skips here: {done.stdout.strip()}")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stderr, r"\nRan 1 test in .*\n\nOK\n")
        # The folder it made for itself, in the temporary folder it was given, has gone.
        self.assertEqual(os.listdir(test_folder()), before)

    # ctest comes with cmake.
    @unittest.skipIf(shutil.which("cmake") is None, "needs cmake on PATH, which this machine lacks")
    def test_a_rare_failure_chased(self):
        one, every = documents.block_after("To chase a failure", GUIDE)
        checkout = temporary_folder(self)
        write_presets(checkout, GENERATOR, MAKE_PROGRAM)
        with open(os.path.join(checkout, "CMakeLists.txt"), "w") as file:
            file.write(STAND_IN_PROJECT)
        with open(os.path.join(checkout, "count.sh"), "w") as file:
            file.write(COUNT)
        configure = ["cmake", "--preset", "release"]
        done = run_command(configure, cwd=checkout, capture_output=True, text=True, timeout=seconds(60))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        build = os.path.join(checkout, "build", "release")
        for command, runs in ((one, {"cleanup": 3}), (every, {"cleanup": 3, "other": 10})):
            with self.subTest(command):
                for test in ("cleanup", "other"):
                    if os.path.exists(os.path.join(build, f"{test} runs")):
                        os.remove(os.path.join(build, f"{test} runs"))
                done = run_command(["sh", "-c", command], cwd=checkout, capture_output=True, text=True,
                                   timeout=seconds(120))
                self.assertNotEqual(done.returncode, 0, done.stdout)
                self.assertIn("cleanup_test", done.stdout.split("The following tests FAILED:")[-1])
                for test, count in runs.items():
                    with open(os.path.join(build, f"{test} runs")) as file:
                        self.assertEqual(len(file.readlines()), count, test)
                if "other" not in runs:
                    self.assertFalse(os.path.exists(os.path.join(build, "other runs")), "other_test ran")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
