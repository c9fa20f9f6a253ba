# SPDX-License-Identifier: MIT
"""The man pages render without a single warning on every terminal device,
with every section, read right in plain ASCII, say what bytes the program's
texts are, the comparisons they give hold as each rendering shows them, and
the commands their examples give do what the pages say, run as written, and
fail where the pages say they fail; the footer shows the whole version, a
snapshot's too, at 80 columns.

Usage: man_test.py PAGE... -- [EMULATOR...] PROGRAM
"""

import collections
import os
import re
import subprocess
import sys
import unittest

import documents
from ctest_script import command_line, find_tool, require_tools
from folders import temporary_folder
from man_pages import DEVICES, commands, rendered
from running import run_in_session, run_program
from screen_texts import FIRST_GREATER, IDENTICAL, SECOND_GREATER, VERDICTS, screen, transcript
from sources import SNAPSHOT_VERSION, SOURCE, built_version
from time_limits import seconds
from tool_folders import program_on_path

# Words in UTF-8, one a line, for the examples that read them from a file,
# and words with a character that Latin-1 lacks, which stops their conversion.
WORDS_IN_UTF8 = "T\u00fcr\nT\u00fcte\n".encode("utf-8")
WORDS_BEYOND_LATIN1 = "T\u20acr\nT\u00fcte\n".encode("utf-8")


def in_utf8(latin1):
    return latin1.decode("latin-1").encode("utf-8")


# What the examples' commands leave: standard output, or the file it goes to.
# The interactive example is given the words Haus and Hand. The one under
# luit needs a terminal: luit_test runs the README's, which is the same.
EXAMPLE_RESULTS = {
    "stringvergleich": ("", transcript(FIRST_GREATER, 3)),
    "printf 'apfel\\nBirne\\n\\n' | stringvergleich > result.txt": ("result.txt", transcript(FIRST_GREATER, 1)),
    "printf 'apfel\\nBirne\\n\\n' | stringvergleich > ergebnis.txt": ("ergebnis.txt", transcript(FIRST_GREATER, 1)),
    # The u umlaut one byte, so the words differ at the 3rd character, not the 4th.
    "iconv -f UTF-8 -t LATIN1 words.txt > words.latin1 && stringvergleich < words.latin1 | "
    "iconv -f LATIN1 -t UTF-8": ("", in_utf8(transcript(SECOND_GREATER, 3))),
    "iconv -f UTF-8 -t LATIN1 woerter.txt > woerter.latin1 && stringvergleich < woerter.latin1 | "
    "iconv -f LATIN1 -t UTF-8": ("", in_utf8(transcript(SECOND_GREATER, 3))),
}
# The commands that convert the words first: where that fails, they fail, and
# the program does not start.
CONVERTING = [command for command in EXAMPLE_RESULTS if command.startswith("iconv")]
IN_A_TERMINAL = "luit -encoding ISO-8859-1 stringvergleich"
WORD_FILES = ("words.txt", "woerter.txt")

PAGES = []
SECTIONS = {
    "en": ["NAME", "SYNOPSIS", "DESCRIPTION", "COMPARISON", "INPUT", "OUTPUT", "EXIT STATUS", "FILES", "EXAMPLES",
           "NOTES"],
    "de": ["BEZEICHNUNG", "\u00dcBERSICHT", "BESCHREIBUNG", "VERGLEICH", "EINGABE", "AUSGABE", "EXIT-STATUS",
           "DATEIEN", "BEISPIELE", "ANMERKUNGEN"],
}

# German written in plain ASCII, and the other characters the pages use as
# an ASCII terminal has them. The capital U umlaut stands in a heading of capitals.
IN_ASCII = {"\u00e4": "ae", "\u00f6": "oe", "\u00fc": "ue", "\u00c4": "Ae", "\u00dc": "UE", "\u00df": "ss",
            "\u201e": '"', "\u201c": '"', "\u201d": '"', "\u2022": "o", "\u20ac": "EUR"}

# The words of the program's texts that hold bytes beyond ASCII.
PROGRAM_WORDS = sorted({word for result in (FIRST_GREATER, SECOND_GREATER, IDENTICAL)
                        for word in re.findall(rb"[A-Za-z\x80-\xff]*[\x80-\xff][A-Za-z\x80-\xff]*",
                                               transcript(result, 1))})


def as_shown(word, device):
    """A word of the program's texts as a page rendered for the device shows
    it: the characters its Latin-1 bytes are, or in plain ASCII the bytes
    themselves, as less(1) shows them."""
    if device == "ascii":
        return re.sub(rb"[\x80-\xff]", lambda match: b"<%02X>" % match.group()[0], word).decode("ascii")
    return word.decode("latin-1")


def in_ascii(text):
    """Text as an ASCII terminal shows it: German in plain ASCII."""
    return "".join(IN_ASCII.get(char, char) for char in text)


def with_program_words_as_shown(text, device):
    """Text as rendered for UTF-8, with the words of the program's texts as
    the device shows them."""
    for word in PROGRAM_WORDS:
        text = text.replace(as_shown(word, "utf8"), as_shown(word, device))
    return text


def words(text):
    """The words of a rendered page, each whole: hyphens are dropped, so
    that a word broken at the end of a line is one word again."""
    return collections.Counter(re.sub(r"[-\u2010]\n\s*", "", text).replace("-", "").replace("\u2010", "").split())


# The comparisons the pages give as examples, "A is greater than B" (in
# German "A ist größer als B") and "(A < B)", each a pair of words and the
# verdict; the words' quotes are dropped.
COMPARISONS = [(re.compile(r"(\S+) (?:is greater than|gr\S+er als) (\S+?)[.,]?\s"), FIRST_GREATER),
               (re.compile(r"\((\S+) < (\S+)\)"), SECOND_GREATER)]
QUOTES = '"\u201e\u201c\u201d'

# The test's own locale, and C: the iconv commands name their encodings, so
# they work the same in a locale that knows none.
LOCALES = (None, "C")


def environment(tools, locale):
    """The test's environment, with the program on PATH, in the locale given."""
    env = {**os.environ, "PATH": tools + os.pathsep + os.environ["PATH"]}
    if locale:
        env["LC_ALL"] = locale
    return env


# The version the build gives its pages.
BUILT_VERSION = built_version(SOURCE)
# An 80-column terminal's lines: man-db formats them 78 characters long, and
# mandoc is given the width.
WIDTHS = (78, 80)


def language(page):
    return "de" if "/de/" in page else "en"


class ManTest(unittest.TestCase):
    def test_pages_render_without_warnings(self):
        for page in PAGES:
            for device in DEVICES:
                with self.subTest(page=page, device=device):
                    done = subprocess.run(["groff", "-man", "-ww", "-z", "-T" + device, page], capture_output=True,
                                          text=True)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))

    @unittest.skipUnless(find_tool("mandoc"), "needs mandoc, which this machine lacks")
    def test_mandoc_finds_nothing_to_mend(self):
        for page in PAGES:
            with self.subTest(page):
                done = subprocess.run(["mandoc", "-Tlint", "-W", "all", page], capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_the_footer_shows_the_whole_version_at_80_columns(self):
        # A snapshot's version beside anything longer runs into the date.
        for page in PAGES:
            with open(page, encoding="latin-1") as file:
                text = file.read()
            header = re.search(r'^\.TH STRINGVERGLEICH 1 (\S+) "(.*?)"', text, re.MULTILINE)
            self.assertIn(BUILT_VERSION, header.group(2), header.group())
            snapshot = os.path.join(temporary_folder(self), "stringvergleich.1")
            with open(snapshot, "w", encoding="latin-1") as file:
                file.write(text[:header.start(2)] + header.group(2).replace(BUILT_VERSION, SNAPSHOT_VERSION)
                           + text[header.end(2):])
            expected = rf"{re.escape(SNAPSHOT_VERSION)} +{re.escape(header.group(1))} +STRINGVERGLEICH\(1\)"
            for width in WIDTHS:
                renderings = {"groff": rendered(snapshot, width=width)}
                if find_tool("mandoc"):
                    done = subprocess.run(["mandoc", "-Tutf8", "-O", f"width={width}", snapshot], capture_output=True)
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                    renderings["mandoc"] = re.sub(r".\x08", "", done.stdout.decode())
                for renderer, rendering in renderings.items():
                    with self.subTest(page=page, width=width, renderer=renderer):
                        footer = rendering.rstrip().splitlines()[-1]
                        self.assertRegex(footer, f"^{expected}$")
                        self.assertLessEqual(len(footer), width)

    def test_pages_have_every_section(self):
        for page in PAGES:
            for device in ("utf8", "ascii"):
                with self.subTest(page=page, device=device):
                    headings = [line for line in rendered(page, device).splitlines() if line and not line[0].isspace()]
                    for section in SECTIONS[language(page)]:
                        if device == "ascii":
                            section = in_ascii(section)
                        self.assertIn(section, headings)

    def test_plain_ascii_says_all_that_utf8_says(self):
        # Word for word, the header too, umlauts as two letters: not "fur" or
        # "fr" for "fuer", nor "drucken", another word.
        for page in PAGES:
            with self.subTest(page):
                text = rendered(page, "ascii")
                expected = in_ascii(with_program_words_as_shown(rendered(page, "utf8"), "ascii"))
                self.assertEqual(words(text) - words(expected), collections.Counter())
                self.assertEqual(words(expected) - words(text), collections.Counter())

    def test_the_german_page_breaks_words_as_german_does(self):
        # English patterns break "gleich" as gle-ich, at most widths.
        for page in PAGES:
            if language(page) == "de":
                for width in range(40, 81):
                    with self.subTest(width=width):
                        self.assertNotRegex(rendered(page, width=width), "gle\u2010\n *ich")

    def test_quotes_of_the_program_say_what_its_bytes_are(self):
        # The texts are Latin-1 bytes in every rendering: plain ASCII shows
        # the bytes, not "groesser", which the texts do not hold (that each
        # quote does, the word-for-word test shows).
        run = "\n".join(screen("Haus", "Hand", FIRST_GREATER, 3))
        for page in PAGES:
            for device in DEVICES:
                with self.subTest(page=page, device=device):
                    text = rendered(page, device)
                    for word in PROGRAM_WORDS:
                        self.assertIn(as_shown(word, device), text)
                        for byte in word:
                            if byte > 0x7F:
                                self.assertIn(f"0x{byte:02X}", text)
                    # The run the page shows is the program's, line for line.
                    shown = [line.strip() for line in text.splitlines()]
                    lines = [line.strip() for line in with_program_words_as_shown(run, device).split("\n")]
                    self.assertIn(lines[0], shown)
                    at = shown.index(lines[0])
                    self.assertEqual(shown[at:at + len(lines)], lines)

    def test_the_comparisons_the_pages_give_hold_in_every_rendering(self):
        # Typed as each rendering shows them, in its encoding: a word with an
        # umlaut reads otherwise in plain ASCII (ue for the u umlaut).
        for page in PAGES:
            for device, encoding in DEVICES.items():
                text = " ".join(rendered(page, device).split()) + " "
                examples = [(first, second, verdict) for pattern, verdict in COMPARISONS
                            for first, second in pattern.findall(text)]
                with self.subTest(page=page, device=device):
                    self.assertEqual(len(examples), 2, text)
                for first, second, verdict in examples:
                    with self.subTest(page=page, device=device, words=(first, second)):
                        words = [word.strip(QUOTES).encode(encoding) for word in (first, second)]
                        _, output, _ = run_program(b"%s\n%s\n\n" % tuple(words))
                        self.assertIn(VERDICTS[verdict], output)

    def test_the_examples_do_what_the_pages_say(self):
        tools = program_on_path(self)
        for page in PAGES:
            for command in commands(page):
                if command == IN_A_TERMINAL:
                    continue
                for locale in LOCALES:
                    with self.subTest(page=page, command=command, locale=locale):
                        self.assertIn(command, EXAMPLE_RESULTS)
                        folder = temporary_folder(self)
                        for name in WORD_FILES:
                            with open(os.path.join(folder, name), "wb") as file:
                                file.write(WORDS_IN_UTF8)
                        # Run out of time, the shell and the program it started are ended together.
                        done = run_in_session(["sh", "-c", command], cwd=folder, input=b"Haus\nHand\n\n",
                                              capture_output=True, timeout=seconds(30), env=environment(tools, locale))
                        result_file, expected = EXAMPLE_RESULTS[command]
                        if result_file:
                            with open(os.path.join(folder, result_file), "rb") as file:
                                self.assertEqual((done.returncode, file.read(), done.stderr), (0, expected, b""))
                        else:
                            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, expected, b""))
                        if command in CONVERTING:
                            self.assertFails(command, WORDS_BEYOND_LATIN1, environment(tools, locale))

    def assertFails(self, script, words, env):
        """The script, given words it cannot convert, fails visibly: a status
        that is not 0, iconv's message, and no verdict from the program."""
        folder = temporary_folder(self)
        for name in WORD_FILES:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(words)
        done = run_in_session(["sh", "-c", script], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=seconds(30), env=env)
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertEqual(done.stdout, b"")
        self.assertIn(b"iconv", done.stderr)

    def test_the_readme_gives_the_same_commands_for_the_umlauts(self):
        # The one under luit: luit_test runs the README's in a terminal.
        self.assertEqual(documents.UMLAUTS_IN_A_TERMINAL, [IN_A_TERMINAL])
        for page in PAGES:
            self.assertIn(IN_A_TERMINAL, commands(page))
        # The script, as written, with its own file of words.
        script = documents.UMLAUTS_IN_A_SCRIPT
        self.assertIn(script[-1], commands(PAGES[0]))
        tools = program_on_path(self)
        for locale in LOCALES:
            with self.subTest(locale=locale):
                done = run_in_session(["sh", "-c", "\n".join(script)], cwd=temporary_folder(self),
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=seconds(30),
                                      env=environment(tools, locale))
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (0, in_utf8(transcript(SECOND_GREATER, 3)), b""))
                # A character that Latin-1 lacks: the command fails, as the README says.
                self.assertFails(script[-1], WORDS_BEYOND_LATIN1, environment(tools, locale))


if __name__ == "__main__":
    require_tools("groff")
    PAGES = command_line()[0]
    unittest.main(argv=sys.argv[:1], verbosity=2)
