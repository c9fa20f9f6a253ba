# SPDX-License-Identifier: MIT
"""The sources these tests belong to, as the tests know them: where they
are, which of their files are their own, a copy of them, the version their
project() line states and the version a build of them bears (the rule of
cmake/snapshot.cmake, which their configure and ./dev release follow)."""

import os
import re
import shutil
import subprocess

from running import run_tool

# The sources these tests belong to: a git clone, or an unpacked source tarball.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def why_no_git_clone():
    """Why the sources are no git clone, or None when they are one."""
    if not os.path.exists(os.path.join(SOURCE, ".git")):
        return "the sources are no git clone (an unpacked source tarball?)"
    return None


def is_build_folder(folder):
    """Whether a folder in the sources is a build's: build/, debhelper's
    obj-*, a build-* of one's own, or any folder that CMake configured."""
    name = os.path.basename(folder)
    return (name == "build" or name.startswith(("obj-", "build-"))
            or os.path.exists(os.path.join(folder, "CMakeCache.txt")))


def source_files():
    """The sources' own files, as paths relative to SOURCE: what their source
    tarball holds. In a git clone, the files git tracks, as they are in the
    checkout; in an unpacked tarball, and where git is missing or refuses the
    clone, every file but those of the builds in it."""
    if not why_no_git_clone():
        try:
            listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z"], check=True, capture_output=True).stdout
            return [name for name in os.fsdecode(listed).split("\0")
                    if name and os.path.lexists(os.path.join(SOURCE, name))]
        except (OSError, subprocess.CalledProcessError):
            pass
    found = []
    for top, folders, names in os.walk(SOURCE):
        folders[:] = [name for name in folders if name != ".git" and not is_build_folder(os.path.join(top, name))]
        # A link to a folder is a file of the sources, not followed.
        links = [name for name in folders if os.path.islink(os.path.join(top, name))]
        folders[:] = [name for name in folders if name not in links]
        # A worktree's or submodule's .git is a file.
        found += [os.path.relpath(os.path.join(top, name), SOURCE) for name in names + links if name != ".git"]
    return sorted(found)


def source_text(*path):
    """The text of one of the sources' files, by its path in them."""
    with open(os.path.join(SOURCE, *path), encoding="utf-8") as file:
        return file.read()


def copy_sources(target):
    """Copies the sources' own files into the folder target, made if need be:
    a copy of the sources is always this one."""
    os.makedirs(target, exist_ok=True)
    for name in source_files():
        original, copy = os.path.join(SOURCE, name), os.path.join(target, name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        if os.path.islink(original):
            os.symlink(os.readlink(original), copy)
        else:
            shutil.copy2(original, copy)


def version_of(sources):
    """The version that the project() line of the sources states."""
    with open(os.path.join(sources, "CMakeLists.txt")) as file:
        return re.search(r"^project\(stringvergleich VERSION ([0-9.]+)", file.read(), re.MULTILINE).group(1)


VERSION = version_of(SOURCE)


def snapshot_mark(clone):
    """The snapshot's mark of a git clone's last commit, or "" where it is
    none, by the rule of the clone's cmake/snapshot.cmake, which its
    configure and ./dev release follow."""
    return run_tool(["cmake", "-P", os.path.join(clone, "cmake", "snapshot.cmake")], text=True).stdout.strip()


def built_version(sources):
    """The version a build of the sources gives what it makes, and a release
    of a clone's last commit: the project() line's, with a snapshot's mark
    after it, which a snapshot's source tarball holds in SNAPSHOT and a git
    clone's rule gives."""
    path = os.path.join(sources, "SNAPSHOT")
    if os.path.exists(path):
        with open(path) as file:
            mark = file.readline().strip()
    else:
        mark = snapshot_mark(sources)
    return f"{version_of(sources)}+{mark}" if mark else version_of(sources)


# A snapshot's mark as ./dev release writes it into SNAPSHOT, for the tests
# that build or render a snapshot: its commit's day and first 7 hex digits;
# and the version such a snapshot bears, the longest a build bears.
SNAPSHOT_MARK = "git20261219.3154a9a"
SNAPSHOT_VERSION = f"{VERSION}+{SNAPSHOT_MARK}"
