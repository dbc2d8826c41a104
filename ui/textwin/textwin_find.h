// The search behind the Find bar: a collation-based string search (ICU's
// usearch for the interface locale; case ignored unless match case is on)
// over UTF-8 texts, and the walk over a text window's lines that selects
// the next or previous match, wrapping at the ends.
#pragma once
#include <cstdint>

#include "ui/textwin/textwin_record.h"

// Makes the search for a locale; 0, or -1 when the locale or the search
// cannot be had.
int uni_search_set_locale(const char *locale);
// Prepares a search for a pattern (UTF-8): 0, or -1.
int uni_search_set_options(const char *pattern, const char *locale, int match_case);
// Sets the searched text.
void uni_search_set_text(const char *text);
// The first (or, for uni_search_last, the last) match in a UTF-8 text of
// length bytes: 0 with its byte offset and byte length, -1 when none.
int uni_search_next(const char *text, int32_t length, int32_t *pos, int32_t *len);
int uni_search_last(const char *text, int32_t length, int32_t *pos, int32_t *len);
// Byte offset in UTF-8 of a UTF-16 offset (units beyond U+FFFF count two).
int32_t uni_utf16_to_byte(const char *text, int32_t length, int32_t units);

// Searches: direction 0 next, 1 previous, 2 again from the current match.
// Returns 1 when a match was selected, 0 when nothing matched (the
// not-found flag is then set and the selection hidden; the caller beeps
// and repaints), -1 when no search could be made.
int textwin_find_text(const char *find_text, int direction, int match_case, textwin *w);
// The search from the other end after a walk found nothing.
bool textwin_find_wrap(const char *find_text, bool forwards, int match_case, textwin *w, int32_t start_line);
// The scroll-bar position that shows the selection's anchor on the last
// row, or -1 when it is in view already.
int32_t textwin_scroll_to_selection(const textwin *w);
