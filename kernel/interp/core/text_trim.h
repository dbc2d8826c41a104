// Stripping characters from the ends of a text: blanks by default, or any
// other set (blanks and tabs, all white space) where a caller needs it.
#pragma once
#include <string>
#include <string_view>

constexpr const char *TEXT_BLANKS = " ";
constexpr const char *TEXT_BLANKS_TABS = " \t";
constexpr const char *TEXT_WHITE = " \t\r\n";

// The part of s without the characters of set at its start, at its end,
// or at both; a view into s (empty when s holds only such characters).
std::string_view text_trim_left_view(std::string_view s, const char *set = TEXT_BLANKS);
std::string_view text_trim_right_view(std::string_view s, const char *set = TEXT_BLANKS);
std::string_view text_trim_view(std::string_view s, const char *set = TEXT_BLANKS);

// The same as a new string.
std::string text_trim(std::string_view s, const char *set = TEXT_BLANKS);
std::string text_trim_right(std::string_view s, const char *set = TEXT_BLANKS);

// In place: the characters of set stripped at the end, or at both ends,
// unless the text holds nothing else; then it is left as it is (for
// parsers where an argument of blanks alone differs from none).
void text_trim_right_unless_all(std::string &s, const char *set = TEXT_BLANKS);
void text_trim_unless_all(std::string &s, const char *set = TEXT_BLANKS);

// A NUL-terminated text in place: trailing blanks replaced by NULs; the
// result points past the leading blanks (the text itself does not move).
char *text_trim_blanks(char *text);
