// The minimum-abbreviation rule shared by the dispatcher and the
// subcommand and option parsers.
#include <cstring>

#include "kernel/interp/core/cmd_dispatch.h"

int cmd_abbrev_match(const char *typed, const char *name, int min)
{
    if (typed[0] != name[0] || typed[0] == '\0')
        return 0;
    size_t n = std::strlen(typed);
    if (n > std::strlen(name) || (int)n < min)
        return 0;
    return std::strncmp(typed, name, n) == 0;
}

int cmd_abbrev_match_nocase(const char *typed, const char *name, int min)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; };
    if (typed[0] == '\0' || lower(typed[0]) != lower(name[0]))
        return 0;
    size_t n = std::strlen(typed);
    if (n > std::strlen(name) || (int)n < min)
        return 0;
    for (size_t i = 0; i < n; ++i)
        if (lower(typed[i]) != lower(name[i]))
            return 0;
    return 1;
}
