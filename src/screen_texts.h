// SPDX-License-Identifier: MIT
#pragma once

// The dialogue's screen texts, in the order it writes them. They are Latin-1
// bytes: 0xF6 is o umlaut, 0xFC is u umlaut; a hex escape runs on through hex
// digits, hence the split literal. "\n" is a line end.

inline constexpr char title[] = "Stringvergleichsprogramm (mit Pointer (-Korvuna))\n";
inline constexpr char underline[] = "-------------------------------------------------\n";
inline constexpr char gap[] = "\n\n";
inline constexpr char first_prompt[] = "Erstes Wort eingeben: ";
inline constexpr char second_prompt[] = "\nZweites Wort eingeben: ";
inline constexpr char verdict_first_greater[] = "\nString 1 ist gr\xF6sser (ASCII-Wert des Zeichens)";
inline constexpr char verdict_second_greater[] = "\nString 2 ist gr\xF6sser (ASCII-Wert des Zeichens)";
inline constexpr char verdict_identical[] = "\nBeide Strings sind identisch";
// %d stands for the position.
inline constexpr char position_line[] = "\nAb dem %d. Zeichen sind die Strings unterschiedlich";
inline constexpr char closing_prompt[] = "\n\nZum beenden Return dr\xFC"
                                         "cken...";
