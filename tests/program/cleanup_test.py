# SPDX-License-Identifier: MIT
"""A test killed mid-way, as CTest kills one at its timeout, leaves nothing
behind: no tmux server, no program, no folder.

Usage: cleanup_test.py -- [EMULATOR...] PROGRAM
"""

import json
import os
import signal
import subprocess
import sys
import time
import unittest
import uuid

from program import (command_line, descendants, end, require_posix, require_tools, seconds, skip, start,
                     temporary_folder)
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


class VictimTest(unittest.TestCase):
    """Run by the test below, which kills it while the program waits in a terminal."""

    def test_wait_to_be_killed(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.wait_until_program_waits()
        held = start(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        self.addCleanup(end, held)
        print(json.dumps({"folders": [terminal.folder, temporary_folder(self)],
                          "socket": terminal.socket_path}), flush=True)
        time.sleep(seconds(600))


class KilledMidwayTest(unittest.TestCase):
    def test_nothing_is_left_behind(self):
        mark = uuid.uuid4().hex
        victim = start([sys.executable, __file__, "victim", "--", *PROGRAM], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, env={**os.environ, MARK: mark})
        self.addCleanup(end, victim)
        self.addCleanup(victim.stdout.close)
        report = json.loads(victim.stdout.readline())
        self.assertGreaterEqual(len(marked_processes(mark)), 4, "janitor, tmux, program, held program")
        for pid in descendants(victim.pid):
            os.kill(pid, signal.SIGKILL)

        def left_behind():
            return ([f"process {pid}" for pid in marked_processes(mark)] +
                    [path for path in (*report["folders"], report["socket"]) if os.path.exists(path)])

        deadline = time.monotonic() + seconds(20)
        while left_behind() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(left_behind(), [])


if __name__ == "__main__":
    require_posix()
    require_tools("tmux")
    if not os.path.isdir("/proc/self"):
        skip("finds the processes a test leaves by their environment, in /proc, which this machine lacks")
    test = VictimTest if ARGUMENTS == ["victim"] else KilledMidwayTest
    unittest.main(argv=sys.argv[:1], defaultTest=test.__name__, verbosity=2)
