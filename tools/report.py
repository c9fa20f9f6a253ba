# SPDX-License-Identifier: MIT
"""./dev test's report, its last lines: how each of its steps went, and
what the presets' tests skipped, and why, and whether that is less than CI
runs.

A step passed or failed, in its time, or did not run, after one that failed.
Of a preset that failed, the tests CTest counted as failed, and where their
output is; if none, it failed in configuring or building, or in a check
after its tests. What skipped is read from the results that each test preset
has CTest write in its build folder. A test that skipped as a whole says why
in its output; a unittest script names each test or subtest it skipped on a
line. What a cross-built program cannot do under its emulator skips in every
run; so do, in a machine that a host made for the tests
(tools/test_other_debians), the tests that make new machines and those of
the release, which is made on one Debian release alone; in the builds for this machine CI,
which runs ./dev test as root, skips nothing. Exits with 1 if a step failed.

Usage: report.py [--ran NAME RESULT START END FOLDER LOCALE | --not-run NAME]...
  RESULT is passed or failed; START and END are seconds since the epoch;
  FOLDER and LOCALE are a preset's build folder and the locale it ran in,
  empty for another step.
"""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# The tests' helpers, whose byte code would be left beside them in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "support"))
from debian_releases import HOST_MAKES_MACHINES, HOSTS_MACHINE, why_no_release  # noqa: E402

# As the test presets name the file.
RESULTS = "junit.xml"
# What CTest writes in the build folder of a run whose tests failed, and
# leaves there after a run without failures.
FAILED = os.path.join("Testing", "Temporary", "LastTestsFailed.log")
OUTPUT = os.path.join("Testing", "Temporary", "LastTest.log")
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


def skipped(results, failed=()):
    """(test, why) for each test and subtest that the run skipped; a test
    that CTest counted as failed did not skip, whatever junit.xml says."""
    for case in ElementTree.parse(results).iter("testcase"):
        if case.get("name") not in failed:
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


def written_since(path, start):
    """Whether the file is there, written since the start: by the step, not by an earlier run."""
    return os.path.exists(path) and os.path.getmtime(path) >= start


def failed_tests(folder, start):
    """The tests that CTest counted as failed in the preset's run, in its
    order; none if its tests did not run or none failed."""
    path = os.path.join(folder, FAILED)
    if not written_since(path, start):
        return []
    with open(path) as file:
        return [line.rstrip("\n").partition(":")[2] for line in file if line.strip()]


def duration(seconds):
    minutes, seconds = divmod(seconds, 60)
    return f"{minutes} min {seconds} s" if minutes else f"{seconds} s"


class Step:
    """A step of ./dev test: its name and result, when it started and ended,
    and for a preset its build folder and locale ("" for another step)."""

    def __init__(self, name, result="not run", start=0, end=0, folder="", locale=""):
        self.name, self.result, self.folder, self.locale = name, result, folder, locale
        self.start, self.end = int(start), int(end)


def report_steps(steps):
    """The lines on each step; the one that failed, or None."""
    print("== results")
    for step in steps:
        if step.result == "not run":
            print(f"{step.name}: not run")
        else:
            print(f"{step.name}: {step.result}, {duration(step.end - step.start)}"
                  + (f", locale {step.locale}" if step.locale else ""))
    failure = next((step for step in steps if step.result not in ("passed", "not run")), None)
    if failure:
        tests = failed_tests(failure.folder, failure.start) if failure.folder else []
        if tests:
            print(f"{failure.name} failed in its tests: {', '.join(tests)}.")
            output, results = (os.path.join(failure.folder, name) for name in (OUTPUT, RESULTS))
            print(f"Their output: {output} and {results}.")
        elif failure.folder:
            print(f"{failure.name} failed, but none of its tests: in configuring, building or a check after the "
                  "tests, as its output above says.")
        else:
            print(f"{failure.name} failed, as its output above says.")
    return failure


def report_skips(steps, failure):
    """The lines on what the presets that ran skipped, and how that compares with CI."""
    print("== skipped")
    native = emulated = hosted = 0
    # In a machine that a host made for the tests, CI's too, the host makes
    # the new machines, and a release is made on its own Debian release alone.
    hosts = {HOSTS_MACHINE, why_no_release()} - {None} if os.environ.get(HOST_MAKES_MACHINES) else set()
    for step in steps:
        if step.result == "not run" or not step.folder:
            continue
        results = os.path.join(step.folder, RESULTS)
        failed = []
        if step is failure:
            # A preset that failed before its tests ran has no results of this run, only an earlier run's.
            if not written_since(results, step.start):
                continue
            failed = failed_tests(step.folder, step.start)
        elif not os.path.exists(results):
            print(f"{step.folder}: no results, {RESULTS} is missing")
            native += 1
            continue
        for test, why in skipped(results, failed):
            print(f"{os.path.basename(step.folder)}: {test}: {why}")
            if cross_built(step.folder):
                emulated += 1
            elif why in hosts:
                hosted += 1
            else:
                native += 1
    if not native + emulated + hosted:
        print("Nothing.")
    if emulated:
        print(f"{emulated} of these are cross-built programs' and skip in every run, CI's too.")
    if hosted:
        print(f"{hosted} of these skip in a machine that a host made for the tests, CI's too: "
              "the new machines are the host's to make, and the release is made on one Debian release alone.")
    less = []
    if failure:
        less.append(f"{failure.name} failed"
                    + (", and what came after it did not run" if steps[-1].result == "not run" else ""))
    if native:
        less.append(f"{native} skipped in the builds for this machine, where CI skips nothing"
                    + ("; CI runs as root, this run did not" if os.geteuid() != 0 else ""))
    print(f"This run tested less than CI: {'; '.join(less)}." if less else "This run tested all that CI tests.")


def main(arguments):
    parser = argparse.ArgumentParser(description="./dev test's last lines: how its steps went, and what skipped.")
    parser.add_argument("--ran", nargs=6, action="append", dest="steps", default=[],
                        metavar=("NAME", "RESULT", "START", "END", "FOLDER", "LOCALE"))
    parser.add_argument("--not-run", nargs=1, action="append", dest="steps", metavar="NAME")
    steps = [Step(*step) for step in parser.parse_args(arguments).steps]
    failure = report_steps(steps)
    report_skips(steps, failure)
    return 1 if failure else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
