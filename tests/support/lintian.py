# SPDX-License-Identifier: MIT
"""What lintian says of a Debian package."""

import os
import subprocess


def lintian_complaints(package, folder):
    """The errors and warnings of lintian --pedantic on a Debian package, and
    all it said. Lintian leaves files in its temporary folder: it gets folder,
    one of the test's own."""
    done = subprocess.run(["lintian", "--pedantic", "--display-info", package], capture_output=True, text=True,
                          env={**os.environ, "TMPDIR": folder})
    said = done.stdout + done.stderr
    return [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")], said
