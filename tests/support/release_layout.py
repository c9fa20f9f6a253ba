# SPDX-License-Identifier: MIT
"""What a release is made of, as the tests know it: the sources it is made
from, the version, the names of the release's files, and the files a package
or an install holds. The build states them (CMakeLists.txt and
cmake/package_*.cmake); the tests check the built files against this one
copy."""

import os
import re

# The sources these tests belong to: a git clone, or an unpacked source tarball.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The maker that the tests' releases name.
MAINTAINER = "stringvergleich CI <ci@stringvergleich.invalid>"


def why_no_git_clone():
    """Why the sources are no git clone, or None when they are one."""
    if not os.path.exists(os.path.join(SOURCE, ".git")):
        return "the sources are no git clone (an unpacked source tarball?)"
    return None


def _version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as file:
        return re.search(r"^project\(stringvergleich VERSION ([0-9.]+)", file.read(), re.MULTILINE).group(1)


VERSION = _version()
DEBIAN_PACKAGE = f"stringvergleich_{VERSION}-1_amd64.deb"
# The static programs, one a machine, each in a tarball laid out as under a prefix.
STATIC_TARBALLS = {machine: f"stringvergleich-{VERSION}-linux-{machine}.tar.gz" for machine in ("x86_64", "aarch64")}
STATIC_TARBALL = STATIC_TARBALLS["x86_64"]
WINDOWS_ZIP = f"stringvergleich-{VERSION}-windows-x86_64.zip"
SOURCE_TARBALL = f"stringvergleich-{VERSION}.tar.gz"
CHECKSUMS = "SHA256SUMS"
RELEASE = sorted([DEBIAN_PACKAGE, *STATIC_TARBALLS.values(), WINDOWS_ZIP, SOURCE_TARBALL, CHECKSUMS])

# Under the prefix, in every install and package on Linux.
INSTALLED = [
    "bin/stringvergleich",
    "share/man/man1/stringvergleich.1.gz",
    "share/man/de/man1/stringvergleich.1.gz",
    "share/doc/stringvergleich/README.md",
    "share/doc/stringvergleich/changelog.gz",
]
# The licence as it is, in a plain install and the static tarball.
PLAIN_ONLY = ["share/doc/stringvergleich/LICENSE"]
# Debian's own files, in the Debian package alone.
DEBIAN_ONLY = ["share/doc/stringvergleich/changelog.Debian.gz", "share/doc/stringvergleich/copyright",
               "share/lintian/overrides/stringvergleich"]
# Every file under the prefix: of a plain install or a static tarball, and of
# the Debian package under /usr.
PLAIN_FILES = sorted(INSTALLED + PLAIN_ONLY)
DEBIAN_FILES = sorted(INSTALLED + DEBIAN_ONLY)


def files_under(prefix):
    """The files under a prefix, as paths relative to it, for a comparison with
    PLAIN_FILES or DEBIAN_FILES."""
    return sorted(os.path.relpath(os.path.join(folder, name), prefix)
                  for folder, _, names in os.walk(prefix) for name in names)


# The Windows ZIP: one folder with the program and two documents.
WINDOWS_FOLDER = f"stringvergleich-{VERSION}-windows-x86_64/"
WINDOWS_FILES = ["LICENSE.txt", "README.txt", "stringvergleich.exe"]

