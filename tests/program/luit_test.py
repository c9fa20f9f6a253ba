# SPDX-License-Identifier: MIT
"""The umlauts as meant on a UTF-8 terminal: the README's luit command, run
as written in a tmux terminal, shows the umlauts of the texts, and an umlaut
typed there reaches the program as its one Latin-1 byte.

Usage: luit_test.py -- [EMULATOR...] PROGRAM
"""

import shlex
import sys
import unittest

import documents
from ctest_script import require_posix, require_tools
from screen_texts import SECOND_GREATER, screen
from tmux_terminal import Terminal
from tool_folders import program_on_path

[COMMAND] = documents.UMLAUTS_IN_A_TERMINAL

# The words typed, and the verdict and position the run must show. In UTF-8
# the Ä of the first would be the bytes 0xC3 0x84, which give the same
# verdict; the ü of the second would make the position the 4th.
CASES = [
    ("Äpfel", "Apfel", SECOND_GREATER, 1),
    ("Tür", "Tüte", SECOND_GREATER, 3),
]
# A UTF-8 locale, and one that knows no characters beyond ASCII: luit is
# told its encoding, and the terminal's is UTF-8 either way.
LOCALES = ("C.UTF-8", "C")


class LuitTest(unittest.TestCase):
    def test_the_umlauts_show_and_type_as_meant(self):
        tools = program_on_path(self)
        for locale in LOCALES:
            for first, second, result, position in CASES:
                with self.subTest(locale=locale, words=(first, second)):
                    terminal = Terminal(self, shlex.split(COMMAND),
                                        shell_setup=f"PATH={shlex.quote(tools)}:$PATH LC_ALL={locale}; export PATH LC_ALL")
                    terminal.start_dialogue()
                    terminal.type_words(first, second)
                    # Every character as it is, umlauts included.
                    expected = screen(first, second, result, position)
                    self.assertEqual(terminal.screen(), expected + [""] * (24 - len(expected)))
                    terminal.keys("Enter")
                    self.assertEqual(terminal.exit_status(), 0)
                    terminal.stop()


if __name__ == "__main__":
    require_posix()
    require_tools("tmux", "luit")
    unittest.main(argv=sys.argv[:1], verbosity=2)
