# SPDX-License-Identifier: MIT
"""The release: `./dev release`, run as RELEASING.md gives it, makes the same bytes in three clones of the
checkout that differ in their folder (one with a blank and an umlaut), umask,
time zone, locale, the compiler flags in the environment, time of day and the
user who builds, bearing the version alone at the commit that set it and a
snapshot's mark after it, as the README's Debian package of a clone does (a
shallow clone that cannot tell bears the mark, one that git cannot read the
version alone); what it builds is dated by the commit, or by the
caller's SOURCE_DATE_EPOCH; every archive's entries are root's, with fixed modes;
the Debian package passes lintian and installs, runs and purges cleanly;
each static tarball's program runs on its own (the aarch64 one under
qemu-user) and, put in place as the README says, leaves the folders that are
there as they were, and a plain user puts it in ~/.local and removes it as
the README says; the source tarball, unpacked, builds and passes its tests
as a plain user, with git on PATH and without; the toolchain file names the
Debian release it was made on and the version of each Debian package whose
program it ran, but the shell's and its tools'; a compiler's warning stops
no file of the release. On another system than the Debian release that
releases are made on, ./dev release refuses before it installs anything,
saying on which it is made and what this is; there the tests that need a
release skip, saying so.

Usage: release_test.py
"""

import glob
import grp
import gzip
import hashlib
import io
import itertools
import os
import re
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tarfile
import time
import unittest
import zipfile

import documents
from ctest_script import find_tool, require_tools, skip
from debian_releases import release_name, releases, this_system, why_no_release
from folders import temporary_folder, test_folder
from lintian import lintian_complaints
from release_layout import (CHECKSUMS, MAINTAINER, PLAIN_FILES, files_under, release_files, release_names,
                            toolchain_file)
from running import run_in_session, run_program, run_tool
from screen_texts import FIRST_GREATER, transcript
from sources import SOURCE, VERSION, built_version, source_text, why_no_git_clone
from time_limits import seconds
from tool_folders import path_without, tool_folder
from users import PLAIN_USER, as_user, why_no_other_user

# Each release differs from the others in all of these and in its time of
# day: its folder, its umask, who builds it (the last, a plain user) and the
# variables of its environment, among them compiler and linker flags, which
# would change every program if the release took them.
SETTINGS = [
    {"folder": "clone", "umask": 0o022, "TZ": "UTC", "LC_ALL": "C"},
    {"folder": os.path.join("\u00dcbungen", "mein Klon"), "umask": 0o002, "TZ": "Asia/Kolkata",
     "LC_ALL": "C.UTF-8", "LANGUAGE": "de", "CXXFLAGS": "-fno-inline", "LDFLAGS": "-Wl,--build-id=sha1"},
    {"folder": "stringvergleich", "umask": 0o077, "TZ": "America/St_Johns", "LANG": "C.UTF-8",
     "user": PLAIN_USER},
]
# A SOURCE_DATE_EPOCH of the caller's, 2026-01-02 03:04:06 UTC, for one more
# release like the first.
CALLERS_EPOCH = 1767323046
DATED = {**SETTINGS[0], "SOURCE_DATE_EPOCH": str(CALLERS_EPOCH)}
# Not variables of the environment.
NOT_ENVIRONMENT = ("folder", "umask", "user")
# Each static program's machine as readelf names it, and what runs it here.
MACHINES = {"x86_64": ("Advanced Micro Devices X86-64", []), "aarch64": ("AArch64", ["qemu-aarch64"])}
# What a packager runs in the unpacked source tarball: the quick loop, and the
# builders' preset, whose warnings are no errors.
SOURCE_TARBALL_PRESETS = ("release", "default")

# Of the packages whose programs a release runs, those that write no byte of
# it: the shell and its tools, ninja, which only starts the builds, dpkg's
# queries and ldd, which say what the toolchain file holds, and the 32-bit
# loader, which ldd asks of each file, where the cross compilers' libraries
# brought it.
WRITE_NO_BYTE = {"bash", "dash", "coreutils", "findutils", "grep", "sed", "mawk", "tar", "util-linux", "ninja-build",
                 "dpkg", "libc-bin", "libc6-i386"}

# ./dev release as RELEASING.md gives it, for the tests' maker.
[RELEASE_LINE] = documents.block_under("## The command", document=source_text("RELEASING.md"))
RELEASE = ["sh", "-c", RELEASE_LINE.replace("'Name <address>'", shlex.quote(MAINTAINER))]


def tracing_execve():
    """strace's command that writes each program a command starts into a file,
    where strace can: its seccomp filter stops the traced processes only
    there, not at every system call of a compiler."""
    command = ["strace", "--seccomp-bpf", "-f", "-qq", "-e", "trace=execve", "-e", "signal=none", "-o"]
    if find_tool("strace") is None or subprocess.run([*command, os.devnull, "true"], capture_output=True).returncode:
        return None
    return command


def programs_started(trace):
    """The programs that a traced command started, each by its own path; one
    started by a relative path, as the sources' own scripts are, by that."""
    with open(trace, encoding="ascii") as file:
        started = re.findall(r'^\d+ +execve\("((?:[^"\\]|\\.)*)", .* = 0$', file.read(), re.MULTILINE)
    # strace writes a byte that is no printable ASCII as an escape, \303 say.
    paths = {path.encode("latin-1").decode("unicode_escape").encode("latin-1").decode() for path in started}
    return sorted({os.path.realpath(path) if os.path.isabs(path) else path for path in paths})


def debian_packages_of(paths):
    """The Debian package of each path, by the path dpkg knows it under: on a
    merged /usr, /bin/bash for /usr/bin/bash; None for a file of none."""
    owners = {}
    for path in paths:
        for known in (path, path.removeprefix("/usr")):
            done = subprocess.run(["dpkg-query", "-S", known], capture_output=True, text=True)
            if done.returncode == 0:
                owners[path] = done.stdout.split(": /")[0].split(":")[0]
                break
        else:
            owners[path] = None
    return owners


def clone_of_the_sources(clone):
    """A git clone of the sources in the folder clone, for a test to change."""
    run_tool(["git", "clone", "--quiet", "--no-hardlinks", SOURCE, clone], timeout=seconds(120))


def git_as_tester(clone):
    """git in the clone, committing as the tests' own maker."""
    return ["git", "-C", clone, "-c", "user.name=Tester", "-c", "user.email=tester@stringvergleich.invalid"]


def release(test_class, settings, tracing=()):
    """Makes a release in a new clone of the checkout, under the command
    tracing if one is given (tracing_execve's, with its file); returns its
    dist folder, or None for a release by another user where there can be
    none."""
    user = settings.get("user")
    if user and why_no_other_user():
        return None
    folder = temporary_folder(test_class)
    clone = os.path.join(folder, settings["folder"])
    os.makedirs(os.path.dirname(clone), exist_ok=True)
    clone_of_the_sources(clone)
    env = {key: value for key, value in os.environ.items()
           if key not in ("TZ", "LANG", "LANGUAGE", "LC_ALL", "SOURCE_DATE_EPOCH", "CXXFLAGS", "LDFLAGS")}
    env.update({key: value for key, value in settings.items() if key not in NOT_ENVIRONMENT})
    command = [*tracing, *RELEASE]
    if user:
        # Git refuses a checkout that another user owns: the clone is the
        # user's, in a folder the user can enter, with a home of its own.
        setpriv, user_env = as_user(user, folder, [clone])
        env.update(user_env)
        command = [*setpriv, *command]
    done = run_in_session(command, cwd=clone, env=env, capture_output=True, text=True,
                          setup=lambda: os.umask(settings["umask"]), timeout=seconds(900))
    if done.returncode != 0:
        raise AssertionError(f"./dev release failed with {settings}:\n{done.stderr[-3000:]}")
    return os.path.join(clone, "build", "dist")


def digests(folder):
    digest = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            digest[name] = hashlib.sha256(file.read()).hexdigest()
    return digest


def differences(first, second):
    """What differs between two releases, archive members included."""
    lines = []
    first_digests, second_digests = digests(first), digests(second)
    for name in sorted(set(first_digests) | set(second_digests)):
        paths = [os.path.join(folder, name) for folder in (first, second)]
        if name not in first_digests or name not in second_digests:
            lines.append(f"{name}: in one release only")
            continue
        if first_digests[name] == second_digests[name]:
            continue
        lines.append(f"{name} differs:")
        if find_tool("diffoscope"):
            lines.append(subprocess.run(["diffoscope", "--text", "-", *paths], capture_output=True,
                                        text=True).stdout[:5000])
        else:
            lines.append(subprocess.run(["cmp", "-l", *paths], capture_output=True, text=True).stdout[:2000])
    return "\n".join(lines)


def tar_entries(data):
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return [(entry.name, entry.uid, entry.gid, entry.uname, entry.gname, entry.mode, entry.isdir(), entry.mtime)
                for entry in archive.getmembers()]


def ar_members(data):
    """The members of an ar archive, as a Debian package is one: name, and
    time and bytes."""
    assert data.startswith(b"!<arch>\n")
    at, members = 8, {}
    while at < len(data):
        name, size = data[at:at + 16].decode().strip().rstrip("/"), int(data[at + 48:at + 58])
        members[name] = (int(data[at + 16:at + 28]), data[at + 60:at + 60 + size])
        at += 60 + size + size % 2
    return members


def zip_entries(path):
    """The ZIP's entries with the owner its Unix extra field (0x7875) holds,
    and the time its extended timestamp (0x5455) holds."""
    entries = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            extra, owner, mtime = info.extra, (None, None), None
            while len(extra) >= 4:
                kind, size = struct.unpack("<HH", extra[:4])
                field, extra = extra[4:4 + size], extra[4 + size:]
                if kind == 0x7875:
                    uid_size = field[1]
                    gid_size = field[2 + uid_size]
                    owner = (int.from_bytes(field[2:2 + uid_size], "little"),
                             int.from_bytes(field[3 + uid_size:3 + uid_size + gid_size], "little"))
                if kind == 0x5455 and field[0] & 1:
                    mtime = int.from_bytes(field[1:5], "little")
            # A ZIP names no user or group.
            entries.append((info.filename, *owner, None, None, info.external_attr >> 16, info.is_dir(), mtime))
    return entries


def archive_entries(path):
    """Every entry of a release's archive, a Debian package's members and
    inner tarballs included: (name, uid, gid, user name, group name, mode, is
    a folder, time)."""
    if path.endswith(".zip"):
        return zip_entries(path)
    with open(path, "rb") as file:
        data = file.read()
    if path.endswith(".deb"):
        return [(f"{member}:{entry[0]}", *entry[1:]) for member, (_, inner) in ar_members(data).items()
                if member.startswith(("control.tar", "data.tar")) for entry in tar_entries(inner)]
    return tar_entries(data)


def archive_times(path):
    """Each time that an entry of a release's archive bears, and the entries
    that bear it: a Debian package's members too."""
    times = {}
    entries = [(entry[0], entry[-1]) for entry in archive_entries(path)]
    if path.endswith(".deb"):
        with open(path, "rb") as file:
            entries += [(member, mtime) for member, (mtime, _) in ar_members(file.read()).items()]
    for name, mtime in entries:
        times.setdefault(mtime, []).append(name)
    return times


def reowned(tarball, folder, uid):
    """A copy of the tarball whose every entry belongs to uid, as a user's
    release made without fakeroot would."""
    copy = os.path.join(folder, "reowned-" + os.path.basename(tarball))
    with tarfile.open(tarball) as source, tarfile.open(copy, "w:gz") as target:
        for entry in source.getmembers():
            entry.uid, entry.gid, entry.uname, entry.gname = uid, uid, "builder", "builder"
            target.addfile(entry, source.extractfile(entry) if entry.isfile() else None)
    return copy


@unittest.skipIf(why_no_release(), why_no_release())
class ReleaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The first release is traced, for the programs it runs.
        tracing = tracing_execve()
        cls.trace = os.path.join(temporary_folder(cls), "execve") if tracing else None
        cls.releases = [release(cls, settings, [*tracing, cls.trace] if tracing and settings is SETTINGS[0] else ())
                        for settings in SETTINGS]
        cls.dist = cls.releases[0]
        cls.dated = release(cls, DATED)
        cls.version = built_version(SOURCE)
        cls.files = release_files(cls.version)

    def artifact(self, pattern):
        [path] = glob.glob(os.path.join(self.dist, pattern))
        return path

    def test_the_artifacts_and_their_checksums(self):
        self.assertEqual(sorted(os.listdir(self.dist)), release_names(self.version))
        # The check the README gives, as it gives it.
        [check] = documents.block_under("## Download and install")
        done = subprocess.run(["sh", "-c", check], cwd=self.dist, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(len(done.stdout.splitlines()), len(release_names(self.version)) - 1)
        done = subprocess.run(["sha256sum", "--check", "--strict", CHECKSUMS], cwd=self.dist, capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_toolchain_file_names_what_made_the_release(self):
        # The Debian release, then a line of each package and its version,
        # sorted: those installed here, where it was made.
        with open(os.path.join(self.dist, toolchain_file(self.version))) as file:
            system, *lines = file.read().splitlines()
        self.assertEqual(system, this_system())
        self.assertEqual(lines, sorted(set(lines)))
        names = [line.split(" ")[0] for line in lines]
        installed = run_tool(["dpkg-query", "-W", "-f=${binary:Package} ${Version}\n", *names], text=True).stdout
        self.assertEqual(lines, sorted(installed.splitlines()))
        listed = {name.split(":")[0] for name in names}
        with self.subTest("the packages whose programs it ran"):
            if self.trace is None:
                self.skipTest("seeing which programs the release runs needs strace with --seccomp-bpf")
            owners = debian_packages_of(programs_started(self.trace))
            # None but the clone's own scripts, which the release's commit
            # holds: in the test's folder, or started from the clone's top.
            clones = os.path.realpath(test_folder()) + os.sep
            self.assertEqual([path for path, owner in owners.items()
                              if owner is None and os.path.isabs(path) and not path.startswith(clones)], [])
            ran = {owner for owner in owners.values() if owner}
            self.assertEqual(sorted(ran - WRITE_NO_BYTE - listed), [])
        # Its libraries too: the C library, whose symbols give the Debian
        # package's dependency.
        depends = run_tool(["dpkg-deb", "-f", self.artifact(self.files["debian"]), "Depends"], text=True).stdout
        self.assertTrue(depends.strip())
        self.assertEqual([name for name in (part.split()[0] for part in re.split(r"[,|]", depends))
                          if name not in listed], [])

    def test_every_release_is_byte_for_byte_the_same(self):
        for other, settings in zip(self.releases[1:], SETTINGS[1:]):
            with self.subTest(settings):
                if other is None:
                    self.skipTest(f"{why_no_other_user()}: this release is not made")
                self.assertEqual(digests(other), digests(self.dist), differences(self.dist, other))

    def test_every_archive_entry_is_roots_with_fixed_modes(self):
        # Put in place by root, an entry's owner and mode become those of the
        # files and folders it lands on.
        for name in self.files.values():
            entries = archive_entries(os.path.join(self.dist, name))
            self.assertTrue(entries, name)
            for entry, uid, gid, user, group, mode, is_folder, _ in entries:
                with self.subTest(name=name, entry=entry):
                    self.assertEqual((uid, gid), (0, 0))
                    if user is not None:
                        self.assertEqual((user, group), ("root", "root"))
                    self.assertIn(stat.S_IMODE(mode), (0o755,) if is_folder else (0o644, 0o755), oct(mode))

    def test_the_built_files_bear_the_commits_time_or_the_callers_source_date_epoch(self):
        # Every entry of every archive, the man pages' date and the Debian
        # changelog's: of the commit, or of the SOURCE_DATE_EPOCH the caller
        # set, which the source tarball, git's of the commit, does not take.
        committed = int(run_tool(["git", "-C", SOURCE, "log", "-1", "--format=%ct"], text=True).stdout)
        for dist, built in ((self.dist, committed), (self.dated, CALLERS_EPOCH)):
            with self.subTest(built=time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(built))):
                for kind, name in self.files.items():
                    times = archive_times(os.path.join(dist, name))
                    self.assertEqual(list(times), [committed if kind == "source" else built], f"{name}: {times}")
                folder = temporary_folder(self)
                subprocess.run(["dpkg-deb", "-x", os.path.join(dist, self.files["debian"]), folder], check=True)
                day = time.gmtime(built)
                for path, text in (("usr/share/man/man1/stringvergleich.1.gz",
                                    f".TH STRINGVERGLEICH 1 {time.strftime('%Y-%m-%d', day)} "),
                                   ("usr/share/man/de/man1/stringvergleich.1.gz",
                                    f".TH STRINGVERGLEICH 1 {time.strftime('%Y-%m-%d', day)} "),
                                   ("usr/share/doc/stringvergleich/changelog.Debian.gz",
                                    f"  {time.strftime('%a, %d %b %Y', day)} 00:00:00 +0000\n")):
                    with gzip.open(os.path.join(folder, path), "rt", encoding="latin-1") as file:
                        self.assertIn(text, file.read(), path)

    def test_every_file_bears_the_release_version(self):
        # Where the version stands: the Debian package's control and
        # changelog, the man pages' header, the Windows README.txt and the
        # version resource, whose strings are UTF-16.
        package = self.artifact(self.files["debian"])
        self.assertEqual(run_tool(["dpkg-deb", "-f", package, "Version"], text=True).stdout.strip(),
                         f"{self.version}-1")
        folder = temporary_folder(self)
        subprocess.run(["dpkg-deb", "-x", package, folder], check=True)
        for path, text in (("usr/share/doc/stringvergleich/changelog.Debian.gz", f"stringvergleich ({self.version}-1)"),
                           ("usr/share/man/man1/stringvergleich.1.gz", f'"{self.version}"'),
                           ("usr/share/man/de/man1/stringvergleich.1.gz", f'"{self.version}"')):
            with self.subTest(path), gzip.open(os.path.join(folder, path), "rt", encoding="latin-1") as file:
                self.assertIn(text, file.read())
        top = self.files["windows"].removesuffix(".zip")
        with zipfile.ZipFile(self.artifact(self.files["windows"])) as archive:
            self.assertIn(f"Version {self.version}\r\n".encode(), archive.read(f"{top}/README.txt"))
            self.assertIn(self.version.encode("utf-16-le"), archive.read(f"{top}/stringvergleich.exe"))

    def test_lintian_finds_neither_errors_nor_warnings(self):
        complaints, said = lintian_complaints(self.artifact(self.files["debian"]))
        self.assertEqual(complaints, [], said)
        print(said, file=sys.stderr)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_the_package_installs_runs_and_purges(self):
        installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "stringvergleich"], capture_output=True,
                                   text=True).stdout
        if "installed" in installed:
            self.skipTest("stringvergleich is installed on this machine already; it is left as it is")
        package = self.artifact(self.files["debian"])
        files = run_tool(["dpkg-deb", "-c", package], text=True).stdout
        paths = ["/" + line.split()[-1].lstrip("./") for line in files.splitlines() if not line.startswith("d")]
        # Waits for another apt run to end rather than failing at once.
        apt = ["apt-get", "-y", "-q", "-o", "Dpkg::Use-Pty=0", "-o", "DPkg::Lock::Timeout=300"]
        env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        done = run_in_session([*apt, "install", package], capture_output=True, text=True, env=env,
                              timeout=seconds(300))
        self.addCleanup(subprocess.run, [*apt, "purge", "stringvergleich"], capture_output=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(run_program(b"Haus\nHand\n\n", program=["/usr/bin/stringvergleich"]),
                         (0, transcript(FIRST_GREATER, 3), b""))
        pages = subprocess.run(["man", "-w", "stringvergleich"], capture_output=True, text=True)
        self.assertEqual(pages.stdout.strip(), "/usr/share/man/man1/stringvergleich.1.gz")
        german = subprocess.run(["man", "-w", "-L", "de", "stringvergleich"], capture_output=True, text=True)
        self.assertEqual(german.stdout.strip(), "/usr/share/man/de/man1/stringvergleich.1.gz")

        done = run_in_session([*apt, "purge", "stringvergleich"], capture_output=True, text=True, env=env,
                              timeout=seconds(300))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([path for path in paths if os.path.lexists(path)], [])
        self.assertEqual(subprocess.run(["dpkg-query", "-W", "stringvergleich"], capture_output=True).returncode, 1)

    def test_each_static_tarball_runs_on_its_own(self):
        for machine in MACHINES:
            tarball = self.files[machine]
            with self.subTest(tarball):
                name, emulator = MACHINES[machine]
                if emulator and shutil.which(emulator[0]) is None:
                    self.skipTest(f"running the {machine} program needs {emulator[0]}, which this machine lacks")
                folder = temporary_folder(self)
                subprocess.run(["tar", "-C", folder, "-xzf", self.artifact(tarball)], check=True)
                [top] = os.listdir(folder)
                self.assertEqual(top + ".tar.gz", tarball)
                prefix = os.path.join(folder, top)
                self.assertEqual(files_under(prefix), PLAIN_FILES)
                program = os.path.join(prefix, "bin", "stringvergleich")
                headers = run_tool(["readelf", "-W", "-h", "-l", "-d", program], text=True).stdout
                self.assertRegex(headers, rf"Machine:\s+{name}\n")
                self.assertNotIn("INTERP", headers)
                self.assertNotIn("(NEEDED)", headers)
                if machine == "aarch64":
                    # Kernels with 16 KiB or 64 KiB pages (a Raspberry Pi 5's) map only segments aligned so.
                    alignments = re.findall(r"^\s*LOAD\s.*\s(0x[0-9a-f]+)$", headers, re.MULTILINE)
                    self.assertTrue(alignments)
                    self.assertEqual([align for align in alignments if int(align, 16) < 0x10000], [], headers)
                self.assertEqual(run_program(b"Haus\nHand\n\n", program=[*emulator, program]),
                                 (0, transcript(FIRST_GREATER, 3), b""))
        # Started as the README says, from the folder it was unpacked in.
        folder = temporary_folder(self)
        subprocess.run(["tar", "-C", folder, "-xzf", self.artifact(self.files["x86_64"])], check=True)
        start = documents.command(r"stringvergleich-\S+/bin/stringvergleich")
        done = run_in_session(["sh", "-c", start], cwd=folder, input=b"Haus\nHand\n\n", capture_output=True,
                              timeout=seconds(60))
        self.assertEqual((done.returncode, done.stdout), (0, transcript(FIRST_GREATER, 3)))

    @unittest.skipIf(find_tool("aarch64-linux-gnu-objdump") is None, "needs aarch64-linux-gnu-objdump")
    def test_the_aarch64_program_signs_its_return_addresses(self):
        # The hardening the README gives it: pointer authentication of the
        # program's own functions, whose instructions Debian 12's C library
        # has none of (BTI needs notes that library lacks).
        folder = temporary_folder(self)
        tarball = self.artifact(self.files["aarch64"])
        subprocess.run(["tar", "-C", folder, "--strip-components=1", "-xzf", tarball], check=True)
        code = run_tool(["aarch64-linux-gnu-objdump", "-d", os.path.join(folder, "bin", "stringvergleich")],
                        text=True).stdout
        self.assertIn("\tpaciasp", code)

    # As a user, GNU tar clears the setgid bit of a folder that is there, even
    # with --no-overwrite-dir; the README puts the tarball in place as root.
    @unittest.skipUnless(os.geteuid() == 0, "the README puts a tarball in place as root")
    def test_each_static_tarball_put_in_place_as_the_readme_says(self):
        # The README's command, with a folder of the test's own for /usr/local,
        # into an empty prefix and into one whose folders differ from the
        # tarball's, from the tarball as released and from one that a user
        # owns: the folders keep their owner, group and mode, and what is new
        # belongs to whoever puts it in place.
        group = grp.getgrnam("staff").gr_gid
        for machine, archive, existing in itertools.product(MACHINES, ("released", "owned by uid 1002"),
                                                            ((), ("bin", "share"))):
            with self.subTest(machine=machine, archive=archive, existing=existing):
                name = self.files[machine]
                in_readme = documents.release_file(name, self.version)
                command = documents.command(r"tar -C /usr/local .* " + re.escape(in_readme))
                released = self.artifact(name)
                prefix = os.path.join(temporary_folder(self), "prefix")
                os.mkdir(prefix)
                for folder in existing:
                    os.mkdir(os.path.join(prefix, folder))
                    os.chown(os.path.join(prefix, folder), 0, group)
                    os.chmod(os.path.join(prefix, folder), 0o2775)
                before = {folder: os.stat(os.path.join(prefix, folder)) for folder in existing}
                tarball = released if archive == "released" else reowned(released, temporary_folder(self), 1002)
                done = subprocess.run(["sh", "-c", command.replace("/usr/local", shlex.quote(prefix))
                                       .replace(in_readme, shlex.quote(tarball))],
                                      cwd=self.dist, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(sorted(os.listdir(prefix)), ["bin", "share"])
                self.assertEqual(files_under(prefix), PLAIN_FILES)
                for folder, was in before.items():
                    now = os.stat(os.path.join(prefix, folder))
                    self.assertEqual((now.st_uid, now.st_gid, oct(now.st_mode)),
                                     (was.st_uid, was.st_gid, oct(was.st_mode)), folder)
                for path in ["share/doc", *PLAIN_FILES]:
                    self.assertEqual(os.stat(os.path.join(prefix, path)).st_uid, os.geteuid(), path)

    def test_the_static_tarball_put_in_a_users_local_as_the_readme_says(self):
        # As a plain user, whose ~/.local/share is there, private and with a
        # file: the README's commands as written, the program and both pages
        # found through PATH, and the removal leaves ~/.local as it was.
        folder = temporary_folder(self)
        shutil.copy(self.artifact(self.files["x86_64"]), folder)
        setpriv, env = [], {"HOME": os.path.join(folder, "home")}
        if os.geteuid() == 0:
            if why_no_other_user():
                self.skipTest(f"a plain user installs it: {why_no_other_user()}")
            setpriv, env = as_user(PLAIN_USER, folder, [])
        else:
            os.mkdir(env["HOME"])
        local = os.path.join(env["HOME"], ".local")
        env = {**os.environ, **env, "PATH": os.path.join(local, "bin") + os.pathsep + os.environ["PATH"]}

        def as_the_user(script, **arguments):
            return run_in_session([*setpriv, "sh", "-ec", script], cwd=folder, env=env, capture_output=True,
                                  timeout=seconds(60), **arguments)

        done = as_the_user("mkdir -p -m 0700 ~/.local/share && touch ~/.local/share/other\n" +
                           "\n".join(documents.USER_INSTALL),
                           stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(files_under(local), sorted(PLAIN_FILES + ["share/other"]))
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(local, "share")).st_mode), 0o700)
        done = as_the_user("stringvergleich", input=b"Haus\nHand\n\n")
        self.assertEqual((done.returncode, done.stdout), (0, transcript(FIRST_GREATER, 3)), done.stderr)
        for command, page in (("man -w stringvergleich", "share/man/man1/stringvergleich.1.gz"),
                              ("man -w -L de stringvergleich", "share/man/de/man1/stringvergleich.1.gz")):
            done = as_the_user(command, stdin=subprocess.DEVNULL)
            self.assertEqual(done.stdout.decode().strip(), os.path.join(local, page), done.stderr)

        done = as_the_user("\n".join(documents.USER_REMOVAL), stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(local), ["share"])
        self.assertEqual(files_under(local), ["share/other"])
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(local, "share")).st_mode), 0o700)

    def test_the_source_tarball_builds_and_passes_its_tests(self):
        # As a distribution builds it: unpacked, by a plain user, in a bare
        # environment; the tests that need a git clone or root skip.
        for with_git in (True, False):
            with self.subTest(with_git=with_git):
                folder = temporary_folder(self)
                subprocess.run(["tar", "-C", folder, "-xzf", self.artifact(self.files["source"])], check=True)
                [top] = os.listdir(folder)
                self.assertEqual(top + ".tar.gz", self.files["source"])
                sources = os.path.join(folder, top)
                setpriv, env = [], {"HOME": folder, "TMPDIR": folder}
                if os.geteuid() == 0:
                    if why_no_other_user():
                        self.skipTest(f"a plain user builds it: {why_no_other_user()}")
                    setpriv, env = as_user(PLAIN_USER, folder, [sources])
                env["PATH"] = os.environ["PATH"] if with_git else path_without("git", self, bool(setpriv))
                for preset in SOURCE_TARBALL_PRESETS:
                    done = run_in_session([*setpriv, "cmake", "--workflow", "--preset", preset], cwd=sources, env=env,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds(900))
                    self.assertEqual(done.returncode, 0, f"{preset}:\n" + done.stdout.decode(errors="replace")[-5000:])


@unittest.skipIf(why_no_release(), why_no_release())
class WarningTest(unittest.TestCase):
    def test_a_warning_stops_no_file_of_the_release(self):
        # A newer compiler's new warning, as an unused variable in the file
        # that every build compiles: the release warns of it in each build,
        # the ZIP's too, whose preset makes warnings errors for the tests,
        # and makes its files all the same.
        clone = os.path.join(temporary_folder(self), "clone")
        clone_of_the_sources(clone)
        with open(os.path.join(clone, "src", "main.cpp"), "a") as file:
            file.write("\nstatic int planted;\n")
        subprocess.run([*git_as_tester(clone), "commit", "--quiet", "-a", "-m", "An unused variable"], check=True)
        done = run_in_session(RELEASE, cwd=clone, capture_output=True, text=True, timeout=seconds(900))
        self.assertEqual(done.returncode, 0, done.stderr[-5000:])
        warnings = [line for line in done.stderr.splitlines() if "warning:" in line and "planted" in line]
        self.assertEqual(len(warnings), 4, done.stderr[-5000:])
        self.assertEqual(sorted(os.listdir(os.path.join(clone, "build", "dist"))),
                         release_names(built_version(clone)))


class RefusalTest(unittest.TestCase):
    def test_a_release_on_another_system_is_refused_before_anything_is_installed(self):
        # Here, where this is not the Debian release that releases are made
        # on; else in a clone whose debian-releases puts another first. What
        # installs is a stand-in that leaves a note, for every package is
        # missing.
        clone = os.path.join(temporary_folder(self), "clone")
        clone_of_the_sources(clone)
        listed, here = releases(), this_system()
        if release_name(*listed[0]) == here:
            listed = listed[1:] + listed[:1]
            with open(os.path.join(clone, "debian-releases"), "w") as file:
                file.write("".join(f"{version} {code_name}\n" for version, code_name in listed))
        made_on = release_name(*listed[0])
        note = os.path.join(temporary_folder(self), "apt-get was called")
        stand_ins = tool_folder(self, stand_ins=[("dpkg-query", "exit 1"),
                                                 ("apt-get", f": > {shlex.quote(note)}; exit 1")])
        done = run_in_session(RELEASE, cwd=clone, capture_output=True, text=True, timeout=seconds(60),
                              env={**os.environ, "PATH": stand_ins + os.pathsep + os.environ["PATH"]})
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(f"Releases are made on {made_on}, where CI makes and checks them; this is {here},",
                      done.stderr)
        self.assertNotIn("Some Debian packages are missing", done.stderr)
        self.assertFalse(os.path.exists(note), "apt-get was called")
        self.assertFalse(os.path.exists(os.path.join(clone, "build")), "build/ was made")


class VersionTest(unittest.TestCase):
    """The version of a clone's commit, by the rule cmake/snapshot.cmake holds:
    as ./dev release names its files, from the first step, the source
    tarball, on (a release stops there where ninja is not on PATH), and as
    the README's build and cpack line name the Debian package."""

    def setUp(self):
        # A clone whose last commit raises the version, late on 2 January
        # where it was committed, on the 1st in UTC, as every commit after it.
        self.clone = os.path.join(temporary_folder(self), "clone")
        clone_of_the_sources(self.clone)
        major, minor, patch = (int(part) for part in VERSION.split("."))
        self.version, self.following = f"{major}.{minor}.{patch + 1}", f"{major}.{minor}.{patch + 2}"
        cmake_lists = os.path.join(self.clone, "CMakeLists.txt")
        with open(cmake_lists) as file:
            text = file.read()
        with open(cmake_lists, "w") as file:
            file.write(text.replace(f"VERSION {VERSION} ", f"VERSION {self.version} ", 1))
        self.version_mark = self.commit(f"Version {self.version}")

    def commit(self, message):
        """Commits what changed in the clone, or nothing; returns the snapshot's
        mark that the commit would bear."""
        date = "2027-01-02T01:30:00+05:00"
        git = git_as_tester(self.clone)
        subprocess.run([*git, "commit", "--quiet", "--allow-empty", "-a", "-m", message], check=True,
                       env={**os.environ, "GIT_COMMITTER_DATE": date, "GIT_AUTHOR_DATE": date})
        commit = run_tool([*git, "rev-parse", "HEAD"], text=True).stdout
        return f"git20270101.{commit[:7]}"

    def assertNamesRelease(self, expected):
        """That ./dev release in the clone names its source tarball, and the
        snapshot's mark in it, as expected: where a release is made."""
        with self.subTest("./dev release", expected=expected):
            if why_no_release():
                self.skipTest(why_no_release())
            self.assertEqual(self.named_release(), expected)

    def named_release(self):
        """The name of the source tarball that ./dev release makes in the
        clone, and the snapshot's mark it carries (None for none)."""
        done = run_in_session(RELEASE, cwd=self.clone, capture_output=True, text=True, timeout=seconds(120),
                              env={**os.environ, "PATH": path_without("ninja", self)})
        self.assertNotEqual(done.returncode, 0, "./dev release ran without ninja")
        dist = os.path.join(self.clone, "build", "dist")
        self.assertTrue(os.path.isdir(dist), done.stderr)
        [tarball] = os.listdir(dist)
        top = tarball.removesuffix(".tar.gz")
        with tarfile.open(os.path.join(dist, tarball)) as archive:
            self.assertEqual({name.split("/")[0] for name in archive.getnames()}, {top})
            mark = archive.extractfile(f"{top}/SNAPSHOT").read() if f"{top}/SNAPSHOT" in archive.getnames() else None
        return tarball, mark

    def packaged(self, *commands):
        """The Debian packages that the commands, then the README's cpack
        line, make in the clone."""
        package = os.path.join(self.clone, "build", "package")
        shutil.rmtree(package, ignore_errors=True)
        for command in (*commands, documents.PACKAGE):
            done = run_in_session(["sh", "-c", command], cwd=self.clone, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds(600))
            self.assertEqual(done.returncode, 0, f"{command}:\n" + done.stdout.decode(errors="replace")[-5000:])
        return sorted(name for name in os.listdir(package) if name.endswith(".deb"))

    def test_a_version_names_the_release_of_its_own_commit_alone(self):
        version, build = self.version, documents.command(r"cmake --workflow --preset program")
        self.assertEqual(built_version(self.clone), version)
        self.assertNamesRelease((release_files(version)["source"], None))
        self.assertEqual(self.packaged(build), [release_files(version)["debian"]])

        with open(os.path.join(self.clone, "README.md"), "a") as file:
            file.write("\nA change after the version.\n")
        mark = self.commit("A change after the version")
        snapshot = f"{version}+{mark}"
        self.assertEqual(built_version(self.clone), snapshot)
        # What is built from its source tarball bears the snapshot's version too.
        self.assertNamesRelease((release_files(snapshot)["source"], f"{mark}\n".encode()))
        self.assertEqual(self.packaged(build), [release_files(snapshot)["debian"]])
        # A build after a commit configures itself again, for the commit's mark.
        later = f"{version}+{self.commit('Another change')}"
        self.assertEqual(self.packaged("cmake --build build/program"), [release_files(later)["debian"]])
        # Debian's ordering: after the version it is a snapshot of, before the next.
        for lower, higher in ((version, snapshot), (later, self.following)):
            with self.subTest(lower=lower, higher=higher):
                self.assertEqual(subprocess.run(["dpkg", "--compare-versions", f"{lower}-1", "lt", f"{higher}-1"])
                                 .returncode, 0)

    def test_a_shallow_clone_that_cannot_tell_bears_a_snapshots_version(self):
        # At the commit that raised the version: a clone of it alone, its
        # parent cut off, cannot tell whether it did; one with the parent can.
        for depth, version in ((1, f"{self.version}+{self.version_mark}"), (2, self.version)):
            with self.subTest(depth=depth):
                shallow = os.path.join(temporary_folder(self), "shallow")
                run_tool(["git", "clone", "--quiet", "--no-local", f"--depth={depth}", self.clone, shallow],
                         timeout=seconds(120))
                self.assertEqual(built_version(shallow), version)

    def test_a_clone_git_cannot_read_bears_the_version_alone(self):
        # After the version, where the rule would give a mark: without git,
        # and in another user's clone, which git refuses, it gives none and
        # says why, and a configure goes on.
        self.commit("A change after the version")

        def rule(path):
            done = subprocess.run(["cmake", "-P", os.path.join(self.clone, "cmake", "snapshot.cmake")],
                                  capture_output=True, text=True, env={**os.environ, "PATH": path})
            return done.returncode, done.stdout, done.stderr

        with self.subTest("without git"):
            status, mark, said = rule(path_without("git", self))
            self.assertEqual((status, mark), (0, "\n"), said)
            self.assertIn("git is not found", said)
        with self.subTest("another user's clone"):
            if os.geteuid() != 0:
                self.skipTest("making another user's clone needs root")
            subprocess.run(["chown", "-R", PLAIN_USER, self.clone], check=True)
            status, mark, said = rule(os.environ["PATH"])
            self.assertEqual((status, mark), (0, "\n"), said)
            self.assertIn("dubious ownership", said)


if __name__ == "__main__":
    # Releases are made from clones of the sources.
    if why_no_git_clone():
        skip(why_no_git_clone())
    require_tools("git")
    if subprocess.run(["git", "-C", SOURCE, "rev-parse", "--is-shallow-repository"], capture_output=True,
                      text=True).stdout.strip() == "true":
        skip("the sources are a shallow clone, whose history cannot say which commit set the version")
    unittest.main(argv=sys.argv[:1], verbosity=2)
