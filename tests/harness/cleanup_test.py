# SPDX-License-Identifier: MIT
"""A test killed mid-way, as CTest kills one at its timeout, leaves nothing
behind: no tmux server, no program; its folders are in its own folder,
which its next run empties. The script runs itself twice more: as victim,
the test it kills, and as rerun, that test's next run, which only empties
its folder.

Usage: cleanup_test.py [victim] -- [EMULATOR...] PROGRAM
       cleanup_test.py rerun
"""

import json
import os
import signal
import subprocess
import sys
import time
import unittest
import uuid

from ctest_script import command_line, require_posix, require_tools, skip
from folders import folder_name, temporary_folder
from processes import command_name, descendants, how_it_stands
from running import end, run_tool, start
from time_limits import seconds, wait_until
from tmux_terminal import Terminal

ARGUMENTS, PROGRAM = command_line()
MARK = "STRINGVERGLEICH_TEST_RUN"


def process_ids():
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def marked_processes(mark):
    """The processes that carry the mark in their environment."""
    needle = f"{MARK}={mark}".encode() + b"\0"
    marked = []
    for entry in process_ids():
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if needle in environ.read():
                    marked.append(entry)
        except OSError:
            continue
    return marked


def kill_like_ctest(pid):
    """Stops the process and all it started, so that none starts more, then kills them."""
    tree = descendants(pid)
    for signal_number in (signal.SIGSTOP, signal.SIGKILL):
        for member in tree:
            try:
                os.kill(member, signal_number)
            except ProcessLookupError:
                pass


class VictimTest(unittest.TestCase):
    """Run by the test below, which kills it while the program waits in a terminal."""

    def test_wait_to_be_killed(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.wait_until_program_waits()
        held = start(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        self.addCleanup(end, held)
        print(json.dumps([terminal.folder, temporary_folder(self)]), flush=True)
        time.sleep(seconds(600))


class KilledMidwayTest(unittest.TestCase):
    def test_nothing_is_left_behind(self):
        mark, place = uuid.uuid4().hex, temporary_folder(self)
        env = {**os.environ, MARK: mark, "STRINGVERGLEICH_TEST_FOLDERS": place,
               "STRINGVERGLEICH_TEST_NAME": "victim"}
        folder = os.path.join(place, folder_name("victim"))
        # What the test to be killed says, which shows why where it fails before it is ready.
        said = os.path.join(place, "victim's output")
        with open(said, "wb") as log:
            victim = start([sys.executable, __file__, "victim", "--", *PROGRAM], stdout=subprocess.PIPE,
                           stderr=log, env=env)
        self.addCleanup(end, victim)
        self.addCleanup(victim.stdout.close)
        ready = victim.stdout.readline()
        if not ready:
            with open(said, errors="replace") as log:
                raise AssertionError(f"the test to be killed ended before it was ready:\n{log.read()}")
        victims_folders = json.loads(ready)
        self.assertGreaterEqual(len(marked_processes(mark)), 4, "the test, tmux, the program, the held program")
        kill_like_ctest(victim.pid)

        wait_until("the killed test's processes to end", lambda: not marked_processes(mark), timeout=20,
                   how_things_stand=lambda: "; ".join(how_it_stands(command_name(pid), pid)
                                                      for pid in marked_processes(mark)))
        for path in victims_folders:
            self.assertEqual(os.path.dirname(path), folder)
        # Its next run starts with an empty folder.
        run_tool([sys.executable, __file__, "rerun"], env=env, timeout=seconds(30))
        self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    require_posix()
    require_tools("tmux")
    if not os.path.isdir("/proc/self"):
        skip("finds the processes a test leaves by their environment, in /proc, which this machine lacks")
    if ARGUMENTS == ["rerun"]:
        # Its start, importing the test helpers, has emptied its folder.
        sys.exit(0)
    test = VictimTest if ARGUMENTS == ["victim"] else KilledMidwayTest
    unittest.main(argv=sys.argv[:1], defaultTest=test.__name__, verbosity=2)
