# SPDX-License-Identifier: MIT
"""What the tests ask of the system's processes: a process's state, or that
it has gone; who started whom; what runs in a session."""

import os
import struct
import subprocess

from running import run_tool
from time_limits import wait_until


def bytes_waiting(pipe_end):
    """How many bytes wait unread in a pipe."""
    import fcntl
    import termios
    return struct.unpack("i", fcntl.ioctl(pipe_end, termios.FIONREAD, b"\0\0\0\0"))[0]


def process_state(pid):
    """The state letter of a process: R running, S sleeping, Z ended but not
    waited for, ...; None when it has gone."""
    if os.path.isdir("/proc/self"):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError):
            return None
    done = subprocess.run(["ps", "-o", "stat=", "-p", str(pid)], capture_output=True, text=True)
    if done.returncode == 0:
        return done.stdout.strip()[:1]
    if not done.stdout.strip() and not done.stderr.strip():
        return None  # ps found no such process
    raise AssertionError(f"ps failed with status {done.returncode}: {done.stderr}")


def has_ended(pid):
    """Whether the process has ended: gone, or a zombie that its parent has not waited for yet."""
    return process_state(pid) in (None, "Z")


def command_name(pid):
    done = subprocess.run(["ps", "-o", "comm=", "-p", str(pid)], capture_output=True, text=True)
    return done.stdout.strip() or "a process"


def how_it_stands(name, pid):
    """A process's state, said for a test that gives up on it."""
    state = process_state(pid)
    return f"{name} (pid {pid}) has ended" if state is None else f"{name} (pid {pid}) is in state {state}"


def how_session_stands(session):
    """What runs in a session, each process in what state, said for a test
    that gives up on it."""
    runs = "; ".join(how_it_stands(command_name(pid), pid) for pid in in_session(session))
    return runs or "nothing runs in its session"


def parents():
    """The parent of each process, by ps, which every POSIX system has."""
    done = run_tool(["ps", "-A", "-o", "pid=,ppid="], text=True)
    return {int(pid): int(ppid) for pid, ppid in (line.split() for line in done.stdout.splitlines())}


def children(pid):
    return [child for child, parent in parents().items() if parent == pid]


def in_session(session):
    """The processes in a session, also those whose parent has gone."""
    found = []
    for pid in parents():
        try:
            if os.getsid(pid) == session:
                found.append(pid)
        except OSError:
            continue
    return found


def descendants(pid):
    """The process and all the processes it started, and they started, ..."""
    parent_of = parents()
    found, waiting = [], [pid]
    while waiting:
        found.append(waiting.pop())
        waiting.extend(child for child, parent in parent_of.items() if parent == found[-1])
    return found


def wait_until_ended(process, what, timeout=30):
    """Waits until a started process has ended, and returns its exit status.
    Gives up saying what runs in its session, and in what state."""
    wait_until(what, lambda: process.poll() is not None, timeout=timeout,
               how_things_stand=lambda: how_session_stands(process.pid))
    return process.returncode


def wait_until_blocked_reading(process, stdin):
    """Waits until the process sleeps with its input pipe drained: waiting in a read."""
    wait_until("the program to wait for input",
               lambda: process_state(process.pid) == "S" and bytes_waiting(stdin) == 0, timeout=10,
               how_things_stand=lambda: f"{how_it_stands('the program', process.pid)}, "
                                        f"{bytes_waiting(stdin)} bytes unread in its input")
