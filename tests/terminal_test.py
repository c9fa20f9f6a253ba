"""The real program in a real terminal: tmux on a private socket, 80x24.

Usage: terminal_test.py PROGRAM
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

from transcript import transcript

PROGRAM = None
DASHES = "-" * 49
JUNK = "JUNK-ON-THE-SCREEN"


def screen_pattern(line):
    """A screen line as a pattern. tmux reads the pane as UTF-8, so a Latin-1
    umlaut may show as a replacement glyph or as nothing at all."""
    return "".join(".?" if ord(char) > 0x7F else re.escape(char) for char in line)


class Terminal:
    """One tmux server of its own, one 80x24 pane running a shell script that
    fills the screen with junk, waits for Return, then runs the program."""

    def __init__(self, test, redirect_to=None):
        self.folder = tempfile.mkdtemp()
        test.addCleanup(lambda: subprocess.run(["rm", "-rf", self.folder], check=True))
        self.socket = f"stringvergleich-test-{os.getpid()}-{id(self)}"
        self.status_file = os.path.join(self.folder, "status")
        config = os.path.join(self.folder, "tmux.conf")
        with open(config, "w") as file:
            file.write("set -g remain-on-exit on\nset -g history-limit 1000\n")
        run = shlex.quote(PROGRAM)
        if redirect_to:
            run += " > " + shlex.quote(redirect_to)
        script = (f"i=0; while [ $i -lt 40 ]; do echo {JUNK} $i; i=$((i+1)); done; "
                  f"printf {JUNK}; read _; {run}; echo $? > {shlex.quote(self.status_file)}")
        self.tmux("-f", config, "new-session", "-d", "-x", "80", "-y", "24", "-s", "test", "sh", "-c", script)
        test.addCleanup(lambda: self.tmux("kill-server", check=False))

    def tmux(self, *arguments, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *arguments], check=check, capture_output=True,
                              text=True, encoding="latin-1", timeout=30).stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "test", *keys)

    def screen(self):
        return [line.rstrip() for line in self.tmux("capture-pane", "-p", "-t", "test").split("\n")[:24]]

    def history(self):
        return self.tmux("capture-pane", "-p", "-S", "-", "-t", "test")

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "-t", "test", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def wait_for(self, what, condition):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        raise AssertionError(f"timed out waiting for {what}; the screen shows:\n" + "\n".join(self.screen()))

    def wait_for_text(self, text):
        self.wait_for(repr(text), lambda: any(re.search(screen_pattern(text), line) for line in self.screen()))

    def start_program(self):
        self.wait_for("the junk", lambda: JUNK in "".join(self.screen()))
        self.keys("Enter")

    def program_pid(self):
        shell = self.tmux("display-message", "-p", "-t", "test", "#{pane_pid}").strip()
        with open(f"/proc/{shell}/task/{shell}/children") as children:
            return children.read().split()[0]

    def wait_until_program_waits(self):
        def sleeping():
            try:
                with open(f"/proc/{self.program_pid()}/stat") as stat:
                    return stat.read().rsplit(")", 1)[1].split()[0] == "S"
            except (IndexError, OSError):
                return False
        self.wait_for("the program to wait for input", sleeping)

    def exit_status(self):
        self.wait_for("the program to end", lambda: os.path.exists(self.status_file) and
                      os.path.getsize(self.status_file) > 0)
        with open(self.status_file) as file:
            return int(file.read())


class TerminalTest(unittest.TestCase):
    def assertScreen(self, terminal, expected_lines):
        screen = terminal.screen()
        for number, (shown, expected) in enumerate(zip(screen, expected_lines), 1):
            self.assertRegex(shown, "^" + screen_pattern(expected) + "$", f"screen line {number}")
        self.assertEqual(screen[len(expected_lines):], [""] * (24 - len(expected_lines)), "the rest is blank")

    def test_a_whole_run(self):
        terminal = Terminal(self)
        terminal.start_program()
        terminal.wait_for_text("Erstes Wort eingeben:")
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

    def test_return_alone_at_a_prompt_does_not_prompt_again(self):
        terminal = Terminal(self)
        terminal.start_program()
        terminal.wait_for_text("Erstes Wort eingeben:")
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
        terminal = Terminal(self)
        terminal.start_program()
        terminal.wait_for_text("Erstes Wort eingeben:")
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
        output = os.path.join(tempfile.mkdtemp(), "output")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", os.path.dirname(output)], check=True))
        terminal = Terminal(self, redirect_to=output)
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
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
