# SPDX-License-Identifier: MIT
"""The commands the README gives, read from it, so that tests run them as written."""

import os
import re

from release_layout import SOURCE

with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as _file:
    TEXT = _file.read()


def block_after(heading):
    """The command lines of the first fenced block under a heading, without their comments."""
    section = TEXT[TEXT.index(heading):]
    block = re.search(r"^```\n(.*?)^```", section, re.MULTILINE | re.DOTALL).group(1)
    return [line.split("#")[0].strip() for line in block.splitlines() if line.strip()]


def inline_command(pattern):
    """The one inline code span that matches the pattern, its words joined
    across the README's line breaks."""
    prose = re.sub(r"^```.*?^```", "", TEXT, flags=re.MULTILINE | re.DOTALL)
    spans = [" ".join(span.split()) for span in re.findall(r"`([^`]+)`", prose)]
    [span] = sorted({span for span in spans if re.fullmatch(pattern, span)})
    return span


QUICK_START = block_after("## Quick start")
START, TEST = QUICK_START

# The section that says how to see and type the umlauts as meant: its first
# block is the command under luit, in a terminal; the script's block follows.
UMLAUTS_IN_A_TERMINAL = "## The umlauts on a UTF-8 terminal"
UMLAUTS_IN_A_SCRIPT = "A script converts the words"
