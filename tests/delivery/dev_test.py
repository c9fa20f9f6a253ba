# SPDX-License-Identifier: MIT
"""./dev's command line, and what it refuses before it installs anything: in
a checkout that another user owns (as `su -c ./dev start` in a user's clone
would run it), and a release outside a git clone, as in an unpacked source
tarball. Its package check finds every package missing here, and apt-get only
notes that it was called, so that nothing is installed whatever the test gets
wrong. The checkouts are copies of the sources without their git folder, as
a source tarball holds them, and git is a stand-in that takes any folder for
a clone: dev must tell a clone without it. And `./dev test` ends with what
each preset's tests skipped: run on the real presets, with the generator of
the build that runs this test, and a stand-in project whose tests skip; and,
where a preset fails, with how each went, its failed tests and what did not
run: with a stand-in test that fails without a locale.

Usage: dev_test.py GENERATOR MAKE_PROGRAM
"""

import os
import pwd
import re
import shlex
import subprocess
import sys
import unittest

from ctest_script import command_line, without_locale
from folders import temporary_folder
from presets import write_presets
from release_layout import MAINTAINER
from running import run_in_session
from sources import SOURCE, copy_sources, source_text
from time_limits import seconds
from tool_folders import tool_folder

GENERATOR, MAKE_PROGRAM = command_line()[0]
# What dev runs before it would install anything; git is not among them.
TOOLS = ["bash", "sh", "dirname", "stat", "id", "grep", "cat"]


# A project of two tests that skip as the real ones can, for ./dev test to run
# with the real presets: no compiler, so that the cross presets configure too.
# The project preset runs them as its own, by their label.
STAND_IN_PROJECT = """cmake_minimum_required(VERSION 3.25)
project(stand_in LANGUAGES NONE)
enable_testing()
add_test(NAME fresh_machine_test COMMAND sh -c "echo 'skipped: debootstrap and chroot need root'; exit 77")
add_test(NAME release_test COMMAND PYTHON "${CMAKE_CURRENT_SOURCE_DIR}/release_test.py")
set_tests_properties(fresh_machine_test release_test PROPERTIES SKIP_RETURN_CODE 77)
if(STRINGVERGLEICH_PROJECT_TESTS)
  set_tests_properties(fresh_machine_test release_test PROPERTIES LABELS project)
endif()
"""
STAND_IN_SCRIPT = """import unittest


class ReleaseTest(unittest.TestCase):
    def test_a_release_by_another_user(self):
        for user in ("root", "nobody"):
            with self.subTest(user=user):
                if user != "root":
                    self.skipTest("building as another user needs root")


unittest.main(verbosity=2)
"""


# A test of the stand-in project's that fails where no locale is set, as in
# the presets that ./dev test runs in the C locale.
LOCALE_TEST = """add_test(NAME locale_test COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/locale_test.sh")
"""
LOCALE_SCRIPT = """[ -n "$LANG$LC_ALL$LC_CTYPE" ] && exit 0
echo 'no locale: LANG, LC_ALL and LC_CTYPE are unset'
exit 1
"""


def dev_presets():
    """The presets ./dev test runs, in order, and the locale of each, as tools/test-presets lists them."""
    return [tuple(line.split()) for line in source_text("tools", "test-presets").splitlines()
            if line and not line.startswith("#")]


# How the report gives a step's time.
DURATION = r"(\d+ min )?\d+ s"


def passed_row(preset, locale):
    """A pattern of the report's line on a preset that passed, in the C locale or the caller's, which is not C."""
    return rf"{re.escape(preset)}: passed, {DURATION}, locale " + ("C" if locale == "C" else r"(?!C$)\S+")


def cmake_quoted(text):
    """The text as one argument of a CMake command, whatever it holds."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


class DevTest(unittest.TestCase):
    def tools(self, with_git=True):
        """A PATH of the tools dev needs, with a dpkg-query that knows no package
        and an apt-get that leaves a note; with a git that answers yes to
        everything, or without git."""
        self.note = os.path.join(temporary_folder(self), "apt-get was called")
        stand_ins = [("dpkg-query", "exit 1"), ("apt-get", f": > {shlex.quote(self.note)}; exit 1")]
        return tool_folder(self, TOOLS, stand_ins + ([("git", "exit 0")] if with_git else []))

    def unpacked_tarball(self):
        """A copy of the sources as their source tarball holds them: without
        the git folder and without what was built."""
        folder = temporary_folder(self)
        os.chmod(folder, 0o755)
        checkout = os.path.join(folder, "stringvergleich")
        copy_sources(checkout)
        return checkout

    def clone(self):
        """A git clone of stringvergleich, as far as ./dev can tell before it
        runs git."""
        checkout = self.unpacked_tarball()
        os.mkdir(os.path.join(checkout, ".git"))
        return checkout

    def dev(self, checkout, *arguments, path, maintainer=True):
        env = {"PATH": path, "HOME": checkout}
        if maintainer:
            env["STRINGVERGLEICH_MAINTAINER"] = MAINTAINER
        return run_in_session([os.path.join(checkout, "dev"), *arguments], env=env, capture_output=True, text=True,
                              timeout=60)

    def assertNothingInstalled(self, done, checkout):
        self.assertNotIn("Some Debian packages are missing", done.stderr)
        self.assertFalse(os.path.exists(self.note), "apt-get was called")
        self.assertFalse(os.path.exists(os.path.join(checkout, "build")), "build/ was made")

    def test_the_command_line(self):
        usage = "usage: ./dev start | ./dev test | ./dev release\n"
        for arguments, status, stdout, stderr in (
                (["--help"], 0, usage, ""),
                (["-h"], 0, usage, ""),
                ([], 2, "", usage),
                (["foo"], 2, "", "unknown command: foo\n" + usage),
        ):
            with self.subTest(arguments):
                done = self.dev(SOURCE, *arguments, path=os.environ["PATH"])
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertTrue(done.stdout.startswith(stdout), done.stdout)
                self.assertTrue(done.stderr.startswith(stderr), done.stderr)
                self.assertEqual(bool(done.stdout), bool(stdout))

    def test_a_release_asks_for_its_maker_first(self):
        checkout = self.clone()
        done = self.dev(checkout, "release", path=self.tools(), maintainer=False)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("Set STRINGVERGLEICH_MAINTAINER", done.stderr)
        self.assertNothingInstalled(done, checkout)

    def test_a_release_outside_a_git_clone_is_refused_first(self):
        # Before it asks for the maker, which would be asked in vain.
        for with_git, maintainer in ((True, True), (False, True), (True, False)):
            with self.subTest(with_git=with_git, maintainer=maintainer):
                checkout = self.unpacked_tarball()
                done = self.dev(checkout, "release", path=self.tools(with_git), maintainer=maintainer)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn("A release is made from a git clone", done.stderr)
                self.assertNothingInstalled(done, checkout)

    def stand_in_test_run(self, more_tests="", files=(), env=os.environ):
        """./dev test as it runs, on every preset, in a checkout whose project
        is a stand-in: its tests skip, as a whole and a subtest, as the real
        scripts do, and more_tests with their files run too; the packages
        count as installed and the benchmark is a stand-in too."""
        checkout = self.unpacked_tarball()
        with open(os.path.join(checkout, "CMakeLists.txt"), "w") as file:
            file.write(STAND_IN_PROJECT.replace("PYTHON", cmake_quoted(sys.executable)) + more_tests)
        for name, text in (("release_test.py", STAND_IN_SCRIPT),
                           (os.path.join("bench", "run"), "#!/bin/sh\necho the benchmark\n"), *files):
            with open(os.path.join(checkout, name), "w") as file:
                file.write(text)
        write_presets(checkout, GENERATOR, MAKE_PROGRAM)
        # What reads the results is run by this test's own Python, whatever PATH holds.
        stand_ins = tool_folder(self, [("python3", sys.executable)],
                                [("dpkg-query", "echo 'install ok installed'"),
                                 ("script", ': > "$3"; exec sh -c "$2"')])
        env = {**env, "PATH": stand_ins + os.pathsep + os.environ["PATH"]}
        done = run_in_session([os.path.join(checkout, "dev"), "test"], env=env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=seconds(300))
        return checkout, done

    def test_a_test_run_ends_with_what_it_skipped(self):
        _, done = self.stand_in_test_run()
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        # What the last lines make of the skips is report_test's to
        # check; here, that they come last, after every preset's run, and
        # name each preset's skips.
        lines = done.stdout.splitlines()
        presets = [line[3:] for line in lines
                   if line.startswith("== ") and line not in ("== benchmark, quick", "== results", "== skipped")]
        self.assertIn("release", presets)
        skipped = [line for preset in presets for line in (
            f"{preset}: fresh_machine_test: debootstrap and chroot need root",
            f"{preset}: release_test: test_a_release_by_another_user (user='nobody'): building as another user "
            "needs root")]
        self.assertEqual(lines.count("== skipped"), 1, done.stdout[-3000:])
        last = lines[lines.index("== skipped") + 1:]
        self.assertEqual(last[:len(skipped)], skipped)
        summary = last[len(skipped):]
        self.assertTrue(summary, "no summary after the skips")
        self.assertEqual([line for line in summary if line.startswith(("== ", *(f"{preset}:" for preset in presets)))],
                         [], "a run's heading or a test after the summary")
        # Before them, how each step went: all passed, each preset in its locale.
        report = lines[lines.index("== results") + 1:lines.index("== skipped")]
        rows = [passed_row(preset, locale) for preset, locale in dev_presets()]
        self.assertEqual(len(report), len(rows) + 1, report)
        for line, row in zip(report, rows + [rf"quick benchmark: passed, {DURATION}"]):
            self.assertRegex(line, f"^{row}$")

    def test_a_failed_test_run_ends_with_how_each_preset_went(self):
        # ./dev test as above, but the stand-in project has a test that fails
        # without a locale: the first preset run in the C locale fails, and
        # dev stops there. Its caller sets no locale either, not even the
        # LC_CTYPE that Python sets where none is: the presets that run in
        # the caller's locale get C.UTF-8.
        checkout, done = self.stand_in_test_run(LOCALE_TEST, [("locale_test.sh", LOCALE_SCRIPT)],
                                                without_locale(os.environ))
        self.assertEqual(done.returncode, 1, done.stdout[-3000:] + done.stderr[-3000:])
        presets = dev_presets()
        self.assertIn(("release", "caller"), presets)
        failed = next(index for index, (_, locale) in enumerate(presets) if locale == "C")
        name = presets[failed][0]
        lines = done.stdout.splitlines()
        self.assertEqual(lines.count("== results"), 1, done.stdout[-3000:])
        report = lines[lines.index("== results") + 1:]
        # Those before it passed, in the caller's locale; then it failed, in C.
        for line, (preset, _) in zip(report, presets[:failed]):
            self.assertRegex(line, rf"^{re.escape(preset)}: passed, {DURATION}, locale C\.UTF-8$")
        self.assertRegex(report[failed], rf"^{re.escape(name)}: failed, {DURATION}, locale C$")
        self.assertEqual(report[failed + 1:len(presets) + 3], [
            *(f"{preset}: not run" for preset, _ in presets[failed + 1:]), "quick benchmark: not run",
            f"{name} failed in its tests: locale_test.",
            f"Their output: build/{name}/Testing/Temporary/LastTest.log and build/{name}/junit.xml."])
        with open(os.path.join(checkout, "build", name, "Testing", "Temporary", "LastTest.log")) as file:
            self.assertIn("no locale: LANG, LC_ALL and LC_CTYPE are unset", file.read())
        self.assertNotIn("== benchmark, quick", lines)
        # Then the skips of the presets that ran, and the verdict.
        skipped = report[len(presets) + 3:]
        self.assertEqual(skipped[0], "== skipped")
        self.assertEqual({line.partition(":")[0] for line in skipped[1:-1]},
                         {preset for preset, _ in presets[:failed + 1]})
        self.assertTrue(skipped[-1].startswith(f"This run tested less than CI: {name} failed, and what came after "
                                               "it did not run"), skipped[-1])

    @unittest.skipUnless(os.geteuid() == 0, "a checkout of another user's needs root to make")
    def test_root_in_a_users_checkout_refuses_before_installing(self):
        # Git may be missing yet: the check does without it, and comes before
        # the check for a git clone.
        checkout = self.unpacked_tarball()
        subprocess.run(["chown", "-R", "nobody:", checkout], check=True)
        path = self.tools(with_git=False)
        for command in ("start", "test", "release"):
            with self.subTest(command):
                done = self.dev(checkout, command, path=path)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(f"This checkout is {pwd.getpwnam('nobody').pw_name}'s: run ./dev as", done.stderr)
                self.assertNothingInstalled(done, checkout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
