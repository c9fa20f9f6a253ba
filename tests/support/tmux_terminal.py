# SPDX-License-Identifier: MIT
"""A real terminal for tests: one tmux server of its own on a private socket
in the test's folder, and one 80x24 pane in it. The server is a child of the
test, not a daemon, so that it ends with the test however the test ends, and
the pane's program with it."""

import os
import re
import shlex
import signal
import subprocess

from processes import children, descendants, how_session_stands, in_session, process_state
from running import end, run_tool, start
from screen_texts import (CLOSING_PROMPT, CLOSING_PROMPT_SHOWN, FIRST_GREATER, FIRST_PROMPT, FIRST_PROMPT_SHOWN, GAP,
                          POSITION_LINE, SECOND_PROMPT, SECOND_PROMPT_SHOWN, TITLE, UNDERLINE, VERDICTS, shown,
                          transcript)
from folders import temporary_folder
from time_limits import seconds, wait_until

JUNK = "JUNK-ON-THE-SCREEN"


def screen_pattern(line):
    """A screen line as a pattern. The Latin-1 umlauts go out as single bytes:
    tmux reads a pane as UTF-8 and drops them, and a Windows console shows
    them as its code page has them (CP437: a division sign and a superscript n)."""
    return "".join(".?" if ord(char) > 0x7F else re.escape(char) for char in line)


def start_pattern(line):
    """A pattern for every start of a screen line, as a slow screen shows it
    while the line is written; a position is any number."""
    parts = [r"\d+" if part == "%d" else screen_pattern(part) for part in re.findall("%d|.", line)]
    return "".join(f"(?:{part}" for part in parts) + ")?" * len(parts)


# Every line the dialogue shows, and the prompts that the typed words follow.
DIALOGUE_LINES = [re.compile(start_pattern(line)) for line in
                  shown(TITLE + UNDERLINE + GAP + FIRST_PROMPT + SECOND_PROMPT + b"".join(VERDICTS.values()) +
                        POSITION_LINE + CLOSING_PROMPT)]
PROMPTS = [re.compile(screen_pattern(prompt)) for prompt in (FIRST_PROMPT_SHOWN, SECOND_PROMPT_SHOWN)]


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
        self.typed, self.pane_session = [], None
        with open(os.path.join(self.folder, "tmux.conf"), "w") as file:
            file.write("set -g remain-on-exit on\nset -g history-limit 1000\n")
        # What the server says goes to a file, which a server that fails to start shows.
        self.server_log = os.path.join(self.folder, "tmux.log")
        with open(self.server_log, "wb") as log:
            self.server = start(["tmux", "-D", "-S", "tmux.socket", "-f", "tmux.conf"], cwd=self.folder,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        test.addCleanup(self.stop)
        wait_until("the tmux server to start",
                   lambda: os.path.exists(self.socket_path) or self.server.poll() is not None,
                   how_things_stand=lambda: "the server has not made its socket")
        if self.server.poll() is not None:
            with open(self.server_log, errors="replace") as log:
                raise AssertionError(f"the tmux server ended with status {self.server.returncode} as it started:\n"
                                     f"{log.read()}")
        run = " ".join(shlex.quote(part) for part in program)
        if redirect_to:
            run += " > " + shlex.quote(redirect_to)
        if input_closed:
            run += " <&-"
        self.raw_file = os.path.join(self.folder, "raw")
        script = (f"{shell_setup}; i=0; while [ $i -lt 40 ]; do echo {JUNK} $i; i=$((i+1)); done; "
                  f"printf {JUNK}; read _; {run}; echo $? > {shlex.quote(self.status_file)}")
        self.tmux("new-session", "-d", "-x", "80", "-y", "24", "-s", "test", "sh", "-c", script)
        # The pane's shell leads a session of its own: all the pane runs is in
        # it, also what outlives the shell when the terminal hangs up.
        self.pane_session = int(self.tmux("display-message", "-p", "-t", "test", "#{pane_pid}"))

    def stop(self):
        """Kills all that runs in the pane, whatever its state, and the tmux server."""
        if self.pane_session is not None:
            # Found before the server goes, whose children would go to init.
            for pid in descendants(self.server.pid)[1:] + in_session(self.pane_session):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        end(self.server)

    def tmux(self, *arguments):
        return run_tool(["tmux", "-S", "tmux.socket", *arguments], cwd=self.folder, text=True, encoding="utf-8",
                        errors="replace", timeout=seconds(30)).stdout

    def keys(self, *keys):
        self.typed.extend(keys)
        self.tmux("send-keys", "-t", "test", *keys)

    def screen(self):
        return [line.rstrip() for line in self.tmux("capture-pane", "-p", "-t", "test").split("\n")[:24]]

    def history(self):
        return self.tmux("capture-pane", "-p", "-S", "-", "-t", "test")

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "-t", "test", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def how_things_stand(self):
        """What runs in the pane's session, in what state, and the screen, or
        why the screen cannot be read."""
        runs = how_session_stands(self.pane_session)
        try:
            shows = "the screen shows:\n" + "\n".join(self.screen())
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
            shows = f"the screen cannot be read ({' '.join(error.cmd[3:])}: {(error.stderr or '').strip()})"
        return f"{runs}; {shows}"

    def wait_for(self, what, condition):
        wait_until(what, condition, how_things_stand=self.how_things_stand)

    def program_state(self):
        """The program's state letter, S while it waits for input; None when
        it has not started or has ended."""
        started = children(self.pane_session)
        return process_state(started[0]) if started else None

    def wait_for_output(self, what, condition, wrong):
        """Waits until the condition holds. Gives up at once when wrong()
        names output that can never become what is awaited: a text that
        differs fails in seconds, and a slow screen, which shows only the
        beginning of what comes, never does."""
        def done():
            if condition():
                return True
            said = wrong()
            if said:
                raise AssertionError(f"there can be no {what}: {said}; {self.how_things_stand()}")
            return False
        self.wait_for(what, done)

    def not_dialogue(self):
        """A screen line that is no part of the dialogue, nor what was typed,
        nor the start of either, if the screen shows one."""
        for line in self.screen():
            if not (JUNK in line or any(prompt.match(line) for prompt in PROMPTS) or
                    any(pattern.fullmatch(line) for pattern in DIALOGUE_LINES) or
                    any(typed.startswith(line.strip()) for typed in self.typed)):
                return f"the screen shows {line!r}"
        return None

    def wait_for_text(self, text):
        self.wait_for_output(f"{text!r} on the screen", lambda: any(re.search(screen_pattern(text), line)
                                                                     for line in self.screen()), self.not_dialogue)

    def start_program(self):
        """Starts the program; from here on, every byte the pane gets is kept."""
        self.wait_for("the junk", lambda: JUNK in "".join(self.screen()))
        # tmux returns before the shell it starts for the pipe has opened the
        # file, and a busy machine may start that shell late: the file is
        # made here, so that a read before then finds it empty, and the pipe
        # appends. Until the shell runs, the pane's bytes wait in the pipe.
        open(self.raw_file, "wb").close()
        self.tmux("pipe-pane", "-O", "-t", "test", "cat >> " + shlex.quote(self.raw_file))
        self.keys("Enter")

    def raw_output(self):
        with open(self.raw_file, "rb") as file:
            return file.read()

    def wait_for_raw_output(self, expected):
        """The bytes the pane got since the program was started, once there
        are as many as expected has; at once when they begin otherwise."""
        def wrong():
            raw = self.raw_output()[:len(expected)]
            return None if expected.startswith(raw) else f"the pane got {raw!r}"
        self.wait_for_output(f"{expected!r} from the program", lambda: len(self.raw_output()) >= len(expected), wrong)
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
        return children(self.pane_session)[0]

    def wait_until_program_waits(self):
        self.wait_for("the program to wait for input", lambda: self.program_state() == "S")

    def exit_status(self):
        self.wait_for("the program to end", lambda: os.path.exists(self.status_file) and
                      os.path.getsize(self.status_file) > 0)
        with open(self.status_file) as file:
            return int(file.read())


def run_with_output_redirected(test, program, before_typing=None):
    """Runs the dialogue in a terminal with standard output to a file: the
    screen is cleared all the same, and the file gets the transcript. Returns
    the terminal, its program ended. before_typing(terminal), if given, waits
    until the keys typed reach the program as the keys they are."""
    output = os.path.join(temporary_folder(test), "output")
    terminal = Terminal(test, program, redirect_to=output)
    terminal.start_program()
    terminal.wait_for("the screen to be cleared", lambda: JUNK not in "".join(terminal.screen()))
    test.assertEqual(terminal.cursor(), (0, 0))
    if before_typing:
        before_typing(terminal)
    terminal.keys("Haus", "Enter", "Hand", "Enter", "Enter")
    status = terminal.exit_status()
    with open(output, "rb") as file:
        test.assertEqual((status, file.read()), (0, transcript(FIRST_GREATER, 3)))
    return terminal
