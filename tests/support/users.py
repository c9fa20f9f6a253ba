# SPDX-License-Identifier: MIT
"""Building as a plain user where root runs the tests: an unprivileged user
that exists on every system, in folders made the user's."""

import os
import pwd
import stat
import subprocess

from test_folders import test_folder

# An unprivileged user that exists on every system.
PLAIN_USER = "nobody"


def why_no_other_user():
    """Why this test cannot build as another user, or None."""
    if os.geteuid() != 0:
        return "building as another user needs root"
    path = test_folder()
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return f"other users cannot enter {path}, on the way to the test's folder"
        if path == os.path.dirname(path):
            return None
        path = os.path.dirname(path)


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
