"""Running the real program in tests."""

import fcntl
import os
import struct
import subprocess
import tempfile
import termios
import time


def program_from_arguments(arguments):
    """The command that starts the program: its path, behind an emulator's when
    the program was cross-built."""
    return [os.path.abspath(argument) for argument in arguments]


def run(program, stdin_bytes, arguments=(), env=None, via_files=False):
    """Runs the program, a command given as a list, once; returns (exit
    status, stdout bytes, stderr bytes)."""
    command = [*program, *arguments]
    if not via_files:
        done = subprocess.run(command, input=stdin_bytes, capture_output=True, env=env, timeout=30)
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        stdin.write(stdin_bytes)
        stdin.seek(0)
        status = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=stderr, env=env,
                                timeout=30).returncode
        stdout.seek(0)
        stderr.seek(0)
        return status, stdout.read(), stderr.read()


def bytes_waiting(pipe_end):
    return struct.unpack("i", fcntl.ioctl(pipe_end, termios.FIONREAD, b"\0\0\0\0"))[0]


def process_state(pid):
    """The state letter of a process: R running, S sleeping, Z ended, ..."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def wait_until_blocked_reading(process, stdin):
    """Waits until the process sleeps with its input pipe drained: waiting in a read."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if process_state(process.pid) == "S" and bytes_waiting(stdin) == 0:
            return
        time.sleep(0.01)
    raise AssertionError("the program never waited for input")
