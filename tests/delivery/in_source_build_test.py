# SPDX-License-Identifier: MIT
"""The sources build and pass their tests wherever they are: copied into a
folder whose path holds a blank and an umlaut, configured as debhelper does,
in its build folder inside them (CMake's default generator, Unix Makefiles;
build type None, prefix /usr, the machine's dpkg-buildflags), built, and tested by ctest with twice as many jobs as the
machine has CPUs; by a plain user where root runs it. The inner build has
the project's own tests off, as a distribution's has: this one is not among
what it runs.

Usage: in_source_build_test.py
"""

import os
import shlex
import subprocess
import sys
import unittest

from ctest_script import find_tool, require_tools, skip, without_ctest
from folders import CHECKOUT, temporary_folder
from release_layout import DEBHELPER_BUILD_FOLDER
from running import run_in_session, run_tool
from sources import copy_sources
from time_limits import seconds
from users import PLAIN_USER, as_user, why_no_other_user

CONFIGURE = ["cmake", "..", "-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_INSTALL_PREFIX=/usr"]


def environment():
    """This test's environment without what CTest gave it, with the flags
    debhelper gives CMake where dpkg-buildflags is installed: CXXFLAGS, with
    CPPFLAGS added, which CMake does not read, and LDFLAGS."""
    env = {name: value for name, value in without_ctest(os.environ).items() if name not in ("CXXFLAGS", "LDFLAGS")}
    if find_tool("dpkg-buildflags"):
        flags = {name: run_tool(["dpkg-buildflags", "--get", name], text=True).stdout.strip()
                 for name in ("CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
        env.update(CXXFLAGS=f"{flags['CXXFLAGS']} {flags['CPPFLAGS']}".strip(), LDFLAGS=flags["LDFLAGS"])
    return env


class InSourceBuildTest(unittest.TestCase):
    def test_a_debhelper_build_in_a_path_with_a_blank_and_an_umlaut(self):
        folder = temporary_folder(self)
        sources = os.path.join(folder, *CHECKOUT)
        copy_sources(sources)
        build = os.path.join(sources, DEBHELPER_BUILD_FOLDER)
        os.mkdir(build)
        setpriv, env = [], environment()
        if os.geteuid() == 0:
            setpriv, user_env = as_user(PLAIN_USER, folder, [os.path.join(folder, CHECKOUT[0])])
            env.update(user_env)
        for step in (CONFIGURE, ["cmake", "--build", ".", "--parallel"],
                     ["ctest", "-j", str(2 * os.cpu_count()), "--output-on-failure"]):
            done = run_in_session([*setpriv, *step], cwd=build, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds(1200))
            said = done.stdout.decode(errors="replace")
            self.assertEqual(done.returncode, 0, f"{shlex.join(step)} in {build}:\n{said[-20000:]}")
        # What ran, and what skipped inside, for the log.
        print(said[said.rfind("\n", 0, said.rfind("% tests passed")) + 1:], file=sys.stderr)


if __name__ == "__main__":
    require_tools("cmake", "ctest", "make")
    if os.geteuid() == 0 and why_no_other_user():
        skip(f"a plain user builds it: {why_no_other_user()}")
    unittest.main(argv=sys.argv[:1], verbosity=2)
