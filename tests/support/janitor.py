# SPDX-License-Identifier: MIT
"""Cleans up after a test process however it ends.

A test that starts a tmux server or makes a folder tells its janitor. The
janitor is a process of its own that leaves the test's process tree at once,
so that killing the tree, as CTest does at a test's timeout, leaves it alive.
It listens on a pipe from the test. When the pipe closes, because the test
ended normally or was killed, the janitor ends each tmux server it was told
about, which hangs up on the programs running in it, and removes the folders.
"""

import os
import shutil
import subprocess
import sys

_pipe = None


def _tell(*words):
    global _pipe
    if _pipe is None:
        # Not inherited by anything the test starts: only the test holds it open.
        read_end, write_end = os.pipe()
        subprocess.run([sys.executable, os.path.abspath(__file__)], stdin=read_end, check=True)
        os.close(read_end)
        _pipe = write_end
    os.write(_pipe, ("\t".join(words) + "\n").encode())


def clean_up_folder(path):
    """Has the folder removed when the test process ends."""
    _tell("folder", path)


def clean_up_tmux_server(socket_path):
    """Has the tmux server on this private socket ended when the test process ends."""
    _tell("tmux", socket_path)


def _clean_up(tmux_servers, folders):
    # The servers first: their sockets are in the folders.
    for socket_path in tmux_servers:
        subprocess.run(["tmux", "-S", socket_path, "kill-server"], capture_output=True, timeout=30)
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


def _serve():
    # Leave the test's process tree and session: the parent returns at once.
    if os.fork() != 0:
        os._exit(0)
    os.setsid()
    os.chdir("/")
    # Whatever it prints must not hold the test's output pipes open.
    null = os.open(os.devnull, os.O_RDWR)
    os.dup2(null, 1)
    os.dup2(null, 2)
    tmux_servers, folders = [], []
    for line in sys.stdin.buffer:
        kind, _, value = line.decode().rstrip("\n").partition("\t")
        (tmux_servers if kind == "tmux" else folders).append(value)
    _clean_up(tmux_servers, folders)


if __name__ == "__main__":
    _serve()
