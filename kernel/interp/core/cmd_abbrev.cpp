// The minimum-abbreviation rule shared by the dispatcher and the
// subcommand and option parsers, and the lookup of a typed word in the
// command table under the current version and switches.
#include <cstring>

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/interp_state.h"

const cmd_entry *cmd_table = nullptr;
int cmd_table_size = 0;
const cmd_entry *cmd_skip_table = nullptr;
int cmd_skip_table_size = 0;
const cmd_entry *cmd_exact_table = nullptr;
int cmd_exact_table_size = 0;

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

namespace {

bool gate_open(cmd_gate gate)
{
    switch (gate) {
    case GATE_NONE: return true;
    case GATE_V800: return interp.version >= 800;
    case GATE_V600: return interp.version >= 600;
    case GATE_BELOW_V800: return interp.version < 800;
    case GATE_BELOW_V600: return interp.version < 600;
    case GATE_BELOW_V1200: return interp.version < 1200;
    case GATE_UPDATE_ORIDE: return dispatch_hook.update_oride_on && dispatch_hook.update_oride_on();
    }
    return false;
}

// "_" and the letters "a" to "x" have groups; other first characters
// (capitals, digits, "y", "z", punctuation) go straight to program lookup.
bool in_group(char c)
{
    return c == '_' || (c >= 'a' && c <= 'x');
}

}  // namespace

const cmd_entry *cmd_match_entry(const char *word, bool built_only)
{
    if (!in_group(word[0])) {
        for (int i = 0; i < cmd_exact_table_size; ++i)
            if (std::strcmp(word, cmd_exact_table[i].word) == 0)
                return &cmd_exact_table[i];
        return nullptr;
    }
    for (int i = 0; i < cmd_table_size; ++i) {
        const cmd_entry *e = &cmd_table[i];
        if (e->word[0] != word[0] || (built_only && !e->handler) || !gate_open(e->gate))
            continue;
        if (cmd_abbrev_match(word, e->word, e->min))
            return e;
    }
    return nullptr;
}

const cmd_entry *cmd_find_entry(const char *word)
{
    return cmd_match_entry(word, true);
}

const cmd_entry *cmd_find_skip_entry(const char *word)
{
    for (int i = 0; i < cmd_skip_table_size; ++i) {
        const cmd_entry *s = &cmd_skip_table[i];
        int min = s->min;
        if (std::strcmp(s->word, "quietly") == 0)
            min = interp.version >= 800 ? 1 : 3;
        if (!cmd_abbrev_match(word, s->word, min))
            continue;
        // The handler is that of the same word in the command table.
        for (int j = 0; j < cmd_table_size; ++j) {
            const cmd_entry *e = &cmd_table[j];
            if (std::strcmp(e->word, s->word) == 0)
                return e->handler ? e : nullptr;
        }
        return nullptr;
    }
    return nullptr;
}
