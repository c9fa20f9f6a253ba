# SPDX-License-Identifier: MIT
"""A distribution's own build, as a packager makes it: the sources with a
debian/ folder of the packager's, whose control file has the build
dependencies the README names and whose rules build with
`dh $@ --buildsystem=cmake` and the README's switch that leaves the licence
out, built by `dpkg-buildpackage -b -us -uc` on a new Debian of each
release in debian-releases that has build-essential and those build
dependencies alone. A plain user builds, in
a folder whose path holds a blank and an umlaut, in the C locale. First a
nocheck build, with only the dependencies of the nocheck profile installed
and the README's switch that leaves the tests out: it compiles the
program's sources alone. Then the build with its tests, which pass; those
that skip are the ones the README says skip without the rest of its apt
line. The package holds the program and its documents, Debian's copyright
for the licence, and once installed runs the dialogue.

Needs root, debootstrap and the archive (tests/support/debian_machine.py);
without them it says why and is skipped.

Usage: debian_build_test.py
"""

import datetime
import email.utils
import glob
import os
import re
import shlex
import shutil
import sys
import unittest

import documents
from debian_machine import for_each_release, in_machine, new_machine, new_user, sh
from folders import CHECKOUT, temporary_folder
from release_layout import DEBHELPER_BUILD_FOLDER, DISTRIBUTION_FILES, MAINTAINER, files_under
from screen_texts import FIRST_GREATER, transcript
from sources import SOURCE, built_version, copy_sources

# ./dev test's report, which reads the skips as this test does.
sys.path.append(os.path.join(SOURCE, "tools"))
from report import skipped_in_log  # noqa: E402

TESTS_OFF = documents.command(r"-DBUILD_TESTING=\w+")
LICENCE_OFF = documents.command(r"-DSTRINGVERGLEICH_INSTALL_LICENSE=\w+")
# A packager's debian/ folder, as small as dh allows.
CONTROL = f"""Source: stringvergleich
Section: utils
Priority: optional
Maintainer: {MAINTAINER}
Build-Depends: {documents.BUILD_DEPENDS}
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: stringvergleich
Architecture: any
Depends: ${{shlibs:Depends}}, ${{misc:Depends}}
Description: compare two words byte by byte, with German screen texts
 An interactive console program that asks for two words and says which is
 the greater one, byte by byte, and where they first differ.
"""
RULES = f"""#!/usr/bin/make -f
ifneq (,$(filter nocheck,$(DEB_BUILD_OPTIONS)))
TESTING = {TESTS_OFF}
endif

%:
\tdh $@ --buildsystem=cmake

override_dh_auto_configure:
\tdh_auto_configure -- {LICENCE_OFF} $(TESTING)
"""


def changelog(version):
    """The packager's debian/changelog, for the version the sources build."""
    return f"""stringvergleich ({version}-1) unstable; urgency=medium

  * Packaged for the test of a distribution's build.

 -- {MAINTAINER}  {email.utils.format_datetime(datetime.datetime(2026, 12, 19, tzinfo=datetime.timezone.utc))}
"""


# What dh puts beside the install's documents, Debian's copyright and
# changelog; and it compresses the README, as Debian's policy has documents
# of its size.
PACKAGE_FILES = sorted(["usr/" + name.replace("README.md", "README.md.gz") for name in DISTRIBUTION_FILES]
                       + ["usr/share/doc/stringvergleich/changelog.Debian.gz",
                          "usr/share/doc/stringvergleich/copyright"])
# What the machine lacks of what the README's table names, besides the
# tools it lacks: pseudo-terminals (no /dev/pts is mounted there), and root,
# since a plain user builds.
LACKING_ALWAYS = {"/dev/pts", "root"}


class DebianBuildTest:
    def test_a_packagers_build_without_and_with_its_tests(self):
        root = new_machine(self, self.image)
        user = new_user(root)
        sources = os.path.join(user[1], *CHECKOUT)
        copy_sources(root + sources)
        version = built_version(root + sources)
        debian = os.path.join(root + sources, "debian")
        os.mkdir(debian)
        for name, text in (("control", CONTROL), ("rules", RULES), ("changelog", changelog(version))):
            with open(os.path.join(debian, name), "w") as file:
                file.write(text)
        os.chmod(os.path.join(debian, "rules"), 0o755)
        shutil.copy(os.path.join(SOURCE, "packaging", "debian", "copyright"), debian)
        sh("chown", "-R", f"{user[0]}:{user[0]}", root + os.path.join(user[1], CHECKOUT[0]))

        def install(profiles):
            depends = shlex.quote("build-essential, " + documents.BUILD_DEPENDS)
            done = in_machine(root, "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get satisfy -y "
                                    f"--no-install-recommends {profiles} {depends}")
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-3000:])

        def build(options):
            done = in_machine(root, f"cd {shlex.quote(sources)} && {options} dpkg-buildpackage -b -us -uc",
                              user=user, timeout=1800)
            said = (done.stdout + done.stderr).decode(errors="replace")
            self.assertEqual(done.returncode, 0, said[-20000:])
            [package] = glob.glob(os.path.join(root + os.path.dirname(sources), "stringvergleich_*.deb"))
            self.assertEqual(os.path.basename(package), f"stringvergleich_{version}-1_amd64.deb")
            unpacked = os.path.join(temporary_folder(self), "package")
            sh("dpkg-deb", "-x", package, unpacked)
            self.assertEqual(files_under(unpacked), PACKAGE_FILES)
            return said

        with self.subTest("nocheck"):
            install("-P nocheck")
            build("DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck")
            compiled = compiled_sources(root + os.path.join(sources, DEBHELPER_BUILD_FOLDER))
            print("compiled by the nocheck build:", *compiled, file=sys.stderr)
            self.assertTrue(compiled)
            self.assertEqual([name for name in compiled if not name.startswith("src/")], [], compiled)

        install("")
        said = build("")
        with open(root + os.path.join(sources, DEBHELPER_BUILD_FOLDER, "Testing", "Temporary", "LastTest.log")) as file:
            skips = sorted(skipped_in_log(file.read(), said))
        self.assertRegex(said, r"\n100% tests passed, 0 tests failed out of \d+")
        print(re.search(r"\n(100% tests passed.*)", said).group(1), "in the build with its tests; skipped:",
              *(f"{test}: {why}" for test, why in skips), sep="\n", file=sys.stderr)
        # The tests that skip are those the README's table names for what the
        # machine lacks, each for a reason that names what the table names.
        tools = {tool for tools, _, _ in documents.WITHOUT for tool in tools} - LACKING_ALWAYS
        found = in_machine(root, "for tool in \"$@\"; do command -v \"$tool\" || true; done", user=user,
                           arguments=sorted(tools))
        lacking = LACKING_ALWAYS | {tool for tool in tools if f"/{tool}\n" not in found.stdout.decode()}
        self.assertEqual(sorted({test.split(":")[0] for test, _ in skips}),
                         sorted({test for tools, _, tests in documents.WITHOUT if lacking & set(tools)
                                 for test in tests}),
                         f"what skipped, and what the README says skips without {sorted(lacking)}")
        for test, why in skips:
            with self.subTest(test=test):
                self.assertTrue([tools for tools, _, tests in documents.WITHOUT if test.split(":")[0] in tests
                                 and any(re.search(rf"(?<![\w/-]){re.escape(tool)}(?![\w-])", why) for tool in tools)],
                                f"the README's table names no reason like this: {why}")

        done = in_machine(root, f"dpkg -i {shlex.quote(os.path.dirname(sources))}/stringvergleich_*.deb")
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-3000:])
        done = in_machine(root, "stringvergleich", stdin_bytes=b"Haus\nHand\n\n")
        self.assertEqual((done.returncode, done.stdout), (0, transcript(FIRST_GREATER, 3)), done.stderr)


def compiled_sources(build):
    """The sources a build compiled, by their object files (CMake names each
    after its source, below its target's folder)."""
    return sorted(re.sub(r"^.*?\.dir/", "", os.path.relpath(os.path.join(top, name), build)).removesuffix(".o")
                  for top, _, names in os.walk(build) for name in names if name.endswith(".o"))


if __name__ == "__main__":
    globals().update(for_each_release(DebianBuildTest))
    unittest.main(argv=sys.argv[:1], verbosity=2)
