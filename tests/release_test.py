# SPDX-License-Identifier: MIT
"""The release: `./dev release` makes the same bytes in three clones of the
checkout that differ in their folder, umask, time zone, locale and time of
day; the Debian package passes lintian and installs, runs and purges cleanly;
the static tarball runs on its own.

Usage: release_test.py SOURCE_FOLDER -- PROGRAM
"""

import glob
import hashlib
import os
import shutil
import subprocess
import sys
import unittest

import readme
from program import ARGUMENTS, lintian_complaints, run, seconds, temporary_folder
from release_layout import CHECKSUMS, DEBIAN_ONLY, DEBIAN_PACKAGE, INSTALLED, PLAIN_ONLY, RELEASE, STATIC_TARBALL
from transcript import FIRST_GREATER, transcript

SOURCE = os.path.abspath(ARGUMENTS[0])
MAINTAINER = "stringvergleich CI <ci@stringvergleich.invalid>"
# Each build differs from the others in all of these, and in its folder and time.
SETTINGS = [
    {"umask": 0o022, "TZ": "UTC", "LC_ALL": "C"},
    {"umask": 0o002, "TZ": "Asia/Kolkata", "LC_ALL": "C.UTF-8"},
    {"umask": 0o077, "TZ": "America/St_Johns", "LANG": "C.UTF-8"},
]


def release(test_class, settings):
    """Makes a release in a new clone of the checkout; returns its dist folder."""
    clone = os.path.join(temporary_folder(test_class), "clone")
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", SOURCE, clone], check=True, timeout=seconds(120))
    env = {key: value for key, value in os.environ.items() if key not in ("TZ", "LANG", "LC_ALL", "SOURCE_DATE_EPOCH")}
    env.update({key: value for key, value in settings.items() if key != "umask"}, STRINGVERGLEICH_MAINTAINER=MAINTAINER)
    done = subprocess.run(["./dev", "release"], cwd=clone, env=env, capture_output=True, text=True,
                          preexec_fn=lambda: os.umask(settings["umask"]), timeout=seconds(900))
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
    for name in sorted(set(os.listdir(first)) | set(os.listdir(second))):
        paths = [os.path.join(folder, name) for folder in (first, second)]
        if not all(map(os.path.exists, paths)):
            lines.append(f"{name}: in one release only")
            continue
        if digests(first).get(name) == digests(second).get(name):
            continue
        lines.append(f"{name} differs:")
        if shutil.which("diffoscope"):
            lines.append(subprocess.run(["diffoscope", "--text", "-", *paths], capture_output=True,
                                        text=True).stdout[:5000])
        else:
            lines.append(subprocess.run(["cmp", "-l", *paths], capture_output=True, text=True).stdout[:2000])
    return "\n".join(lines)


class ReleaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.releases = [release(cls, settings) for settings in SETTINGS]
        cls.dist = cls.releases[0]

    def artifact(self, pattern):
        [path] = glob.glob(os.path.join(self.dist, pattern))
        return path

    def test_the_artifacts_and_their_checksums(self):
        self.assertEqual(sorted(os.listdir(self.dist)), RELEASE)
        # The check the README gives, as it gives it.
        [check] = readme.block_after("## Download and install")
        done = subprocess.run(["sh", "-c", check], cwd=self.dist, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(len(done.stdout.splitlines()), 4)
        done = subprocess.run(["sha256sum", "--check", "--strict", CHECKSUMS], cwd=self.dist, capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_every_release_is_byte_for_byte_the_same(self):
        for other, settings in zip(self.releases[1:], SETTINGS[1:]):
            with self.subTest(settings):
                self.assertEqual(digests(other), digests(self.dist), differences(self.dist, other))

    def test_lintian_finds_neither_errors_nor_warnings(self):
        complaints, said = lintian_complaints(self.artifact(DEBIAN_PACKAGE), temporary_folder(self))
        self.assertEqual(complaints, [], said)
        print(said, file=sys.stderr)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_the_package_installs_runs_and_purges(self):
        installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "stringvergleich"], capture_output=True,
                                   text=True).stdout
        if "installed" in installed:
            self.skipTest("stringvergleich is installed on this machine already; it is left as it is")
        package = self.artifact(DEBIAN_PACKAGE)
        files = subprocess.run(["dpkg-deb", "-c", package], check=True, capture_output=True, text=True).stdout
        paths = ["/" + line.split()[-1].lstrip("./") for line in files.splitlines() if not line.startswith("d")]
        # Waits for another apt run to end rather than failing at once.
        apt = ["apt-get", "-y", "-q", "-o", "Dpkg::Use-Pty=0", "-o", "DPkg::Lock::Timeout=300"]
        env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        done = subprocess.run([*apt, "install", package], capture_output=True, text=True, env=env,
                              timeout=seconds(300))
        self.addCleanup(subprocess.run, [*apt, "purge", "stringvergleich"], capture_output=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(run(b"Haus\nHand\n\n", program=["/usr/bin/stringvergleich"]),
                         (0, transcript(FIRST_GREATER, 3), b""))
        pages = subprocess.run(["man", "-w", "stringvergleich"], capture_output=True, text=True)
        self.assertEqual(pages.stdout.strip(), "/usr/share/man/man1/stringvergleich.1.gz")
        german = subprocess.run(["man", "-w", "-L", "de", "stringvergleich"], capture_output=True, text=True)
        self.assertEqual(german.stdout.strip(), "/usr/share/man/de/man1/stringvergleich.1.gz")

        done = subprocess.run([*apt, "purge", "stringvergleich"], capture_output=True, text=True, env=env,
                              timeout=seconds(300))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual([path for path in paths if os.path.lexists(path)], [])
        self.assertEqual(subprocess.run(["dpkg-query", "-W", "stringvergleich"], capture_output=True).returncode, 1)

    def test_the_static_tarball_runs_on_its_own(self):
        folder = temporary_folder(self)
        subprocess.run(["tar", "-C", folder, "-xzf", self.artifact(STATIC_TARBALL)], check=True)
        [top] = os.listdir(folder)
        prefix = os.path.join(folder, top)
        for path in INSTALLED + PLAIN_ONLY:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        for path in DEBIAN_ONLY:
            self.assertFalse(os.path.exists(os.path.join(prefix, path)), path)
        program = os.path.join(prefix, "bin", "stringvergleich")
        headers = subprocess.run(["readelf", "-W", "-l", "-d", program], check=True, capture_output=True,
                                 text=True).stdout
        self.assertNotIn("INTERP", headers)
        self.assertNotIn("(NEEDED)", headers)
        self.assertEqual(run(b"Haus\nHand\n\n", program=[program]), (0, transcript(FIRST_GREATER, 3), b""))
        # Started as the README says, from the folder it was unpacked in.
        start = readme.inline_command(r"stringvergleich-\S+/bin/stringvergleich")
        done = subprocess.run(["sh", "-c", start], cwd=folder, input=b"Haus\nHand\n\n", capture_output=True)
        self.assertEqual((done.returncode, done.stdout), (0, transcript(FIRST_GREATER, 3)))

    def test_the_static_tarball_put_in_place_as_the_readme_says(self):
        # The README's command, with a folder of the test's own for /usr/local.
        prefix = temporary_folder(self)
        command = readme.inline_command(r"tar -C /usr/local .*").replace("/usr/local", prefix)
        subprocess.run(["sh", "-c", command], cwd=self.dist, check=True)
        self.assertEqual(sorted(os.listdir(prefix)), ["bin", "share"])
        for path in INSTALLED + PLAIN_ONLY:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
