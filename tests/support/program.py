# SPDX-License-Identifier: MIT
"""Running the real program, and the tools that check what the build made, in tests.

Every test script is started as

    SCRIPT [ARGUMENT...] -- [EMULATOR...] PROGRAM

where the words after "--" are the command that starts the program: its path,
behind an emulator's command when the program was cross-built.
"""

import os
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time


def command_line():
    """The script's own arguments, and the command after "--" that starts the
    program (none for a script that runs no program)."""
    if "--" not in sys.argv:
        return sys.argv[1:], []
    at = sys.argv.index("--")
    program = sys.argv[at + 1:]
    if program:
        program[-1] = os.path.abspath(program[-1])
    return sys.argv[1:at], program


def under_wine(program):
    """Whether the command that starts the program runs it under Wine."""
    return len(program) > 1 and "wine" in os.path.basename(program[0])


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
    """Skips the test script where the machine has no POSIX terminals and
    signals, or can open no pseudo-terminal (a build chroot without /dev/pts)."""
    if os.name != "posix":
        skip("needs POSIX terminals and signals")
    try:
        for end_of_pair in os.openpty():
            os.close(end_of_pair)
    except OSError as error:
        skip(f"needs pseudo-terminals, and none opens here (is /dev/pts mounted?): {error}")


# Emulated builds run every program several times slower; their presets say how much.
TIME_FACTOR = float(os.environ.get("STRINGVERGLEICH_TIME_FACTOR", "1"))


def seconds(native):
    """A time limit, scaled for an emulated program."""
    return native * TIME_FACTOR


def _emptied_test_folder():
    own = os.environ.get("STRINGVERGLEICH_TEST_FOLDER")
    if not own:
        return tempfile.gettempdir()
    shutil.rmtree(own, ignore_errors=True)
    os.makedirs(own)
    return own


# Made and emptied as the script starts, before anything makes a file in it:
# it is also the temporary folder (TMPDIR) of all that the test runs.
_TEST_FOLDER = _emptied_test_folder()


def test_folder():
    """The folder this test's temporary folders are made in: the build's own
    folder for the test when CTest runs it, emptied as the test starts, so
    that what a test killed at its timeout left there goes when it runs again;
    the system's temporary folder otherwise."""
    return _TEST_FOLDER


def temporary_folder(test=None):
    """A new folder, removed when the test ends (given a test class: when its
    tests have run; given none: when the test's folder is emptied)."""
    folder = tempfile.mkdtemp(prefix="stringvergleich-test-", dir=test_folder())
    if test is not None:
        add_cleanup = test.addClassCleanup if isinstance(test, type) else test.addCleanup
        add_cleanup(lambda: subprocess.run(["rm", "-rf", folder], check=True))
    return folder


def start(command, setup=None, **options):
    """Starts a command as subprocess.Popen does, in a session of its own and
    with SIGINT at its default action; setup, if given, runs in the child
    after that, just before the command. Every test starts the program so:
    without a controlling terminal it cannot clear the one the tests run on,
    and it tests the same program at a desk as in CI. Python resets some
    signals for a child, but not SIGINT, which a shell's "cmd &" ignores."""
    def prepare():
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        if setup:
            setup()
    return subprocess.Popen(command, start_new_session=True, preexec_fn=prepare, **options)


def end(process):
    """Kills whatever still runs of the process group a started command leads
    (the command itself, or what it started), and waits for the command."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        # No group of its own: whatever went wrong, the command itself goes.
        process.kill()
    process.wait()


def run_command(command, input=None, timeout=None, setup=None, capture_output=False, **options):
    """Runs a started command to its end as subprocess.run does; returns its
    subprocess.CompletedProcess. When it runs out of time, or the test stops,
    its whole process group is ended."""
    if capture_output:
        options.update(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if input is not None:
        options["stdin"] = subprocess.PIPE
    with start(command, setup, **options) as process:
        try:
            stdout, stderr = process.communicate(input, timeout=timeout)
        except BaseException:
            end(process)
            raise
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


def run(stdin_bytes, arguments=(), env=None, via_files=False, program=None, stdout=subprocess.PIPE, timeout=30):
    """Runs the program once, or the given command, for up to timeout
    seconds, scaled; returns (exit status, stdout bytes, stderr bytes). Its
    standard input gets stdin_bytes, or is the test's own for None; its
    standard output may go elsewhere (then its bytes are None)."""
    command = [*(program or command_line()[1]), *arguments]
    if not via_files:
        done = run_command(command, input=stdin_bytes, stdout=stdout, stderr=subprocess.PIPE, env=env,
                           timeout=seconds(timeout))
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        stdin.write(stdin_bytes)
        stdin.seek(0)
        status = run_command(command, stdin=stdin, stdout=stdout, stderr=stderr, env=env,
                             timeout=seconds(timeout)).returncode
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


def command_name(pid):
    done = subprocess.run(["ps", "-o", "comm=", "-p", str(pid)], capture_output=True, text=True)
    return done.stdout.strip() or "a process"


def how_it_stands(name, pid):
    """A process's state, said for a test that gives up on it."""
    try:
        return f"{name} (pid {pid}) is in state {process_state(pid)}"
    except (OSError, subprocess.CalledProcessError):
        return f"{name} (pid {pid}) has ended"


def wait_until(what, condition, timeout=15, how_things_stand=None):
    """Waits until condition() holds, for timeout seconds, scaled. Gives up
    saying what it waited for and, from how_things_stand(), how things stood."""
    deadline = time.monotonic() + seconds(timeout)
    while not condition():
        if time.monotonic() > deadline:
            said = f"; {how_things_stand()}" if how_things_stand else ""
            raise AssertionError(f"gave up after {seconds(timeout):g} s waiting for {what}{said}")
        time.sleep(0.02)


def parents():
    """The parent of each process, by ps, which every POSIX system has."""
    done = subprocess.run(["ps", "-A", "-o", "pid=,ppid="], capture_output=True, text=True, check=True)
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


def wait_until_blocked_reading(process, stdin):
    """Waits until the process sleeps with its input pipe drained: waiting in a read."""
    wait_until("the program to wait for input",
               lambda: process_state(process.pid) == "S" and bytes_waiting(stdin) == 0, timeout=10,
               how_things_stand=lambda: f"{how_it_stands('the program', process.pid)}, "
                                        f"{bytes_waiting(stdin)} bytes unread in its input")


def lintian_complaints(package, folder):
    """The errors and warnings of lintian --pedantic on a Debian package, and
    all it said. Lintian leaves files in its temporary folder: it gets folder,
    one of the test's own."""
    done = subprocess.run(["lintian", "--pedantic", "--display-info", package], capture_output=True, text=True,
                          env={**os.environ, "TMPDIR": folder})
    said = done.stdout + done.stderr
    return [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")], said


def program_on_path(test):
    """A folder for PATH that holds the program as the documents name it,
    stringvergleich, behind the emulator where there is one."""
    tools = temporary_folder(test)
    with open(os.path.join(tools, "stringvergleich"), "w") as wrapper:
        wrapper.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part) for part in command_line()[1]) + ' "$@"\n')
    os.chmod(os.path.join(tools, "stringvergleich"), 0o755)
    return tools
