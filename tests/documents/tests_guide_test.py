# SPDX-License-Identifier: MIT
"""The commands that the tests' guide, tests/README.md, and CONTRIBUTING.md's
quick loop give, run as written: a preset's workflow, then one test again by
name, and a rare failure chased with CTest, on a stand-in project of the
real presets, with the generator of the build that runs this test, whose
tests count their runs and one of which fails at its third run; a test
script run by hand, its helpers found as the command says; the other Debian
releases' run where it cannot make their machines; and, where this
build has the dialogue fuzz target, the guide's fuzzing session, for seconds.

Usage: tests_guide_test.py GENERATOR MAKE_PROGRAM [DIALOGUE_FUZZ] -- [EMULATOR...] PROGRAM
"""

import os
import re
import shlex
import shutil
import sys
import unittest

import documents
from ctest_script import SKIPPED, command_line, find_tool, without_ctest
from debian_releases import HOST_MAKES_MACHINES, host_release, release_name, releases
from folders import folder_contents, temporary_folder, test_folder
from presets import write_presets
from running import run_in_session
from sources import SOURCE, source_files, source_text
from time_limits import seconds

(GENERATOR, MAKE_PROGRAM, *FUZZ_TARGET), PROGRAM = command_line()
GUIDE = source_text("tests", "README.md")
CONTRIBUTING = source_text("CONTRIBUTING.md")
# The program as the command names it, in the release preset's build.
DOCUMENTED_PROGRAM = "build/release/stringvergleich"
# The dialogue fuzz target as the guide names it, in the sanitize preset's build.
DOCUMENTED_FUZZ_TARGET = "build/sanitize/tests/unit/fuzz/dialogue_fuzz"
# ctest comes with cmake.
needs_cmake = unittest.skipIf(find_tool("cmake") is None, "needs cmake on PATH, which this machine lacks")

# Tests named as some of the project's, each counting its runs in a file of
# the build folder: cleanup_test fails at its third run, the others never.
# Its build makes one file, which shows that it was built.
STAND_IN_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(stand_in LANGUAGES NONE)
enable_testing()
add_custom_target(built ALL COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_CURRENT_BINARY_DIR}/built")
function(counted_test name fails_at)
  add_test(NAME ${name}_test
           COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/count.sh" "${CMAKE_CURRENT_BINARY_DIR}/${name} runs" ${fails_at})
endfunction()
counted_test(cleanup 3)
counted_test(terminal 0)
counted_test(man 0)
counted_test(other 0)
"""
COUNT = 'echo run >> "$1"; [ "$(wc -l < "$1")" -ne "$2" ]\n'
STAND_IN_TESTS = ("cleanup", "terminal", "man", "other")


def stand_in_project(test):
    """A new checkout of the stand-in project, with the sources' presets for
    this build's generator."""
    checkout = temporary_folder(test)
    write_presets(checkout, GENERATOR, MAKE_PROGRAM)
    for name, text in (("CMakeLists.txt", STAND_IN_PROJECT), ("count.sh", COUNT)):
        with open(os.path.join(checkout, name), "w") as file:
            file.write(text)
    return checkout


def runs(build):
    """How many times each stand-in test has run since the last call, by
    those that ran; their counts start again."""
    counted = {}
    for test in STAND_IN_TESTS:
        count = os.path.join(build, f"{test} runs")
        if os.path.exists(count):
            with open(count) as file:
                counted[test] = len(file.readlines())
            os.remove(count)
    return counted


def shell(command, folder, timeout):
    """Runs a document's command line in the folder, as a developer's shell
    would, outside CTest's run."""
    return run_in_session(["sh", "-c", command], cwd=folder, env=without_ctest(os.environ), capture_output=True,
                          text=True, timeout=seconds(timeout))


class TestsGuideTest(unittest.TestCase):
    def test_a_test_script_run_by_hand(self):
        command = documents.command(r"PYTHONPATH=\S+ python3 tests/\S+\.py .* -- " + re.escape(DOCUMENTED_PROGRAM),
                                 GUIDE)
        command = command.replace(DOCUMENTED_PROGRAM, " ".join(shlex.quote(part) for part in PROGRAM))
        before = os.listdir(test_folder())
        done = shell(command, SOURCE, 300)
        if done.returncode == SKIPPED:
            self.skipTest(f"the script it runs skips here: {done.stdout.strip()}")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stderr, r"\nRan 1 test in .*\n\nOK\n")
        # The folder it made for itself, in the temporary folder it was given, has gone.
        self.assertEqual(os.listdir(test_folder()), before)

    @needs_cmake
    def test_a_preset_run_whole_then_one_test_by_name(self):
        for document, heading, by_name_runs in ((CONTRIBUTING, "## The quick loop", {"terminal": 1}),
                                                (GUIDE, "## Running them", {"man": 1})):
            workflow, by_name = documents.block_under(heading, document=document)
            with self.subTest(heading):
                checkout = stand_in_project(self)
                build = os.path.join(checkout, "build", "release")
                done = shell(workflow, checkout, 120)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertTrue(os.path.exists(os.path.join(build, "built")), f"{workflow} built nothing")
                self.assertEqual(runs(build), dict.fromkeys(STAND_IN_TESTS, 1), workflow)
                done = shell(by_name, checkout, 60)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(runs(build), by_name_runs, by_name)

    @needs_cmake
    def test_a_rare_failure_chased(self):
        one, every = documents.block_under("## Chasing a rare failure", document=GUIDE)
        checkout = stand_in_project(self)
        done = shell("cmake --preset release", checkout, 60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        build = os.path.join(checkout, "build", "release")
        for command, counted in ((one, {"cleanup": 3}),
                                 (every, {"cleanup": 3, "terminal": 10, "man": 10, "other": 10})):
            with self.subTest(command):
                runs(build)
                done = shell(command, checkout, 120)
                self.assertNotEqual(done.returncode, 0, done.stdout)
                self.assertIn("cleanup_test", done.stdout.split("The following tests FAILED:")[-1])
                self.assertEqual(runs(build), counted)


class OtherDebiansTest(unittest.TestCase):
    def test_the_other_releases_skipped_where_no_machine_can_be_made(self):
        # As a user, or as root in a machine that a host made for the tests,
        # where no machine can be made: the run says so for each release
        # and is no failure.
        [command] = documents.block_under("## The other Debian releases", document=GUIDE)
        environment = without_ctest(os.environ)
        if os.geteuid() == 0:
            environment[HOST_MAKES_MACHINES] = "1"
        done = run_in_session(["sh", "-c", command], cwd=SOURCE, env=environment, capture_output=True, text=True,
                              timeout=seconds(60))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        others = [release_name(version, suite) for version, suite in releases() if suite != host_release()]
        for name in others:
            self.assertRegex(done.stdout, rf"(?m)^== {re.escape(name)}: skipped: .+$")
            self.assertRegex(done.stdout, rf"(?m)^{re.escape(name)}: skipped, .+$")
        if not others:
            self.assertIn("None: debian-releases lists this machine's release alone.", done.stdout)


class FuzzingSessionTest(unittest.TestCase):
    def test_the_dialogue_fuzzed(self):
        # The block's first line configures and builds the sanitize preset,
        # as the sanitize preset's own run has done before its tests.
        _, fuzz = documents.block_under("### A fuzzing session", document=GUIDE)
        [fuzz_target] = FUZZ_TARGET
        self.assertIn(DOCUMENTED_FUZZ_TARGET, shlex.split(fuzz))
        self.assertTrue(fuzz_target.endswith(DOCUMENTED_FUZZ_TARGET.removeprefix("build/sanitize")), fuzz_target)
        # Run in a folder that stands for the sources' top, with a copy of
        # the corpus folders it names that the sources hold: the seeds.
        top = temporary_folder(self)
        seeds = {}
        for argument in shlex.split(fuzz.split("&&")[-1])[1:]:
            names = [name for name in source_files() if name.startswith(argument.rstrip("/") + "/")]
            for name in names:
                os.makedirs(os.path.join(top, os.path.dirname(name)), exist_ok=True)
                shutil.copy(os.path.join(SOURCE, name), os.path.join(top, name))
            if names:
                seeds[argument] = folder_contents(os.path.join(top, argument))
        self.assertTrue(seeds, f"{fuzz} names no corpus folder of the sources")
        # Seconds, not an hour: libFuzzer takes the last value of a flag.
        command = fuzz.replace(DOCUMENTED_FUZZ_TARGET, shlex.quote(fuzz_target)) + " -max_total_time=5"
        done = shell(command, top, 120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr[-5000:])
        for argument, seed_files in seeds.items():
            self.assertRegex(done.stderr, rf"INFO: +{len(seed_files)} files found in {re.escape(argument)}\n")
            # New inputs go to the folder the command makes, never to the seeds.
            self.assertEqual(folder_contents(os.path.join(top, argument)), seed_files,
                             f"the fuzzer wrote into {argument}")
        self.assertRegex(done.stderr, r"\nDone \d+ runs in \d+ second")


if __name__ == "__main__":
    # The session runs where the build has the fuzz target, which CMake then
    # gives this script (STRINGVERGLEICH_FUZZ, as in the sanitize preset).
    # Elsewhere it is no test of the build, as the fuzz targets' own tests
    # are not: a skip would count in ./dev test's report as less tested than
    # CI, and fail debian_build_test, which finds the README's skips alone.
    if not FUZZ_TARGET:
        del FuzzingSessionTest
    unittest.main(argv=sys.argv[:1], verbosity=2)
