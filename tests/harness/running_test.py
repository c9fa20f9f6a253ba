# SPDX-License-Identifier: MIT
"""running.py's start and run, which start every run through pipes and
files, tried where it matters: from a process whose controlling terminal is
a pseudo-terminal that the test reads, as a developer's terminal would be,
with SIGINT ignored, as under a shell's "cmd &".

Usage: running_test.py -- [EMULATOR...] PROGRAM
"""

import os
import pty
import signal
import subprocess
import sys
import unittest

from ctest_script import command_line, require_posix
from folders import temporary_folder
from processes import has_ended, how_it_stands, wait_until_blocked_reading, wait_until_ended
from running import end, run_in_session, run_program, start
from screen_texts import CLEAR, FIRST_GREATER, transcript
from time_limits import wait_until

_, PROGRAM = command_line()


def on_a_terminal(child):
    """Runs child() in a process on a new pseudo-terminal, with SIGINT
    ignored; returns its exit code and all that reached the terminal."""
    pid, master = pty.fork()
    if pid == 0:
        code = 1
        try:
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            code = child()
        finally:
            os._exit(code)
    seen = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the child and all on the terminal have gone
            break
        if not chunk:
            break
        seen += chunk
    os.close(master)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), seen


class StartTest(unittest.TestCase):
    def test_the_program_does_not_clear_the_terminal_it_was_started_from(self):
        def child():
            done = run_program(b"Haus\nHand\n\n")
            return 0 if done == (0, transcript(FIRST_GREATER, 3), b"") else 3
        code, seen = on_a_terminal(child)
        self.assertEqual(code, 0)
        self.assertNotIn(CLEAR, seen)
        self.assertNotIn(b"\x1b[2J", seen)

    def test_sigint_has_its_default_action_though_the_starter_ignores_it(self):
        def child():
            process = start(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Ended however the wait goes: a program that never reads is not left running.
            try:
                process.stdin.write(b"Haus\n")
                process.stdin.flush()
                wait_until_blocked_reading(process, process.stdin)
                process.send_signal(signal.SIGINT)
                status = wait_until_ended(process, "the program to end by SIGINT", timeout=10)
                return 0 if status == -signal.SIGINT else 3
            finally:
                end(process)
        code, seen = on_a_terminal(child)
        self.assertEqual(code, 0, seen.decode(errors="replace"))

    def test_a_run_out_of_time_ends_all_it_started(self):
        # A shell that waits on a child of its own: ending the shell alone would leave the child.
        child_file = os.path.join(temporary_folder(self), "child")
        with self.assertRaises(subprocess.TimeoutExpired):
            run_in_session(["sh", "-c", 'sleep 600 & echo $! > "$1"; wait', "sh", child_file], timeout=1)
        with open(child_file) as file:
            child = int(file.read())
        self.addCleanup(lambda: has_ended(child) or os.kill(child, signal.SIGKILL))
        wait_until("the shell's child to end", lambda: has_ended(child), timeout=10,
                   how_things_stand=lambda: how_it_stands("the shell's child", child))


if __name__ == "__main__":
    require_posix()
    unittest.main(argv=sys.argv[:1], verbosity=2)
