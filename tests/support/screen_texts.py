# SPDX-License-Identifier: MIT
"""The dialogue's screen texts, the one place the tests keep them (checked
against src/screen_texts.h by screen_texts_test); the transcript a run writes
to a redirected standard output, Latin-1 bytes with every line end widened to
CR LF, and what a screen shows of it; and the table of dialogues that every
system runs."""

TITLE = b"Stringvergleichsprogramm (mit Pointer (-Korvuna))\n"
UNDERLINE = b"-" * 49 + b"\n"
GAP = b"\n\n"
FIRST_PROMPT = b"Erstes Wort eingeben: "
SECOND_PROMPT = b"\nZweites Wort eingeben: "
# The verdicts, as compare_words numbers them.
FIRST_GREATER, SECOND_GREATER, IDENTICAL = 1, 2, 3
VERDICTS = {
    FIRST_GREATER: b"\nString 1 ist gr\xf6sser (ASCII-Wert des Zeichens)",
    SECOND_GREATER: b"\nString 2 ist gr\xf6sser (ASCII-Wert des Zeichens)",
    IDENTICAL: b"\nBeide Strings sind identisch",
}
POSITION_LINE = b"\nAb dem %d. Zeichen sind die Strings unterschiedlich"
CLOSING_PROMPT = b"\n\nZum beenden Return dr\xfccken..."
# What the program writes to a POSIX terminal to clear it: cursor home, erase
# the display, erase the saved lines.
CLEAR = b"\x1b[H\x1b[2J\x1b[3J"


def widened(text):
    """The text with every line end widened to CR LF, as text mode writes it."""
    return text.replace(b"\n", b"\r\n")


def transcript(result, position=None):
    text = TITLE + UNDERLINE + GAP + FIRST_PROMPT + SECOND_PROMPT + VERDICTS[result]
    if result != IDENTICAL:
        text += POSITION_LINE % position
    text += CLOSING_PROMPT
    return widened(text)


def shown(text):
    """A screen text as the lines a screen shows of it: characters, no line ends."""
    return text.decode("latin-1").split("\n")


# What a screen shows of the texts that the tests wait for.
BANNER_SHOWN = shown(TITLE + UNDERLINE + GAP)[:4]
FIRST_PROMPT_SHOWN = shown(FIRST_PROMPT)[0].rstrip()
SECOND_PROMPT_SHOWN = shown(SECOND_PROMPT)[-1].rstrip()
CLOSING_PROMPT_SHOWN = shown(CLOSING_PROMPT)[-1]
# The cursor's column behind each prompt.
FIRST_PROMPT_COLUMN = len(shown(FIRST_PROMPT)[-1])
SECOND_PROMPT_COLUMN = len(shown(SECOND_PROMPT)[-1])


def with_echo(first_word, second_word, result, position=None):
    """The transcript with a terminal's echo of each word typed on a line of
    its own, that echo's line end a bare line feed."""
    echoed = transcript(result, position)
    echoed = echoed.replace(FIRST_PROMPT, FIRST_PROMPT + first_word.encode("latin-1") + b"\n")
    return echoed.replace(SECOND_PROMPT, SECOND_PROMPT + second_word.encode("latin-1") + b"\n")


def screen(first_word, second_word, result, position=None):
    """The screen lines after a run in which each word was typed on a line of its own."""
    return shown(with_echo(first_word, second_word, result, position).replace(b"\r\n", b"\n"))


# Dialogues through pipes and files, on every system: standard input, and the
# verdict and position the run must report.
DIALOGUES = [
    ("identical words", b"Haus\nHaus\n\n", IDENTICAL, None),
    ("first word greater", b"Haus\nHand\n\n", FIRST_GREATER, 3),
    ("second word greater", b"Hand\nHaus\n\n", SECOND_GREATER, 3),
    ("first characters differ", b"Bahn\nAuto\n\n", FIRST_GREATER, 1),
    ("small letters above capitals", b"apfel\nBirne\n\n", FIRST_GREATER, 1),
    ("umlaut below the terminator", b"a\xf6\na\n\n", SECOND_GREATER, 2),
    ("two words on one line", b"Haus Hand\n\n", FIRST_GREATER, 3),
    ("text behind the second word", b"Haus\nHand und mehr\n\n", FIRST_GREATER, 3),
    ("white space and empty lines before words", b"\n \t\n  Haus\n\n\tHand\n\n", FIRST_GREATER, 3),
    ("CR LF line ends", b"Haus\r\nHand\r\n\r\n", FIRST_GREATER, 3),
    # From a file, one raw read of 64 KiB takes it all, its first carriage return far in.
    ("CR LF line ends behind 60,000 blanks", b" " * 60_000 + b"Haus\r\nHand\r\n\r\n", FIRST_GREATER, 3),
    ("a lone CR inside a word", b"ab\rcd\nabcd\n\n", IDENTICAL, None),
    ("empty input", b"", IDENTICAL, None),
    ("Ctrl-Z before the first word", b"\x1aHaus\nHand\n\n", IDENTICAL, None),
    ("input ends after the first word", b"Haus", FIRST_GREATER, 1),
    ("input ends after a first word beginning with 0xF6", b"\xf6l\n", SECOND_GREATER, 1),
    ("Ctrl-Z after the first word", b"Haus\n\x1aHand\n\n", FIRST_GREATER, 1),
    ("no final Return: input ends", b"Haus\nHand\n", FIRST_GREATER, 3),
    ("19 bytes are held whole", b"x" * 18 + b"b\n" + b"x" * 18 + b"a\n\n", FIRST_GREATER, 19),
    ("long words keep their first 19 bytes", b"x" * 25 + b"a\n" + b"x" * 19 + b"b\n\n", IDENTICAL, None),
    ("a long first word does not spill into the second", b"x" * 40 + b"\ny\n\n", SECOND_GREATER, 1),
    ("a long closing line", b"Haus\nHand " + b"z" * 100 + b"\n" + b"w" * 100 + b"\n", FIRST_GREATER, 3),
]
