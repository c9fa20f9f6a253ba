# SPDX-License-Identifier: MIT
"""The man pages as a reader gets them: rendered by groff for a terminal's
device, and the commands their examples give, as typed."""

import os

from running import run_tool

# Each terminal device groff has, and the encoding of what it writes.
DEVICES = {"utf8": "utf-8", "latin1": "latin-1", "ascii": "ascii"}


def rendered(page, device="utf8", width=None):
    """The page as text, without bold, underlining or colour, its lines
    width characters long if given."""
    line_length = ["-rLL=%dn" % width] if width else []
    done = run_tool(["groff", "-man", "-T" + device, "-P-cbou", *line_length, page], env={**os.environ, "LC_ALL": "C"})
    return done.stdout.decode(DEVICES[device])


def commands(page):
    """The commands of the page's examples, behind their "$ " prompts; a
    command whose line ends in a pipe or && goes on in the next line."""
    lines = [line.strip() for line in rendered(page).splitlines()]
    found = []
    for number, line in enumerate(lines):
        if line.startswith("$ "):
            command = line[2:]
            while command.endswith(("|", "&&")):
                number += 1
                command += " " + lines[number]
            found.append(command)
    return found
