# SPDX-License-Identifier: MIT
"""The program as it ships: `cmake --install` lays out its files, and the
Debian package from cpack holds them and a binary that runs the dialogue.
A distribution's build of a snapshot's sources, configured as the README
says, compiles the program alone, registers no test and installs no
licence, and its package and man pages say which snapshot they are.

Usage: install_test.py BUILD_FOLDER INSTALLS_LICENSE -- [EMULATOR...] PROGRAM

where INSTALLS_LICENSE is 1 when the build installs LICENSE
(STRINGVERGLEICH_INSTALL_LICENSE), else 0.
"""

import glob
import gzip
import json
import os
import re
import shlex
import subprocess
import sys
import unittest

import documents
from ctest_script import command_line, emulated, find_tool
from folders import temporary_folder
from lintian import lintian_complaints
from release_layout import DEBIAN_FILES, DISTRIBUTION_FILES, PLAIN_FILES, files_under
from running import run_in_session, run_program, run_tool
from screen_texts import FIRST_GREATER, transcript
from sources import SNAPSHOT_MARK, SNAPSHOT_VERSION, SOURCE, VERSION, built_version, copy_sources
from time_limits import seconds
from tool_folders import tool_folder

ARGUMENTS, PROGRAM = command_line()
EMULATED = emulated(PROGRAM)
BUILD = os.path.abspath(ARGUMENTS[0])
# What this build's install holds: the licence too, unless it was configured
# without, as a distribution's may be.
INSTALLED_FILES = PLAIN_FILES if ARGUMENTS[1] == "1" else DISTRIBUTION_FILES


def cpack(folder, env=None, build=BUILD):
    """The Debian package of a build folder's build, made in folder."""
    return subprocess.run([find_tool("cpack"), "-G", "DEB", "-B", folder, "--config",
                           os.path.join(build, "CPackConfig.cmake")],
                          capture_output=True, text=True, env=env)


PACKAGE_TOOLS = ("dpkg-deb", "dpkg-shlibdeps", "file", "lintian")
MISSING_PACKAGE_TOOLS = [tool for tool in PACKAGE_TOOLS if find_tool(tool) is None]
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
        self.assertEqual(run_program(b"Haus\nHand\n\n", program=installed), (0, transcript(FIRST_GREATER, 3), b""))

    def test_cmake_install_and_removing_it_as_the_readme_says(self):
        # A prefix with a blank in its path, and a file at its first word,
        # which removing the install must leave alone.
        folder = temporary_folder(self)
        stage = os.path.join(folder, "pre fix")
        bystander = os.path.join(folder, "pre")
        with open(bystander, "w") as file:
            file.write("not installed\n")
        run_tool(["cmake", "--install", BUILD, "--prefix", stage])
        self.check_tree(stage, INSTALLED_FILES)
        # The README's command, with this build's manifest for build/program's.
        manifest = "build/program/install_manifest.txt"
        remove = documents.command(r"xargs .* < " + re.escape(manifest))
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
        fields = run_tool(["dpkg-deb", "-f", package, "Package", "Version", "Section", "Depends"], text=True).stdout
        self.assertIn("Package: stringvergleich\n", fields)
        self.assertIn("Section: utils\n", fields)
        self.assertIn(f"Version: {built_version(SOURCE)}-1\n", fields)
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


def cached(build, name):
    """A value from the build folder's CMake cache."""
    with open(os.path.join(build, "CMakeCache.txt")) as file:
        return re.search(rf"^{name}:\w+=(.*)$", file.read(), re.MULTILINE).group(1)


_year, _month, _day, SNAPSHOT_COMMIT = re.fullmatch(r"git(\d{4})(\d\d)(\d\d)\.(\w+)", SNAPSHOT_MARK).groups()
SNAPSHOT_DAY = f"{_year}-{_month}-{_day}"


@unittest.skipIf(EMULATED, "a distribution builds on the machine it builds for")
class DistributionBuildTest(unittest.TestCase):
    """A snapshot's sources built as debhelper builds them, with the README's
    switches for a distribution's build, by this build's CMake and compiler."""

    @classmethod
    def setUpClass(cls):
        folder = temporary_folder(cls)
        cls.sources, cls.build, cls.stage = (os.path.join(folder, name) for name in ("sources", "build", "stage"))
        copy_sources(cls.sources)
        with open(os.path.join(cls.sources, "SNAPSHOT"), "w") as file:
            file.write(SNAPSHOT_MARK + "\n")
        cmake = cached(BUILD, "CMAKE_COMMAND")
        cls.ctest = os.path.join(os.path.dirname(cmake), "ctest")
        switches = [documents.command(r"-DBUILD_TESTING=\w+"),
                    documents.command(r"-DSTRINGVERGLEICH_INSTALL_LICENSE=\w+")]
        env = {**os.environ, "DESTDIR": cls.stage}
        for step in ([cmake, "-S", cls.sources, "-B", cls.build, "-G", cached(BUILD, "CMAKE_GENERATOR"),
                      f"-DCMAKE_MAKE_PROGRAM={cached(BUILD, 'CMAKE_MAKE_PROGRAM')}",
                      f"-DCMAKE_CXX_COMPILER={cached(BUILD, 'CMAKE_CXX_COMPILER')}", "-DCMAKE_BUILD_TYPE=None",
                      "-DCMAKE_INSTALL_PREFIX=/usr", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *switches],
                     [cmake, "--build", cls.build], [cmake, "--install", cls.build]):
            done = run_in_session(step, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=seconds(600))
            if done.returncode != 0:
                raise AssertionError(f"{shlex.join(step)}:\n{done.stdout.decode(errors='replace')[-20000:]}")

    def test_only_the_program_is_compiled_and_no_test_registered(self):
        with open(os.path.join(self.build, "compile_commands.json")) as file:
            compiled = sorted(os.path.relpath(entry["file"], self.sources) for entry in json.load(file))
        self.assertTrue(compiled)
        self.assertEqual([name for name in compiled if not name.startswith("src" + os.sep)], [], compiled)
        done = subprocess.run([self.ctest, "--test-dir", self.build, "-N"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Total Tests: 0\n", done.stdout)

    def test_the_install_leaves_the_licence_out(self):
        prefix = os.path.join(self.stage, "usr")
        self.assertEqual(files_under(self.stage), [os.path.join("usr", name) for name in DISTRIBUTION_FILES])
        self.assertEqual(run_program(b"Haus\nHand\n\n", program=[os.path.join(prefix, "bin", "stringvergleich")]),
                         (0, transcript(FIRST_GREATER, 3), b""))

    def test_the_man_pages_bear_the_snapshots_version(self):
        for page in ("share/man/man1/stringvergleich.1.gz", "share/man/de/man1/stringvergleich.1.gz"):
            with self.subTest(page), gzip.open(os.path.join(self.stage, "usr", page), "rt", encoding="latin-1") as file:
                self.assertRegex(file.read(), rf'\n\.TH STRINGVERGLEICH 1 \S+ "{re.escape(SNAPSHOT_VERSION)}"')

    @unittest.skipIf(MISSING_PACKAGE_TOOLS, WITHOUT_PACKAGE_TOOLS)
    def test_its_debian_package_says_it_is_a_snapshot_of_its_commit(self):
        folder = temporary_folder(self)
        done = cpack(folder, build=self.build)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [package] = glob.glob(os.path.join(folder, "*.deb"))
        root = os.path.join(folder, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        with gzip.open(os.path.join(root, "usr/share/doc/stringvergleich/changelog.Debian.gz"), "rt") as file:
            changelog = file.read()
        self.assertTrue(changelog.startswith(f"stringvergleich ({SNAPSHOT_VERSION}-1) "), changelog)
        [entry] = re.findall(r"^  \* (.*?)\n\n", changelog, re.MULTILINE | re.DOTALL)
        self.assertEqual(" ".join(entry.split()),
                         f"Package of a snapshot of the upstream sources at commit {SNAPSHOT_COMMIT} of {SNAPSHOT_DAY}, "
                         f"after the release {VERSION}; changelog.gz has what changed since, under Unreleased.")
        # Debian's limit for a change's lines, which lintian checks.
        self.assertEqual([line for line in f"  * {entry}".splitlines() if len(line) > 80], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
