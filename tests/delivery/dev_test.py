# SPDX-License-Identifier: MIT
"""./dev's command line, and what it refuses before it installs anything: in
a checkout that another user owns (as `su -c ./dev start` in a user's clone
would run it), and a release outside a git clone. Its package check finds
every package missing here, and apt-get only notes that it was called, so that
nothing is installed whatever the test gets wrong.

Usage: dev_test.py -- PROGRAM
"""

import os
import pwd
import shutil
import subprocess
import sys
import unittest

from program import temporary_folder
from release_layout import MAINTAINER, SOURCE

# What dev runs before it would install anything; git is not among them.
TOOLS = ["bash", "sh", "dirname", "stat", "id", "grep", "cat"]


class DevTest(unittest.TestCase):
    def tools(self, with_git=True):
        """A PATH of the tools dev needs, with a dpkg-query that knows no package
        and an apt-get that leaves a note; with git or without."""
        folder = temporary_folder(self)
        os.chmod(folder, 0o755)
        for tool in TOOLS + (["git"] if with_git else []):
            os.symlink(shutil.which(tool), os.path.join(folder, tool))
        self.note = os.path.join(folder, "apt-get was called")
        for name, body in (("dpkg-query", "exit 1"), ("apt-get", f": > '{self.note}'; exit 1")):
            with open(os.path.join(folder, name), "w") as file:
                file.write(f"#!/bin/sh\n{body}\n")
            os.chmod(os.path.join(folder, name), 0o755)
        return folder

    def clone(self):
        folder = temporary_folder(self)
        os.chmod(folder, 0o755)
        checkout = os.path.join(folder, "stringvergleich")
        subprocess.run(["git", "clone", "--quiet", SOURCE, checkout], check=True)
        return checkout

    def dev(self, checkout, *arguments, path, maintainer=True):
        env = {"PATH": path, "HOME": checkout}
        if maintainer:
            env["STRINGVERGLEICH_MAINTAINER"] = MAINTAINER
        return subprocess.run([os.path.join(checkout, "dev"), *arguments], env=env, capture_output=True, text=True,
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

    def test_a_release_outside_a_git_clone_is_refused(self):
        # An unpacked source tarball.
        checkout = os.path.join(temporary_folder(self), "stringvergleich")
        os.mkdir(checkout)
        archive = subprocess.Popen(["git", "-C", SOURCE, "archive", "HEAD"], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-C", checkout, "-xf", "-"], stdin=archive.stdout, check=True)
        archive.stdout.close()
        self.assertEqual(archive.wait(), 0)
        done = self.dev(checkout, "release", path=self.tools())
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("A release is made from a git clone", done.stderr)
        self.assertNothingInstalled(done, checkout)

    @unittest.skipUnless(os.geteuid() == 0, "a checkout of another user's needs root to make")
    def test_root_in_a_users_checkout_refuses_before_installing(self):
        # Git may be missing yet: the check does without it.
        checkout = self.clone()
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
