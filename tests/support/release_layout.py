# SPDX-License-Identifier: MIT
"""What a release is made of, as the tests know it: the names of the
release's files, and the files a package or an install holds. The build
states them (cmake/package_*.cmake and ./dev release); the tests check the
built files against this one copy. The sources it is made of, and the
version it bears: sources.py."""

import os

# The maker that the tests' releases name.
MAINTAINER = "stringvergleich CI <ci@stringvergleich.invalid>"
CHECKSUMS = "SHA256SUMS"


def release_files(version):
    """The names of the files that a release that bears the version builds:
    the Debian package, the static programs of each machine, each in a
    tarball laid out as under a prefix, the Windows ZIP and the source."""
    return {
        "debian": f"stringvergleich_{version}-1_amd64.deb",
        "x86_64": f"stringvergleich-{version}-linux-x86_64.tar.gz",
        "aarch64": f"stringvergleich-{version}-linux-aarch64.tar.gz",
        "windows": f"stringvergleich-{version}-windows-x86_64.zip",
        "source": f"stringvergleich-{version}.tar.gz",
    }


def toolchain_file(version):
    """The name of the release's list of what made it: the Debian release and
    the version of each Debian package whose version may change a byte."""
    return f"stringvergleich-{version}-toolchain.txt"


def release_names(version):
    """The names of every file of a release that bears the version."""
    return sorted([*release_files(version).values(), toolchain_file(version), CHECKSUMS])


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
# Every file under the prefix: of a plain install or a static tarball, of
# the Debian package under /usr, and of a distribution's build, which leaves
# the licence to its own copyright file.
PLAIN_FILES = sorted(INSTALLED + PLAIN_ONLY)
DEBIAN_FILES = sorted(INSTALLED + DEBIAN_ONLY)
DISTRIBUTION_FILES = sorted(INSTALLED)
# The folder that debhelper builds in, inside the sources, on amd64.
DEBHELPER_BUILD_FOLDER = "obj-x86_64-linux-gnu"


def files_under(prefix):
    """The files under a prefix, as paths relative to it, for a comparison with
    PLAIN_FILES or DEBIAN_FILES."""
    return sorted(os.path.relpath(os.path.join(folder, name), prefix)
                  for folder, _, names in os.walk(prefix) for name in names)


# The Windows ZIP holds one folder, named as the ZIP, with the program and
# two documents.
def windows_folder(version):
    """The folder in the Windows ZIP of the version."""
    return release_files(version)["windows"].removesuffix(".zip") + "/"


WINDOWS_FILES = ["LICENSE.txt", "README.txt", "stringvergleich.exe"]
