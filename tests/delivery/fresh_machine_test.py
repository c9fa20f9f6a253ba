# SPDX-License-Identifier: MIT
"""The quick start on a brand-new Debian 12: a minimal system with nothing
added but git, made by debootstrap from the archive this machine uses. In one
fresh copy, root runs `./dev start`; in another, a user does, runs the
command it prints as root, exactly as printed, and then runs it again. Both
times the program must run the dialogue byte for byte. Before that, root's
`./dev start` and, with git removed, `./dev release` in the user's checkout
refuse, leaving nothing installed and nothing built.

Needs root, debootstrap and the archive; without them it says why and is
skipped. The pristine system is kept in a cache folder, so that later runs
skip its download; so are the packages that the copies download.

Usage: fresh_machine_test.py -- PROGRAM
"""

import glob
import hashlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest
import urllib.request

import readme
from release_layout import MAINTAINER, copy_sources, why_no_git_clone
from running import run_command, run_tool
from test_folders import temporary_folder
from test_script import skip
from time_limits import seconds
from transcript import FIRST_GREATER, transcript

SUITE = "bookworm"
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Where debootstrap sees the system it makes: a folder every Debian has.
PLAIN_TARGET = "/mnt"
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "stringvergleich")


def archive_address():
    """The first Debian archive for the suite in this machine's apt sources."""
    for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
        with open(path) as file:
            for stanza in file.read().split("\n\n"):
                fields = dict(re.findall(r"^([\w-]+):\s*(.*)$", stanza, re.MULTILINE))
                if "deb" in fields.get("Types", "").split() and SUITE in fields.get("Suites", "").split() \
                        and "main" in fields.get("Components", "").split():
                    return fields["URIs"].split()[0]
    for path in ["/etc/apt/sources.list", *glob.glob("/etc/apt/sources.list.d/*.list")]:
        if os.path.exists(path):
            with open(path) as file:
                for line in file:
                    match = re.match(r"\s*deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+" + SUITE + r"\s+.*\bmain\b", line)
                    if match:
                        return match.group(1)
    return None


def why_it_cannot_run(address):
    # The machine gets the checkout's files as git lists them.
    if why_no_git_clone():
        return why_no_git_clone()
    if shutil.which("git") is None:
        return "git is not installed"
    if os.geteuid() != 0:
        return "debootstrap and chroot need root"
    if shutil.which("debootstrap") is None:
        return "debootstrap is not installed"
    private_mounts = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True,
                                    text=True)
    if private_mounts.returncode != 0:
        return f"mounts cannot be kept private to the test here (in a chroot?): {private_mounts.stderr.strip()}"
    if address is None:
        return f"no Debian archive for {SUITE} in this machine's apt sources"
    try:
        urllib.request.urlopen(f"{address.rstrip('/')}/dists/{SUITE}/Release", timeout=20).close()
    except OSError as error:
        return f"the archive {address} cannot be reached: {error}"
    return None


def sh(*command, **options):
    return run_tool(command, timeout=seconds(900), **options)


def pristine_system(address):
    """A tar of a minimal Debian with git, made once for this archive."""
    tar = os.path.join(CACHE, f"debian-{SUITE}-minbase-git-{hashlib.sha256(address.encode()).hexdigest()[:12]}.tar")
    if not os.path.exists(tar):
        if not os.path.isdir(PLAIN_TARGET):
            skip(f"debootstrap makes the system in {PLAIN_TARGET}, which this machine lacks")
        os.makedirs(CACHE, exist_ok=True)
        # In the test's folder, and with the mounts that debootstrap makes in
        # a namespace of their own: a run killed mid-way leaves neither.
        # debootstrap fails on a target whose path has a blank, as the test's
        # folder may have: it gets the folder bound onto a plain path, in
        # that namespace too.
        root = temporary_folder()
        sh("unshare", "--mount", "--propagation", "private", "sh", "-c",
           'mount --bind "$0" "$1" && exec debootstrap --variant=minbase --include=git "$2" "$1" "$3"',
           root, PLAIN_TARGET, SUITE, address)
        sh("tar", "-C", root, "--numeric-owner", "-cf", tar + ".partial", ".")
        os.replace(tar + ".partial", tar)
        shutil.rmtree(root)
    return tar


class FreshMachineTest(unittest.TestCase):
    def new_machine(self):
        root = os.path.join(temporary_folder(self), "root")
        os.mkdir(root)
        sh("tar", "-C", root, "--numeric-owner", "-xpf", TAR)
        # A machine's root folder, as its users need it.
        os.chmod(root, 0o755)
        return root

    def in_machine(self, root, command, user=None, stdin_bytes=b""):
        """Runs a shell command in the machine, as root or as the user (uid, home),
        with /proc mounted. The mounts live in a namespace of their own, which
        ends with the command: nothing stays mounted, however it ends."""
        options, home = ["--userspec=0:0"], "/root"
        if user:
            options, home = [f"--userspec={user[0]}:{user[0]}", f"--groups={user[0]}"], user[1]
        setup = ('mount -t proc proc "$0/proc" && mount --bind "$1" "$0/var/cache/apt/archives" && shift && '
                 'exec chroot "$@"')
        return run_command(["unshare", "--mount", "--propagation", "private", "sh", "-c", setup, root, ARCHIVES,
                            *options, root, "env", "-i", f"HOME={home}", f"PATH={PATH}", "sh", "-c", command],
                           input=stdin_bytes, capture_output=True, timeout=seconds(900))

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
        root = self.new_machine()
        self.copy_checkout(root, "/root", 0)
        self.assertDialogue(self.in_machine(root, f"cd ~/stringvergleich && {readme.START}",
                                            stdin_bytes=b"Haus\nHand\n\n"))

    def test_as_a_user_with_the_printed_command(self):
        root = self.new_machine()
        done = self.in_machine(root, "useradd --create-home --shell /bin/bash user && id -u user")
        self.assertEqual(done.returncode, 0, done.stderr)
        user = (int(done.stdout), "/home/user")
        self.copy_checkout(root, user[1], user[0])
        start = f"cd ~/stringvergleich && {readme.START}"

        # As `su -c ./dev start` runs it in the user's checkout.
        installed = "dpkg-query -W -f='${db:Status-Abbrev} ${Package}\\n' | sed -n 's/^ii *//p'"
        packages = set(self.in_machine(root, installed).stdout.split())
        for command in (f"cd /home/user/stringvergleich && {readme.START}",
                        "dpkg --purge git && cd /home/user/stringvergleich && "
                        f"STRINGVERGLEICH_MAINTAINER={shlex.quote(MAINTAINER)} ./dev release"):
            with self.subTest(command):
                done = self.in_machine(root, command)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(b"This checkout is user's: run ./dev as user", done.stderr)
                self.assertFalse(os.path.exists(root + user[1] + "/stringvergleich/build"))
        self.assertEqual(set(self.in_machine(root, installed).stdout.split()), packages - {b"git"})

        done = self.in_machine(root, start, user=user)
        self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr)
        lines = done.stderr.decode().splitlines()
        self.assertEqual(lines[0], "Some Debian packages are missing. Install them with:")
        printed = lines[1].strip()
        # A fresh Debian has no sudo.
        self.assertTrue(printed.startswith("su -c '"), printed)

        done = self.in_machine(root, printed)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-3000:])
        self.assertDialogue(self.in_machine(root, start, user=user, stdin_bytes=b"Haus\nHand\n\n"))


if __name__ == "__main__":
    address = archive_address()
    reason = why_it_cannot_run(address)
    if reason:
        skip(reason)
    TAR = pristine_system(address)
    ARCHIVES = os.path.join(CACHE, "apt-archives")
    os.makedirs(os.path.join(ARCHIVES, "partial"), exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
