# SPDX-License-Identifier: MIT
"""What the README says that no other test runs: its apt lines provide
every tool of tests/tools-looked-for that a build from source needs, and
./dev's packages the rest, and take their packages from ./dev's; the
tarballs' removal, run as written, leaves /usr/local as it was, and a
user's ~/.local; and it names neither a commit nor a version, which the
changelog's newest heading gives, each version's with its day.

Usage: readme_test.py
"""

import glob
import os
import re
import shlex
import subprocess
import sys
import unittest

import documents
from ctest_script import TOOLS_LOOKED_FOR
from folders import temporary_folder
from release_layout import INSTALLED, PLAIN_ONLY
from sources import VERSION, source_text

# What the line brings without naming it: g++ depends on gcc, and through it
# on binutils; every Debian system has dpkg.
BROUGHT_ALONG = {"gcc", "binutils", "dpkg"}
# What every Debian package's build has without naming it: build-essential.
BUILD_ESSENTIAL = {"g++", "gcc", "make", "dpkg-dev", "libc6-dev"}


def dev_packages():
    """The packages ./dev installs, from debian-packages: luit's too, which it
    adds only where no luit is found."""
    packages = set()
    for line in source_text("debian-packages").splitlines():
        _, *words = line.split() if line and not line.startswith("#") else [None]
        packages |= set(words[2:] if words[:1] == ["where-missing"] else words)
    return packages


def tree(folder):
    """Every file and folder under the folder, by its path there."""
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, folders, files in os.walk(folder) for name in folders + files)


class ReadmeTest(unittest.TestCase):
    def test_the_apt_line_provides_what_configure_and_the_tests_look_for(self):
        packages = set(documents.APT_PACKAGES)
        self.assertTrue({"python3", "libgtest-dev"} <= packages, documents.APT_LINES)
        # What only ./dev test's presets test comes from its packages.
        provided = {"readme": packages | BROUGHT_ALONG, "dev": packages | BROUGHT_ALONG | dev_packages()}
        for tool, (where, providers) in sorted(TOOLS_LOOKED_FOR.items()):
            with self.subTest(tool=tool):
                self.assertIn(where, provided)
                self.assertTrue(providers & provided[where],
                                f"none of {sorted(providers)}, which provide {tool}, is in the "
                                + ("README's apt lines" if where == "readme" else "packages ./dev test installs"))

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
        for tools, packages, tests in documents.WITHOUT:
            with self.subTest(tools=tools):
                self.assertTrue(tests)
                for tool in set(tools) - {"/dev/pts", "root"}:
                    self.assertIn(tool, TOOLS_LOOKED_FOR, "the tests look for no such tool")
                    providers = TOOLS_LOOKED_FOR[tool][1]
                    self.assertLessEqual(providers & set(documents.APT_PACKAGES), set(packages),
                                         f"the apt lines' package of {tool}, missing in its row")
                    self.assertTrue(providers & set(packages), f"{packages} do not provide {tool}")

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
