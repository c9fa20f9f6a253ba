# SPDX-License-Identifier: MIT
"""What the README says that no other test runs: its apt lines provide
every tool that configure and the tests look for, from ./dev's lists; the
tarballs' removal, run as written, leaves /usr/local as it was, and a
user's ~/.local; and it names neither a commit nor a version, which the
changelog's newest heading gives, each version's with its day.

Usage: readme_test.py
"""

import glob
import json
import os
import re
import shlex
import subprocess
import sys
import unittest

import documents
from folders import temporary_folder
from release_layout import INSTALLED, PLAIN_ONLY
from sources import SOURCE, VERSION, source_files, source_text

# The Debian packages that provide each tool or CMake package, any one of
# them enough (luit's: debian-packages says why two).
PROVIDERS = {
    "cmake": {"cmake"}, "cpack": {"cmake"}, "ctest": {"cmake"}, "Ninja": {"ninja-build"}, "ninja": {"ninja-build"},
    "g++": {"g++"}, "cc": {"gcc"}, "readelf": {"binutils"},
    "Python3": {"python3"}, "GTest": {"libgtest-dev"},
    "tmux": {"tmux"}, "luit": {"x11-utils", "luit"}, "strace": {"strace"}, "valgrind": {"valgrind"},
    "groff": {"groff-base"}, "mandoc": {"mandoc"}, "lintian": {"lintian"},
    "dpkg-deb": {"dpkg"}, "dpkg-shlibdeps": {"dpkg-dev"}, "file": {"file"},
}
# What the line brings without naming it: g++ depends on gcc, and through it
# on binutils; every Debian system has dpkg.
BROUGHT_ALONG = {"gcc", "binutils", "dpkg"}
# What every Debian package's build has without naming it: build-essential.
BUILD_ESSENTIAL = {"g++", "gcc", "make", "dpkg-dev", "libc6-dev"}


def files_ending(name_ending):
    """The sources' own files whose names end so, not those of the builds in
    them."""
    return [os.path.join(SOURCE, name) for name in source_files() if name.endswith(name_ending)]


def project_only_tests():
    """The test scripts that only the project preset runs, those labelled
    project: ./dev test installs what they need."""
    [names] = re.findall(r"set_tests_properties\(([\w\s]+?)\s+PROPERTIES LABELS project\b",
                         source_text("tests", "delivery", "CMakeLists.txt"))
    return {name + ".py" for name in names.split()}


def dev_packages():
    """The packages ./dev installs, from debian-packages: luit's too, which it
    adds only where no luit is found."""
    packages = set()
    for line in source_text("debian-packages").splitlines():
        _, *words = line.split() if line and not line.startswith("#") else [None]
        packages |= set(words[2:] if words[:1] == ["where-missing"] else words)
    return packages


def looked_for():
    """Every tool the release preset's configure and tests look for, with
    where: the presets' generator and compiler, find_package, and the names
    the tests give require_tools, shutil.which and their tuples of tools."""
    presets = {preset["name"]: preset
               for preset in json.loads(source_text("CMakePresets.json"))["configurePresets"]}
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
    texts = {}
    for path in files_ending(".py"):
        with open(path, encoding="utf-8") as file:
            texts[path] = file.read()
    # The project's own tests, and the helpers that only they import.
    skipped = project_only_tests()
    imported = "\n".join(text for path, text in texts.items() if os.path.basename(path) not in skipped)
    for path in texts:
        module = os.path.splitext(os.path.basename(path))[0]
        if os.path.dirname(path).endswith(os.path.join("tests", "support")) \
                and not re.search(rf"^(from {module} import|import {module}$)", imported, re.MULTILINE):
            skipped.add(os.path.basename(path))
    for path, text in texts.items():
        if os.path.basename(path) in skipped:
            continue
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
        packages = set(documents.APT_PACKAGES)
        self.assertTrue({"python3", "libgtest-dev"} <= packages, documents.APT_LINES)
        for tool, where in sorted(looked_for().items()):
            with self.subTest(tool=tool, where=where):
                self.assertIn(tool, PROVIDERS, f"{where} looks for {tool}: name its package here, and put it in "
                                               "the README's apt line")
                self.assertTrue(PROVIDERS[tool] & (packages | BROUGHT_ALONG),
                                f"{where} looks for {tool}, which none of {sorted(PROVIDERS[tool])} in the "
                                f"README's apt line provides")

    def test_the_apt_lines_take_their_packages_from_devs_lists(self):
        self.assertTrue({"cmake", "g++", "tmux"} <= dev_packages(), "./dev's lists, read from it")
        self.assertEqual(sorted(set(documents.APT_PACKAGES) - dev_packages()), [],
                         "packages of the README's apt lines that ./dev does not install")

    def test_a_distributions_build_has_each_package_of_the_lines_or_its_skips(self):
        # Each package of the apt lines is among the build dependencies, or
        # the table says which tests skip without it, and for what they look.
        needed = set(documents.BUILD_DEPENDS_PACKAGES) | BUILD_ESSENTIAL
        tabled = {package for _, packages, _ in documents.WITHOUT for package in packages}
        self.assertEqual(sorted(set(documents.APT_PACKAGES) - needed - tabled), [],
                         "packages of the apt lines that are neither build dependencies nor in the table")
        found = looked_for()
        for tools, packages, tests in documents.WITHOUT:
            with self.subTest(tools=tools):
                self.assertTrue(tests)
                for tool in set(tools) - {"/dev/pts", "root"}:
                    self.assertIn(tool, found, "the tests look for no such tool")
                    self.assertLessEqual(PROVIDERS[tool] & set(documents.APT_PACKAGES), set(packages),
                                         f"the apt lines' package of {tool}, missing in its row")
                    self.assertTrue(PROVIDERS[tool] & set(packages), f"{packages} do not provide {tool}")

    @unittest.skipUnless(glob.glob("/var/lib/apt/lists/*_Packages*"), "needs apt's package lists, which this "
                                                                      "machine lacks")
    def test_apt_knows_every_package_of_the_line(self):
        done = subprocess.run(["apt-cache", "show", "--no-all-versions", *documents.APT_PACKAGES], capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_the_tarballs_removal_leaves_usr_local_as_it_was(self):
        # A Debian system's /usr/local, with an empty share/man; and one where
        # other programs have files in the folders the tarball uses.
        for existing in (["bin/", "share/man/"],
                         ["bin/other", "share/man/man1/other.1.gz", "share/man/de/man1/other.1.gz",
                          "share/doc/other/README"]):
            with self.subTest(existing=existing):
                folder = temporary_folder(self)
                prefix = os.path.join(folder, "usr local")
                self.assertRemoves([], "\n".join(documents.TARBALL_REMOVAL).replace("/usr/local", shlex.quote(prefix)),
                                   prefix, "", existing, {**os.environ, "HOME": folder})

    def test_the_users_removal_leaves_the_home_folder_as_it_was(self):
        # A new user's home, without the ~/.local that the install makes; one
        # with a share/ of its own there; and one where other programs have
        # files in the folders the tarball uses.
        [*making, tar] = documents.USER_INSTALL
        self.assertTrue(tar.startswith("tar -C ~/.local "), tar)
        for existing in (["Dokumente/"], [".local/share/applications/other.desktop"],
                         [".local/bin/other", ".local/share/man/man1/other.1.gz",
                          ".local/share/man/de/man1/other.1.gz", ".local/share/doc/other/README"]):
            with self.subTest(existing=existing):
                home = os.path.join(temporary_folder(self), "home with blanks")
                self.assertRemoves(making, "\n".join(documents.USER_REMOVAL), home, ".local", existing,
                                   {**os.environ, "HOME": home})

    def assertRemoves(self, making, removal, top, prefix, existing, env):
        """The removal, run after the install's lines before its tar line and
        with the tarball's files put under the prefix beside the existing
        ones, leaves the folder on top as it was."""
        for path in existing:
            os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
            if not path.endswith("/"):
                open(os.path.join(top, path), "w").close()
        before = tree(top)
        self.run_script("\n".join(making), env)
        # What the tar line puts there: the tarball's files, and their folders.
        for path in INSTALLED + PLAIN_ONLY:
            os.makedirs(os.path.join(top, prefix, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(top, prefix, path), "w").close()
        self.run_script(removal, env)
        self.assertEqual(tree(top), before)

    def run_script(self, script, env):
        done = subprocess.run(["sh", "-ec", script], capture_output=True, text=True, cwd=temporary_folder(self),
                              env=env)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_the_readme_names_no_commit_and_no_version(self):
        # It is installed with the program, whose version its reader knows.
        self.assertNotIn(VERSION, documents.README)
        commits = [word for word in re.findall(r"\b[0-9a-f]{7,40}\b", documents.README) if re.search(r"[a-f]", word)
                   and re.search(r"[0-9]", word)]
        self.assertEqual(commits, [])

    def test_the_changelogs_newest_version_is_the_projects(self):
        # What changed since stands under Unreleased, at the top if anywhere;
        # each version's heading gives its day, newest first.
        headings = re.findall(r"^## (.*)$", source_text("CHANGELOG.md"), re.MULTILINE)
        parsed = [re.fullmatch(r"\[(Unreleased|[0-9.]+)\](?: - ([0-9]{4}-[0-9]{2}-[0-9]{2}))?", heading)
                  for heading in headings]
        self.assertNotIn(None, parsed, headings)
        [newest, *older] = [match.groups() for match in parsed]
        if newest == ("Unreleased", None):
            newest, *older = older
        self.assertEqual(newest[0], VERSION)
        self.assertNotIn("Unreleased", [version for version, _ in older])
        days = [day for _, day in [newest, *older]]
        self.assertNotIn(None, days, "a version's heading without its day")
        self.assertEqual(days, sorted(days, reverse=True))

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
