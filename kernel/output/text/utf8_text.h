// UTF-8 text layer: plain functions that walk UTF-8 text by one fixed
// decoding rule, so that every caller sees the same characters in the same
// bytes. A text is a byte pointer and a length; a negative length means "up
// to the first NUL". An invalid byte sequence counts as one character one
// column wide. Byte offsets and character indexes are 0-based unless said
// otherwise. No function prints, keeps state or allocates, except
// ustr_fix_invalid_new.
#pragma once
#include <cstdint>

// --- counting and decoding ---

// Number of valid characters; *invalid (may be null) receives the number of
// invalid sequences.
int64_t ustr_count_chars(const char *s, int64_t len, int64_t *invalid);
// Valid characters plus invalid sequences; -1 for null.
int64_t ustr_len(const char *s, int64_t len);
// Sum of display widths; with escaped_nul set U+0000 takes two columns.
int64_t ustr_display_width(const char *s, int64_t len, int escaped_nul);
// Reads the first character: 0 with its code point and byte count; -1 with
// code point -1 and count 1 for an invalid sequence; -1 with count 0 (code
// point untouched) for null or an empty text.
int ustr_next_char(const char *s, int64_t len, int32_t *cp, int *nbytes);
// Byte count of the first character of a NUL-terminated text (the span of an
// invalid sequence); -1 for null.
int ustr_char_len(const char *s);
// 1 letter, 0 not a letter or empty, -1 invalid sequence or null.
int ustr_starts_with_letter(const char *s, int64_t len);
// Code point of character k (U+FFFD for an invalid sequence); see the
// source for k equal to the number of characters.
int32_t ustr_char_at(const char *s, int64_t len, int64_t k);

// --- byte positions ---

int64_t ustr_char_offset(const char *s, int64_t len, int64_t k);
int64_t ustr_byte_pos(const char *s, int64_t p, int64_t len);
int64_t ustr_char_end(const char *s, int64_t p, int64_t len);
int64_t ustr_left_adjust(const char *s, int64_t p, int64_t len);
// Byte length of the longest start of the text that holds at most n bytes
// and ends on a whole character (an invalid sequence is whole on its own).
int64_t ustr_whole_prefix(const char *s, int64_t len, int64_t n);
// Byte offset of the longest end of the text that holds at most n bytes and
// begins on a whole character.
int64_t ustr_whole_suffix(const char *s, int64_t len, int64_t n);

// --- display columns (counted from 1) ---

int64_t ustr_char_at_column(const char *s, int64_t c);
int64_t ustr_bytes_for_columns(const char *s, int64_t len, int64_t n, int escaped_nul);
int64_t ustr_end_of_first_cols(const char *s, int64_t len, int64_t n);
int64_t ustr_start_of_last_cols(const char *s, int64_t len, int64_t n);
int64_t ustr_col_last_byte(const char *s, int64_t c);
int64_t ustr_col_char_start(const char *s, int64_t c);
// Pads a NUL-terminated text with blanks to w columns: before it for side 1,
// after it otherwise. 0, or -1 when the result does not fit.
int ustr_pad_columns(const char *s, int64_t w, char *out, int64_t size, int side);
// Shortens a text wider than w columns to head, marker byte, tail.
int ustr_cut_columns(const char *s, int64_t len, char *out, int64_t size, int64_t w, char marker);

// --- white space ---

int64_t ustr_ltrim_pos(const char *s, int64_t len);
int64_t ustr_rtrim_len(const char *s, int64_t len);

// --- repair of invalid sequences ---

// Writes the replacement for invalid sequences (at most 3 bytes and a NUL)
// into out; returns its byte length.
int ustr_replacement_char(const char *repl, char out[4]);
int64_t ustr_fix_invalid(const char *s, int64_t len, char *out, int64_t size, const char *repl);
// The repaired text, newly allocated (free with xfree), or s itself when it
// holds no invalid sequence; null on failure. *out_len gets its length.
char *ustr_fix_invalid_new(const char *s, int64_t len, const char *repl, int64_t *out_len,
                           int64_t size_limit);
// Frees a buffer returned by ustr_fix_invalid_new; null is ignored.
void xfree(void *p);

// --- escapes and names ---

int ustr_escape_u(const char *s, int64_t len, int64_t first, char out[2048]);
int ustr_escape_range(const char *s, int64_t start, int64_t end, char *out, int64_t size,
                      int64_t *next, int64_t *width, int *kind);
int ustr_name_chars(const char *s, char *out);
int ustr_make_name(const char *s, char *out, int digit_prefix);
