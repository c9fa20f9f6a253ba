# SPDX-License-Identifier: MIT
"""The README's "Building from source" commands, run as written, read from
it: in a copy of the sources in a folder whose path holds a blank and an
umlaut, in the C locale (LANG, LC_ALL and LANGUAGE unset), by a plain user
where root runs it. The program's build, its install into a prefix of the
test's (the README's "or any prefix") and its removal by the install's list,
and the Debian package from cpack.

Usage: building_from_source_test.py
"""

import glob
import os
import shlex
import subprocess
import sys
import unittest

import documents
from ctest_script import find_tool, require_tools, skip, without_ctest, without_locale
from folders import CHECKOUT, temporary_folder
from release_layout import DEBIAN_FILES, PLAIN_FILES, files_under
from running import run_in_session, run_program
from screen_texts import FIRST_GREATER, transcript
from sources import copy_sources
from time_limits import seconds
from users import PLAIN_USER, as_user, why_no_other_user

# The README's build and install, after the line that runs every test. That
# line, the release workflow, is what runs this test: it is left to the
# suite itself, which it would otherwise start again from inside itself.
RELEASE, BUILD, INSTALL = documents.block_under("## Building from source", 1)
REMOVAL = documents.command(r"xargs .* < build/program/install_manifest\.txt")
# The prefix the README installs into, which "any prefix" replaces.
README_PREFIX = "/usr/local"
# The folders' removal from a prefix of one's own, the README's ~/Programme.
FOLDERS_REMOVAL = documents.block_under("## Building from source", 2)
OWN_PREFIX = "~/Programme"
PACKAGE_TOOLS = ("dpkg-deb", "dpkg-shlibdeps", "file")
MISSING_PACKAGE_TOOLS = [tool for tool in PACKAGE_TOOLS if find_tool(tool) is None]


class BuildingFromSourceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if RELEASE != "cmake --workflow --preset release":
            raise AssertionError(f"the README's first line to build is {RELEASE}, not the release workflow")
        folder = temporary_folder(cls)
        top = os.path.join(folder, CHECKOUT[0])
        cls.sources = os.path.join(folder, *CHECKOUT)
        cls.prefix = os.path.join(top, "Programme")
        copy_sources(cls.sources)
        # A user's shell, outside CTest's run, with no locale set.
        cls.setpriv, cls.env = [], without_locale(without_ctest(os.environ))
        if os.geteuid() == 0:
            setpriv, user_env = as_user(PLAIN_USER, folder, [top])
            cls.setpriv, cls.env = setpriv, {**cls.env, **user_env}
        cls.run_line(BUILD)

    @classmethod
    def run_line(cls, line):
        """Runs a line of the README as its user would, in the sources' folder."""
        done = run_in_session([*cls.setpriv, "sh", "-c", line], cwd=cls.sources, env=cls.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=seconds(600))
        said = done.stdout.decode(errors="replace")
        if done.returncode != 0:
            raise AssertionError(f"{line} in {cls.sources}:\n{said[-20000:]}")
        return said

    def test_install_into_a_prefix_and_its_removal(self):
        self.assertIn(f" --prefix {README_PREFIX}", INSTALL)
        self.run_line(INSTALL.replace(README_PREFIX, shlex.quote(self.prefix)))
        self.assertEqual(files_under(self.prefix), PLAIN_FILES)
        self.assertEqual(run_program(b"Haus\nHand\n\n", program=[os.path.join(self.prefix, "bin", "stringvergleich")]),
                         (0, transcript(FIRST_GREATER, 3), b""))
        self.run_line(REMOVAL)
        self.assertEqual(files_under(self.prefix), [])
        # Its folders, the prefix too; the folder that holds it stays.
        self.assertEqual(FOLDERS_REMOVAL[0], f"cd {OWN_PREFIX}")
        self.run_line("\n".join([f"cd {shlex.quote(self.prefix)}", *FOLDERS_REMOVAL[1:]]))
        self.assertFalse(os.path.exists(self.prefix), f"{self.prefix} is left")
        self.assertTrue(os.path.isdir(os.path.dirname(self.prefix)))

    @unittest.skipIf(MISSING_PACKAGE_TOOLS,
                     f"the Debian package needs {', '.join(MISSING_PACKAGE_TOOLS)}, which this machine lacks")
    def test_the_debian_package(self):
        self.run_line(documents.PACKAGE)
        [package] = glob.glob(os.path.join(self.sources, "build", "package", "*.deb"))
        root = os.path.join(temporary_folder(self), "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        self.assertEqual(files_under(os.path.join(root, "usr")), DEBIAN_FILES)


if __name__ == "__main__":
    # What the README's presets build with, which its apt line installs.
    require_tools("ninja", "g++")
    if os.geteuid() == 0 and why_no_other_user():
        skip(f"a plain user builds it: {why_no_other_user()}")
    unittest.main(argv=sys.argv[:1], verbosity=2)
