# SPDX-License-Identifier: MIT
"""A test script's command line, and how it skips.

Every test script is started as

    SCRIPT [ARGUMENT...] [-- [EMULATOR...] PROGRAM]

where the words after "--", which a script that runs the program is given
(add_test_script's PROGRAM, in tests/CMakeLists.txt), are the command that
starts the program: its path, behind an emulator's command when the program
was cross-built.
"""

import os
import shutil
import sys

# Every script's own folder is made as it starts, before it runs anything
# that would take the system's temporary folder for its files.
import folders  # noqa: F401


def command_line():
    """The script's own arguments, and the command after "--" that starts the
    program (none for a script that runs no program)."""
    if "--" not in sys.argv:
        return sys.argv[1:], []
    at = sys.argv.index("--")
    program = sys.argv[at + 1:]
    if program:
        program[-1] = os.path.abspath(program[-1])
    return sys.argv[1:at], program


def program_command():
    """The command after "--" that starts the program, for a helper that
    runs it; a script given none fails here, saying so."""
    command = command_line()[1]
    if not command:
        raise AssertionError(f"{os.path.basename(sys.argv[0])} was given no program to run: "
                             "add_test_script(... PROGRAM ...) gives it one")
    return command


def emulated(program):
    """Whether the command that starts the program runs it under an emulator
    (qemu-user, Wine): the program's own path comes last, behind it."""
    return len(program) > 1


def under_wine(program):
    """Whether the command that starts the program runs it under Wine."""
    return emulated(program) and any("wine" in os.path.basename(part) for part in program[:-1])


# The variables that CTest sets for a test script (tests/CMakeLists.txt) to
# tie it to its place in CTest's run: where its helpers are, and its own
# folder's place and name. without_ctest drops them, and CTest's own CTEST_*
# settings, which a ctest that the test runs would take. It keeps the time
# factor, for a program that runs emulated there too, and Python's writing
# no compiled helpers (tests/CMakeLists.txt says why).
PLACED_BY_CTEST = ("PYTHONPATH", "STRINGVERGLEICH_TEST_FOLDERS", "STRINGVERGLEICH_TEST_NAME")


def without_ctest(env):
    """The environment without what places a test script in CTest's run, for
    a command that stands for one run outside it: a developer's script run by
    hand, a user's or a packager's build."""
    return {name: value for name, value in env.items()
            if name not in PLACED_BY_CTEST and not name.startswith("CTEST_")}


def without_locale(env):
    """The environment in the C locale, as a user who set no locale has it:
    without LANG, LANGUAGE and every LC_* variable."""
    return {name: value for name, value in env.items()
            if name not in ("LANG", "LANGUAGE") and not name.startswith("LC_")}


SKIPPED = 77  # CTest's skip code: the tests say so, and why, and do not run


def skip(reason):
    """Ends the test script as skipped, saying why."""
    print(f"skipped: {reason}", flush=True)
    sys.exit(SKIPPED)


def _tools_looked_for():
    """Each tool of the list tools-looked-for beside the tests: where a
    machine gets it, and the Debian packages that provide it."""
    tools = {}
    with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools-looked-for"),
              encoding="utf-8") as file:
        for line in file:
            if line.strip() and not line.startswith("#"):
                tool, where, packages = line.split()
                tools[tool] = (where, set(packages.split("|")))
    return tools


TOOLS_LOOKED_FOR = _tools_looked_for()


def find_tool(tool):
    """The path of a tool on PATH, or None where the machine lacks it. A tool
    that tools-looked-for does not list fails the test: its package would be
    named nowhere."""
    assert tool in TOOLS_LOOKED_FOR, f"{tool} is not in tests/tools-looked-for: add it with its Debian packages"
    return shutil.which(tool)


def require_tools(*tools):
    """Skips the test script when the machine lacks a tool it needs."""
    missing = [tool for tool in tools if find_tool(tool) is None]
    if missing:
        skip(f"needs {', '.join(missing)}, which this machine lacks")


def require_posix():
    """Skips the test script where the machine has no POSIX terminals and
    signals, or can open no pseudo-terminal (a build chroot without /dev/pts)."""
    if os.name != "posix":
        skip("needs POSIX terminals and signals")
    try:
        for end_of_pair in os.openpty():
            os.close(end_of_pair)
    except OSError as error:
        skip(f"needs pseudo-terminals, and none opens here (is /dev/pts mounted?): {error}")
