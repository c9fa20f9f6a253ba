"""The program as it ships: `cmake --install` lays out its files, and the
Debian package from cpack holds them and a binary that runs the dialogue.

Usage: install_test.py BUILD_FOLDER
"""

import glob
import os
import subprocess
import sys
import tempfile
import unittest

from program import run
from transcript import transcript

BUILD = None
FILES = [
    "bin/stringvergleich",
    "share/man/man1/stringvergleich.1",
    "share/man/de/man1/stringvergleich.1",
    "share/doc/stringvergleich/README.md",
]


class InstallTest(unittest.TestCase):
    def check_tree(self, prefix):
        for path in FILES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        program = os.path.join(prefix, "bin", "stringvergleich")
        self.assertEqual(run([program], b"Haus\nHand\n\n"), (0, transcript(1, 3), b""))

    def test_cmake_install(self):
        with tempfile.TemporaryDirectory() as stage:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", stage], check=True, capture_output=True)
            self.check_tree(stage)

    def test_debian_package(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["cpack", "-G", "DEB", "-B", folder, "--config", os.path.join(BUILD, "CPackConfig.cmake")],
                           check=True, capture_output=True)
            [package] = glob.glob(os.path.join(folder, "*.deb"))
            fields = subprocess.run(["dpkg-deb", "-f", package, "Package", "Version", "Section", "Depends"],
                                    check=True, capture_output=True, text=True).stdout
            self.assertIn("Package: stringvergleich\n", fields)
            self.assertIn("Section: utils\n", fields)
            self.assertRegex(fields, r"Version: \d+\.\d+\.\d+\n")
            self.assertRegex(fields, r"Depends: .*libc6")
            root = os.path.join(folder, "root")
            subprocess.run(["dpkg-deb", "-x", package, root], check=True)
            self.check_tree(os.path.join(root, "usr"))


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
