// Stripping characters from the ends of a text.
#include "kernel/interp/core/text_trim.h"

#include <cstring>

// Searches for the first or last character outside the set and cuts the text there. The view
// functions do this work on the caller's memory and must not outlive it; text_trim and
// text_trim_right copy the result into a new string, and the remaining functions edit the caller's
// text directly.
std::string_view text_trim_left_view(std::string_view s, const char *set)
{
    const size_t a = s.find_first_not_of(set);
    // The npos test has to come first, since substr with a start beyond the end throws.
    return a == std::string_view::npos ? std::string_view() : s.substr(a);
}

std::string_view text_trim_right_view(std::string_view s, const char *set)
{
    const size_t b = s.find_last_not_of(set);
    return b == std::string_view::npos ? std::string_view() : s.substr(0, b + 1);
}

std::string_view text_trim_view(std::string_view s, const char *set)
{
    return text_trim_right_view(text_trim_left_view(s, set), set);
}

std::string text_trim(std::string_view s, const char *set) { return std::string(text_trim_view(s, set)); }

std::string text_trim_right(std::string_view s, const char *set) { return std::string(text_trim_right_view(s, set)); }

void text_trim_right_unless_all(std::string &s, const char *set)
{
    const size_t b = s.find_last_not_of(set);
    if (b != std::string::npos) s.resize(b + 1);
}

void text_trim_unless_all(std::string &s, const char *set)
{
    const size_t a = s.find_first_not_of(set);
    if (a == std::string::npos) return;
    s.erase(0, a);
    // A kept character is now at the front, so this call cannot meet the all-stripped case: "  a "
    // becomes "a " and then "a".
    text_trim_right_unless_all(s, set);
}

// Leading blanks are passed first, so that a text of blanks alone is not
// written to at all.
char *text_trim_blanks(char *text)
{
    while (*text == ' ') ++text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    return text;
}
