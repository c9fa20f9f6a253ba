# SPDX-License-Identifier: MIT
"""Running the real program in tests.

Every test script is started as

    SCRIPT [ARGUMENT...] -- [EMULATOR...] PROGRAM

where the words after "--" are the command that starts the program: its path,
behind an emulator's command when the program was cross-built.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import janitor


def _split_command_line():
    """The script's own arguments, and the command after "--" (none for a
    script that runs no program)."""
    if "--" not in sys.argv:
        return sys.argv[1:], []
    at = sys.argv.index("--")
    return sys.argv[1:at], sys.argv[at + 1:]


ARGUMENTS, PROGRAM = _split_command_line()
if PROGRAM:
    PROGRAM[-1] = os.path.abspath(PROGRAM[-1])
PROGRAM_FILE = PROGRAM[-1] if PROGRAM else None
EMULATED = len(PROGRAM) > 1
UNDER_WINE = EMULATED and "wine" in os.path.basename(PROGRAM[0])

SKIPPED = 77  # CTest's skip code: the tests say so, and why, and do not run


def skip(reason):
    """Ends the test script as skipped, saying why."""
    print(f"skipped: {reason}", flush=True)
    sys.exit(SKIPPED)


def require_tools(*tools):
    """Skips the test script when the machine lacks a tool it needs."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        skip(f"needs {', '.join(missing)}, which this machine lacks")


def require_posix():
    """Skips the test script where the machine has no POSIX terminals and signals."""
    if os.name != "posix":
        skip("needs POSIX terminals and signals")


# Emulated builds run every program several times slower; their presets say how much.
TIME_FACTOR = float(os.environ.get("STRINGVERGLEICH_TIME_FACTOR", "1"))


def seconds(native):
    """A time limit, scaled for an emulated program."""
    return native * TIME_FACTOR


def temporary_folder(test):
    """A new folder, removed when the test ends (given a test class: when its
    tests have run), or when its process does."""
    folder = tempfile.mkdtemp(prefix="stringvergleich-test-")
    janitor.clean_up_folder(folder)
    add_cleanup = test.addClassCleanup if isinstance(test, type) else test.addCleanup
    add_cleanup(lambda: subprocess.run(["rm", "-rf", folder], check=True))
    return folder


def run(stdin_bytes, arguments=(), env=None, via_files=False, program=None):
    """Runs the program once, or the given command; returns (exit status,
    stdout bytes, stderr bytes)."""
    command = [*(program or PROGRAM), *arguments]
    if not via_files:
        done = subprocess.run(command, input=stdin_bytes, capture_output=True, env=env, timeout=seconds(30))
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        stdin.write(stdin_bytes)
        stdin.seek(0)
        status = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=stderr, env=env,
                                timeout=seconds(30)).returncode
        stdout.seek(0)
        stderr.seek(0)
        return status, stdout.read(), stderr.read()


def bytes_waiting(pipe_end):
    import fcntl
    import termios
    return struct.unpack("i", fcntl.ioctl(pipe_end, termios.FIONREAD, b"\0\0\0\0"))[0]


def process_state(pid):
    """The state letter of a process: R running, S sleeping, Z ended, ..."""
    if os.path.isdir("/proc/self"):
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    done = subprocess.run(["ps", "-o", "stat=", "-p", str(pid)], capture_output=True, text=True, check=True)
    return done.stdout.strip()[:1]


def parents():
    """The parent of each process, by ps, which every POSIX system has."""
    done = subprocess.run(["ps", "-A", "-o", "pid=,ppid="], capture_output=True, text=True, check=True)
    return {int(pid): int(ppid) for pid, ppid in (line.split() for line in done.stdout.splitlines())}


def children(pid):
    return [child for child, parent in parents().items() if parent == pid]


def descendants(pid):
    """The process and all the processes it started, and they started, ..."""
    parent_of = parents()
    found, waiting = [], [pid]
    while waiting:
        found.append(waiting.pop())
        waiting.extend(child for child, parent in parent_of.items() if parent == found[-1])
    return found


def wait_until_blocked_reading(process, stdin):
    """Waits until the process sleeps with its input pipe drained: waiting in a read."""
    deadline = time.monotonic() + seconds(10)
    while time.monotonic() < deadline:
        if process_state(process.pid) == "S" and bytes_waiting(stdin) == 0:
            return
        time.sleep(0.01)
    raise AssertionError("the program never waited for input")
