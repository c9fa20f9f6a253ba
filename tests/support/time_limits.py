# SPDX-License-Identifier: MIT
"""Time limits, scaled for an emulated program, and the one way tests wait."""

import os
import time

# Emulated builds run every program several times slower; their presets say how much.
TIME_FACTOR = float(os.environ.get("STRINGVERGLEICH_TEST_TIME_FACTOR", "1"))


def seconds(native):
    """A time limit, scaled for an emulated program."""
    return native * TIME_FACTOR


def wait_until(what, condition, timeout=15, how_things_stand=None):
    """Waits until condition() holds, for timeout seconds, scaled. Gives up
    saying what it waited for and, from how_things_stand(), how things stood."""
    deadline = time.monotonic() + seconds(timeout)
    while not condition():
        if time.monotonic() > deadline:
            said = f"; {how_things_stand()}" if how_things_stand else ""
            raise AssertionError(f"gave up after {seconds(timeout):g} s waiting for {what}{said}")
        time.sleep(0.02)
