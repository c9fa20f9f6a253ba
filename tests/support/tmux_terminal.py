# SPDX-License-Identifier: MIT
"""A real terminal for tests: one tmux server of its own on a private socket
in the test's folder, and one 80x24 pane in it. The server is a child of the
test, not a daemon, so that it ends with the test however the test ends, and
the pane's program with it."""

import os
import re
import shlex
import subprocess
import time

from program import children, end, process_state, seconds, start, temporary_folder
from transcript import CLOSING_PROMPT_SHOWN, FIRST_GREATER, FIRST_PROMPT_SHOWN, SECOND_PROMPT_SHOWN, transcript

JUNK = "JUNK-ON-THE-SCREEN"


def screen_pattern(line):
    """A screen line as a pattern. The Latin-1 umlauts go out as single bytes:
    tmux reads a pane as UTF-8 and drops them, and a Windows console shows
    them as its code page has them (CP437: a division sign and a superscript n)."""
    return "".join(".?" if ord(char) > 0x7F else re.escape(char) for char in line)


class Terminal:
    """A pane running a shell script that fills the screen with junk, waits
    for Return, then runs the program, a command given as a list, with
    standard output to redirect_to if given. shell_setup runs in that shell
    first."""

    def __init__(self, test, program, redirect_to=None, shell_setup=":", input_closed=False):
        self.folder = temporary_folder(test)
        # In the folder, not in tmux's own folder under /tmp, so that it goes
        # with the folder. Named from the folder, as tmux commands run there:
        # a socket's whole path may be too long for the system.
        self.socket_path = os.path.join(self.folder, "tmux.socket")
        self.status_file = os.path.join(self.folder, "status")
        with open(os.path.join(self.folder, "tmux.conf"), "w") as file:
            file.write("set -g remain-on-exit on\nset -g history-limit 1000\n")
        self.server = start(["tmux", "-D", "-S", "tmux.socket", "-f", "tmux.conf"], cwd=self.folder,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(self.stop)
        deadline = time.monotonic() + seconds(15)
        while not os.path.exists(self.socket_path):
            if self.server.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("the tmux server did not start")
            time.sleep(0.01)
        run = " ".join(shlex.quote(part) for part in program)
        if redirect_to:
            run += " > " + shlex.quote(redirect_to)
        if input_closed:
            run += " <&-"
        self.raw_file = os.path.join(self.folder, "raw")
        script = (f"{shell_setup}; i=0; while [ $i -lt 40 ]; do echo {JUNK} $i; i=$((i+1)); done; "
                  f"printf {JUNK}; read _; {run}; echo $? > {shlex.quote(self.status_file)}")
        self.tmux("new-session", "-d", "-x", "80", "-y", "24", "-s", "test", "sh", "-c", script)

    def stop(self):
        """Ends the tmux server, and with it the pane's program, which the hang-up ends."""
        end(self.server)

    def tmux(self, *arguments, check=True):
        return subprocess.run(["tmux", "-S", "tmux.socket", *arguments], cwd=self.folder, check=check,
                              capture_output=True, text=True, encoding="utf-8", errors="replace",
                              timeout=seconds(30)).stdout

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
        deadline = time.monotonic() + seconds(15)
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        raise AssertionError(f"timed out waiting for {what}; the screen shows:\n" + "\n".join(self.screen()))

    def program_state(self):
        """The program's state letter, S while it waits for input; None when
        it has not started or has ended."""
        try:
            return process_state(self.program_pid())
        except (IndexError, OSError, subprocess.CalledProcessError):
            return None

    def settled(self):
        """Whether the program waits for input or is not running: nothing it
        does changes the screen then."""
        return self.program_state() in ("S", None)

    def wait_for_output(self, what, condition, output):
        """Waits until the condition holds. Gives up at once when the program
        has settled and its output, as output() gives it, has not changed for
        a second: a text that differs fails in seconds, not at the timeout."""
        deadline = time.monotonic() + seconds(15)
        last, since = None, time.monotonic()
        while not condition():
            now, seen = time.monotonic(), (output(), self.settled())
            if seen != last:
                last, since = seen, now
            elif seen[1] and now - since > seconds(1):
                raise AssertionError(f"the program waits, and there is no {what}; the screen shows:\n" +
                                     "\n".join(self.screen()))
            if now > deadline:
                raise AssertionError(f"timed out waiting for {what}; the screen shows:\n" + "\n".join(self.screen()))
            time.sleep(0.02)

    def wait_for_text(self, text):
        self.wait_for_output(f"{text!r} on the screen", lambda: any(re.search(screen_pattern(text), line)
                                                                     for line in self.screen()), self.screen)

    def start_program(self):
        """Starts the program; from here on, every byte the pane gets is kept."""
        self.wait_for("the junk", lambda: JUNK in "".join(self.screen()))
        self.tmux("pipe-pane", "-O", "-t", "test", "cat > " + shlex.quote(self.raw_file))
        self.keys("Enter")

    def raw_output(self):
        with open(self.raw_file, "rb") as file:
            return file.read()

    def wait_for_raw_output(self, length):
        """The bytes the pane got since the program was started, once there are length of them."""
        self.wait_for_output(f"{length} bytes of output", lambda: len(self.raw_output()) >= length, self.raw_output)
        return self.raw_output()

    def start_dialogue(self):
        """Starts the program and waits for its first prompt."""
        self.start_program()
        self.wait_for_text(FIRST_PROMPT_SHOWN)

    def type_words(self, first, second):
        """Types the two words, each at its prompt, and waits for the closing prompt."""
        self.keys(first, "Enter")
        self.wait_for_text(SECOND_PROMPT_SHOWN)
        self.keys(second, "Enter")
        self.wait_for_text(CLOSING_PROMPT_SHOWN)

    def program_pid(self):
        shell = int(self.tmux("display-message", "-p", "-t", "test", "#{pane_pid}"))
        return children(shell)[0]

    def wait_until_program_waits(self):
        self.wait_for("the program to wait for input", lambda: self.program_state() == "S")

    def exit_status(self):
        self.wait_for("the program to end", lambda: os.path.exists(self.status_file) and
                      os.path.getsize(self.status_file) > 0)
        with open(self.status_file) as file:
            return int(file.read())


def run_with_output_redirected(test, program):
    """Runs the dialogue in a terminal with standard output to a file: the
    screen is cleared all the same, and the file gets the transcript. Returns
    the terminal, its program ended."""
    output = os.path.join(temporary_folder(test), "output")
    terminal = Terminal(test, program, redirect_to=output)
    terminal.start_program()
    terminal.wait_for("the screen to be cleared", lambda: JUNK not in "".join(terminal.screen()))
    test.assertEqual(terminal.cursor(), (0, 0))
    terminal.keys("Haus", "Enter", "Hand", "Enter", "Enter")
    test.assertEqual(terminal.exit_status(), 0)
    with open(output, "rb") as file:
        test.assertEqual(file.read(), transcript(FIRST_GREATER, 3))
    return terminal
