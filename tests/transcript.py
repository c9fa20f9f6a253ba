# SPDX-License-Identifier: MIT
"""The dialogue's screen texts, and the transcript a run writes to a redirected
standard output: Latin-1 bytes, every line end widened to CR LF."""

TITLE = b"Stringvergleichsprogramm (mit Pointer (-Korvuna))\n"
UNDERLINE = b"-" * 49 + b"\n"
GAP = b"\n\n"
FIRST_PROMPT = b"Erstes Wort eingeben: "
SECOND_PROMPT = b"\nZweites Wort eingeben: "
VERDICTS = {
    1: b"\nString 1 ist gr\xf6sser (ASCII-Wert des Zeichens)",
    2: b"\nString 2 ist gr\xf6sser (ASCII-Wert des Zeichens)",
    3: b"\nBeide Strings sind identisch",
}
POSITION_LINE = b"\nAb dem %d. Zeichen sind die Strings unterschiedlich"
CLOSING_PROMPT = b"\n\nZum beenden Return dr\xfccken..."


def transcript(result, position=None):
    text = TITLE + UNDERLINE + GAP + FIRST_PROMPT + SECOND_PROMPT + VERDICTS[result]
    if result != 3:
        text += POSITION_LINE % position
    text += CLOSING_PROMPT
    return text.replace(b"\n", b"\r\n")
