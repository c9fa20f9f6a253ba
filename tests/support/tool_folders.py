# SPDX-License-Identifier: MIT
"""Folders for PATH: the tools a test lets a command find, and stand-ins for
others, in a folder of the test's own, whatever its name holds.

A tool is put there as a small script that starts it by the path it has
where it was found, not as a symbolic link to it: a script that names
itself by an unquoted $0 (Debian's /usr/bin/valgrind ends in
`exec $0.bin "$@"`) would split a link's path at the blank of the test's
folder. The tool gets its own path as its name, and so still tells what it
was started as (clang++ from clang)."""

import os
import shlex
import shutil

from ctest_script import program_command, under_wine
from folders import temporary_folder
from users import closed_to_others


def _script(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as file:
        file.write(f"#!/bin/sh\n{body}\n")
    os.chmod(path, 0o755)


def tool_folder(test, tools=(), stand_ins=()):
    """A new folder for PATH that another user may read too. It holds each
    tool of tools, a name that PATH finds or (name, path) pairs, and for each
    (name, shell commands) of stand_ins a script of those commands."""
    folder = temporary_folder(test)
    os.chmod(folder, 0o755)
    for tool in tools:
        name, path = (tool, shutil.which(tool)) if isinstance(tool, str) else tool
        if path is None:
            raise AssertionError(f"{name} is not on PATH")
        _script(folder, name, f'exec {shlex.quote(os.path.abspath(path))} "$@"')
    for name, body in stand_ins:
        _script(folder, name, body)
    return folder


def path_without(tool, test, for_other_users=False):
    """A PATH with every program of this one but the tool. For a command
    that another user runs, only what other users can run: their own search
    of this PATH would pass by a folder they cannot enter (root's own
    ~/.pyenv, say), where a script here would start and then fail."""
    found = {}
    for place in os.environ["PATH"].split(os.pathsep):
        for name in os.listdir(place) if os.path.isdir(place) else ():
            path = os.path.join(place, name)
            if name != tool and name not in found and os.access(path, os.X_OK) and not os.path.isdir(path) \
                    and (not for_other_users or not closed_to_others(path)):
                found[name] = path
    return tool_folder(test, found.items())


def program_on_path(test):
    """A folder for PATH that holds the program as the documents name it,
    stringvergleich, behind the emulator where there is one."""
    program = program_command()
    start = " ".join(shlex.quote(part) for part in program)
    if under_wine(program) and "LC_ALL" in os.environ:
        # Wine keeps the locale the tests' Wine environment gives it
        # (tests/CMakeLists.txt says why), also where a document's command
        # runs in another, the C locale say.
        start = f"env LC_ALL={shlex.quote(os.environ['LC_ALL'])} {start}"
    return tool_folder(test, stand_ins=[("stringvergleich", f'exec {start} "$@"')])
