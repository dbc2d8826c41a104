// Soundex codes, name making and wildcard matching: byte
// functions like the classic ones, except that the wildcard "?" matches
// one whole UTF-8 character.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

// soundex(s) (nara 0) and soundex_nara(s) (nara 1): a letter and three
// digits, or the empty text when s holds no ASCII letter.
strval bif_soundex(int k, strval s, int nara);
// strtoname(s, p): a name of at most 32 bytes; p != 0 (a missing p too)
// puts "_" before a leading digit.
strval bif_strtoname(int k, strval s, double p);
// strmatch(s, pattern): 1 or 0.
double bif_match(strval s, strval pattern);

// The wildcard match of data against pattern: "*" any run of bytes, "?"
// one character (a valid UTF-8 sequence, else one byte), "\" before "*",
// "?" or "\" that character itself; case-sensitive. A pattern equal to the
// data matches whatever its escapes say.
bool wildcard_match_value(const char *data, int64_t data_len, const char *pattern, int64_t pattern_len);
// The same over NUL-terminated texts (the lengths bound them; negative:
// up to the NUL), for the name patterns of other commands.
bool ustr_wildcard_match(const char *text, int64_t text_len, const char *pattern, int64_t pattern_len);
