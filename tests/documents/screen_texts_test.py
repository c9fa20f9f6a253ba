# SPDX-License-Identifier: MIT
"""Every copy of a screen text is the program's: the tests' own copy
(screen_texts.py), the README's sample screen and quotes, both man pages as
rendered, the Windows README.txt, and the output of the benchmark's floor
program, which must write what the program writes for the comparison to be
fair. Each is checked against src/screen_texts.h, read as the compiler
reads it, and a failure names the text that differs.

Usage: screen_texts_test.py PAGE...
"""

import os
import re
import subprocess
import sys
import unittest

import documents
import screen_texts
from ctest_script import command_line, find_tool
from folders import temporary_folder
from man_pages import rendered
from running import run_in_session
from sources import SOURCE
from time_limits import seconds

HEADER = os.path.join("src", "screen_texts.h")
_ESCAPES = {"n": 0x0A, "t": 0x09, "r": 0x0D, "0": 0x00, "\\": 0x5C, '"': 0x22, "'": 0x27}


def c_string(literals):
    """The bytes of adjacent C string literals, as the compiler makes them: a
    hex escape runs on through every hex digit after it."""
    text = bytearray()
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', literals):
        at = 0
        while at < len(literal):
            if literal[at] != "\\":
                text += literal[at].encode("ascii")
                at += 1
            elif literal[at + 1] == "x":
                digits = re.match(r"[0-9A-Fa-f]+", literal[at + 2:]).group()
                text.append(int(digits, 16))
                at += 2 + len(digits)
            else:
                text.append(_ESCAPES[literal[at + 1]])
                at += 2
    return bytes(text)


def header_texts():
    """The screen texts of the header, by name, in the order it states them."""
    with open(os.path.join(SOURCE, HEADER), encoding="ascii") as file:
        code = re.sub(r"//[^\n]*", "", file.read())
    return {name: c_string(literals)
            for name, literals in re.findall(r"constexpr char (\w+)\[\] = ((?:\s*\"(?:[^\"\\]|\\.)*\")+);", code)}


TEXTS = header_texts()
# The tests' copy of each text.
COPIES = {
    "title": screen_texts.TITLE,
    "underline": screen_texts.UNDERLINE,
    "gap": screen_texts.GAP,
    "first_prompt": screen_texts.FIRST_PROMPT,
    "second_prompt": screen_texts.SECOND_PROMPT,
    "verdict_first_greater": screen_texts.VERDICTS[screen_texts.FIRST_GREATER],
    "verdict_second_greater": screen_texts.VERDICTS[screen_texts.SECOND_GREATER],
    "verdict_identical": screen_texts.VERDICTS[screen_texts.IDENTICAL],
    "position_line": screen_texts.POSITION_LINE,
    "closing_prompt": screen_texts.CLOSING_PROMPT,
}
VERDICTS = {screen_texts.FIRST_GREATER: "verdict_first_greater", screen_texts.SECOND_GREATER: "verdict_second_greater",
            screen_texts.IDENTICAL: "verdict_identical"}


def run_texts(first_word, second_word, result, position):
    """The names and bytes of the texts of one run, in the order it writes
    them, each word typed on a line of its own behind its prompt."""
    texts = [("title", TEXTS["title"]), ("underline", TEXTS["underline"]), ("gap", TEXTS["gap"]),
             ("first_prompt", TEXTS["first_prompt"] + first_word + b"\n"),
             ("second_prompt", TEXTS["second_prompt"] + second_word + b"\n"),
             (VERDICTS[result], TEXTS[VERDICTS[result]])]
    if result != screen_texts.IDENTICAL:
        texts.append(("position_line", TEXTS["position_line"] % position))
    return texts + [("closing_prompt", TEXTS["closing_prompt"])]


def as_utf8(text):
    return text.decode("latin-1")


def as_ascii_with_marks(text):
    """A text as an ASCII document shows it: "?" for each byte beyond ASCII."""
    return re.sub(r"[^\x00-\x7f]", "?", text.decode("latin-1"))


def single_spaced(text):
    return " ".join(text.split())


def every_instance():
    """Each text as a document shows it, in UTF-8 or in ASCII, with every
    position a word can have for its %d."""
    return [single_spaced(show(text % position if b"%d" in text else text))
            for text in TEXTS.values() for position in range(1, 20) for show in (as_utf8, as_ascii_with_marks)]


INSTANCES = every_instance()
# The run the README and the man pages show.
SAMPLE_RUN = run_texts(b"Haus", b"Hand", screen_texts.FIRST_GREATER, 3)


# Quotes of the texts, or parts of them, in the documents' prose, as each shows them.
QUOTES = {
    "README.md": ["Zum beenden", "gr\u00f6sser", "dr\u00fccken", "String 2 ist gr\u00f6sser", "Ab dem 3. Zeichen"],
    "man": ["Beide Strings sind identisch", "String 1 ist gr\u00f6sser (ASCII-Wert des Zeichens)",
            "Ab dem 1. Zeichen sind die Strings unterschiedlich", "Zum beenden Return dr\u00fccken...",
            "Zum beenden"],
    "packaging/windows/README.txt": ["gr?sser", "dr?cken", "Zum beenden"],
}


class ScreenTextsTest(unittest.TestCase):
    def test_the_tests_copy_is_the_headers(self):
        self.assertEqual(sorted(COPIES), sorted(TEXTS), f"the texts of {HEADER} and of screen_texts.py")
        differing = [name for name in TEXTS if COPIES[name] != TEXTS[name]]
        self.assertEqual(differing, [], f"screen_texts.py's copy differs from {HEADER}")

    def assertRunShown(self, document, shown_lines):
        """Every line of the sample run, Haus against Hand, stands in the
        document as a line of its own."""
        shown_lines = [line.strip() for line in shown_lines]
        stale = [name for name, text in SAMPLE_RUN
                 if not all(line.strip() in shown_lines for line in as_utf8(text).split("\n") if line.strip())]
        self.assertEqual(stale, [], f"{document}'s sample run differs from {HEADER} in these texts")

    def assertQuotes(self, document, text, quotes):
        text = single_spaced(text)
        for quote in quotes:
            self.assertIn(quote, text, f"{document} no longer quotes {quote!r}: take it off the list")
            self.assertTrue(any(quote in instance for instance in INSTANCES),
                            f"{document} quotes {quote!r}, which no text of {HEADER} holds")

    def test_the_readme(self):
        self.assertRunShown("README.md", documents.SAMPLE_SCREEN)
        # The sample is the screen, blank lines and all.
        self.assertEqual(documents.SAMPLE_SCREEN, as_utf8(b"".join(text for _, text in SAMPLE_RUN)).split("\n"))
        self.assertQuotes("README.md", documents.README, QUOTES["README.md"])

    @unittest.skipUnless(find_tool("groff"), "the man pages are rendered by groff, which this machine lacks")
    def test_the_man_pages(self):
        for page in PAGES:
            with self.subTest(page):
                text = rendered(page)
                self.assertRunShown(page, text.splitlines())
                self.assertQuotes(page, text, QUOTES["man"])

    def test_the_windows_readme(self):
        name = "packaging/windows/README.txt"
        with open(os.path.join(SOURCE, name), encoding="ascii") as file:
            self.assertQuotes(name, file.read(), QUOTES[name])

    @unittest.skipUnless(find_tool("cc"), "the floor program is built by cc, which this machine lacks")
    def test_the_benchmarks_floor_program_writes_what_the_program_writes(self):
        folder = temporary_folder(self)
        floor = os.path.join(folder, "floor_dialogue")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(SOURCE, "bench", "floor_dialogue.c")], check=True)
        # Each verdict, and a position of two digits.
        for first, second, result, position in ((b"Haus", b"Hand", screen_texts.FIRST_GREATER, 3),
                                                (b"Hand", b"Haus", screen_texts.SECOND_GREATER, 3),
                                                (b"Haus", b"Haus", screen_texts.IDENTICAL, None),
                                                (b"x" * 18 + b"a", b"x" * 18 + b"b", screen_texts.SECOND_GREATER, 19)):
            with self.subTest(first=first, second=second):
                # Without a terminal of its own, it clears none.
                done = run_in_session([floor], input=first + b"\n" + second + b"\n\n", capture_output=True,
                                      timeout=seconds(30))
                # Through pipes nothing echoes the words: the texts follow each other as they are.
                texts = run_texts(b"", b"", result, position)
                expected = screen_texts.widened(b"".join(text.rstrip(b"\n") if name in ("first_prompt", "second_prompt")
                                                       else text for name, text in texts))
                stale = [name for name, text in texts
                         if not all(part in done.stdout for part in screen_texts.widened(TEXTS[name]).split(b"%d"))]
                self.assertEqual(done.stdout, expected,
                                 f"bench/floor_dialogue.c differs from {HEADER} in {', '.join(stale) or 'its order'}")


if __name__ == "__main__":
    PAGES = command_line()[0]
    unittest.main(argv=sys.argv[:1], verbosity=2)
