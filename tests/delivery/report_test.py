# SPDX-License-Identifier: MIT
"""./dev test's last lines, its report (tools/report.py), on small results of
CTest's. What the presets skipped: a test not run, with a reason and
without; a skipped test and subtest of a unittest script; a build folder
without results; a cross-built folder, whose CMakeCache.txt names a
toolchain file; the skips of a machine that a host made for the tests; and
the same skips read from a real CTest run's log and summary, as a
distribution's build leaves them. And how each step went: a preset whose
tests failed, with the steps after it not run; one that failed before its
tests, whose results are an earlier run's; one that failed after its tests
passed; a failed benchmark.

Usage: report_test.py
"""

import os
import subprocess
import sys
import time
import unittest
from xml.sax.saxutils import escape

from ctest_script import find_tool
from debian_releases import HOST_MAKES_MACHINES, HOSTS_MACHINE, why_no_release
from folders import temporary_folder
from sources import SOURCE

# The report is ./dev's, in tools/, beside what else ./dev runs.
sys.path.append(os.path.join(SOURCE, "tools"))
import report  # noqa: E402

SCRIPT = report.__file__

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
FAILED_TEST = ("fault_test", "fail", "AssertionError: 'Haus' != 'Hand'\n")
# CTest counts a test whose program is missing as failed, and junit.xml as not run.
MISSING_PROGRAM = ("text_io_test", "notrun", "Unable to find executable: build/clang/text_io_test\n")
# LastTestsFailed.log of a run where those two failed.
FAILED_LOG = "4:fault_test\n9:text_io_test\n"
# A step's start, before any fixture file is written, and its end.
START = int(time.time()) - 60
END = START + 65


def ci_verdict(native):
    """The last line, for a run of this user's that skipped native tests in the builds for this machine."""
    return (f"This run tested less than CI: {native} skipped in the builds for this machine, where CI skips "
            "nothing" + ("; CI runs as root, this run did not." if os.geteuid() != 0 else "."))


class TestReportTest(unittest.TestCase):
    def build_folder(self, place, name, cases=None, toolchain=None, failed=None, earlier=()):
        """A build folder with CTest's results of the cases (none: no results),
        its list of failed tests (none: no list) and a cache; those of its
        files named in earlier are an earlier run's, written before START."""
        folder = os.path.join(place, "build", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "CMakeCache.txt"), "w") as file:
            file.write("CMAKE_BUILD_TYPE:STRING=Release\n")
            if toolchain:
                file.write(f"CMAKE_TOOLCHAIN_FILE:FILEPATH={toolchain}\n")
        if cases is not None:
            with open(os.path.join(folder, report.RESULTS), "w") as file:
                file.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)">\n')
                for test, status, output in cases:
                    file.write(f'<testcase name="{test}" classname="{test}" status="{status}">'
                               f"<system-out>{escape(output)}</system-out></testcase>\n")
                file.write("</testsuite>\n")
        if failed is not None:
            os.makedirs(os.path.join(folder, os.path.dirname(report.FAILED)))
            with open(os.path.join(folder, report.FAILED), "w") as file:
                file.write(failed)
        for file in earlier:
            os.utime(os.path.join(folder, file), (START - 3600, START - 3600))

    def report(self, place, steps, environment=None):
        """The script's status and lines on the steps, run in the place."""
        arguments = [argument for step in steps for argument in (
            ("--not-run", step[0]) if len(step) == 1 else ("--ran", *step))]
        done = subprocess.run([sys.executable, SCRIPT, *arguments], cwd=place, capture_output=True, text=True,
                              env=environment)
        self.assertEqual(done.stderr, "")
        return done.returncode, done.stdout.splitlines()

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
                status, lines = self.report(place, [(folder, "passed", str(START), str(END), f"build/{folder}", "C")
                                                    for folder, _, _ in folders])
                self.assertEqual(status, 0, lines)
                self.assertEqual(lines, ["== results",
                                         *(f"{folder}: passed, 1 min 5 s, locale C" for folder, _, _ in folders),
                                         "== skipped", *said])

    def test_a_run_that_failed(self):
        # release passed and clang failed, in each way; what comes after did
        # not run. Only what ran is asked for its skips.
        ran = ("release", "passed", str(START), str(START + 7), "build/release", "de_DE.UTF-8")
        after = [("libcxx",), ("quick benchmark",)]
        table = ["== results", "release: passed, 7 s, locale de_DE.UTF-8", "clang: failed, 1 min 5 s, locale C",
                 "libcxx: not run", "quick benchmark: not run"]
        said_of_release = ["release: luit_test: needs luit, which this machine lacks"]
        less = "This run tested less than CI: clang failed, and what came after it did not run; "
        for name, clang, said in (
                ("in its tests: the failed ones and where their output is; not as skips",
                 dict(cases=[PASSED, FAILED_TEST, MISSING_PROGRAM, SKIPPED_INSIDE], failed=FAILED_LOG),
                 [*table, "clang failed in its tests: fault_test, text_io_test.",
                  "Their output: build/clang/Testing/Temporary/LastTest.log and build/clang/junit.xml.",
                  "== skipped", *said_of_release, *(f"clang: {line}" for line in SKIPPED_LINES),
                  less + ci_verdict(3).partition(": ")[2]]),
                ("before its tests, whose results are an earlier run's",
                 dict(cases=[FAILED_TEST, NOT_RUN], failed=FAILED_LOG,
                      earlier=(report.RESULTS, report.FAILED)),
                 [*table, "clang failed, but none of its tests: in configuring, building or a check after the "
                  "tests, as its output above says.",
                  "== skipped", *said_of_release, less + ci_verdict(1).partition(": ")[2]]),
                ("after its tests passed, beside a list of an earlier run's failures",
                 dict(cases=[PASSED, NOT_RUN_SILENTLY], failed=FAILED_LOG, earlier=(report.FAILED,)),
                 [*table, "clang failed, but none of its tests: in configuring, building or a check after the "
                  "tests, as its output above says.",
                  "== skipped", *said_of_release, "clang: elf_test: no reason given",
                  less + ci_verdict(2).partition(": ")[2]]),
        ):
            with self.subTest(name):
                place = temporary_folder(self)
                self.build_folder(place, "release", [PASSED, NOT_RUN])
                self.build_folder(place, "clang", **clang)
                status, lines = self.report(place, [ran, ("clang", "failed", str(START), str(END), "build/clang", "C"),
                                                    *after])
                self.assertEqual(status, 1, lines)
                self.assertEqual(lines, said)

    def test_a_failed_benchmark(self):
        place = temporary_folder(self)
        self.build_folder(place, "release", [PASSED])
        status, lines = self.report(place, [("release", "passed", str(START), str(START + 7), "build/release", "C"),
                                            ("quick benchmark", "failed", str(START + 7), str(END), "", "")])
        self.assertEqual(status, 1, lines)
        self.assertEqual(lines, ["== results", "release: passed, 7 s, locale C", "quick benchmark: failed, 58 s",
                                 "quick benchmark failed, as its output above says.", "== skipped", "Nothing.",
                                 "This run tested less than CI: quick benchmark failed."])


    def test_in_a_machine_that_a_host_made(self):
        # There the tests that make new machines skip, CI's too, and so does
        # a release where this Debian release makes none; the rest counts
        # as anywhere.
        hosts = [("fresh_machine_test", "notrun", f"skipped: {HOSTS_MACHINE}\n")]
        if why_no_release():
            hosts.append(("release_test", "notrun", f"skipped: {why_no_release()}\n"))
        place = temporary_folder(self)
        self.build_folder(place, "project", [PASSED, *hosts, NOT_RUN])
        status, lines = self.report(place, [("project", "passed", str(START), str(END), "build/project", "C")],
                                    {**os.environ, HOST_MAKES_MACHINES: "1"})
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines[lines.index("== skipped") + 1:],
                         [*(f"project: {test}: {output.removeprefix('skipped: ').strip()}" for test, _, output in hosts),
                          "project: luit_test: needs luit, which this machine lacks",
                          f"{len(hosts)} of these skip in a machine that a host made for the tests, CI's too: the new "
                          "machines are the host's to make, and the release is made on one Debian release alone.",
                          ci_verdict(1)])

    @unittest.skipIf(find_tool("ctest") is None, "needs ctest, which this machine lacks")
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
            found = list(report.skipped_in_log(file.read(), done.stdout))
        self.assertEqual(sorted(f"{test}: {why}" for test, why in found),
                         sorted(["luit_test: needs luit, which this machine lacks", *SKIPPED_LINES]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
