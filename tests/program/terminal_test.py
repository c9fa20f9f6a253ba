# SPDX-License-Identifier: MIT
"""The real program in a real terminal: tmux on a private socket, 80x24.

Usage: terminal_test.py -- [EMULATOR...] PROGRAM
"""

import os
import sys
import unittest

from screen_texts import (BANNER_SHOWN, CLEAR, CLOSING_PROMPT_SHOWN, FIRST_GREATER, FIRST_PROMPT_COLUMN,
                          FIRST_PROMPT_SHOWN, IDENTICAL, SECOND_GREATER, SECOND_PROMPT_COLUMN, SECOND_PROMPT_SHOWN,
                          screen, transcript, widened, with_echo)
from ctest_script import command_line, require_posix, require_tools
from tmux_terminal import JUNK, Terminal, run_with_output_redirected, screen_pattern

_, PROGRAM = command_line()


class TerminalTest(unittest.TestCase):
    def assertScreen(self, terminal, expected_lines):
        screen = terminal.screen()
        for number, (shown, expected) in enumerate(zip(screen, expected_lines), 1):
            self.assertRegex(shown, "^" + screen_pattern(expected) + "$", f"screen line {number}")
        self.assertEqual(screen[len(expected_lines):], [""] * (24 - len(expected_lines)), "the rest is blank")

    def test_a_whole_run(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        # The junk is gone, from the scrollback too, and the cursor is behind the prompt.
        self.assertScreen(terminal, [*BANNER_SHOWN, FIRST_PROMPT_SHOWN])
        self.assertNotIn(JUNK, terminal.history())
        self.assertEqual(terminal.cursor(), (FIRST_PROMPT_COLUMN, 4))

        terminal.keys("Haus", "Enter")
        terminal.wait_for_text(SECOND_PROMPT_SHOWN)
        self.assertEqual(terminal.cursor(), (SECOND_PROMPT_COLUMN, 6))
        terminal.keys("Hand", "Enter")
        terminal.wait_for_text(CLOSING_PROMPT_SHOWN)
        terminal.wait_until_program_waits()
        self.assertScreen(terminal, screen("Haus", "Hand", FIRST_GREATER, 3))
        self.assertEqual(terminal.cursor(), (len(terminal.screen()[11]), 11))
        self.assertFalse(os.path.exists(terminal.status_file), "ended before Return")

        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_the_terminal_gets_the_clear_alone_and_then_the_dialogue(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.type_words("Haus", "Hand")
        terminal.wait_until_program_waits()
        # The terminal echoes the Return that starts the program, then each
        # typed line; its output processing widens every line end to CR LF.
        expected = b"\r\n" + CLEAR + widened(with_echo("Haus", "Hand", FIRST_GREATER, 3))
        self.assertEqual(terminal.wait_for_raw_output(expected), expected)
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_with_standard_input_closed_the_terminal_is_still_cleared(self):
        terminal = Terminal(self, PROGRAM, input_closed=True)
        terminal.start_program()
        # The input has ended: no waiting, both words empty.
        self.assertEqual(terminal.exit_status(), 0)
        expected = b"\r\n" + CLEAR + widened(transcript(IDENTICAL))
        self.assertEqual(terminal.wait_for_raw_output(expected), expected)
        self.assertNotIn(JUNK, terminal.history())

    def test_return_alone_at_a_prompt_does_not_prompt_again(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.keys("Enter")
        terminal.keys("  ", "Tab", "Enter")
        terminal.type_words("Haus", "Haus")
        # The prompt stays where it was; the word is on the third line below it.
        lines = screen("Haus", "Haus", IDENTICAL)
        self.assertScreen(terminal, [*BANNER_SHOWN, FIRST_PROMPT_SHOWN, "", "Haus", *lines[5:]])
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_ctrl_d_at_the_first_prompt_leaves_the_first_word_empty(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.keys("C-d")
        terminal.wait_for_text(SECOND_PROMPT_SHOWN)
        # The second word read waits for the terminal again.
        terminal.wait_until_program_waits()
        terminal.keys("abc", "Enter")
        terminal.wait_for_text(CLOSING_PROMPT_SHOWN)
        # Ctrl-D echoes nothing: the second prompt follows on the next line.
        self.assertScreen(terminal, [*BANNER_SHOWN, FIRST_PROMPT_SHOWN, *screen("", "abc", SECOND_GREATER, 1)[6:]])
        terminal.wait_until_program_waits()
        self.assertFalse(os.path.exists(terminal.status_file), "ended before Return")
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_with_output_redirected_the_terminal_is_still_cleared(self):
        terminal = run_with_output_redirected(self, PROGRAM)
        # Only the terminal's echo of the typing is on the screen.
        # tmux scrolls a line to announce the dead pane, so read from the
        # top of the scrollback, which the clearing emptied.
        self.assertEqual(terminal.history().split("\n")[:3], ["Haus", "Hand", ""])

if __name__ == "__main__":
    require_posix()
    require_tools("tmux")
    unittest.main(argv=sys.argv[:1], verbosity=2)
