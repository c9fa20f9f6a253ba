# SPDX-License-Identifier: MIT
"""The real program with hostile standard streams, a hostile terminal and
hostile input. Whatever happens, it must not crash (other than by the
system's default action for SIGINT, SIGHUP and a closed output pipe), hang,
or write to standard error; where output can be written, it is the dialogue.

Usage: fault_test.py [TEST...] -- [EMULATOR...] PROGRAM

where each TEST names a test as unittest does (LongInputTest.test_4_gib_of_zero_bytes);
when none is named, all run but LongInputTest's.
"""

import os
import shlex
import signal
import subprocess
import sys
import time
import unittest

from ctest_script import command_line, find_tool, require_posix
from folders import temporary_folder
from processes import children, how_it_stands, process_state, wait_until_ended
from running import end, run_program, start
from screen_texts import FIRST_GREATER, IDENTICAL, SECOND_GREATER, transcript
from time_limits import wait_until
from tmux_terminal import Terminal

TESTS, PROGRAM = command_line()
TIMEOUT = 60


def run_shell(pipeline):
    """Runs a shell pipeline that feeds "$@", the program; returns (status, stdout, stderr)."""
    return run_program(None, program=["sh", "-c", pipeline, "sh", *PROGRAM], timeout=TIMEOUT)


class StandardInputTest(unittest.TestCase):
    """An input that has ended or fails leaves both words empty: identical."""

    def test_inputs_that_end_at_once(self):
        folder = temporary_folder(self)
        rows = [
            ("closed", lambda: run_shell('exec "$@" <&-')),
            ("/dev/null", lambda: run_shell('exec "$@" < /dev/null')),
            ("a directory", lambda: run_shell('exec "$@" < ' + shlex.quote(folder))),
            ("a pipe whose writer exits at once", lambda: run_shell('true | "$@"')),
        ]
        for name, run_it in rows:
            with self.subTest(name):
                self.assertEqual(run_it(), (0, transcript(IDENTICAL), b""))

    def test_a_pipe_whose_bytes_come_apart(self):
        # Reads split at every byte are shown by the in-memory table of
        # text_io_test; here the real program meets a real pipe whose bytes
        # arrive apart, CR LF line ends and all.
        process = start(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        self.addCleanup(end, process)
        for byte in b"Haus\r\nHand\r\n\r\n":
            process.stdin.write(bytes([byte]))
            process.stdin.flush()
            time.sleep(0.005)
        process.stdin.close()
        status = wait_until_ended(process, "the program to end after its input", timeout=TIMEOUT)
        self.assertEqual((status, process.stdout.read(), process.stderr.read()),
                         (0, transcript(FIRST_GREATER, 3), b""))


class StandardOutputTest(unittest.TestCase):
    def test_outputs_that_take_nothing(self):
        rows = [
            ("closed", lambda: run_shell('printf "Haus\\nHand\\n\\n" | "$@" >&-')),
            ("/dev/full", lambda: run_shell('printf "Haus\\nHand\\n\\n" | "$@" > /dev/full')),
        ]
        for name, run_it in rows:
            with self.subTest(name):
                self.assertEqual(run_it(), (0, b"", b""))

    def test_a_pipe_whose_reader_has_gone_ends_it_by_sigpipe(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            status, _, stderr = run_program(b"Haus\nHand\n\n", stdout=write_end, timeout=TIMEOUT)
        finally:
            os.close(write_end)
        self.assertEqual((status, stderr), (-signal.SIGPIPE, b""))


class HostileTerminalTest(unittest.TestCase):
    def test_no_controlling_terminal(self):
        # Every run through pipes and files has none: it is started in a session of its own.
        status, stdout, stderr = run_program(b"Haus\nHand\n\n", timeout=TIMEOUT)
        self.assertEqual((status, stdout, stderr), (0, transcript(FIRST_GREATER, 3), b""))

    @unittest.skipUnless(find_tool("tmux"), "needs tmux, which this machine lacks")
    def test_the_terminal_hung_up_while_it_waits(self):
        # SIGHUP may end it, by the system's default action; with SIGHUP
        # ignored, its reads fail and it ends as usual. Nothing else may.
        # With SIGHUP ignored, as under nohup, the terminal's shell ignores it
        # too, and outlives the hang-up until the program has ended. When a
        # session's leader exits after its terminal hung up, the system sends
        # SIGHUP and SIGCONT to the terminal's foreground group, the
        # program's; that SIGCONT would cancel the SIGSTOP with which the
        # sanitizers' leak check at exit stops the program, and leave the
        # check waiting for ever for a stop that never comes.
        for name, disposition, shell_setup, endings in (("by SIGHUP", "default", ":", (0, -signal.SIGHUP)),
                                                        ("with SIGHUP ignored", "ignored", "trap '' HUP", (0,))):
            with self.subTest(name):
                status_file = os.path.join(temporary_folder(self), "status")
                terminal = Terminal(self, [sys.executable, "-c", RECORD_HOW_IT_ENDS, status_file, disposition,
                                           *PROGRAM], shell_setup=shell_setup)
                terminal.start_dialogue()
                recorder = terminal.program_pid()
                terminal.wait_for("the program to wait for input",
                                  lambda: any(process_state(pid) == "S" for pid in children(recorder)))
                [program] = children(recorder)
                terminal.tmux("kill-pane", "-t", "test")
                wait_until("the program to end after the hang-up",
                           lambda: os.path.exists(status_file) and os.path.getsize(status_file) > 0,
                           how_things_stand=lambda: how_it_stands("the program", program))
                with open(status_file) as file:
                    self.assertIn(int(file.read()), endings)


# Runs the command with SIGHUP at its default action or ignored, whatever the
# shell in the terminal had, and writes how it ended to a file: its exit
# status, or minus the signal that ended it. It outlives the hang-up itself.
RECORD_HOW_IT_ENDS = """
import signal, subprocess, sys
status_file, disposition, *command = sys.argv[1:]
signal.signal(signal.SIGHUP, signal.SIG_IGN)
meant = {"default": signal.SIG_DFL, "ignored": signal.SIG_IGN}[disposition]
done = subprocess.run(command, preexec_fn=lambda: signal.signal(signal.SIGHUP, meant))
with open(status_file, "w") as file:
    file.write(str(done.returncode))
"""


class LongInputTest(unittest.TestCase):
    """Inputs that take seconds: CTest runs each as a test of its own."""

    def test_4_gib_of_zero_bytes(self):
        # Two one-byte words of a zero byte each, then a 4 GiB line.
        self.assertEqual(run_shell(f'head -c {(4 << 30) + 1} /dev/zero | "$@"'), (0, transcript(IDENTICAL), b""))

    def test_1_gib_of_line_ends_then_two_words(self):
        self.assertEqual(run_shell(f'{{ head -c {1 << 30} /dev/zero | tr "\\0" "\\n"; echo Haus Hand; }} | "$@"'),
                         (0, transcript(FIRST_GREATER, 3), b""))


class InputTest(unittest.TestCase):
    def test_every_byte_value(self):
        rows = [
            # 0xFF..0xED are the first word, 0x1F..0x1B the second, and 0x1A ends the input.
            ("falling", bytes(range(255, -1, -1)), transcript(SECOND_GREATER, 1)),
            # 0x21..0x33 are the first word; the second is a zero byte and
            # 0x01..0x08; 0x1A, moved to the end, ends the input.
            ("rising from 0x21", bytes([*range(0x21, 256), *range(0, 0x21)]).replace(b"\x1a", b"") + b"\x1a",
             transcript(FIRST_GREATER, 1)),
        ]
        for name, stdin_bytes, expected in rows:
            with self.subTest(name):
                self.assertEqual(run_program(stdin_bytes), (0, expected, b""))

    def test_lines_of_megabytes(self):
        stdin_bytes = b"Haus Hand " + b"x" * 8_000_000 + b"\n" + b"\xf6" * 8_000_000 + b"\n"
        self.assertEqual(run_program(stdin_bytes), (0, transcript(FIRST_GREATER, 3), b""))


if __name__ == "__main__":
    require_posix()
    quick = [name for name, test in globals().items()
             if isinstance(test, type) and issubclass(test, unittest.TestCase) and test is not LongInputTest]
    unittest.main(argv=[sys.argv[0], *(TESTS or quick)], verbosity=2)
