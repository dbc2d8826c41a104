// The word-wrapping text cursor: cuts a text into lines of at most a given
// width, breaking between words. Table headers, the title of summarize's
// detailed report, describe and the piece macro function use it. Words are
// separated by the blank (byte 0x20) only; other white space belongs to a
// word. The cursor never changes the text: a line is the length bytes from
// start, which the caller copies out.
//
// Two measures of width: text_cursor_next_word counts bytes,
// text_cursor_next_word2 display columns (one per character, two from
// U+2E80 except U+FFFD). With hard breaks a word longer than the width is
// cut at the width (on a character boundary); without, it makes a line of
// its own however long. Either way a line holds at least one whole
// character, so that no part of the text is lost to a narrow width.
#pragma once
#include <cstdint>

struct text_cursor {
    const char *start;   // the current line inside the caller's text
    int32_t length;      // its bytes; 0 once the text is exhausted
};

// A cursor before the first line of text.
inline text_cursor text_cursor_new(const char *text) { return text_cursor{text, 0}; }

// Advances to the next line; returns its length (also left in the
// cursor), 0 when the text is exhausted or the width is below 1.
int32_t text_cursor_next_word(text_cursor *c, int64_t width, int hard);
int32_t text_cursor_next_word2(text_cursor *c, int64_t width, int hard);

// The n-th line (1-based) of text wrapped in bytes by text_cursor_next_word
// into out (room for the text's length and its NUL); "" when the text has
// fewer lines or n is below 1.
void text_wrap_words(char *out, int64_t n, int64_t width, const char *text, int hard);

// The number of lines of text wrapped in bytes with hard breaks; at least
// 1, also for an empty text.
int text_cursor_count_lines(const char *text, int64_t width);
