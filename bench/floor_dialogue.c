// SPDX-License-Identifier: MIT
/* The floor the benchmark measures against: the same dialogue in C on raw
 * system calls, with no text-mode rules, for input of one read and output
 * of one write. Not the program: only its cost is of interest. */

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static const char *skip_blanks(const char *at, const char *end)
{
    while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
        ++at;
    return at;
}

static const char *take_word(const char *at, const char *end, char *word)
{
    int length = 0;
    at = skip_blanks(at, end);
    while (at < end && !(*at == ' ' || (*at >= '\t' && *at <= '\r'))) {
        if (length < 19)
            word[length++] = *at;
        ++at;
    }
    word[length] = 0;
    return at;
}

static char *put(char *out, const char *text)
{
    size_t length = strlen(text);
    memcpy(out, text, length);
    return out + length;
}

int main(void)
{
    char input[4096], output[512], first[20], second[20];
    const char *first_cursor = first, *second_cursor = second;
    char *out = output;
    int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
        write(terminal, "\x1b[H\x1b[2J", 7);
        close(terminal);
    }
    (void)isatty(1);
    ssize_t got = read(0, input, sizeof input);
    const char *end = input + (got > 0 ? got : 0);
    take_word(take_word(input, end, first), end, second);

    while (*first_cursor == *second_cursor && *first_cursor != 0)
        ++first_cursor, ++second_cursor;
    out = put(out, "Stringvergleichsprogramm (mit Pointer (-Korvuna))\r\n"
                   "-------------------------------------------------\r\n\r\n\r\n"
                   "Erstes Wort eingeben: \r\nZweites Wort eingeben: ");
    if (*first_cursor == *second_cursor) {
        out = put(out, "\r\nBeide Strings sind identisch");
    } else {
        out = put(out, (signed char)*first_cursor > (signed char)*second_cursor
                           ? "\r\nString 1 ist gr\xf6sser (ASCII-Wert des Zeichens)"
                           : "\r\nString 2 ist gr\xf6sser (ASCII-Wert des Zeichens)");
        int position = (int)(first_cursor - first) + 1;
        out = put(out, "\r\nAb dem ");
        if (position >= 10)
            *out++ = (char)('0' + position / 10);
        *out++ = (char)('0' + position % 10);
        out = put(out, ". Zeichen sind die Strings unterschiedlich");
    }
    out = put(out, "\r\n\r\nZum beenden Return dr\xfc" "cken...");
    write(1, output, (size_t)(out - output));
    return 0;
}
