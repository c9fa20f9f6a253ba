# SPDX-License-Identifier: MIT
"""The Debian releases the project is for, as the sources' debian-releases
lists them, and the system this runs on."""

import os
import shlex

# Not by sources' SOURCE: importing sources makes a test's folder, and
# ./dev test's report (tools/report.py) reads this module too.
LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "debian-releases")

# Set where the tests run in a machine that a host made for them
# (tools/test_other_debians): that host makes the new machines, from outside,
# and the tests that make them skip in there.
HOST_MAKES_MACHINES = "STRINGVERGLEICH_HOST_MAKES_MACHINES"
# Why those tests skip there, as they say it.
HOSTS_MACHINE = "the host makes the new machines: this is one it made for the tests"


def releases():
    """(version, code name) of each Debian release the sources are for, in
    debian-releases' order: the first is where releases are made."""
    with open(LIST, encoding="utf-8") as file:
        return [tuple(line.split()) for line in file if line.strip() and not line.startswith("#")]


def release_name(version, code_name):
    """A Debian release as the project's messages name it: "Debian 12 (bookworm)"."""
    return f"Debian {version} ({code_name})"


def _os_release():
    try:
        with open("/etc/os-release") as file:
            return dict(line.partition("=")[::2] for line in shlex.split(file.read(), comments=True))
    except FileNotFoundError:
        return {}


def host_release():
    """The code name of this system's Debian release, or None on another system."""
    fields = _os_release()
    return fields.get("VERSION_CODENAME") if fields.get("ID") == "debian" else None


def this_system():
    """This system as the project's messages name it: a Debian release as
    release_name has it, another system by its own name."""
    fields = _os_release()
    if fields.get("ID") == "debian":
        return release_name(fields.get("VERSION_ID", ""), fields.get("VERSION_CODENAME", ""))
    return fields.get("PRETTY_NAME", "a system without /etc/os-release")


def why_no_release():
    """Why no release is made here, or None: releases are made on the first
    of the releases alone."""
    made_on, here = release_name(*releases()[0]), this_system()
    return None if here == made_on else f"releases are made on {made_on}, and this is {here}"
