# SPDX-License-Identifier: MIT
"""The quick start on a brand-new Debian of each release in debian-releases:
a minimal system with nothing added but git, made by debootstrap from the
archive this machine uses. On each, in one
fresh copy, root runs `./dev start`; in another, a user does, runs the
command it prints as root, exactly as printed, and then runs it again. Both
times the program must run the dialogue byte for byte. Before that, root's
`./dev start` and, with git removed, `./dev release` in the user's checkout
refuse, leaving nothing installed and nothing built.

Needs a git clone, root, debootstrap and the archive
(tests/support/debian_machine.py); without them it says why and is skipped.

Usage: fresh_machine_test.py
"""

import os
import shlex
import sys
import unittest

import documents
from ctest_script import find_tool
from debian_machine import USER, for_each_release, home_in, in_machine, new_machine, new_user, sh
from release_layout import MAINTAINER
from screen_texts import FIRST_GREATER, transcript
from sources import copy_sources, why_no_git_clone


class FreshMachineTest:
    def copy_checkout(self, root, home, owner):
        # The checkout's own files, with their changes.
        target = root + home + "/stringvergleich"
        copy_sources(target)
        sh("chown", "-R", f"{owner}:{owner}", target)

    def assertDialogue(self, done):
        said = done.stderr.decode(errors="replace")[-3000:]
        self.assertEqual(done.stdout, transcript(FIRST_GREATER, 3), said)
        self.assertEqual(done.returncode, 0, said)

    def test_as_root(self):
        root = new_machine(self, self.image)
        self.copy_checkout(root, home_in(root), 0)
        self.assertDialogue(in_machine(root, f"cd ~/stringvergleich && {documents.START}",
                                            stdin_bytes=b"Haus\nHand\n\n"))

    def test_as_a_user_with_the_printed_command(self):
        root = new_machine(self, self.image)
        user = new_user(root)
        self.copy_checkout(root, user[1], user[0])
        start = f"cd ~/stringvergleich && {documents.START}"

        # As `su -c ./dev start` runs it in the user's checkout.
        installed = "dpkg-query -W -f='${db:Status-Abbrev} ${Package}\\n' | sed -n 's/^ii *//p'"
        packages = set(in_machine(root, installed).stdout.split())
        checkout = shlex.quote(user[1] + "/stringvergleich")
        for command in (f"cd {checkout} && {documents.START}",
                        f"dpkg --purge git && cd {checkout} && "
                        f"STRINGVERGLEICH_MAINTAINER={shlex.quote(MAINTAINER)} ./dev release"):
            with self.subTest(command):
                done = in_machine(root, command)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(f"This checkout is {USER}'s: run ./dev as {USER}".encode(), done.stderr)
                self.assertFalse(os.path.exists(root + user[1] + "/stringvergleich/build"))
        self.assertEqual(set(in_machine(root, installed).stdout.split()), packages - {b"git"})

        done = in_machine(root, start, user=user)
        self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr)
        lines = done.stderr.decode().splitlines()
        self.assertEqual(lines[0], "Some Debian packages are missing. Install them with:")
        printed = lines[1].strip()
        # A fresh Debian has no sudo.
        self.assertTrue(printed.startswith("su -c '"), printed)

        done = in_machine(root, printed)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-3000:])
        self.assertDialogue(in_machine(root, start, user=user, stdin_bytes=b"Haus\nHand\n\n"))


if __name__ == "__main__":
    # The machine gets the checkout's files as git lists them.
    globals().update(for_each_release(FreshMachineTest, [why_no_git_clone(), "git is not installed"
                                                         if find_tool("git") is None else None]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
