# SPDX-License-Identifier: MIT
"""The test's own folder, and the folders a test makes in it.

Each test has a folder of its own, whose name holds a blank and an umlaut on
every machine: a path that a test, or the project's code, fails to quote
fails here, not first in a user's folder. It is the temporary folder
(TMPDIR) of every process the test starts, so that what a tool leaves there
goes with it; Wine alone gets none (wine.sh says why). CTest says where it
lies (STRINGVERGLEICH_TEST_FOLDERS, the test's folder in the build tree) and
the test's name (STRINGVERGLEICH_TEST_NAME); it is emptied as the script
starts, so that what a test killed at its timeout left goes with its next
run. A script run by hand makes one of its own in the system's temporary
folder, and removes it when it ends.
"""

import atexit
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile


# Where tests that build a copy of the sources put it, below a home or a
# folder of theirs, as a German user would, in a folder for exercises: a
# blank and an umlaut on the way.
CHECKOUT = ("Eigene Dateien", "\u00dcbungen", "stringvergleich")


def folder_name(test):
    """The name of a test's own folder."""
    return f"Ordner für {test}"


def _own_folder():
    place, name = os.environ.get("STRINGVERGLEICH_TEST_FOLDERS"), os.environ.get("STRINGVERGLEICH_TEST_NAME")
    if place and name:
        folder = os.path.join(place, folder_name(name))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    else:
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0] or "python"
        folder = tempfile.mkdtemp(prefix=folder_name(script) + " ")
        owner = os.getpid()
        # Only by the script itself, not by a child it forked that exits through Python.
        atexit.register(lambda: os.getpid() == owner and shutil.rmtree(folder, ignore_errors=True))
    tempfile.tempdir = folder
    os.environ["TMPDIR"] = folder
    return folder


# Made as the script starts, before anything makes a file in the temporary folder.
_TEST_FOLDER = _own_folder()


def test_folder():
    """The test's own folder."""
    return _TEST_FOLDER


def folder_contents(folder):
    """Each file's name and bytes."""
    return {path.name: path.read_bytes() for path in pathlib.Path(folder).iterdir()}


def temporary_folder(test=None):
    """A new folder in the test's own, removed when the test ends (given a
    test class: when its tests have run; given none: with the test's folder)."""
    folder = tempfile.mkdtemp(prefix="stringvergleich-test-", dir=test_folder())
    if test is not None:
        add_cleanup = test.addClassCleanup if isinstance(test, type) else test.addCleanup
        add_cleanup(lambda: subprocess.run(["rm", "-rf", folder], check=True))
    return folder
