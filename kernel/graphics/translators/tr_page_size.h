// The named page sizes of the PostScript and PDF outputs.
#pragma once
#include <cstdint>

enum : int32_t { TR_PAGE_LETTER = 0, TR_PAGE_LEGAL = 1, TR_PAGE_EXECUTIVE = 2, TR_PAGE_A4 = 3, TR_PAGE_CUSTOM = 4 };

// The word of a page-size code ("letter" ... "custom"), null outside 0-4.
const char *page_size_word(int32_t code);
// The dimensions of a named code in inches; false for custom or a bad code.
bool page_size_dims(int32_t code, double *width, double *height);

// Folds A-Z in text to lower case (in place) and matches it: "letter",
// "legal", "exec" to "executive", "a4", "custom". On a match stores the code
// and, except for custom, the width and height; 0. Otherwise prints
// pagesize "<text>" invalid and returns 198, changing nothing.
int page_size_parse(char *text, int32_t *code, double *width, double *height);
