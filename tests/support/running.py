# SPDX-License-Identifier: MIT
"""Running the real program, or any command, in tests: each run in a session
of its own, ended whole when it runs out of time or the test stops."""

import os
import signal
import subprocess
import tempfile

from ctest_script import program_command
from time_limits import seconds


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


def run_in_session(command, input=None, timeout=None, setup=None, capture_output=False, **options):
    """Runs a command to its end as subprocess.run does, started in a
    session of its own; returns its subprocess.CompletedProcess. When it
    runs out of time, or the test stops, its whole process group is
    ended."""
    if capture_output:
        options.update(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if input is not None:
        options["stdin"] = subprocess.PIPE
    with start(command, setup, **options) as process:
        try:
            stdout, stderr = process.communicate(input, timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            try:
                # processes runs its own tools by this module: imported here, not above.
                from processes import how_session_stands
                stands = how_session_stands(process.pid)
            finally:
                end(process)
            raise TimedOut(expired, stands) from None
        except BaseException:
            end(process)
            raise
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


def what_it_said(*outputs):
    """What a command wrote, as text, its last 20000 characters."""
    said = "".join(output.decode(errors="replace") if isinstance(output, bytes) else output
                   for output in outputs if output)
    return said[-20000:]


class ToolFailed(subprocess.CalledProcessError):
    """A tool that failed, saying what it said: the exception that
    subprocess.run's check raises says only the command and its status."""

    def __str__(self):
        return f"{super().__str__()} It said:\n{what_it_said(self.stdout, self.stderr)}"


class TimedOut(subprocess.TimeoutExpired):
    """A command that ran out of time, saying what it had written by then
    and, where known, what of it still ran: subprocess's own exception says
    only the command and the time."""

    def __init__(self, expired, stands=None):
        super().__init__(expired.cmd, expired.timeout, expired.output, expired.stderr)
        self.stands = stands

    def __str__(self):
        said = what_it_said(self.stdout, self.stderr)
        return (f"gave up after {self.timeout:g} s waiting for {self.cmd!r} to end"
                + (f"; {self.stands}" if self.stands else "")
                + (f"; it had written:\n{said}" if said else "; it had written nothing that was read"))


def run_tool(command, **options):
    """Runs a tool to its end as subprocess.run does, what it writes captured;
    returns its subprocess.CompletedProcess. A tool that fails raises
    ToolFailed, which fails the test with what the tool said; a tool that
    runs out of time raises TimedOut, which says what it had written."""
    try:
        done = subprocess.run(command, capture_output=True, **options)
    except subprocess.TimeoutExpired as expired:
        raise TimedOut(expired) from None
    if done.returncode != 0:
        raise ToolFailed(done.returncode, command, done.stdout, done.stderr)
    return done


def run_program(stdin_bytes, arguments=(), env=None, via_files=False, program=None, stdout=subprocess.PIPE, timeout=30):
    """Runs the program once, or the given command, for up to timeout
    seconds, scaled; returns (exit status, stdout bytes, stderr bytes). Its
    standard input gets stdin_bytes, or is the test's own for None; its
    standard output may go elsewhere (then its bytes are None)."""
    command = [*(program or program_command()), *arguments]
    if not via_files:
        done = run_in_session(command, input=stdin_bytes, stdout=stdout, stderr=subprocess.PIPE, env=env,
                              timeout=seconds(timeout))
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        stdin.write(stdin_bytes)
        stdin.seek(0)
        status = run_in_session(command, stdin=stdin, stdout=stdout, stderr=stderr, env=env,
                                timeout=seconds(timeout)).returncode
        stdout.seek(0)
        stderr.seek(0)
        return status, stdout.read(), stderr.read()
