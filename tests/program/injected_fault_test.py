# SPDX-License-Identifier: MIT
"""The real program when its system calls fail or fall short: strace injects
EINTR, EIO and EPERM into single calls, and a preloaded library shortens
every write. The program runs on a terminal of its own (a pseudo-terminal in
raw mode, so its bytes arrive as they are written, but for its input, which
it reads a line at a time as a user's terminal does), which is its
controlling terminal and, but where it is redirected, its standard output.

Each run is first made without a fault, and its calls are read from strace's
log; the faults are then injected into those calls one at a time. Only the
program's own calls on its streams and its terminal are traced and counted,
not those of the loader or a sanitizer's run-time, whose number varies.

Usage: injected_fault_test.py [SHORT_WRITES_LIBRARY] -- [EMULATOR...] PROGRAM
"""

import os
import re
import resource
import subprocess
import sys
import unittest

from ctest_script import command_line, emulated, require_posix, require_tools, skip
from folders import temporary_folder
from running import run_in_session
from screen_texts import CLEAR, FIRST_GREATER, IDENTICAL, SECOND_GREATER, transcript
from time_limits import seconds

ARGUMENTS, PROGRAM = command_line()
SHORT_WRITES = os.path.abspath(ARGUMENTS[0]) if ARGUMENTS else ""
# 80,000 blanks take two raw reads of 64 KiB; the end of the file takes a third.
INPUT = b" " * 80_000 + b"Haus\nHand\n"
# On the terminal, what the user types to send a line without its end.
CTRL_D = b"\x04"
# More than any run writes, strace's log included; a write loop that spins stops there.
FILE_SIZE_LIMIT = 16 << 20
CALL = re.compile(r"^(?:\d+ +)?(\w+)\((\w+|\"[^\"]*\"|AT_FDCWD), (?:\"((?:\\x[0-9a-f]{2})*)\")?.*\) += (-?\d+)")


def decoded(escaped):
    return bytes.fromhex(escaped.replace("\\x", ""))


class Run:
    """One traced run: what reached the terminal and a redirected standard
    output, the exit status, and the calls made, in order. The input comes
    from a file, a pipe or the terminal; in a pipe or on the terminal it
    waits before the program starts, and a pipe is closed behind it. A
    terminal's read takes one line, or what Ctrl-D sends of one."""

    def __init__(self, test, stdin_bytes, inject=(), redirected=False, write_limit=None, stdin="file"):
        folder = temporary_folder(test)
        log, stdin_path, stdout_path = (os.path.join(folder, name) for name in ("log", "stdin", "stdout"))
        with open(stdin_path, "wb") as file:
            file.write(stdin_bytes)
        import termios
        import tty
        master, slave = os.openpty()
        tty.setraw(slave)
        # Its input still a line at a time, without echo.
        mode = termios.tcgetattr(slave)
        mode[tty.LFLAG] |= termios.ICANON
        mode[tty.CC][termios.VEOF] = CTRL_D
        termios.tcsetattr(slave, termios.TCSANOW, mode)
        # For the program alone, not for strace. LeakSanitizer cannot work under a tracer.
        program_env = ["-E", "ASAN_OPTIONS=detect_leaks=0"]
        if write_limit:
            # The loader splits LD_PRELOAD at blanks and colons, LD_LIBRARY_PATH at
            # colons and semicolons only: the library is named without a folder,
            # and its folder, which may hold a blank, is searched.
            program_env += ["-E", f"LD_PRELOAD={os.path.basename(SHORT_WRITES)}",
                            "-E", f"LD_LIBRARY_PATH={os.path.dirname(SHORT_WRITES)}",
                            "-E", f"STRINGVERGLEICH_WRITE_LIMIT={write_limit}"]
        pipe_out = None
        if stdin == "pipe":
            import fcntl
            pipe_out, pipe_in = os.pipe()
            # The whole input waits in the pipe as the program starts; Linux lets one grow to 1 MiB.
            if len(stdin_bytes) > fcntl.fcntl(pipe_in, fcntl.F_GETPIPE_SZ):
                fcntl.fcntl(pipe_in, fcntl.F_SETPIPE_SZ, len(stdin_bytes))
            os.write(pipe_in, stdin_bytes)
            os.close(pipe_in)

        def on_its_own_terminal():
            import fcntl
            import termios
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))

        injections = [inject] if isinstance(inject, str) else list(inject)
        # The program's own calls: those on its streams, its terminal and /dev/tty.
        paths = [os.path.realpath(path) for path in (stdin_path, stdout_path, os.ttyname(slave), "/dev/tty")]
        if pipe_out is not None:
            paths.append(f"pipe:[{os.fstat(pipe_out).st_ino}]")
        command = ["strace", "-f", "-qq", "-xx", "-s", "65536", "-o", log, "-e", "trace=read,write,openat",
                   "-e", "signal=none", *(word for path in paths for word in ("-P", path)),
                   *(word for injection in injections for word in ("-e", f"inject={injection}")), *program_env,
                   "--", *PROGRAM]
        if stdin == "terminal":
            os.write(master, stdin_bytes)
        with open(stdin_path, "rb") as stdin_file, open(stdout_path, "wb") as stdout:
            program_stdin = {"file": stdin_file, "pipe": pipe_out, "terminal": slave}[stdin]
            self.status = run_in_session(command, stdin=program_stdin, stdout=stdout if redirected else slave,
                                         stderr=subprocess.DEVNULL, pass_fds=(slave,), setup=on_its_own_terminal,
                                         timeout=seconds(20)).returncode
        if pipe_out is not None:
            os.close(pipe_out)
        os.close(slave)
        self.terminal = b""
        os.set_blocking(master, False)
        try:
            while chunk := os.read(master, 65536):
                self.terminal += chunk
        except (BlockingIOError, OSError):
            pass
        os.close(master)
        with open(stdout_path, "rb") as file:
            self.stdout = file.read()
        with open(log) as file:
            self.calls = [match.groups() for match in map(CALL.match, file) if match]

    def indices(self, name, wanted):
        """1-based places among the calls of that name of the calls for which wanted holds."""
        calls = [call for call in self.calls if call[0] == name]
        return [place for place, call in enumerate(calls, 1) if wanted(call)]

    def terminal_file(self):
        opened = [call for call in self.calls if call[0] == "openat" and decoded(call[2]) == b"/dev/tty"]
        return opened[0][3] if opened else None

    def reads_of_input(self):
        return self.indices("read", lambda call: call[1] == "0")

    def bytes_read(self):
        """What each read of standard input brought, in order."""
        return [decoded(call[2] or "") for call in self.calls if call[0] == "read" and call[1] == "0"]

    def read_of_input_before(self, write_place):
        """The place among reads of the last read of standard input before that write, or None."""
        reads = writes = 0
        last_read = None
        for call in self.calls:
            if call[0] == "read":
                reads += 1
                if call[1] == "0":
                    last_read = reads
            elif call[0] == "write":
                writes += 1
                if writes == write_place:
                    return last_read
        return None

    def writes_out(self):
        """(place among writes, bytes) of each write to standard output or the terminal."""
        files = ("1", self.terminal_file())
        writes = [call for call in self.calls if call[0] == "write"]
        return [(place, decoded(call[2])) for place, call in enumerate(writes, 1) if call[1] in files]


class InjectedFaultTest(unittest.TestCase):
    def assertRun(self, run, terminal, status=0, reads=None):
        self.assertEqual((run.status, run.terminal), (status, terminal))
        if reads is not None:
            self.assertEqual(len(run.reads_of_input()), reads, "read(0) calls")

    def test_without_faults_each_text_is_one_write_and_the_end_of_input_one_read(self):
        run = Run(self, INPUT)
        self.assertRun(run, CLEAR + transcript(FIRST_GREATER, 3), reads=3)
        self.assertEqual(len(run.writes_out()), 9, "the clear and eight texts")
        self.assertRun(Run(self, b"Haus"), CLEAR + transcript(FIRST_GREATER, 1), reads=2)
        # A raw read takes 64 KiB, not a byte more: one byte over takes one more read.
        for size, reads in ((64 * 1024, 2), (64 * 1024 + 1, 3)):
            self.assertRun(Run(self, b"Haus Hand\n".rjust(size)), CLEAR + transcript(FIRST_GREATER, 3), reads=reads)
        self.assertRun(Run(self, b""), CLEAR + transcript(IDENTICAL), reads=1)

    def test_an_interrupted_call_is_made_again(self):
        baseline = Run(self, INPUT)
        rows = [(f"read {place}", f"read:error=EINTR:when={place}", 4) for place in baseline.reads_of_input()]
        rows += [(f"write {place}", f"write:error=EINTR:when={place}", 3) for place, _ in baseline.writes_out()]
        for name, inject, reads in rows:
            with self.subTest(name):
                self.assertRun(Run(self, INPUT, inject), CLEAR + transcript(FIRST_GREATER, 3), reads=reads)

    # A read that fails, whatever its error, is not taken for an interrupted one.
    FAILED_READS = ("error=EIO", "error=EPERM")

    def test_a_failed_read_ends_the_input(self):
        baseline = Run(self, INPUT)
        for place in baseline.reads_of_input()[:2]:
            for failure in self.FAILED_READS:
                with self.subTest(place=place, failure=failure):
                    # Nothing of a word was read, so both words are empty; no read follows.
                    run = Run(self, INPUT, f"read:{failure}:when={place}")
                    self.assertRun(run, CLEAR + transcript(IDENTICAL),
                                   reads=baseline.reads_of_input().index(place) + 1)
        # From a pipe, and from a terminal, where a read that gets nothing is
        # Ctrl-D and the next one waits again: a failed read is not taken for it.
        lines = b"Haus\nHand\n\n"
        for stdin in ("pipe", "terminal"):
            with self.subTest(stdin=stdin):
                baseline = Run(self, lines, stdin=stdin)
                self.assertRun(baseline, CLEAR + transcript(FIRST_GREATER, 3))
                [first, *_] = baseline.reads_of_input()
                for failure in self.FAILED_READS:
                    with self.subTest(failure=failure):
                        self.assertRun(Run(self, lines, f"read:{failure}:when={first}", stdin=stdin),
                                       CLEAR + transcript(IDENTICAL), reads=1)

    def test_a_failed_read_once_the_first_word_is_read_ends_the_input_there(self):
        # Three reads bring the words: the first word, the second's first
        # bytes, their rest. A raw read takes 64 KiB of a file or a pipe.
        split = b"Haus\n".rjust(64 * 1024) + b"Haus".rjust(64 * 1024) + b"boot\n\n"
        for stdin, lines in (("file", split), ("pipe", split), ("terminal", b"Haus\nHaus" + CTRL_D + b"boot\n\n")):
            with self.subTest(stdin=stdin):
                baseline = Run(self, lines, stdin=stdin)
                self.assertRun(baseline, CLEAR + transcript(SECOND_GREATER, 5))
                self.assertEqual([piece.lstrip(b" ") for piece in baseline.bytes_read()[:2]], [b"Haus\n", b"Haus"],
                                 "the first two reads")
                # The read for the second word leaves it empty; the read for its
                # rest leaves what arrived. No read follows, not even for Return.
                for read, verdict, position in ((2, FIRST_GREATER, 1), (3, IDENTICAL, None)):
                    place = baseline.reads_of_input()[read - 1]
                    for failure in self.FAILED_READS:
                        with self.subTest(read=read, failure=failure):
                            self.assertRun(Run(self, lines, f"read:{failure}:when={place}", stdin=stdin),
                                           CLEAR + transcript(verdict, position), reads=read)

    # A write that fails, and one that takes nothing of a text: neither is
    # tried again, so a stream that takes nothing cannot hold the program.
    FAILED_WRITES = ("error=EIO", "error=EPERM", "retval=0")

    def test_a_failed_write_loses_its_text_and_the_dialogue_goes_on(self):
        baseline = Run(self, INPUT)
        writes = baseline.writes_out()
        for place, text in writes:
            for failure in self.FAILED_WRITES:
                with self.subTest(place=place, failure=failure):
                    rest = b"".join(other for other_place, other in writes if other_place != place)
                    self.assertRun(Run(self, INPUT, f"write:{failure}:when={place}"), rest, reads=3)

    def test_a_write_that_takes_nothing_after_an_interrupted_read_loses_its_text_once(self):
        # errno still holds the read's EINTR when the write takes nothing, yet
        # the write was not interrupted: it is not made again. On the terminal
        # only: a redirected output's one write comes after the end of the
        # input, whose check for a terminal sets errno anew.
        baseline = Run(self, INPUT)
        writes = baseline.writes_out()
        for place, text in writes:
            read = baseline.read_of_input_before(place)
            if read is None:
                continue
            with self.subTest(read=read, write=place):
                run = Run(self, INPUT, (f"read:error=EINTR:when={read}", f"write:retval=0:when={place}"))
                rest = b"".join(other for other_place, other in writes if other_place != place)
                self.assertRun(run, rest, reads=4)
                self.assertEqual(len(run.writes_out()), len(writes), "each text tried once")

    def test_every_write_failing_loses_each_text_once_and_the_input_is_read_as_usual(self):
        for failure in self.FAILED_WRITES:
            with self.subTest(failure):
                run = Run(self, INPUT, f"write:{failure}")
                self.assertRun(run, b"", reads=3)
                self.assertEqual(len(run.writes_out()), 9, "each text tried once")

    def test_a_terminal_that_cannot_be_opened_is_not_cleared(self):
        baseline = Run(self, INPUT)
        [place] = baseline.indices("openat", lambda call: decoded(call[2]) == b"/dev/tty")
        for error in ("ENOENT", "EACCES"):
            with self.subTest(error):
                self.assertRun(Run(self, INPUT, f"openat:error={error}:when={place}"), transcript(FIRST_GREATER, 3),
                               reads=3)

    def test_short_writes_are_written_out_in_full(self):
        for limit in (1, 7, 511):
            for redirected in (False, True):
                with self.subTest(limit=limit, redirected=redirected):
                    run = Run(self, INPUT, redirected=redirected, write_limit=limit)
                    dialogue = transcript(FIRST_GREATER, 3)
                    self.assertEqual((run.status, run.terminal, run.stdout), (0, CLEAR + dialogue, b"")
                                     if not redirected else (0, CLEAR, dialogue))
                    sizes = [len(text) for _, text in run.writes_out()]
                    self.assertLessEqual(max(sizes), limit)


if __name__ == "__main__":
    require_posix()
    if emulated(PROGRAM):
        skip("strace and the preloaded library would act on the emulator's own calls")
    require_tools("strace")
    if not os.path.isfile(SHORT_WRITES) or not sys.platform.startswith("linux"):
        skip("shortens writes by a library preloaded with LD_PRELOAD, as Linux loads one")
    unittest.main(argv=sys.argv[:1], verbosity=2)
