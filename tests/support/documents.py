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


def block_after(text, document=README):
    """The command lines of the first fenced block after the text (a heading, say)."""
    return _commands(_FENCED.search(document, document.index(text)).group(1))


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

QUICK_START = block_after("## Quick start")
START, TEST = QUICK_START

# The tarballs' removal from /usr/local, the same for each.
TARBALL_REMOVAL = block_after("To remove it again, as root")
# The x86-64 tarball put in a user's own ~/.local, without root, and its removal.
USER_INSTALL = block_after("Without root, put it in your own `~/.local`")
USER_REMOVAL = block_after("such as `~/.local/share`, keep their mode.")

# The line that makes the Debian package of a build, behind the variables it sets.
PACKAGE = command(r"(\S+=\S+ )*cpack -G DEB .*")

# The packages that building from source and its tests need: the apt lines.
APT_LINES = [line for line in block_after("## Building from source") if "apt-get install" in line]
APT_PACKAGES = [word for line in APT_LINES for word in line.split("apt-get install", 1)[1].split()
                if not word.startswith("-")]

# A distribution's build: its Debian build dependencies, each package's name
# first, and the table of what the tests skip without the rest of the apt
# lines: for each row, what the tests look for (a tool, /dev/pts, root), its
# Debian packages and the tests that skip without it.
BUILD_DEPENDS = block_after("### A distribution's package")[0].removeprefix("Build-Depends:").strip()
BUILD_DEPENDS_PACKAGES = [part.split()[0] for part in BUILD_DEPENDS.split(",")]


def _table_after(text, document=README):
    """The rows of the first table after the text, below its heading, each
    cell's words in code spans."""
    rows = re.search(r"^(\|.*\|\n)+", document[document.index(text):], re.MULTILINE).group(0).splitlines()[2:]
    return [[re.findall(r"`([^`]+)`", cell) for cell in row.strip().strip("|").split("|")] for row in rows]


WITHOUT = _table_after("Such a build needs nothing else of the apt lines above")

# The section that says how to see and type the umlauts as meant: its first
# block is the command under luit, in a terminal; the script's block follows.
UMLAUTS_IN_A_TERMINAL = "## The umlauts on a UTF-8 terminal"
UMLAUTS_IN_A_SCRIPT = "A script converts the words"
