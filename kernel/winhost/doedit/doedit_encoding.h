// The do-file editor's text conversions: whether bytes are well-formed
// UTF-8, and bytes of another encoding converted to UTF-8.
#pragma once
#include <cstdint>

// True when every character of text[0, length) is well-formed UTF-8 (no
// overlong forms, no encoded surrogates, nothing above U+10FFFF, no cut
// sequence). An empty text is valid.
bool doedit_is_valid_utf8(const char *text, int64_t length);

// The bytes (length -1: up to their NUL) converted from the named encoding
// into a new NUL-terminated UTF-8 text, sized from the converter's own
// count so that nothing is ever cut; its length in *out_length when given.
// Null when the encoding is unknown, the conversion fails or gives no text,
// or no memory is left. The caller frees the text with free().
char *doedit_convert_to_utf8(const char *bytes, int64_t length, int64_t *out_length, const char *encoding);
