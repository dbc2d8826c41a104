// Balancing multipliers, empty-cell multipliers and the indicator of a
// fixed combination over stripes built through the stripe interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

constexpr double MISS = MS_MISSING;

const ms_fterm *factor(const ms_stripe *ms, const char *name)
{
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (term->type == MS_TT_factor && std::string(static_cast<const ms_fterm *>(term->rec)->name) == name)
            return static_cast<const ms_fterm *>(term->rec);
    }
    return nullptr;
}

class Balance : public ::testing::Test {
protected:
    void TearDown() override { ms_drop("B", 11, 0); }
    // a (2 levels), b (3 levels), a#b with cell 2.a#3.b never observed.
    ms_stripe *make()
    {
        ms_stripe *ms = test_stripe("B", 11,
                                    {"x", "1b.a", "2.a", "1b.b", "2.b", "3.b", "1b.a#1b.b", "1b.a#2.b", "1b.a#3.b",
                                     "2.a#1b.b", "2.a#2.b", "2.a#3.b", "_cons"});
        if (!ms) return nullptr;
        const double freq[] = {1, 6, 6, 4, 4, 4, 2, 2, 2, 2, 2, 0, 1};
        for (int i = 0; i < ms->nel; ++i) ms_fvinfo_set2(ms, i, freq[i]);
        ms->sumw = 12;
        return ms;
    }
    std::vector<double> fresh(const ms_stripe *ms) { return std::vector<double>(static_cast<size_t>(ms->nel), MISS); }
};

TEST_F(Balance, LevelsMarkEqualAndByFrequency)
{
    ms_stripe *ms = make();
    ASSERT_NE(ms, nullptr);
    balance_rec recs[2];
    recs[0].fterm = factor(ms, "a");
    recs[1].fterm = factor(ms, "b");
    struct row {
        int nrecs;
        int byfreq;
        std::vector<double> want;
    } rows[] = {
        // Both balanced: 1/2 and 1/3 for the factors, 1/6 for the cells.
        {2, 0, {1, .5, .5, 1. / 3, 1. / 3, 1. / 3, 1. / 6, 1. / 6, 1. / 6, 1. / 6, 1. / 6, 1. / 6, 1}},
        // Only a: the cells take 1/2, b stays 1.
        {1, 0, {1, .5, .5, 1, 1, 1, .5, .5, .5, .5, .5, .5, 1}},
        // By frequency: shares of the sample.
        {2, 1, {1, .5, .5, 1. / 3, 1. / 3, 1. / 3, 2. / 12, 2. / 12, 2. / 12, 2. / 12, 2. / 12, 0, 1}},
    };
    for (const row &r : rows) {
        std::vector<double> mult = fresh(ms);
        EXPECT_EQ(ms_fv_levels_mark(ms, ms->nel, recs, r.nrecs, r.byfreq, mult.data()), 0);
        for (int i = 0; i < ms->nel; ++i) EXPECT_NEAR(mult[i], r.want[i], 1e-15) << i << " nrecs " << r.nrecs;
    }
    // A fixed level: 1 at that level, 0 at the others; a value already
    // there is left alone.
    recs[0].fixed = 1;
    recs[0].fixed_level = 1;
    std::vector<double> mult = fresh(ms);
    mult[0] = 7;
    ms_fv_levels_mark(ms, ms->nel, recs, 1, 0, mult.data());
    EXPECT_EQ(mult[0], 7);
    EXPECT_EQ(mult[1], 0);
    EXPECT_EQ(mult[2], 1);
    EXPECT_EQ(mult[6], 0);
    EXPECT_EQ(mult[9], 1);
}

TEST_F(Balance, CellsSetupSkipsEmptyCells)
{
    ms_stripe *ms = make();
    ASSERT_NE(ms, nullptr);
    balance_rec recs[2];
    recs[0].fterm = factor(ms, "a");
    recs[1].fterm = factor(ms, "b");
    std::vector<double> mult = fresh(ms);
    int allempty = -1;
    ASSERT_EQ(margins_cells_setup(ms, ms->nel, recs, 2, 0, mult.data(), &allempty), 0);
    EXPECT_EQ(allempty, 0);
    // Five non-empty cells out of six: a level 1 holds 3, level 2 holds 2.
    EXPECT_NEAR(mult[1], 3. / 5, 1e-15);
    EXPECT_NEAR(mult[2], 2. / 5, 1e-15);
    EXPECT_NEAR(mult[5], 1. / 5, 1e-15);   // 3.b only with 1.a
    EXPECT_NEAR(mult[11], 0, 1e-15);       // the empty cell itself
    EXPECT_NEAR(mult[6], 1. / 5, 1e-15);
    EXPECT_EQ(mult[0], 1);
    EXPECT_EQ(mult[12], 1);
    // A factor without a rec is refused.
    mult = fresh(ms);
    EXPECT_EQ(margins_cells_setup(ms, ms->nel, recs, 1, 0, mult.data(), nullptr), 198);
    // Nine factors with byfreq are too many for one interaction.
    balance_rec many[9];
    for (balance_rec &r : many) r.fterm = recs[0].fterm;
    EXPECT_EQ(margins_cells_setup(ms, ms->nel, many, 9, 1, mult.data(), nullptr), 322);
}

TEST_F(Balance, CellsSetupAllEmpty)
{
    ms_stripe *ms = test_stripe("B", 11, {"1b.a", "2.a"});
    ASSERT_NE(ms, nullptr);
    ms_fvinfo_set2(ms, 0, 0);
    ms_fvinfo_set2(ms, 1, 0);
    balance_rec rec;
    rec.fterm = factor(ms, "a");
    std::vector<double> mult = fresh(ms);
    int allempty = 0;
    ASSERT_EQ(margins_cells_setup(ms, ms->nel, &rec, 1, 0, mult.data(), &allempty), 0);
    EXPECT_EQ(allempty, 1);
    EXPECT_EQ(mult[0], 0);
    EXPECT_EQ(mult[1], 0);
}

TEST_F(Balance, FixedCombinationIndicator)
{
    ms_stripe *ms = make();
    ASSERT_NE(ms, nullptr);
    balance_rec recs[2];
    recs[0].fterm = factor(ms, "a");
    recs[1].fterm = factor(ms, "b");
    recs[0].fixed = recs[1].fixed = 1;
    recs[0].fixed_level = 1;
    recs[1].fixed_level = 2;
    std::vector<double> mult = fresh(ms);
    int empty = 0;
    ASSERT_EQ(ms_fv_levels_mark2(ms, ms->nel, recs, 2, mult.data(), &empty), 0);
    const std::vector<double> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < ms->nel; ++i) EXPECT_EQ(mult[i], want[i]) << i;
    // The matching cell 2.a#3.b was never observed.
    EXPECT_EQ(empty, 1);
    // One fixed factor: its own level gets 1.
    mult = fresh(ms);
    ms_fv_levels_mark2(ms, ms->nel, recs, 1, mult.data(), &empty);
    EXPECT_EQ(mult[2], 1);
    EXPECT_EQ(mult[1], 0);
}

}  // namespace
