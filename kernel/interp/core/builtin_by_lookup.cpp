// The table of byable built-in commands with their minimum abbreviations;
// a minimum of 0 means the whole name only. Words beginning with "t" meet
// tabdisp before tabulate, as the table is searched in order.
#include "kernel/interp/core/builtin_by_lookup.h"

#include <cstring>

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/interp_state.h"

namespace {

struct by_word {
    const char *name;
    int min;
};

const by_word by_words[] = {
    {"_anova10", 7}, {"_clogit", 4},    {"_cnreg", 6},     {"_logit", 6},   {"_manova10", 0},
    {"_mlogit", 7},  {"_ologit", 7},    {"_oprobit", 8},   {"_probit", 7},  {"_regress", 8},
    {"_tobit", 6},   {"assert", 2},     {"correlate", 3},  {"count", 3},    {"cox", 3},
    {"clist", 2},    {"drop", 4},       {"factor_cmd8", 0}, {"fft", 3},     {"flist", 2},
    {"generate", 1}, {"graph", 2},      {"inspect", 3},    {"keep", 4},     {"list", 1},
    {"oneway", 2},   {"plot", 2},       {"replace", 7},    {"summarize", 2}, {"tabdisp", 4},
    {"tabulate", 2},
};

}  // namespace

const char *builtin_unabbrev(const char *name)
{
    const cmd_entry *e = cmd_match_entry(name, false);
    return e ? e->word : nullptr;
}

const char *builtin_by_lookup_word(const char *word)
{
    for (const by_word &w : by_words) {
        const int min = w.min ? w.min : static_cast<int>(std::strlen(w.name));
        if (!cmd_abbrev_match(word, w.name, min)) continue;
        if (std::strcmp(w.name, "graph") == 0 && interp.version >= 800) return nullptr;
        return w.name;
    }
    return nullptr;
}

const char *builtin_by_lookup() { return builtin_by_lookup_word(interp.command_word); }
