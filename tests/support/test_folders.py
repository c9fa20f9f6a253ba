# SPDX-License-Identifier: MIT
"""The test's own folder, and the folders a test makes in it."""

import os
import shutil
import subprocess
import tempfile


def _emptied_test_folder():
    own = os.environ.get("STRINGVERGLEICH_TEST_FOLDER")
    if not own:
        return tempfile.gettempdir()
    shutil.rmtree(own, ignore_errors=True)
    os.makedirs(own)
    return own


# Made and emptied as the script starts, before anything makes a file in it:
# it is also the temporary folder (TMPDIR) of all that the test runs.
_TEST_FOLDER = _emptied_test_folder()


def test_folder():
    """The folder this test's temporary folders are made in: the build's own
    folder for the test when CTest runs it, emptied as the test starts, so
    that what a test killed at its timeout left there goes when it runs again;
    the system's temporary folder otherwise."""
    return _TEST_FOLDER


def temporary_folder(test=None):
    """A new folder, removed when the test ends (given a test class: when its
    tests have run; given none: when the test's folder is emptied)."""
    folder = tempfile.mkdtemp(prefix="stringvergleich-test-", dir=test_folder())
    if test is not None:
        add_cleanup = test.addClassCleanup if isinstance(test, type) else test.addCleanup
        add_cleanup(lambda: subprocess.run(["rm", "-rf", folder], check=True))
    return folder
