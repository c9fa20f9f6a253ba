# SPDX-License-Identifier: MIT
"""What a run of the presets' tests skipped, and why, and whether that is
less than CI runs: read from the results that each test preset has CTest
write in its build folder. A test that skipped as a whole says why in its
output; a unittest script names each test or subtest it skipped on a line.
What a cross-built program cannot do under its emulator skips in every run;
in the builds for this machine CI, which runs ./dev test as root, skips
nothing.

Usage: skipped_tests.py BUILD_FOLDER...
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# As the test presets name the file.
RESULTS = "junit.xml"
# unittest's line for a test or subtest that skipped, at verbosity 2.
SKIPPED_LINE = re.compile(r"^\s*(\w+) \(__main__\.[\w.]+\)(?: (.*?))? \.\.\. skipped (['\"])(.*)\3$", re.MULTILINE)


def _skips(name, output, not_run):
    """(test, why) for a test, given its output and whether it did not run,
    and for each subtest it skipped."""
    if not_run:
        reasons = [line.removeprefix("skipped: ") for line in output.splitlines() if line.startswith("skipped: ")]
        yield name, "; ".join(reasons) or (output.strip().splitlines() or ["no reason given"])[-1]
    else:
        for match in SKIPPED_LINE.finditer(output):
            test, subtest, _, why = match.groups()
            yield f"{name}: {test}{' ' + subtest if subtest else ''}", why


def skipped(results):
    """(test, why) for each test and subtest that the run skipped."""
    for case in ElementTree.parse(results).iter("testcase"):
        yield from _skips(case.get("name"), case.findtext("system-out") or "",
                          case.get("status") in ("notrun", "disabled"))


# A test's part of CTest's Testing/Temporary/LastTest.log: its name and its output.
LOG_PART = re.compile(r"^\d+/\d+ Test: (\S+)\n.*?^Output:\n-+\n(.*?)^<end of output>$", re.MULTILINE | re.DOTALL)
# The tests that did not run, as CTest's summary names them.
NOT_RUN = re.compile(r"^\s*\d+ - (\S+) \((?:Skipped|Disabled)\)$", re.MULTILINE)


def skipped_in_log(log, summary):
    """(test, why) as skipped() has them, for a run without results of its
    own (a distribution's build, which runs CTest its own way): from CTest's
    LastTest.log and its summary, which alone names the tests that did not
    run."""
    not_run = set(NOT_RUN.findall(summary))
    for name, output in LOG_PART.findall(log):
        yield from _skips(name, output, name in not_run)


def cross_built(folder):
    """Whether the folder's build is for another machine: configured with a toolchain file."""
    with open(os.path.join(folder, "CMakeCache.txt")) as cache:
        return any(line.startswith("CMAKE_TOOLCHAIN_FILE:") for line in cache)


def main(folders):
    print("== skipped")
    native = emulated = 0
    for folder in folders:
        results = os.path.join(folder, RESULTS)
        if not os.path.exists(results):
            print(f"{folder}: no results, {RESULTS} is missing")
            native += 1
            continue
        for test, why in skipped(results):
            print(f"{os.path.basename(folder)}: {test}: {why}")
            if cross_built(folder):
                emulated += 1
            else:
                native += 1
    if not native + emulated:
        print("Nothing.")
    if emulated:
        print(f"{emulated} of these are cross-built programs' and skip in every run, CI's too.")
    if native:
        print(f"This run tested less than CI: {native} skipped in the builds for this machine, where CI skips "
              "nothing" + ("; CI runs as root, this run did not." if os.geteuid() != 0 else "."))
    else:
        print("This run tested all that CI tests.")


if __name__ == "__main__":
    main(sys.argv[1:])
