# SPDX-License-Identifier: MIT
"""A brand-new Debian 12 for a test, in a folder of its own: a minimal system
with nothing added but git, made by debootstrap from the archive this machine
uses, entered by chroot. The pristine system is kept in a cache folder, so
that later runs skip its download; so are the packages that its copies
download. Needs root, debootstrap and the archive; without them the test
script says why and is skipped."""

import glob
import hashlib
import os
import re
import shutil
import subprocess
import urllib.request

from running import run_command, run_tool
from test_folders import temporary_folder
from test_script import skip
from time_limits import seconds

SUITE = "bookworm"
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Where debootstrap sees the system it makes: a folder every Debian has.
PLAIN_TARGET = "/mnt"
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "stringvergleich")
# The packages the machines download, kept for the next ones.
ARCHIVES = os.path.join(CACHE, "apt-archives")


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


def why_no_machine(address):
    """Why no machine can be made here from the archive at address, or None."""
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
        # folder has: it gets the folder bound onto a plain path, in
        # that namespace too.
        root = temporary_folder()
        sh("unshare", "--mount", "--propagation", "private", "sh", "-c",
           'mount --bind "$0" "$1" && exec debootstrap --variant=minbase --include=git "$2" "$1" "$3"',
           root, PLAIN_TARGET, SUITE, address)
        sh("tar", "-C", root, "--numeric-owner", "-cf", tar + ".partial", ".")
        os.replace(tar + ".partial", tar)
        shutil.rmtree(root)
    return tar


def machine_image(reasons=()):
    """The pristine system's tar, made if need be; where no machine can be
    made, or for the first of the other reasons given that is not None, the
    test script is skipped, saying why."""
    address = archive_address()
    for reason in (*reasons, why_no_machine(address)):
        if reason:
            skip(reason)
    os.makedirs(os.path.join(ARCHIVES, "partial"), exist_ok=True)
    return pristine_system(address)


def new_machine(test, image):
    """A fresh copy of the pristine system, removed when the test ends: its root folder."""
    root = os.path.join(temporary_folder(test), "root")
    os.mkdir(root)
    sh("tar", "-C", root, "--numeric-owner", "-xpf", image)
    # A machine's root folder, as its users need it.
    os.chmod(root, 0o755)
    return root


def in_machine(root, command, user=None, stdin_bytes=b"", timeout=900, arguments=()):
    """Runs a shell command in the machine, with its arguments as "$@", as
    root or as the user (uid, home), with /proc mounted, in an environment of
    HOME and PATH alone; for up to timeout seconds, scaled. The mounts live
    in a namespace of their own, which ends with the command: nothing stays
    mounted, however it ends."""
    options, home = ["--userspec=0:0"], "/root"
    if user:
        options, home = [f"--userspec={user[0]}:{user[0]}", f"--groups={user[0]}"], user[1]
    setup = ('mount -t proc proc "$0/proc" && mount --bind "$1" "$0/var/cache/apt/archives" && shift && '
             'exec chroot "$@"')
    return run_command(["unshare", "--mount", "--propagation", "private", "sh", "-c", setup, root, ARCHIVES,
                        *options, root, "env", "-i", f"HOME={home}", f"PATH={PATH}",
                        "sh", "-c", command, "sh", *arguments],
                       input=stdin_bytes, capture_output=True, timeout=seconds(timeout))
