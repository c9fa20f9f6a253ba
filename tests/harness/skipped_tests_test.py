# SPDX-License-Identifier: MIT
"""What ./dev test's last lines say of the presets' skips
(tests/support/skipped_tests.py), on small results of CTest's: a test not
run, with a reason and without; a skipped test and subtest of a unittest
script; a build folder without results; a cross-built folder, whose
CMakeCache.txt names a toolchain file. And the same skips read from a real
CTest run's log and summary, as a distribution's build leaves them.

Usage: skipped_tests_test.py -- PROGRAM
"""

import os
import shutil
import subprocess
import sys
import unittest
from xml.sax.saxutils import escape

import skipped_tests
from test_folders import temporary_folder

SCRIPT = skipped_tests.__file__

PASSED = ("dialogue_test", "run", "test_a (__main__.T.test_a) ... ok\n")
NOT_RUN = ("luit_test", "notrun", "skipped: needs luit, which this machine lacks\n")
NOT_RUN_SILENTLY = ("elf_test", "notrun", "")
SKIPPED_INSIDE = ("release_test", "run",
                  "test_a_release (__main__.ReleaseTest.test_a_release) (user='nobody') ... skipped "
                  "'building as another user needs root'\n"
                  "test_lintian (__main__.ReleaseTest.test_lintian) ... skipped \"needs lintian's 'pedantic'\"\n"
                  "test_the_artifacts (__main__.ReleaseTest.test_the_artifacts) ... ok\n")
SKIPPED_LINES = ["release_test: test_a_release (user='nobody'): building as another user needs root",
                 "release_test: test_lintian: needs lintian's 'pedantic'"]
UNDER_EMULATOR = ("memcheck_test", "notrun", "skipped: valgrind would check the emulator\n")


def ci_verdict(native):
    """The last line, for a run of this user's that skipped native tests in the builds for this machine."""
    return (f"This run tested less than CI: {native} skipped in the builds for this machine, where CI skips "
            "nothing" + ("; CI runs as root, this run did not." if os.geteuid() != 0 else "."))


class SkippedTestsTest(unittest.TestCase):
    def build_folder(self, place, name, cases=None, toolchain=None):
        """A build folder with CTest's results of the cases (none: no results) and a cache."""
        folder = os.path.join(place, "build", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "CMakeCache.txt"), "w") as file:
            file.write("CMAKE_BUILD_TYPE:STRING=Release\n")
            if toolchain:
                file.write(f"CMAKE_TOOLCHAIN_FILE:FILEPATH={toolchain}\n")
        if cases is not None:
            with open(os.path.join(folder, skipped_tests.RESULTS), "w") as file:
                file.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)">\n')
                for test, status, output in cases:
                    file.write(f'<testcase name="{test}" classname="{test}" status="{status}">'
                               f"<system-out>{escape(output)}</system-out></testcase>\n")
                file.write("</testsuite>\n")

    def test_what_the_lines_say(self):
        for name, folders, said in (
                ("nothing skipped", [("release", [PASSED], None)],
                 ["Nothing.", "This run tested all that CI tests."]),
                ("a test not run, with a reason and without",
                 [("release", [PASSED, NOT_RUN, NOT_RUN_SILENTLY], None)],
                 ["release: luit_test: needs luit, which this machine lacks", "release: elf_test: no reason given",
                  ci_verdict(2)]),
                ("a skipped test and subtest", [("clang", [SKIPPED_INSIDE], None)],
                 [f"clang: {line}" for line in SKIPPED_LINES] + [ci_verdict(2)]),
                ("no results", [("release", [PASSED], None), ("libcxx", None, None)],
                 ["build/libcxx: no results, junit.xml is missing", ci_verdict(1)]),
                ("cross-built only", [("s390x", [PASSED, UNDER_EMULATOR], "cmake/s390x.cmake")],
                 ["s390x: memcheck_test: valgrind would check the emulator",
                  "1 of these are cross-built programs' and skip in every run, CI's too.",
                  "This run tested all that CI tests."]),
                ("cross-built and native", [("release", [NOT_RUN], None),
                                            ("aarch64", [UNDER_EMULATOR, SKIPPED_INSIDE], "cmake/aarch64.cmake")],
                 ["release: luit_test: needs luit, which this machine lacks",
                  "aarch64: memcheck_test: valgrind would check the emulator",
                  *[f"aarch64: {line}" for line in SKIPPED_LINES],
                  "3 of these are cross-built programs' and skip in every run, CI's too.", ci_verdict(1)]),
        ):
            with self.subTest(name):
                place = temporary_folder(self)
                for folder, cases, toolchain in folders:
                    self.build_folder(place, folder, cases, toolchain)
                done = subprocess.run([sys.executable, SCRIPT, *(f"build/{folder}" for folder, _, _ in folders)],
                                      cwd=place, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout.splitlines(), ["== skipped", *said])


    @unittest.skipIf(shutil.which("ctest") is None, "needs ctest, which this machine lacks")
    def test_the_log_and_summary_of_a_ctest_run(self):
        # CTest's own test file, without a project to configure: each case a
        # test that prints its output, given as it is in a bracket argument;
        # the one not run exits with the skip code.
        folder = temporary_folder(self)
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as file:
            for test, status, output in (PASSED, NOT_RUN, SKIPPED_INSIDE):
                file.write(f"add_test({test} sh -c [=[printf %s \"$0\"; exit $1]=] [=[{output}]=] "
                           f"{0 if status == 'run' else 77})\n"
                           f"set_tests_properties({test} PROPERTIES SKIP_RETURN_CODE 77)\n")
        done = subprocess.run(["ctest"], cwd=folder, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(folder, "Testing", "Temporary", "LastTest.log")) as file:
            found = list(skipped_tests.skipped_in_log(file.read(), done.stdout))
        self.assertEqual(sorted(f"{test}: {why}" for test, why in found),
                         sorted(["luit_test: needs luit, which this machine lacks", *SKIPPED_LINES]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
