# SPDX-License-Identifier: MIT
"""A builder's own hardening flags win over the project's: configured with
a _FORTIFY_SOURCE level and a stack protector in CMAKE_CXX_FLAGS, as Debian's
dpkg-buildflags sets them, the program's compile line keeps them and adds
none of their kinds; configured without them, it has the project's. The
project is configured, not built.

Usage: builder_flags_test.py CMAKE GENERATOR MAKE_PROGRAM COMPILER
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

from ctest_script import command_line, skip
from folders import temporary_folder
from sources import SOURCE

CMAKE, GENERATOR, MAKE_PROGRAM, COMPILER = command_line()[0]

# Two kinds of hardening flags, by the pattern of their flags, and a builder's flag of each.
FORTIFY = r"-[DU]_FORTIFY_SOURCE\b"
STACK_PROTECTOR = r"-f(no-)?stack-protector"
BUILDER_FLAGS = {FORTIFY: "-D_FORTIFY_SOURCE=2", STACK_PROTECTOR: "-fstack-protector-all"}


def of_kind(line, pattern):
    return [word for word in line if re.match(pattern, word)]


class BuilderFlagsTest(unittest.TestCase):
    def compile_line(self, builder_flags):
        """The program's compile line when configured with builder_flags as CMAKE_CXX_FLAGS."""
        build = temporary_folder(self)
        # The flags of a builder who runs the tests stay out of it.
        env = {name: value for name, value in os.environ.items() if name not in ("CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
        done = subprocess.run([CMAKE, "-S", SOURCE, "-B", build, "-G", GENERATOR,
                               f"-DCMAKE_MAKE_PROGRAM={MAKE_PROGRAM}", f"-DCMAKE_CXX_COMPILER={COMPILER}",
                               "-DCMAKE_BUILD_TYPE=Release",
                               "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DBUILD_TESTING=OFF",
                               f"-DCMAKE_CXX_FLAGS={builder_flags}", "-DCMAKE_EXE_LINKER_FLAGS="],
                              capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(build, "compile_commands.json")) as file:
            commands = json.load(file)
        main = next(entry for entry in commands if os.path.basename(entry["file"]) == "main.cpp")
        return shlex.split(main["command"])

    def test_the_builders_flags_are_kept(self):
        line = self.compile_line(" ".join(BUILDER_FLAGS.values()))
        for pattern, flag in BUILDER_FLAGS.items():
            self.assertEqual(of_kind(line, pattern), [flag], line)

    def test_without_them_the_projects_are_used(self):
        line = self.compile_line("")
        self.assertRegex(" ".join(of_kind(line, FORTIFY)), r"^-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=\d$", line)
        self.assertEqual(len(of_kind(line, STACK_PROTECTOR)), 1, line)


if __name__ == "__main__":
    for tool in (CMAKE, COMPILER):
        if shutil.which(tool) is None:
            skip(f"needs {tool}, which this machine lacks")
    unittest.main(argv=sys.argv[:1], verbosity=2)
