# SPDX-License-Identifier: MIT
"""A brand-new Debian for a test, one of each release in the sources'
debian-releases, each in a folder of its own: a minimal system with nothing
added but git, made by debootstrap from the Debian archive this machine uses,
entered by chroot. Each pristine system is kept in a cache folder, so that
later runs skip its download; so are the packages that its copies download.
Needs root, debootstrap and the archive; without them the test script says
why and is skipped, and a release that the archive or debootstrap lacks
skips its own tests, saying why."""

import fcntl
import glob
import hashlib
import os
import re
import shutil
import subprocess
import unittest
import urllib.request

from ctest_script import find_tool, skip
from debian_releases import HOST_MAKES_MACHINES, HOSTS_MACHINE, host_release, releases
from folders import temporary_folder
from running import run_in_session, run_tool
from time_limits import seconds

PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Where debootstrap sees the system it makes: a folder every Debian has.
PLAIN_TARGET = "/mnt"
# The tests' cache, a folder of this name in the user's cache folder.
CACHE_NAME = "stringvergleich"
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), CACHE_NAME)
# The packages the machines download, kept for the next ones.
ARCHIVES = os.path.join(CACHE, "apt-archives")
# Where a machine's apt keeps the packages it downloads.
MACHINE_ARCHIVES = "var/cache/apt/archives"
# Where debootstrap keeps a script for each suite it can make.
DEBOOTSTRAP_SCRIPTS = os.path.join(os.environ.get("DEBOOTSTRAP_DIR", "/usr/share/debootstrap"), "scripts")
# The user that the tests make in a machine.
USER = "user"


def archive_address():
    """The Debian archive in this machine's apt sources: the first that
    serves main for a Debian release, the sources' or this machine's own.
    The machines of every release come from it; its security and updates
    suites serve a minimal system nothing it needs."""
    suites = {name for _, name in releases()} | {host_release()} - {None}
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as file:
            for stanza in file.read().split("\n\n"):
                fields = dict(re.findall(r"^([\w-]+):\s*(.*)$", stanza, re.MULTILINE))
                if "deb" in fields.get("Types", "").split() and suites & set(fields.get("Suites", "").split()) \
                        and "main" in fields.get("Components", "").split():
                    return fields["URIs"].split()[0]
    for path in ["/etc/apt/sources.list", *sorted(glob.glob("/etc/apt/sources.list.d/*.list"))]:
        if os.path.exists(path):
            with open(path) as file:
                for line in file:
                    match = re.match(r"\s*deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+(\S+)\s+.*\bmain\b", line)
                    if match and match.group(2) in suites:
                        return match.group(1)
    return None


def why_no_machine(address):
    """Why no machine can be made here from the archive at address, or None."""
    if os.environ.get(HOST_MAKES_MACHINES):
        return HOSTS_MACHINE
    if os.geteuid() != 0:
        return "debootstrap and chroot need root"
    if find_tool("debootstrap") is None:
        return "debootstrap is not installed"
    private_mounts = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True,
                                    text=True)
    if private_mounts.returncode != 0:
        return f"mounts cannot be kept private to the test here (in a chroot?): {private_mounts.stderr.strip()}"
    if address is None:
        return "no Debian archive for a Debian release in this machine's apt sources"
    return None


def why_no_machine_of(address, suite):
    """Why no machine of the suite can be made from the archive, where
    machines can be made (why_no_machine), or None."""
    if not os.path.exists(os.path.join(DEBOOTSTRAP_SCRIPTS, suite)):
        return f"this machine's debootstrap cannot make {suite}: it has no script for it"
    try:
        urllib.request.urlopen(f"{address.rstrip('/')}/dists/{suite}/Release", timeout=20).close()
    except OSError as error:
        return f"the archive {address} has no {suite}, or cannot be reached: {error}"
    return None


def sh(*command, **options):
    return run_tool(command, timeout=seconds(900), **options)


def pristine_system(address, suite):
    """A tar of a minimal Debian of the suite with git, made once for this archive."""
    digest = hashlib.sha256(address.encode()).hexdigest()[:12]
    tar = os.path.join(CACHE, f"debian-{suite}-minbase-git-{digest}.tar")
    os.makedirs(CACHE, exist_ok=True)
    # One run makes it; another that wants it at once, in another build
    # folder or the other releases' runner, waits for it.
    with open(tar + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(tar):
            make_pristine_system(address, suite, tar)
    return tar


def make_pristine_system(address, suite, tar):
    """Makes the tar of pristine_system."""
    if not os.path.isdir(PLAIN_TARGET):
        skip(f"debootstrap makes the system in {PLAIN_TARGET}, which this machine lacks")
    # In the test's folder, and with the mounts that debootstrap makes in
    # a namespace of their own: a run killed mid-way leaves neither.
    # debootstrap fails on a target whose path has a blank, as the test's
    # folder has: it gets the folder bound onto a plain path, in
    # that namespace too.
    root = temporary_folder()
    sh("unshare", "--mount", "--propagation", "private", "sh", "-c",
       'mount --bind "$0" "$1" && exec debootstrap --variant=minbase --include=git "$2" "$1" "$3"',
       root, PLAIN_TARGET, suite, address)
    sh("tar", "-C", root, "--numeric-owner", "-cf", tar + ".partial", ".")
    os.replace(tar + ".partial", tar)
    shutil.rmtree(root)


def machine_address(reasons=()):
    """The archive the machines come from; where no machine can be made, or
    for the first of the other reasons given that is not None, the script
    is skipped, saying why."""
    address = archive_address()
    for reason in (*reasons, why_no_machine(address)):
        if reason:
            skip(reason)
    os.makedirs(ARCHIVES, exist_ok=True)
    return address


def for_each_release(tests, reasons=()):
    """The test classes of the tests, a class whose methods take a machine's
    image as self.image: one for each Debian release, named for it, whose
    image is made as its tests start; a release that cannot be made skips
    its tests, saying why. Where no release can be made, or for the first of
    the other reasons given that is not None, the script is skipped."""
    address = machine_address(reasons)
    why_not = {suite: why_no_machine_of(address, suite) for _, suite in releases()}
    if all(why_not.values()):
        skip("; ".join(why_not.values()))
    classes = {}
    for version, suite in releases():
        def set_up_class(cls, suite=suite):
            cls.image = pristine_system(address, suite)
        name = f"{tests.__name__}OnDebian{version}"
        # In the tests' module, where unittest's lines name them.
        test_class = type(name, (tests, unittest.TestCase),
                          {"__module__": tests.__module__, "setUpClass": classmethod(set_up_class)})
        classes[name] = unittest.skip(why_not[suite])(test_class) if why_not[suite] else test_class
    return classes


def new_machine(test, image, folder=None):
    """A fresh copy of the pristine system, removed when the test ends: its
    root folder, in the folder given or in a new one of the test's."""
    root = os.path.join(folder or temporary_folder(test), "root")
    os.mkdir(root)
    sh("tar", "-C", root, "--numeric-owner", "-xpf", image)
    # A machine's root folder, as its users need it.
    os.chmod(root, 0o755)
    # The packages that machines downloaded before, its apt's own: where
    # machines shared one folder of them, apt's lock on it would fail a
    # machine's apt while another's ran, of a test in another build folder
    # say.
    share_packages(ARCHIVES, os.path.join(root, MACHINE_ARCHIVES))
    return root


def share_packages(source, target):
    """Puts the packages of the folder source that the folder target lacks
    there, each whole under its own name, as links where it can."""
    for name in os.listdir(source):
        path, copy = os.path.join(source, name), os.path.join(target, name)
        if name.endswith(".deb") and not os.path.exists(copy):
            partial = f"{copy}.{os.getpid()}.partial"
            try:
                os.link(path, partial)
            except OSError:
                shutil.copy2(path, partial)
            os.replace(partial, copy)


def home_in(root, user="root"):
    """A user's home in the machine, as the machine's /etc/passwd has it."""
    with open(os.path.join(root, "etc", "passwd")) as file:
        for line in file:
            name, _, _, _, _, home, _ = line.rstrip("\n").split(":")
            if name == user:
                return home
    raise AssertionError(f"the machine has no user {user}")


def new_user(root):
    """Makes the tests' user in the machine: its (uid, home). Its home is
    closed to others on every release, as Debian 13 makes a new user's
    (Debian 12's useradd leaves it open)."""
    done = in_machine(root, f"useradd --create-home --shell /bin/bash {USER} && id -u {USER}")
    if done.returncode != 0:
        raise AssertionError(f"useradd failed: {done.stderr.decode(errors='replace')}")
    home = home_in(root, USER)
    os.chmod(root + home, 0o700)
    return int(done.stdout), home


def in_machine(root, command, user=None, stdin_bytes=b"", timeout=900, arguments=()):
    """Runs a shell command in the machine, with its arguments as "$@", as
    root or as the user (uid, home), with /proc mounted, in an environment of
    HOME and PATH alone; for up to timeout seconds, scaled. The mounts live
    in a namespace of their own, which ends with the command: nothing stays
    mounted, however it ends."""
    options, home = ["--userspec=0:0"], home_in(root)
    if user:
        options, home = [f"--userspec={user[0]}:{user[0]}", f"--groups={user[0]}"], user[1]
    done = run_in_session(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                           'mount -t proc proc "$0/proc" && exec chroot "$@"', root,
                           *options, root, "env", "-i", f"HOME={home}", f"PATH={PATH}",
                           "sh", "-c", command, "sh", *arguments],
                          input=stdin_bytes, capture_output=True, timeout=seconds(timeout))
    # What its apt downloaded, for the next machines.
    share_packages(os.path.join(root, MACHINE_ARCHIVES), ARCHIVES)
    return done
