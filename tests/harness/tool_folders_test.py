# SPDX-License-Identifier: MIT
"""The folders for PATH that tests make, in the test's own folder, whose path
holds a blank: a tool put there runs as from its own place, Debian's
valgrind too (tool_folders.py says why it might not); a stand-in gets its
arguments as given; a PATH without one tool holds the others; a PATH for
other users leaves out what they cannot run.

Usage: tool_folders_test.py
"""

import os
import shutil
import subprocess
import sys
import unittest
import unittest.mock

from ctest_script import find_tool
from tool_folders import path_without, tool_folder
from users import closed_to_others


def run_on(path, command, **options):
    return subprocess.run(command, env={**os.environ, "PATH": path}, capture_output=True, text=True, **options)


class ToolFolderTest(unittest.TestCase):
    @unittest.skipIf(find_tool("valgrind") is None, "needs valgrind, which this machine lacks")
    def test_a_tool_that_names_itself_by_an_unquoted_path_runs(self):
        path = tool_folder(self, ["valgrind"])
        self.assertIn(" ", path)
        done = run_on(path, ["valgrind", "--version"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith("valgrind-"), done.stdout)

    def test_a_stand_in_gets_its_arguments_as_given(self):
        path = tool_folder(self, stand_ins=[("stand-in", 'printf "<%s>" "$@"')])
        done = run_on(path, ["stand-in", "a b", "", "ü*"])
        self.assertEqual((done.returncode, done.stdout), (0, "<a b><><ü*>"), done.stderr)

    def test_a_path_without_a_tool(self):
        path = path_without("sh", self)
        self.assertIsNone(shutil.which("sh", path=path))
        done = run_on(path, ["cat"], input="through the folder\n")
        self.assertEqual((done.returncode, done.stdout), (0, "through the folder\n"), done.stderr)

    def test_a_path_for_other_users_leaves_out_what_they_cannot_run(self):
        # The same tool first in a folder only its owner may enter, as root's
        # home is, then in one that anyone may: another user gets the second.
        # Where the test's own folder is closed to others (below a home
        # that is, as a new user's on Debian 13), they get neither.
        folders = tool_folder(self)
        for name, mode in (("private", 0o700), ("public", 0o755)):
            os.mkdir(os.path.join(folders, name))
            os.chmod(os.path.join(folders, name), mode)
            with open(os.path.join(folders, name, "the-tool"), "w") as file:
                file.write(f"#!/bin/sh\necho {name}\n")
            os.chmod(os.path.join(folders, name, "the-tool"), 0o755)
        closed = closed_to_others(os.path.join(folders, "public", "the-tool"))
        path = os.pathsep.join(os.path.join(folders, name) for name in ("private", "public"))
        with unittest.mock.patch.dict(os.environ, PATH=path):
            own, others = path_without("sh", self), path_without("sh", self, for_other_users=True)
        done = run_on(own, ["the-tool"])
        self.assertEqual((done.returncode, done.stdout), (0, "private\n"), done.stderr)
        if closed:
            self.assertIsNone(shutil.which("the-tool", path=others), f"others cannot enter {closed}")
        else:
            done = run_on(others, ["the-tool"])
            self.assertEqual((done.returncode, done.stdout), (0, "public\n"), done.stderr)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
