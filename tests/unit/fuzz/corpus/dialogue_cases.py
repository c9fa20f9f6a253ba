# SPDX-License-Identifier: MIT
"""Writes the dialogue fuzz target's seed inputs, one file a case, in the
target's input format: a setting byte (bit 0: standard output is a console;
bit 1: a mark byte follows, which stands for a console read that delivers
nothing; bits 2-7: the size of each raw read, 0 for as large as it gets), the
mark if any, then standard input. It writes them into the folder given, a
new one that it makes, or else into dialogue/ beside it, whose files it
replaces: the seeds checked in.

Usage: python3 tests/unit/fuzz/corpus/dialogue_cases.py [FOLDER]
"""

import os
import sys

CONSOLE = 1
CTRL_D = b"\x04"  # the mark of the cases that have one

# Name, standard output a console, raw read size, standard input (with marks).
CASES = [
    ("empty", False, 0, b""),
    ("first_greater", False, 0, b"Haus\nHand\n\n"),
    ("identical_on_a_console", True, 0, b"Haus Haus\n\n"),
    ("long_first_word", False, 0, b"x" * 40 + b"\ny\n\n"),
    ("one_byte_reads_cr_ctrl_z", True, 1, b"a\rb\tc\x1ad\n"),
    ("umlaut_then_end", False, 0, b"\xf6l\n"),
    ("zero_bytes", False, 4, b"\0ab\0 c\n\n"),
    # A console that delivers nothing: the read that meets it ends.
    ("nothing_at_the_first_prompt", True, 0, CTRL_D + b"Hand\n\n"),
    ("nothing_ends_a_word", True, 2, b"Ha" + CTRL_D + b"nd\n\n"),
    ("nothing_after_white_space_and_carriage_returns", False, 0, b"\n\r\r" + CTRL_D + b"Haus\n" + CTRL_D),
]


def encoded(console, read_size, stdin_bytes):
    marked = CTRL_D in stdin_bytes
    setting = (CONSOLE if console else 0) | (2 if marked else 0) | read_size << 2
    return bytes([setting]) + (CTRL_D if marked else b"") + stdin_bytes


if __name__ == "__main__":
    if len(sys.argv) > 1:
        folder = sys.argv[1]
        os.mkdir(folder)
    else:
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dialogue")
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
    for name, console, read_size, stdin_bytes in CASES:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(encoded(console, read_size, stdin_bytes))
