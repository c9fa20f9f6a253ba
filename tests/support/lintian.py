# SPDX-License-Identifier: MIT
"""What lintian says of a Debian package."""

import os
import subprocess
import unittest

from folders import test_folder

# Lintian's exit status when it found nothing at the level it fails on, and
# when it found something there; any other is lintian itself failing.
CHECKED = (0, 1)


def lintian_complaints(package):
    """The errors and warnings of lintian --pedantic on a Debian package, and
    all it said. Fails when lintian itself fails."""
    # Lintian (2.116) cannot take a temporary folder whose path holds a
    # non-ASCII byte: it encodes the path twice, makes its pool in a folder
    # of that name elsewhere, cannot find it, and fails. A relative path it
    # makes absolute. It gets the test's own folder through the path that
    # /proc gives an open descriptor of it, ASCII, so that what it leaves
    # there goes with the test's folder and nothing lands elsewhere.
    if not os.path.isdir("/proc/self"):
        raise unittest.SkipTest("lintian gets the test's folder through /proc, which is not mounted here")
    folder = os.open(test_folder(), os.O_RDONLY | os.O_DIRECTORY)
    try:
        done = subprocess.run(["lintian", "--pedantic", "--display-info", package], capture_output=True, text=True,
                              env={**os.environ, "TMPDIR": f"/proc/{os.getpid()}/fd/{folder}"})
    finally:
        os.close(folder)
    said = done.stdout + done.stderr
    complaints = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")]
    if done.returncode not in CHECKED or (done.returncode == 1 and not complaints):
        raise AssertionError(f"lintian failed with status {done.returncode}, having checked nothing:\n{said}")
    return complaints, said
