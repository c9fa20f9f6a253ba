# SPDX-License-Identifier: MIT
"""The Windows program's console: clearing in a real terminal (tmux, with
Wine's console on it), on a hidden console whose cells are read back, and
with no console at all.

Usage: windows_console_test.py PROBE -- EMULATOR... PROGRAM
"""

import os
import sys
import termios
import unittest

from running import run_in_session
from screen_texts import (BANNER_SHOWN, FIRST_GREATER, FIRST_PROMPT_COLUMN, FIRST_PROMPT_SHOWN, IDENTICAL, screen,
                          transcript)
from ctest_script import command_line, require_posix, require_tools, skip, under_wine
from folders import temporary_folder
from time_limits import seconds
from tmux_terminal import JUNK, Terminal, run_with_output_redirected, screen_pattern

ARGUMENTS, PROGRAM = command_line()
EMULATOR = PROGRAM[:-1]
PROBE = os.path.abspath(ARGUMENTS[0])


def windows_path(path):
    """The path as the Windows program sees it: Wine's drive Z: is the root."""
    return "Z:" + path.replace("/", "\\")


def read_if_there(path):
    """A file's bytes, or None where the run made no such file."""
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


def wait_for_wine_console(terminal):
    """Waits until Wine's console reads the terminal key by key. It blanks the
    screen before it takes the terminal: keys typed in between are edited by
    the terminal's own line discipline, which turns Return into a line feed,
    and the console, taking that for no Return, waits on."""
    tty = terminal.tmux("display-message", "-p", "-t", "test", "#{pane_tty}").strip()

    def key_by_key():
        descriptor = os.open(tty, os.O_RDONLY | os.O_NOCTTY)
        try:
            return not termios.tcgetattr(descriptor)[3] & termios.ICANON
        finally:
            os.close(descriptor)
    terminal.wait_for("Wine's console to read the terminal key by key", key_by_key)


class WindowsConsoleTest(unittest.TestCase):
    def check_probe(self, *arguments):
        """Runs the probe, which reports what it found, and checks its status
        and what the program wrote to its standard output and error, together."""
        output = os.path.join(temporary_folder(self), "output")
        done = run_in_session([*EMULATOR, PROBE, *arguments, windows_path(PROGRAM[-1]), windows_path(output)],
                              capture_output=True, timeout=seconds(120))
        # Standard input was NUL: both words are empty.
        self.assertEqual((done.returncode, read_if_there(output), read_if_there(output + ".err")),
                         (0, transcript(IDENTICAL), b""), (done.stdout + done.stderr).decode(errors="replace"))

    def test_a_hidden_console_is_blanked_in_the_start_attribute(self):
        self.check_probe()

    def test_without_a_console_nothing_happens(self):
        self.check_probe("--detached")

    def test_in_a_terminal_the_junk_is_gone_and_the_dialogue_follows(self):
        terminal = Terminal(self, PROGRAM)
        terminal.start_dialogue()
        lines = terminal.screen()
        self.assertNotIn(JUNK, "".join(lines))
        self.assertEqual(lines[:5], [*BANNER_SHOWN, FIRST_PROMPT_SHOWN])
        self.assertEqual(terminal.cursor(), (FIRST_PROMPT_COLUMN, 4))
        wait_for_wine_console(terminal)
        terminal.type_words("Haus", "Hand")
        self.assertRegex(terminal.screen()[8], screen_pattern(screen("Haus", "Hand", FIRST_GREATER, 3)[8]))
        terminal.keys("Enter")
        self.assertEqual(terminal.exit_status(), 0)

    def test_in_a_terminal_with_output_redirected(self):
        # Wine gives the program a console only when standard output or
        # standard error is the terminal, so standard error stays on it.
        run_with_output_redirected(self, PROGRAM, before_typing=wait_for_wine_console)


if __name__ == "__main__":
    if not under_wine(PROGRAM):
        skip("reads the console of Wine, which runs the program here")
    require_posix()
    require_tools("tmux")
    unittest.main(argv=sys.argv[:1], verbosity=2)
