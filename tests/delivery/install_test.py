# SPDX-License-Identifier: MIT
"""The program as it ships: `cmake --install` lays out its files, and the
Debian package from cpack holds them and a binary that runs the dialogue.

Usage: install_test.py BUILD_FOLDER -- [EMULATOR...] PROGRAM
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

import readme
from lintian import lintian_complaints
from release_layout import BUILT_VERSION, DEBIAN_FILES, PLAIN_FILES, files_under
from running import run
from test_folders import temporary_folder
from test_script import command_line
from tool_folders import tool_folder
from transcript import FIRST_GREATER, transcript

ARGUMENTS, PROGRAM = command_line()
EMULATED = len(PROGRAM) > 1
BUILD = os.path.abspath(ARGUMENTS[0])


def cpack(folder, env=None):
    return subprocess.run([shutil.which("cpack"), "-G", "DEB", "-B", folder, "--config",
                           os.path.join(BUILD, "CPackConfig.cmake")],
                          capture_output=True, text=True, env=env)


PACKAGE_TOOLS = ("dpkg-deb", "dpkg-shlibdeps", "file", "lintian")
MISSING_PACKAGE_TOOLS = [tool for tool in PACKAGE_TOOLS if shutil.which(tool) is None]
WITHOUT_PACKAGE_TOOLS = f"the Debian package needs {', '.join(MISSING_PACKAGE_TOOLS)}, which this machine lacks"


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # cmake --install and cpack write their lists of what they installed
        # into the build folder, where a builder's own install may have left
        # one that its removal needs: the test leaves them as they were.
        lists = os.path.join(BUILD, "install_manifest*.txt")
        before = {}
        for path in glob.glob(lists):
            with open(path, "rb") as file:
                before[path] = file.read()

        def restore():
            for path in glob.glob(lists):
                if path not in before:
                    os.remove(path)
            for path, data in before.items():
                with open(path, "wb") as file:
                    file.write(data)
        cls.addClassCleanup(restore)

    def check_tree(self, prefix, files):
        self.assertEqual(files_under(prefix), files)
        installed = [*PROGRAM[:-1], os.path.join(prefix, "bin", "stringvergleich")]
        self.assertEqual(run(b"Haus\nHand\n\n", program=installed), (0, transcript(FIRST_GREATER, 3), b""))

    def test_cmake_install_and_removing_it_as_the_readme_says(self):
        # A prefix with a blank in its path, and a file at its first word,
        # which removing the install must leave alone.
        folder = temporary_folder(self)
        stage = os.path.join(folder, "pre fix")
        bystander = os.path.join(folder, "pre")
        with open(bystander, "w") as file:
            file.write("not installed\n")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", stage], check=True, capture_output=True)
        self.check_tree(stage, PLAIN_FILES)
        # The README's command, with this build's manifest for build/program's.
        manifest = "build/program/install_manifest.txt"
        remove = readme.command(r"xargs .* < " + re.escape(manifest))
        remove = remove.replace(manifest, shlex.quote(os.path.join(BUILD, "install_manifest.txt")))
        done = subprocess.run(["sh", "-c", remove], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(files_under(stage), [])
        self.assertTrue(os.path.isfile(bystander))
        # The folders stay, as the README says.
        self.assertTrue(os.path.isdir(os.path.join(stage, "bin")))

    @unittest.skipIf(EMULATED, "the Debian package: dpkg-shlibdeps would take the cross compiler's C library "
                               "(a libc6-*-cross package) for the target's; a package is made on its own machine")
    @unittest.skipIf(MISSING_PACKAGE_TOOLS, WITHOUT_PACKAGE_TOOLS)
    def test_debian_package(self):
        folder = temporary_folder(self)
        done = cpack(folder)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [package] = glob.glob(os.path.join(folder, "*.deb"))
        fields = subprocess.run(["dpkg-deb", "-f", package, "Package", "Version", "Section", "Depends"],
                                check=True, capture_output=True, text=True).stdout
        self.assertIn("Package: stringvergleich\n", fields)
        self.assertIn("Section: utils\n", fields)
        self.assertIn(f"Version: {BUILT_VERSION}-1\n", fields)
        self.assertRegex(fields, r"Depends: .*libc6")
        root = os.path.join(folder, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        self.check_tree(os.path.join(root, "usr"), DEBIAN_FILES)
        complaints, said = lintian_complaints(package)
        self.assertEqual(complaints, [], said)

    @unittest.skipIf(EMULATED, "the Debian package is made on its own machine only")
    @unittest.skipIf(MISSING_PACKAGE_TOOLS, WITHOUT_PACKAGE_TOOLS)
    def test_without_the_tools_for_depends_no_package_is_made(self):
        for missing, other in (("dpkg-shlibdeps", "file"), ("file", "dpkg-shlibdeps")):
            with self.subTest(missing):
                # A PATH with the other tool alone.
                folder = temporary_folder(self)
                done = cpack(folder, env={**os.environ, "PATH": tool_folder(self, [other])})
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(f"needs {missing} on PATH", done.stdout + done.stderr)
                self.assertEqual(glob.glob(os.path.join(folder, "*.deb")), [])

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
