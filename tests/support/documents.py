# SPDX-License-Identifier: MIT
"""The commands the sources' documents give, read from them, so that tests
run them as written: the README's, unless another document's text is given;
and what else the README states that tests check against (its sample screen,
apt lines, build dependencies and the table of what skips without the rest)."""

import re

from sources import source_text


README = source_text("README.md")

_FENCED = re.compile(r"^```\n(.*?)^```", re.MULTILINE | re.DOTALL)


def _commands(block):
    """A fenced block's command lines, without their comments."""
    return [line.split("#")[0].strip() for line in block.splitlines() if line.strip()]


def section(heading, document=README):
    """The text under the heading (a whole line, "## Quick start"), up to the
    next heading of any level; a fenced block's lines are no headings."""
    lines = document.split("\n")
    start = lines.index(heading) + 1
    fenced = False
    for end in range(start, len(lines)):
        if lines[end].startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"#{1,6} ", lines[end]):
            return "\n".join(lines[start:end]) + "\n"
    return "\n".join(lines[start:]) + "\n"


def block_under(heading, place=0, document=README):
    """The command lines of a fenced block under the heading: the first, or
    the one at the place given, counted from 0."""
    return _commands(_FENCED.findall(section(heading, document))[place])


def command(pattern, document=README):
    """The one command that matches the pattern, in an inline code span (its
    words joined across the document's line breaks) or on a line of a fenced block."""
    prose = _FENCED.sub("", document)
    spans = [" ".join(span.split()) for span in re.findall(r"`([^`]+)`", prose)]
    lines = [line for block in _FENCED.findall(document) for line in _commands(block)]
    [found] = sorted({text for text in spans + lines if re.fullmatch(pattern, text)})
    return found


def release_file(name, version):
    """A release file of the version as the README's commands name it: the
    version a glob, so that the README names none and the commands fit every
    release."""
    return name.replace(version, "*")


# The sample screen at the top, line for line as it stands.
SAMPLE_SCREEN = _FENCED.search(README).group(1).split("\n")[:-1]

QUICK_START = block_under("## Quick start")
START, TEST = QUICK_START

# The tarballs' removal from /usr/local, the same for each, after the line
# that puts it there.
TARBALL_REMOVAL = block_under("#### In `/usr/local`, as root", 1)
# The x86-64 tarball put in a user's own ~/.local, without root, and its removal.
USER_INSTALL, USER_REMOVAL = (block_under("#### In your own `~/.local`", place) for place in (0, 1))

# The line that makes the Debian package of a build, behind the variables it sets.
PACKAGE = command(r"(\S+=\S+ )*cpack -G DEB .*")

# The packages that building from source and its tests need: the apt lines.
APT_LINES = [line for line in block_under("## Building from source") if "apt-get install" in line]
APT_PACKAGES = [word for line in APT_LINES for word in line.split("apt-get install", 1)[1].split()
                if not word.startswith("-")]

# A distribution's build: its Debian build dependencies, each package's name
# first, and the table of what the tests skip without the rest of the apt
# lines: for each row, what the tests look for (a tool, /dev/pts, root), its
# Debian packages and the tests that skip without it.
BUILD_DEPENDS = block_under("### A distribution's package")[0].removeprefix("Build-Depends:").strip()
BUILD_DEPENDS_PACKAGES = [part.split()[0] for part in BUILD_DEPENDS.split(",")]


def _table_under(heading, document=README):
    """The rows of the first table under the heading, below its own heading
    row, each cell's words in code spans."""
    rows = re.search(r"^(\|.*\|\n)+", section(heading, document), re.MULTILINE).group(0).splitlines()[2:]
    return [[re.findall(r"`([^`]+)`", cell) for cell in row.strip().strip("|").split("|")] for row in rows]


WITHOUT = _table_under("### A distribution's package")

# How to see and type the umlauts as meant: the command under luit, in a
# terminal, then the script's.
UMLAUTS_IN_A_TERMINAL, UMLAUTS_IN_A_SCRIPT = (block_under("## The umlauts on a UTF-8 terminal", place)
                                              for place in (0, 1))
