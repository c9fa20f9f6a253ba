# SPDX-License-Identifier: MIT
"""Folders for PATH: the tools a test lets a command find."""

import os
import shlex

from test_folders import temporary_folder
from test_script import command_line


def program_on_path(test):
    """A folder for PATH that holds the program as the documents name it,
    stringvergleich, behind the emulator where there is one."""
    tools = temporary_folder(test)
    with open(os.path.join(tools, "stringvergleich"), "w") as wrapper:
        wrapper.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part) for part in command_line()[1]) + ' "$@"\n')
    os.chmod(os.path.join(tools, "stringvergleich"), 0o755)
    return tools
