// Variable lists rewritten in range notation over small datasets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/vars/varlist_compact.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// A dataset of one observation holding the named variables, in order.
dsa_store *dataset_of(const std::vector<const char *> &names)
{
    dsa_store *s = test_dataset_start(1);
    if (!s) return nullptr;
    for (const char *n : names)
        if (dsa_add_var(s, ST_DOUBLE, n, "%9.0g") != 0) return nullptr;
    dsa_mirror_load(s);
    return s;
}

std::string compact(std::string text)
{
    text.push_back('\0');
    varlist_compact(text.data());
    return std::string(text.c_str());
}

TEST(VarlistCompact, RunsOfThreeOrMoreBecomeRanges)
{
    ASSERT_NE(dataset_of({"v1", "v2", "v3", "v4", "v5", "v6"}), nullptr);
    const struct {
        const char *in, *out;
    } cases[] = {
        {"v1 v2 v3 v5", "v1-v3 v5"},
        {"v1 v2", "v1 v2"},
        {"v3 v2 v1", "v3 v2 v1"},
        {"v1 v2 v3 v4 v5 v6", "v1-v6"},
        {"v1 v2 v3 v5 v6", "v1-v3 v5 v6"},
        {"v2 v3 v4 v1 v5 v6", "v2-v4 v1 v5 v6"},
        {"v1 v2 v3 v2 v3 v4", "v1-v3 v2-v4"},
        {"  v1,v2;v3   v5  ", "v1-v3 v5"},
        {"v1-v3 v4", "v1 v3 v4"},       // "-" separates: ranges are not expanded
        {"v4", "v4"},
        {"v1 v1 v1", "v1 v1 v1"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compact(c.in), c.out) << c.in;
}

TEST(VarlistCompact, EstimationSampleDoesNotBreakARun)
{
    ASSERT_NE(dataset_of({"a", "(e)", "b", "c", "d"}), nullptr);
    EXPECT_EQ(compact("a b c"), "a-c");
    EXPECT_EQ(compact("b c d"), "b-d");
    EXPECT_EQ(compact("a b d"), "a b d");
}

// A word that names no variable leaves the whole list as given, so that a
// keep or drop built from it never loses the names after that word.
TEST(VarlistCompact, UnknownWordKeepsTheText)
{
    ASSERT_NE(dataset_of({"v1", "v2", "v3"}), nullptr);
    EXPECT_EQ(compact("v1 nosuch v2"), "v1 nosuch v2");
    EXPECT_EQ(compact("v1 v2 v3 V1"), "v1 v2 v3 V1");   // names are exact
    EXPECT_EQ(compact(std::string(200, 'v')), std::string(200, 'v'));
}

}  // namespace
