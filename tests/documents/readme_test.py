# SPDX-License-Identifier: MIT
"""What the README says that no other test runs: its one apt line provides
every tool that configure and the tests look for, the tarballs' removal, run
as written, leaves /usr/local as it was, and a user's ~/.local, and it names
neither a commit nor a version, which the changelog's newest heading gives.

Usage: readme_test.py -- [EMULATOR...] PROGRAM
"""

import glob
import json
import os
import re
import shlex
import subprocess
import sys
import unittest

import readme
from release_layout import INSTALLED, PLAIN_ONLY, SOURCE, VERSION, source_files
from test_folders import temporary_folder

# The Debian packages that provide each tool or CMake package, any one of
# them enough. Debian 12's x11-utils carries a luit as well as the luit package.
PROVIDERS = {
    "cmake": {"cmake"}, "cpack": {"cmake"}, "Ninja": {"ninja-build"}, "g++": {"g++"}, "cc": {"gcc"}, "readelf": {"binutils"},
    "Python3": {"python3"}, "GTest": {"libgtest-dev"},
    "tmux": {"tmux"}, "luit": {"x11-utils", "luit"}, "strace": {"strace"}, "valgrind": {"valgrind"},
    "groff": {"groff-base"}, "mandoc": {"mandoc"}, "lintian": {"lintian"},
    "dpkg-deb": {"dpkg"}, "dpkg-shlibdeps": {"dpkg-dev"}, "file": {"file"},
}
# What the line brings without naming it: g++ depends on gcc, and through it
# on binutils; every Debian system has dpkg.
BROUGHT_ALONG = {"gcc", "binutils", "dpkg"}


def read(*path):
    with open(os.path.join(SOURCE, *path), encoding="utf-8") as file:
        return file.read()


def files_ending(name_ending):
    """The sources' own files whose names end so, not those of the builds in
    them."""
    return [os.path.join(SOURCE, name) for name in source_files() if name.endswith(name_ending)]


def project_only_tests():
    """The test scripts that only the project preset runs: ./dev test
    installs what they need."""
    block = re.search(r"if\(STRINGVERGLEICH_PROJECT_TESTS\)(.*?)endif\(\)", read("tests", "delivery", "CMakeLists.txt"),
                      re.DOTALL).group(1)
    return {name + ".py" for name in re.findall(r"add_program_test\((\w+)", block)}


def looked_for():
    """Every tool the release preset's configure and tests look for, with
    where: the presets' generator and compiler, find_package, and the names
    the tests give require_tools, shutil.which and their tuples of tools."""
    presets = {preset["name"]: preset for preset in json.loads(read("CMakePresets.json"))["configurePresets"]}
    found = {"cmake": "CMakePresets.json", presets["base"]["generator"]: "CMakePresets.json",
             presets["release"]["cacheVariables"]["CMAKE_CXX_COMPILER"]: "CMakePresets.json"}
    for path in [*files_ending("CMakeLists.txt"), *glob.glob(os.path.join(SOURCE, "cmake", "*.cmake"))]:
        with open(path) as file:
            text = file.read()
        for name in re.findall(r"find_package\((\w+)", text):
            found[name] = os.path.relpath(path, SOURCE)
        # cpack's checks name each tool with its package, as "tool;package".
        for pairs in re.findall(r"foreach\(tool_and_package ([^)]*)\)", text):
            for name in re.findall(r'"([\w.+-]+);', pairs):
                found[name] = os.path.relpath(path, SOURCE)
    skipped = project_only_tests()
    for path in files_ending(".py"):
        if os.path.basename(path) in skipped:
            continue
        with open(path, encoding="utf-8") as file:
            text = file.read()
        names = re.findall(r'which\("([^"]+)"\)', text)
        for arguments in re.findall(r"require_tools\(([^)]*)\)", text) + re.findall(r"_TOOLS = \(([^)]*)\)", text):
            names += re.findall(r'"([^"]+)"', arguments)
        for name in names:
            found[name] = os.path.relpath(path, SOURCE)
    return found


def tree(folder):
    """Every file and folder under the folder, by its path there."""
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, folders, files in os.walk(folder) for name in folders + files)


class ReadmeTest(unittest.TestCase):
    def test_the_apt_line_provides_what_configure_and_the_tests_look_for(self):
        packages = set(readme.APT_PACKAGES)
        self.assertTrue({"python3", "libgtest-dev"} <= packages, readme.APT_LINE)
        for tool, where in sorted(looked_for().items()):
            with self.subTest(tool=tool, where=where):
                self.assertIn(tool, PROVIDERS, f"{where} looks for {tool}: name its package here, and put it in "
                                               "the README's apt line")
                self.assertTrue(PROVIDERS[tool] & (packages | BROUGHT_ALONG),
                                f"{where} looks for {tool}, which none of {sorted(PROVIDERS[tool])} in the "
                                f"README's apt line provides")

    @unittest.skipUnless(glob.glob("/var/lib/apt/lists/*_Packages*"), "needs apt's package lists, which this "
                                                                      "machine lacks")
    def test_apt_knows_every_package_of_the_line(self):
        done = subprocess.run(["apt-cache", "show", "--no-all-versions", *readme.APT_PACKAGES], capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_the_tarballs_removal_leaves_usr_local_as_it_was(self):
        # The same lines for each tarball, whose files are the same.
        [removal, *others] = readme.TARBALL_REMOVALS
        self.assertEqual(others, [removal])
        # A Debian system's /usr/local, with an empty share/man; and one where
        # other programs have files in the folders the tarball uses.
        for existing in (["bin/", "share/man/"],
                         ["bin/other", "share/man/man1/other.1.gz", "share/man/de/man1/other.1.gz",
                          "share/doc/other/README"]):
            with self.subTest(existing=existing):
                folder = temporary_folder(self)
                prefix = os.path.join(folder, "usr local")
                self.assertRemoves("\n".join(removal).replace("/usr/local", shlex.quote(prefix)), prefix, existing,
                                   {**os.environ, "HOME": folder})

    def test_the_users_removal_leaves_local_as_it_was(self):
        # A new user's ~/.local, which the install made; one with a share/ of
        # its own; and one where other programs have files in the folders the
        # tarball uses.
        self.assertEqual(readme.USER_INSTALL[0], "mkdir -p ~/.local")
        for existing in ([], ["share/applications/other.desktop"],
                         ["bin/other", "share/man/man1/other.1.gz", "share/man/de/man1/other.1.gz",
                          "share/doc/other/README"]):
            with self.subTest(existing=existing):
                home = os.path.join(temporary_folder(self), "home with blanks")
                os.makedirs(os.path.join(home, ".local"))
                self.assertRemoves("\n".join(readme.USER_REMOVAL), os.path.join(home, ".local"), existing,
                                   {**os.environ, "HOME": home})

    def assertRemoves(self, removal, prefix, existing, env):
        """The removal, run after the tarball's files were put under the
        prefix beside the existing ones, leaves the prefix as it was."""
        for path in existing:
            os.makedirs(os.path.join(prefix, os.path.dirname(path)), exist_ok=True)
            if not path.endswith("/"):
                open(os.path.join(prefix, path), "w").close()
        before = tree(prefix)
        # What the tar line puts there: the tarball's files, and their folders.
        for path in INSTALLED + PLAIN_ONLY:
            os.makedirs(os.path.join(prefix, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(prefix, path), "w").close()
        done = subprocess.run(["sh", "-ec", removal], capture_output=True, text=True, cwd=temporary_folder(self),
                              env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(tree(prefix), before)

    def test_the_readme_names_no_commit_and_no_version(self):
        # It is installed with the program, whose version its reader knows.
        self.assertNotIn(VERSION, readme.TEXT)
        commits = [word for word in re.findall(r"\b[0-9a-f]{7,40}\b", readme.TEXT) if re.search(r"[a-f]", word)
                   and re.search(r"[0-9]", word)]
        self.assertEqual(commits, [])

    def test_the_changelogs_newest_version_is_the_projects(self):
        self.assertEqual(re.search(r"^## (\S+)", read("CHANGELOG.md"), re.MULTILINE).group(1), VERSION)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
