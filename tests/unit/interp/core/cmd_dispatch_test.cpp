// Command-table matching: minimum abbreviations, group order, gates and
// the words that go to program lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/interp/core/builtin_by_lookup.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"

namespace {

// Runs a check under a version and restores the state afterwards.
struct version_scope {
    int16_t saved;
    explicit version_scope(int16_t v) : saved(interp.version) { interp.version = v; }
    ~version_scope() { interp.version = saved; }
};

// The full name of the built-in a word stands for, under the gates in
// force: what the dispatcher, which, unabcmd and the by prefix all see.
const char *resolve(const char *word) { return builtin_unabbrev(word); }

TEST(CmdAbbrevMatch, PrefixOfAtLeastTheMinimum)
{
    struct Case {
        const char *typed, *name;
        int min, want;
    };
    const std::vector<Case> cases = {
        {"sum", "summarize", 2, 1},
        {"su", "summarize", 2, 1},
        {"s", "summarize", 2, 0},
        {"summarize", "summarize", 2, 1},
        {"summarizes", "summarize", 2, 0},
        {"sumx", "summarize", 2, 0},
        {"Sum", "summarize", 2, 0},
        {"", "summarize", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cmd_abbrev_match(c.typed, c.name, c.min), c.want) << c.typed << " / " << c.name;
    EXPECT_EQ(cmd_abbrev_match_nocase("SUM", "summarize", 2), 1);
    EXPECT_EQ(cmd_abbrev_match_nocase("Su", "summarize", 3), 0);
    EXPECT_EQ(cmd_abbrev_match_nocase("SUMX", "summarize", 2), 0);
}

// Every entry is reached by its shortest allowed form, and one letter
// shorter either refuses the word or resolves to an earlier entry of the
// group (the order decides), never to the entry itself.
TEST(CmdTable, ShortestFormReachesEachEntry)
{
    version_scope v(1510);
    uint8_t saved_oride = ksettings.update_oride;
    ksettings.update_oride = 1;
    std::set<std::string> seen;
    for (int i = 0; i < cmd_table_size; ++i) {
        const cmd_entry &e = cmd_table[i];
        ASSERT_GE(e.min, 1) << e.word;
        ASSERT_LE((size_t)e.min, std::strlen(e.word)) << e.word;
        EXPECT_TRUE(seen.insert(e.word).second) << "duplicate " << e.word;
        if (e.gate == GATE_BELOW_V800 || e.gate == GATE_BELOW_V600 || e.gate == GATE_BELOW_V1200)
            continue;  // checked under old versions below
        std::string shortest(e.word, e.min);
        const char *got = resolve(shortest.c_str());
        ASSERT_NE(got, nullptr) << shortest;
        // A shorter minimum earlier in the group may take the word first.
        if (std::strcmp(got, e.word) != 0) {
            const cmd_entry *first = cmd_match_entry(shortest.c_str(), false);
            EXPECT_LT(first - cmd_table, i) << shortest << " went to " << got;
            continue;
        }
        if (e.min > 1) {
            std::string shorter(e.word, e.min - 1);
            const char *below = resolve(shorter.c_str());
            EXPECT_TRUE(below == nullptr || std::strcmp(below, e.word) != 0) << shorter;
        }
        EXPECT_STREQ(resolve(e.word), e.word);
    }
    ksettings.update_oride = saved_oride;
}

TEST(CmdTable, WordsResolveAsDocumented)
{
    struct Case {
        int16_t version;
        const char *typed;
        const char *want;  // null: not built in, goes to program lookup
    };
    const std::vector<Case> cases = {
        {1510, "q", "query"},
        {1510, "qui", "quietly"},
        {1510, "qu", "query"},
        {1510, "g", "generate"},
        {1510, "gr", nullptr},
        {700, "gr", "graph"},
        {700, "gph", "gph"},
        {1510, "gph", nullptr},
        {1510, "_e", "_exact_msa"},
        {1510, "_est", "_estimates"},
        {700, "_est", nullptr},
        {700, "ereturn", nullptr},
        {1510, "ereturn", "ereturn"},
        {1510, "_xtz", "_xtzw"},
        {1510, "_xtzv", "_xtzv"},
        {1510, "e", "exit"},
        {1510, "ex", "exit"},
        {1510, "ed", "edit"},
        {1510, "l", "list"},
        {1510, "u", "use"},
        {1510, "di", "display"},
        {1510, "d", nullptr},
        {1510, "Summarize", nullptr},
        {1510, "Global", nullptr},
        {1510, "summarize", "summarize"},
        {1100, "rename", "rename"},
        {1200, "rename", nullptr},
        {1510, "ren", nullptr},
        {500, "predict", "predict"},
        {600, "predict", nullptr},
        {500, "cp", nullptr},
        {600, "cp", "cp"},
        {500, "numlist", nullptr},
        {1510, "gl", "global"},
        {1510, "g", "generate"},
        {1510, "loc", "local"},
        {1510, "lo", "lookup"},
        {1510, "ma", "macro"},
        {1510, "err", "error"},
        {1510, "er", nullptr},
        {1510, "c_local", "c_local"},
        {1510, "c_loca", nullptr},
        {1510, "yes", nullptr},
        {1510, "zap", nullptr},
        {1510, "9x", nullptr},
        {1510, "_dsasys", nullptr},
    };
    for (const auto &c : cases) {
        version_scope v(c.version);
        const char *got = resolve(c.typed);
        if (c.want)
            EXPECT_STREQ(got, c.want) << c.typed << " under " << c.version;
        else
            EXPECT_EQ(got, nullptr) << c.typed << " under " << c.version << " gave " << got;
    }
}

TEST(CmdTable, InternalEntriesOpenWithTheUpdateSwitch)
{
    uint8_t saved = ksettings.update_oride;
    for (const char *w : {"_dsasys", "_datatest", "__rmall"}) {
        ksettings.update_oride = 0;
        EXPECT_EQ(resolve(w), nullptr) << w;
        ksettings.update_oride = 1;
        EXPECT_STREQ(resolve(w), w);
    }
    ksettings.update_oride = saved;
}

TEST(CmdTable, SkipModeKnowsOnlyBlockWords)
{
    // Entries whose handler is not built are absent in skip mode too, so
    // the check is on the words the skip table lists.
    struct Case {
        int16_t version;
        const char *typed;
        const char *want;
    };
    const std::vector<Case> cases = {
        {1510, "q", "quietly"},
        {700, "q", nullptr},
        {700, "qui", "quietly"},
        {1510, "if", "if"},
        {1510, "forv", "forvalues"},
        {1510, "fore", nullptr},
        {1510, "display", nullptr},
        {1510, "k", "k"},
        {1510, "kavu", "kavu"},
        {1510, "n", "noisily"},
    };
    for (const auto &c : cases) {
        version_scope v(c.version);
        const cmd_entry *hit = nullptr;
        for (int i = 0; i < cmd_skip_table_size; ++i) {
            const cmd_entry &s = cmd_skip_table[i];
            int min = std::strcmp(s.word, "quietly") == 0 ? (interp.version >= 800 ? 1 : 3) : s.min;
            if (cmd_abbrev_match(c.typed, s.word, min)) {
                hit = &s;
                break;
            }
        }
        if (c.want)
            EXPECT_STREQ(hit ? hit->word : nullptr, c.want) << c.typed;
        else
            EXPECT_EQ(hit, nullptr) << c.typed;
    }
}

TEST(CmdTable, UnbuiltHandlersAreSkipped)
{
    // The table lists every word; dispatch only finds the built ones.
    for (int i = 0; i < cmd_table_size; ++i) {
        const cmd_entry &e = cmd_table[i];
        const cmd_entry *found = cmd_find_entry(e.word);
        if (!e.handler)
            EXPECT_TRUE(found == nullptr || found->handler != nullptr) << e.word;
        else if (e.gate == GATE_NONE)
            EXPECT_EQ(found, &e) << e.word;
    }
}

}  // namespace
