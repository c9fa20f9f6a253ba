# SPDX-License-Identifier: MIT
"""The real program through real pipes and files: byte-exact standard output,
nothing on standard error, exit status 0.

Usage: dialogue_test.py -- [EMULATOR...] PROGRAM
"""

import signal
import subprocess
import sys
import unittest

from ctest_script import command_line, emulated, under_wine
from processes import bytes_waiting, wait_until_blocked_reading, wait_until_ended
from running import end, run_program, start
from screen_texts import DIALOGUES, FIRST_GREATER, SECOND_GREATER, transcript

_, PROGRAM = command_line()


class TranscriptTest(unittest.TestCase):
    def test_table_through_pipes_and_files(self):
        for name, stdin_bytes, result, position in DIALOGUES:
            for via_files in (False, True):
                with self.subTest(name, via_files=via_files):
                    self.assertEqual(run_program(stdin_bytes, via_files=via_files),
                                     (0, transcript(result, position), b""))

    def test_arguments_and_an_empty_environment_change_nothing(self):
        # An emulator needs an environment of its own.
        env = None if emulated(PROGRAM) else {}
        status, stdout, stderr = run_program(b"Haus\nHand\n\n", arguments=["--help", "-x", "Hand"], env=env)
        self.assertEqual((status, stdout, stderr), (0, transcript(FIRST_GREATER, 3), b""))

    def test_megabytes_of_white_space_and_a_megabyte_word(self):
        stdin_bytes = b" \n\t" * 1_000_000 + b"Haus " + b"a" * 3_000_000 + b"\n\n"
        status, stdout, stderr = run_program(stdin_bytes)
        self.assertEqual((status, stdout, stderr), (0, transcript(SECOND_GREATER, 1), b""))


class HeldInputTest(unittest.TestCase):
    """Standard input is a pipe the test keeps open, so the program has to wait."""

    def start(self):
        process = start(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Cleanups run last first: a failed check kills the waiting program at
        # once instead of waiting on it until the time limit.
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        self.addCleanup(end, process)
        process.stdin.write(b"Haus\nHand\n")
        process.stdin.flush()
        wait_until_blocked_reading(process, process.stdin)
        # A redirected standard output is written at the end only.
        self.assertEqual(bytes_waiting(process.stdout), 0)
        return process

    def test_waits_for_the_final_return(self):
        process = self.start()
        process.stdin.write(b"\n")
        process.stdin.flush()
        status = wait_until_ended(process, "the program to end after the final Return")
        self.assertEqual((status, process.stdout.read(), process.stderr.read()),
                         (0, transcript(FIRST_GREATER, 3), b""))
        process.stdin.close()

    @unittest.skipIf(under_wine(PROGRAM), "SIGINT: Wine turns it into a console event of its own")
    def test_sigint_while_waiting_kills_it_and_the_held_output_is_lost(self):
        process = self.start()
        process.send_signal(signal.SIGINT)
        status = wait_until_ended(process, "the program to end by SIGINT")
        self.assertEqual((status, process.stdout.read(), process.stderr.read()), (-signal.SIGINT, b"", b""))
        process.stdin.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
