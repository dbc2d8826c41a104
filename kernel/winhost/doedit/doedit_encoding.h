// Text that is not UTF-8 in the do-file editor: where its UTF-8 stops, the
// encodings the editor offers for it, and the conversion into UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The row types of the two tables.
#include "include/korva/host/doedit.h"

// The twelve rows of the list offered right after a file is opened, in
// the order offered.
extern const doedit_open_encoding doedit_open_encodings[];
extern const int doedit_open_encoding_count;

// The rows of the table of Convert to UTF-8.
extern const doedit_encoding_row doedit_encoding_rows[];
extern const int doedit_encoding_row_count;

// The encodings the two dialogs start with: the last chosen after opening
// ("windows-1252" at start) and the last chosen for a conversion (empty
// until first needed). They live as long as the process.
extern std::string doedit_last_open_encoding;
extern std::string doedit_last_convert_encoding;

// The byte offset of the first invalid or incomplete UTF-8 sequence of the
// text, decoded character by character by the UTF-8 standard; -1 when the
// whole text is valid (an empty text is).
int64_t doedit_utf8_invalid_at(const char *text, size_t length);
// True when the whole text is well-formed UTF-8 (an empty text is).
inline bool doedit_is_valid_utf8(const char *text, int64_t length)
{
    return length <= 0 || doedit_utf8_invalid_at(text, (size_t)length) < 0;
}

// A new UTF-8 text made from length bytes of text in the named encoding
// (a negative length: up to the first zero byte). The output is sized from
// the converter's own count, so nothing is ever cut. True with the result
// in out; false (out empty) when the encoding is unknown, the converter
// fails or writes nothing.
bool doedit_convert_to_utf8(const char *text, int64_t length, const char *encoding, std::string &out);

// The open check is silenced: the window setting "DoNotPromptNoUTF8" of
// section "DoEditor" holds a non-zero number.
bool doedit_open_check_silenced();
// Ticks the silence: writes "1" (the box state as "%d").
void doedit_open_check_silence(int state);
