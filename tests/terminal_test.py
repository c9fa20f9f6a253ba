# SPDX-License-Identifier: MIT
"""The real program in a real terminal: tmux on a private socket, 80x24.

Usage: terminal_test.py -- [EMULATOR...] PROGRAM
"""

import os
import sys
import unittest

from program import PROGRAM, require_posix, require_tools, temporary_folder
from tmux_terminal import JUNK, Terminal, screen_pattern
from transcript import transcript

DASHES = "-" * 49


CLEAR = b"\x1b[H\x1b[2J\x1b[3J"


def through_the_terminal(text):
    """What the terminal gets for the program's bytes: it ends each line with CR LF itself."""
    return text.replace(b"\n", b"\r\n")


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
        self.assertScreen(terminal, [
            "Stringvergleichsprogramm (mit Pointer (-Korvuna))", DASHES, "", "", "Erstes Wort eingeben:"])
        self.assertNotIn(JUNK, terminal.history())
        self.assertEqual(terminal.cursor(), (22, 4))

        terminal.keys("Haus", "Enter")
        terminal.wait_for_text("Zweites Wort eingeben:")
        self.assertEqual(terminal.cursor(), (23, 6))
        terminal.keys("Hand", "Enter")
        terminal.wait_for_text("Zum beenden Return dr\xfccken...")
        terminal.wait_until_program_waits()
        expected = [
            "Stringvergleichsprogramm (mit Pointer (-Korvuna))",
            DASHES,
            "",
            "",
            "Erstes Wort eingeben: Haus",
            "",
            "Zweites Wort eingeben: Hand",
            "",
            "String 1 ist gr\xf6sser (ASCII-Wert des Zeichens)",
            "Ab dem 3. Zeichen sind die Strings unterschiedlich",
            "",
            "Zum beenden Return dr\xfccken...",
        ]
        self.assertScreen(terminal, expected)
        self.assertEqual(terminal.cursor(), (len(terminal.screen()[11]), 11))
        self.assertFalse(os.path.exists(terminal.status_file), "ended before Return")

        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_the_terminal_gets_the_clear_alone_and_then_the_dialogue(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.keys("Haus", "Enter")
        terminal.wait_for_text("Zweites Wort eingeben:")
        terminal.keys("Hand", "Enter")
        terminal.wait_for_text("Zum beenden Return dr\xfccken...")
        terminal.wait_until_program_waits()
        # The terminal echoes the Return that starts the program, then each typed line.
        dialogue = transcript(1, 3).replace(b"Erstes Wort eingeben: ", b"Erstes Wort eingeben: Haus\n")
        dialogue = dialogue.replace(b"Zweites Wort eingeben: ", b"Zweites Wort eingeben: Hand\n")
        expected = b"\r\n" + CLEAR + through_the_terminal(dialogue)
        self.assertEqual(terminal.wait_for_raw_output(len(expected)), expected)
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_with_standard_input_closed_the_terminal_is_still_cleared(self):
        terminal = Terminal(self, PROGRAM, input_closed=True)
        terminal.start_program()
        # The input has ended: no waiting, both words empty.
        self.assertEqual(terminal.exit_status(), 0)
        expected = b"\r\n" + CLEAR + through_the_terminal(transcript(3))
        self.assertEqual(terminal.wait_for_raw_output(len(expected)), expected)
        self.assertNotIn(JUNK, terminal.history())

    def test_return_alone_at_a_prompt_does_not_prompt_again(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.keys("Enter")
        terminal.keys("  ", "Tab", "Enter")
        terminal.keys("Haus", "Enter")
        terminal.wait_for_text("Zweites Wort eingeben:")
        terminal.keys("Haus", "Enter")
        terminal.wait_for_text("Zum beenden Return dr\xfccken...")
        self.assertScreen(terminal, [
            "Stringvergleichsprogramm (mit Pointer (-Korvuna))", DASHES, "", "",
            "Erstes Wort eingeben:", "", "Haus", "", "Zweites Wort eingeben: Haus", "",
            "Beide Strings sind identisch", "", "Zum beenden Return dr\xfccken..."])
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_ctrl_d_at_the_first_prompt_leaves_the_first_word_empty(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        terminal.keys("C-d")
        terminal.wait_for_text("Zweites Wort eingeben:")
        # The second word read waits for the terminal again.
        terminal.wait_until_program_waits()
        terminal.keys("abc", "Enter")
        terminal.wait_for_text("Zum beenden Return dr\xfccken...")
        self.assertScreen(terminal, [
            "Stringvergleichsprogramm (mit Pointer (-Korvuna))", DASHES, "", "",
            "Erstes Wort eingeben:", "Zweites Wort eingeben: abc", "",
            "String 2 ist gr\xf6sser (ASCII-Wert des Zeichens)",
            "Ab dem 1. Zeichen sind die Strings unterschiedlich", "",
            "Zum beenden Return dr\xfccken..."])
        terminal.wait_until_program_waits()
        self.assertFalse(os.path.exists(terminal.status_file), "ended before Return")
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_with_output_redirected_the_terminal_is_still_cleared(self):
        output = os.path.join(temporary_folder(self), "output")
        terminal = Terminal(self, PROGRAM, redirect_to=output)
        terminal.start_program()
        terminal.wait_for("the screen to be cleared", lambda: JUNK not in "".join(terminal.screen()))
        self.assertEqual(terminal.cursor(), (0, 0))
        terminal.keys("Haus", "Enter", "Hand", "Enter", "Enter")
        self.assertEqual(terminal.exit_status(), 0)
        # Only the terminal's echo of the typing is on the screen.
        # tmux scrolls a line to announce the dead pane, so read from the
        # top of the scrollback, which the clearing emptied.
        self.assertEqual(terminal.history().split("\n")[:3], ["Haus", "Hand", ""])
        with open(output, "rb") as file:
            self.assertEqual(file.read(), transcript(1, 3))


if __name__ == "__main__":
    require_posix()
    require_tools("tmux")
    unittest.main(argv=sys.argv[:1], verbosity=2)
