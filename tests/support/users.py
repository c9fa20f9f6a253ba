# SPDX-License-Identifier: MIT
"""Building as a plain user where root runs the tests: an unprivileged user
that exists on every system, in folders made the user's, and what such a
user can reach."""

import os
import pwd
import stat
import subprocess

from folders import test_folder

# An unprivileged user that exists on every system.
PLAIN_USER = "nobody"


def closed_to_others(path):
    """The first of path and the folders above it that a user who is neither
    its owner nor in its group cannot enter (or, a file, run), or None where
    such a user can every one."""
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return path
        if path == os.path.dirname(path):
            return None
        path = os.path.dirname(path)


def why_no_other_user():
    """Why this test cannot build as another user, or None."""
    if os.geteuid() != 0:
        return "building as another user needs root"
    closed = closed_to_others(test_folder())
    if closed:
        return f"other users cannot enter {closed}, on the way to the test's folder"
    return None


def as_user(user, folder, owned):
    """The command that runs what follows it as the user, and the variables
    that give the user a home in folder; owned becomes the user's."""
    account = pwd.getpwnam(user)
    home = os.path.join(folder, "home")
    os.mkdir(home)
    os.chmod(folder, 0o755)
    subprocess.run(["chown", "-R", f"{account.pw_uid}:{account.pw_gid}", *owned, home], check=True)
    return (["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}", "--clear-groups"],
            {"HOME": home, "TMPDIR": home})
