// Factor-variable lists over a sample: the value rule of design columns,
// the level pass and its bases, the cells of interactions with their base
// cells, names of columns and texts of terms, the storage types of column
// temporaries, the syntax bridge, the means pass on several threads and
// compensated summation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "tests/unit/matrix/fv_test_util.h"

namespace {

// The system missing value. It is an ordinary finite double, so it compares equal to itself,
// unlike a NaN.
constexpr double MISS = 0x1p1023;
// The argument picks the missing code: 0 is the plain missing value, 1 is .a, 2 is .b.
double miss(int k) { return missing_double(k); }
// Compares representations instead of values, so that 0 and -0 count as different and a NaN could
// match itself.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Fixture for lists that are parsed, given their levels and laid out as columns over a small
// dataset. It saves the global settings that tests change and puts them back, so a test may set
// maxvar, emptycells or the thread count without cleaning up. The helpers read ctx.fvlist, which
// each parse replaces, so pointers taken from factor or iterm belong to the latest parse.
class FvDesign : public FvTest {
protected:
    void SetUp() override
    {
        FvTest::SetUp();
        saved_emptycells = perm_settings.emptycells;
        saved_fvtrack = perm_settings.fvtrack;
        saved_maxvar = ksettings.maxvar;
        saved_procs = par_processors();
        // The lag operators get the range 1 to 6 to read from; obs widens its end when the dataset
        // grows.
        syntax_module.lag_first = 1;
        syntax_module.lag_last = 6;
    }
    void TearDown() override
    {
        // The settings go back before the base class tears down, and they do so after a failed
        // assertion too.
        perm_settings.emptycells = saved_emptycells;
        perm_settings.fvtrack = saved_fvtrack;
        ksettings.maxvar = saved_maxvar;
        par_set_processors(saved_procs);
        FvTest::TearDown();
    }
    int var(const char *name) { return varname_find_exact(name); }
    // Gives the dataset n observations.
    void obs(int64_t n)
    {
        // The store's count is one above the number of observations, so 7 means six. Only missing
        // observations are added; asking for fewer than exist fails the last check.
        const int64_t have = static_cast<int64_t>(s->_No_ > 0 ? s->_No_ - 1 : 0);
        if (n > have) ASSERT_EQ(dsa_add_obs(s, n - have, 1), 0);
        // The mirror has to be reloaded before its N can show the new observations.
        dsa_mirror_load(s);
        syntax_module.lag_last = n;
        ASSERT_EQ(static_cast<int64_t>(dsa_sys.mirror.N), n);
    }
    void put(const char *name, const std::vector<double> &values)
    {
        // Writes from observation 1 in the variable's own storage type. A list shorter than the
        // dataset leaves the later observations as they were.
        const int v = var(name);
        for (size_t i = 0; i < values.size(); ++i) dsa_put_number(s, v, i + 1, s->typ[v - 1], values[i]);
    }
    // Parses text, settles its levels over every observation and lays out
    // its columns; the code of the first failing step.
    int expand(const std::string &text, bool default_base = true)
    {
        int rc = parse(text);
        if (rc) return rc;
        // The sample bounds are set by hand to the whole dataset, because no marker runs between
        // the parse and the level pass.
        ctx.first = 1;
        ctx.last = static_cast<int64_t>(dsa_sys.mirror.N);
        err_capture cap;
        // The levels come first, as the column layout in fvlist_finish depends on how many there
        // are. With default_base false, a variable without a base of its own gets none.
        rc = fvlist_build_levels(&ctx, ctx.fvlist, default_base);
        if (rc == 0) rc = fvlist_finish(ctx.fvlist);
        msg = cap.text();
        return rc;
    }
    std::string columns()
    {
        std::string out;
        // The range from 0 to -1 covers the list to its end.
        EXPECT_EQ(fvlist_text_range(ctx.fvlist, &out, 0, -1), 0);
        return out;
    }
    std::string terms()
    {
        std::string out;
        EXPECT_EQ(fvlist_terms_text(ctx.fvlist, &out, 0, -1), 0);
        return out;
    }
    fvlist *fv() { return ctx.fvlist; }
    // The record is cast without looking at the term's kind, so the caller must know that the term
    // is a factor; iterm needs an interaction in the same way.
    fv_fvar *factor(int term) { return static_cast<fv_fvar *>(fv()->terms[term]->record); }
    fv_iterm *iterm(int term) { return static_cast<fv_iterm *>(fv()->terms[term]->record); }
    double value(int j, int64_t obs) { return fvlist_column_value(fv(), j, obs); }

    uint8_t saved_emptycells = 1, saved_fvtrack = 1;
    int32_t saved_maxvar = 5000, saved_procs = 1;
};

// ---- the value rule ------------------------------------------------------------------

TEST_F(FvDesign, ValueRuleOfColumns)
{
    // Observation 3 has no g, observation 2 has .a in x, and observation 5 has a huge x, so each
    // source of a missing or large cell sits in its own row.
    put("g", {1, 2, miss(1), 2, 2, 1});
    put("a", {1, 1, 1, 2, 2, 1});
    put("x", {10, miss(1), 3, 4, 1e300, 2});
    ASSERT_EQ(expand("c.x i.a g#c.x g#a i.g"), 0) << msg;
    // The cells at the bases of terms in the list are base cells.
    ASSERT_EQ(columns(), "x 1b.a 2.a 1b.g#co.x 2.g#c.x 1b.g#1b.a 1b.g#2o.a 2o.g#1b.a 2.g#2.a 1b.g 2.g") << msg;
    // Observation 4 now holds g = 2.5.
    put("g", {1, 2, miss(1), 2.5, 2, 1});
    // Columns count from 0, observations from 1. The value 2.5 is written after the levels are
    // settled, because the level pass refuses noninteger values. At observation 4, with a = 2 and
    // x = 4, column 8 (2.g#2.a) truncates g to 2 and gives 1, column 4 gives x = 4, and column 10
    // (2.g) gives 0.
    struct {
        int col;
        int64_t obs;
        double want;
    } cases[] = {
        {0, 1, 10},          {0, 2, miss(1)},     // .a stays .a in c.x
        {2, 3, 0},           {2, 4, 1},           // i.a: plain indicators
        {3, 3, MISS},        {4, 3, MISS},        // g = .a: sysmiss in every cell of g#c.x
        {3, 2, MISS},                              // x = .a: sysmiss even where g is off the cell
        {3, 5, 0},                                 // huge x where g is not at the cell's level
        {4, 5, 1e300},       {4, 2, MISS},
        {4, 4, 4},                                 // g = 2.5 is cell level 2 (truncated)
        {8, 4, 1},           {6, 4, 0},           {7, 4, 0},
        {5, 1, 0},                                 // the base cell is omitted: 0
        {10, 4, 0},          {10, 2, 1},          // i.g compares exactly: 2.5 is no level
        {10, 3, MISS},       {9, 3, MISS},        // g = .a: sysmiss, not .a
        {0, 0, MISS},        {0, 7, MISS},        {99, 1, MISS},   // outside the list
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same_bits(value(c.col, c.obs), c.want))
            << "column " << c.col << " obs " << c.obs << " gave " << value(c.col, c.obs);
}

TEST_F(FvDesign, ConstantOmittedAndKeptColumns)
{
    put("x", {1, 2, 3, 4, 5, 6});
    put("a", {1, 2, 1, 2, 1, 2});
    ASSERT_EQ(parse("x i.a"), 0);
    ctx.first = 1, ctx.last = 6;
    // The constant put in front by hand: variable 0.
    fv_term *t = nullptr;
    // Variable number 0 stands for the constant, which has no data behind it. It is column 3 here,
    // after x, 1b.a and 2.a.
    ASSERT_EQ(fvlist_add_plain_term(fv(), &t, "_cons", 0, nullptr, false, false), 0);
    ASSERT_EQ(fvlist_build_levels(&ctx, fv(), true), 0);
    ASSERT_EQ(fvlist_finish(fv()), 0);
    ASSERT_EQ(fv()->n_ivars, 4);
    for (int64_t o = 1; o <= 6; ++o) EXPECT_EQ(value(3, o), 1);
    fv()->ivars[3]->omitted = 1;
    // With this flag set, omitted factor columns are read as if they were kept: at observation 1 a
    // is 1, so 1b.a gives 1 instead of 0. The constant does not follow the flag.
    fv()->ignore_omitted = 1;
    EXPECT_EQ(value(3, 2), 0);   // the omitted constant reads 0 whatever keep says
    EXPECT_EQ(value(1, 1), 1);   // the base level keeps its value with keep set
    fv()->ignore_omitted = 0;
    EXPECT_EQ(value(1, 1), 0);
}

TEST_F(FvDesign, ProductsReachingMissingAreMissing)
{
    put("x", {-1e200, 1e200, 2, 1, 1, 1});
    put("y", {1e200, 1e200, 3, 1, 1, 1});
    // The first two products have size 1e400, beyond the double range of about 1.8e308, so plain
    // multiplication would give an infinity.
    ASSERT_EQ(expand("c.x#c.y"), 0) << msg;
    EXPECT_TRUE(same_bits(value(0, 1), MISS));   // -1e400 is no number: sysmiss, not -inf
    EXPECT_TRUE(same_bits(value(0, 2), MISS));
    EXPECT_EQ(value(0, 3), 6);
}

TEST_F(FvDesign, BlockValuesEqualSingleValues)
{
    obs(300);
    std::vector<double> g, x, h;
    for (int i = 0; i < 300; ++i) {
        // Every seventh g is .b and every eleventh x is the plain missing value. The patterns
        // drift against each other, so blocks contain missing factors, missing x and both at once.
        g.push_back(i % 7 == 3 ? miss(2) : 1 + i % 4);
        h.push_back(1 + (i / 3) % 3);
        x.push_back(i % 11 == 0 ? MISS : i * 0.25 - 20);
    }
    put("g", g);
    put("a", h);
    put("x", x);
    // This names the time variable that the L. operator needs. As t runs 1, 2, 3 and so on without
    // gaps, L.x at observation o is x at o-1, and observation 1 has no lag.
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    put("t", [] {
        std::vector<double> t;
        for (int i = 1; i <= 300; ++i) t.push_back(i);
        return t;
    }());
    ASSERT_EQ(expand("i.g##c.x L.x i.g#i.a#c.L.x o.x"), 0) << msg;
    std::vector<double> block(300);
    for (int j = 0; j < fv()->n_ivars; ++j)
        for (bool direct : {false, true}) {
            // The block starts at observation 1, so observation o is found at index o-1. Both the
            // ordinary and the direct form must match their single-value reader bit for bit.
            fvlist_column_values(fv(), j, 1, 300, block.data(), direct);
            for (int64_t o = 1; o <= 300; ++o) {
                const double one = direct ? fvlist_column_value_direct(fv(), j, o) : value(j, o);
                ASSERT_TRUE(same_bits(block[static_cast<size_t>(o - 1)], one)) << "column " << j << " obs " << o;
            }
        }
}

TEST_F(FvDesign, LevelLookupAndDependentVariables)
{
    fv_fvar f{};
    // The levels are 0, 2, 4 up to 32, so an odd value such as 3 falls between two levels and is
    // not found.
    int32_t lv[17];
    for (int i = 0; i < 17; ++i) lv[i] = 2 * i;
    f.levels = lv;
    // The value -1 says that the levels are no run of consecutive integers, so the position cannot
    // be computed from the value.
    f.first_consecutive = -1;
    for (int n : {16, 17}) {
        f.nlevels = n;
        EXPECT_EQ(fvterm_level_lookup(&f, 2 * (n - 1)), n - 1);
        EXPECT_EQ(fvterm_level_lookup(&f, 3), -1);
    }
    int32_t c[3] = {3, 4, 5};
    // Levels 3, 4, 5 form a run starting at 3: value 4 is at 4 - 3 = 1, and 6 would be at 3, past
    // the last level, giving -1.
    f.levels = c, f.nlevels = 3, f.first_consecutive = 3;
    EXPECT_EQ(fvterm_level_lookup(&f, 6), -1);
    EXPECT_EQ(fvterm_level_lookup(&f, 4), 1);

    put("g", {1, 2, 1, 2, 1, 2});
    // n is the number of leading variables to check and also picks the wording: 1 gives the
    // singular, 0 and 2 the plural. A given name replaces depvar in the message.
    struct {
        const char *text;
        int n;
        const char *name;
        const char *msg;
    } cases[] = {
        {"i.g x", 1, nullptr, "depvar may not be a factor variable\n"},
        {"i.g x", 0, nullptr, "depvars may not be factor variables\n"},
        {"g#x x", 1, "outcome", "outcome may not be an interaction\n"},
        {"x g#x", 2, nullptr, "depvars may not be interactions\n"},
        {"x i.g", 1, nullptr, ""},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(parse(c.text), 0) << c.text;
        err_capture cap;
        const int rc = fvlist_check_depvars(fv(), true, c.name, c.n);
        EXPECT_EQ(cap.text(), c.msg) << c.text;
        // An empty expected message means that the check passes; any text goes with code 198.
        EXPECT_EQ(rc, *c.msg ? 198 : 0);
    }
    ASSERT_EQ(parse("i.g"), 0);
    err_capture cap;
    EXPECT_EQ(fvlist_check_depvars(fv(), false, "", 1), 198);
    EXPECT_EQ(cap.text(), "the first variable in varlist may not be a factor variable\n");
}

// ---- the level pass -----------------------------------------------------------------------

TEST_F(FvDesign, LevelsFrequenciesAndMeans)
{
    obs(6);
    // Two observations have no g, yet they stay in the sample: level 3 has frequency 2 and mean
    // 2/6, not 2/4.
    put("g", {3, 1, 3, 2, MISS, MISS});
    ASSERT_EQ(expand("i.g"), 0) << msg;
    const fv_fvar *f = factor(0);
    ASSERT_EQ(f->nlevels, 3);
    EXPECT_EQ((std::vector<int32_t>(f->levels, f->levels + 3)), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ((std::vector<double>(f->freq, f->freq + 3)), (std::vector<double>{1, 1, 2}));
    // The means divide by the sample's total weight: six observations.
    EXPECT_EQ((std::vector<double>(f->means, f->means + 3)), (std::vector<double>{1.0 / 6, 1.0 / 6, 2.0 / 6}));
    EXPECT_EQ(f->first_consecutive, 1);
    EXPECT_EQ(fv()->n_obs, 6);   // the totals count the sample, missing factor values included
    put("g", {1, 5, 1, 5, 1, 5});
    // Levels 1 and 5 leave a gap, so there is no start of a run to record.
    ASSERT_EQ(expand("i.g"), 0);
    EXPECT_EQ(factor(0)->first_consecutive, -1);
}

TEST_F(FvDesign, InvalidFactorValues)
{
    // The cases also fix which complaint wins: -1.5 is reported as noninteger, not negative, and
    // -3e9 as invalid because its range is judged before its sign.
    struct {
        double bad;
        const char *msg;
    } cases[] = {
        {2.5, "g:  factor variables may not contain noninteger values\n"},
        {-1, "g:  factor variables may not contain negative values\n"},
        {-1.5, "g:  factor variables may not contain noninteger values\n"},
        {3e9, "g:  invalid values for factor variable\n"},
        {2147483648.0, "g:  invalid values for factor variable\n"},
        {-3e9, "g:  invalid values for factor variable\n"},
    };
    for (const auto &c : cases) {
        put("g", {1, 2, c.bad, 1, 2, 1});
        EXPECT_EQ(expand("i.g"), 452) << c.bad;
        EXPECT_EQ(msg, c.msg) << c.bad;
    }
    // 2^31 - 1 is a level.
    put("g", {1, 2, 2147483647.0, 1, 2, 1});
    ASSERT_EQ(expand("i.g"), 0) << msg;
    EXPECT_EQ(factor(0)->levels[2], 2147483647);
    // A value past the int range matches no level of the columns.
    put("g", {1, 2, 3e9, 1, 2, 1});
    EXPECT_EQ(value(2, 3), 0);
    EXPECT_EQ(fvlist_column_level_at(fv(), 0, 3), -1);
}

TEST_F(FvDesign, BaseRules)
{
    put("w", {});
    const int w = add(ST_DOUBLE, "w");
    dsa_mirror_load(s);
    put("g", {1, 2, 2, 1, 1, 2});
    // Level 1 is in observations 1, 4 and 5 (2 + 0 + 0) and level 2 in 2, 3 and 6 (1 + 1 + 1). By
    // plain count both have three, so the weights alone decide the base.
    put("w", {2, 1, 1, 0, 0, 1});   // level 1 weighs 2, level 2 weighs 3
    ASSERT_EQ(parse("ib(freq).g"), 0);
    // Weighted with the marker path: t marks every observation.
    const int touse_v = add(ST_BYTE, "touse");
    dsa_mirror_load(s);
    put("touse", {1, 1, 1, 1, 1, 1});
    ctx.first = 1, ctx.last = 6, ctx.has_weight = 1;
    // The last argument equals the sample's total weight: 2 + 1 + 1 + 0 + 0 + 1 = 5 here, and 6 in
    // the unweighted call below.
    ASSERT_EQ(fvlist_fvar_levels(&ctx, fv(), true, touse_v, w, 5), 0);
    EXPECT_EQ(factor(0)->base_level, 2);
    ASSERT_EQ(parse("ib(freq).g"), 0);
    ctx.first = 1, ctx.last = 6;
    ASSERT_EQ(fvlist_fvar_levels(&ctx, fv(), true, touse_v, 0, 6), 0);
    EXPECT_EQ(factor(0)->base_level, 1);   // ties go to the smallest level

    put("g", {4, 4, 4, 4, 4, 4});
    // base_arg ends as the position of the base among the levels and base_level as its value, so
    // ib4.g gives 1 and 4. Both are -1 when there is no base.
    struct {
        const char *text;
        int base_arg, base_level;
    } cases[] = {
        {"ib(last).g", -1, -1},   // one level: no base
        {"ib4.g", 1, 4},          // a value equal to the single level is the base
        {"ibn.g", -1, -1},
        {"i.g", -1, -1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(expand(c.text), 0) << c.text << msg;
        EXPECT_EQ(factor(0)->base_arg, c.base_arg) << c.text;
        EXPECT_EQ(factor(0)->base_level, c.base_level) << c.text;
    }
    put("g", {1, 2, 3, 1, 2, 3});
    // The # form counts levels instead of naming a value: there is no fourth of three levels,
    // while #2 is the second smallest.
    EXPECT_EQ(expand("ib(#4).g"), 175);
    EXPECT_EQ(expand("ib(#2).g"), 0);
    EXPECT_EQ(factor(0)->base_level, 2);
    EXPECT_EQ(expand("ib3.g"), 0);
    EXPECT_EQ(columns(), "1.g 2.g 3b.g");
    EXPECT_EQ(expand("i.g", false), 0);
    EXPECT_EQ(factor(0)->base_level, -1);
}

TEST_F(FvDesign, FixedLevelsKeepEmptyLevels)
{
    put("g", {1, 4, 1, 4, 1, 1});
    // The value 4 occurs in the data but not in the written list, so it becomes no level. Levels 2
    // and 3 are listed but never occur; they stay as omitted columns.
    ASSERT_EQ(expand("i(1 2 3).g"), 0) << msg;
    const fv_fvar *f = factor(0);
    ASSERT_EQ(f->nlevels, 3);
    EXPECT_EQ(f->freq[0], 4);
    EXPECT_EQ(f->freq[1], 0);
    EXPECT_EQ(f->freq[2], 0);
    EXPECT_EQ(f->omitted[1], 1);
    EXPECT_EQ(f->omitted[2], 1);
    EXPECT_EQ(columns(), "1b.g 2o.g 3o.g");
}

TEST_F(FvDesign, DenseAndTreeCountsAgree)
{
    // Small codes are counted densely, the others in the tree; the merged
    // levels stay in order and every level keeps its weights.
    obs(50);
    std::vector<double> g;
    // The ten codes repeat five times. 70000, 3 and 0 stand twice in the list and so reach 10,
    // while 1e6 stands once and reaches 5.
    const double codes[] = {70000, 3, 0, 65535, 65536, 1e6, 3, 12, 70000, 0};
    for (int i = 0; i < 50; ++i) g.push_back(codes[i % 10]);
    put("g", g);
    ASSERT_EQ(expand("i.g"), 0) << msg;
    const fv_fvar *f = factor(0);
    const std::vector<int32_t> want = {0, 3, 12, 65535, 65536, 70000, 1000000};
    ASSERT_EQ(f->nlevels, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(f->levels[i], want[i]);
    EXPECT_EQ(f->freq[0], 10);
    EXPECT_EQ(f->freq[5], 10);
    EXPECT_EQ(f->freq[6], 5);
    // More levels than maxvar: 907.
    ksettings.maxvar = 5;
    EXPECT_EQ(expand("i.g"), 907);
}

// ---- cells of interactions ---------------------------------------------------------------

TEST_F(FvDesign, CellsKeptOrDropped)
{
    // Only the pairs (1,1), (1,2) and (2,3) occur, so three of the 2 x 3 = 6 cells are empty: all
    // six rows remain when empty cells are kept, three when they are dropped.
    put("a", {1, 1, 2, 1, 1, 2});
    put("b", {1, 2, 3, 1, 2, 3});
    for (uint8_t keep : {0, 1}) {
        perm_settings.emptycells = keep;
        ASSERT_EQ(expand("a#b"), 0) << msg;
        const fv_iterm *it = iterm(0);
        EXPECT_EQ(it->nrows, keep ? 6 : 3);
        int empty = 0;
        // Cells without observations may appear only in the keeping mode, and each must carry the
        // omitted flag. The names checked after the loop come from that last round.
        for (int r = 0; r < it->nrows; ++r)
            if (it->row_freq[r] == 0) {
                ++empty;
                EXPECT_EQ(it->omit[r], 1);
            }
        EXPECT_EQ(empty, keep ? 3 : 0);
    }
    // Empty cells are omitted.
    EXPECT_EQ(columns(), "1b.a#1b.b 1b.a#2.b 1b.a#3o.b 2o.a#1b.b 2o.a#2o.b 2.a#3.b");
}

TEST_F(FvDesign, CellMeansAndBaseCells)
{
    put("a", {1, 2, 2, 1, 2, 1});
    put("b", {1, 1, 2, 2, 2, 1});
    put("x", {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(expand("a#c.x"), 0) << msg;
    const fv_iterm *it = iterm(0);
    // a is 2 in observations 2, 3 and 5. Their x values are divided by the whole sample of six,
    // not by the three observations in the cell.
    EXPECT_DOUBLE_EQ(it->row_sum[1], (2.0 + 3 + 5) / 6);
    EXPECT_EQ(it->omit[0], 0);   // no term c.x in the list
    // The cells of a#c.x add up to x itself, so with x in the list one cell is redundant and the
    // base cell is omitted.
    ASSERT_EQ(expand("x a#c.x"), 0);
    EXPECT_EQ(iterm(1)->omit[0], 1);
    EXPECT_EQ(iterm(1)->omit[1], 0);
    // With both main effects present, each cell that touches a base level is omitted and only
    // 2.a#2.b stays. The interaction alone loses just the cell where both are at their base.
    ASSERT_EQ(expand("i.a i.b a#b"), 0);
    EXPECT_EQ((std::vector<uint8_t>(iterm(2)->omit, iterm(2)->omit + 4)), (std::vector<uint8_t>{1, 1, 1, 0}));
    ASSERT_EQ(expand("a#b"), 0);
    EXPECT_EQ((std::vector<uint8_t>(iterm(0)->omit, iterm(0)->omit + 4)), (std::vector<uint8_t>{1, 0, 0, 0}));
    // Too many candidate cells: 907.
    ksettings.maxvar = 3;
    EXPECT_EQ(expand("a#b"), 907);
}

TEST_F(FvDesign, CellFrequenciesWithAMarker)
{
    put("a", {1, 1, 1, 2, 2, 2});
    const int w = add(ST_DOUBLE, "w");
    const int m = add(ST_BYTE, "m");
    dsa_mirror_load(s);
    put("w", {2, 2, 2, 2, 2, 2});
    put("m", {1, 1, 1, 1, 1, 1});
    put("x", {1, 1, 1, 1, 1, 1});
    ASSERT_EQ(parse("a#c.x"), 0);
    // Setting has_weight by hand stands in for a parsed weight clause; the marker and the weight
    // variable are passed to the level pass directly.
    ctx.first = 1, ctx.last = 6, ctx.has_weight = 1;
    ASSERT_EQ(syn_fv_levels(&ctx, fv(), m, w), 0);
    const fv_iterm *it = iterm(0);
    // Level 1 has three observations of weight 2 and x = 1: the frequency is 3, while the weighted
    // sum is 6 over a total weight of 12.
    EXPECT_EQ(it->row_freq[0], 3);                 // observations are counted
    EXPECT_DOUBLE_EQ(it->row_sum[0], 6.0 / 12);    // the sum carries the weights
    EXPECT_EQ(fv()->sum_weights, 12);
}

// ---- names and texts -----------------------------------------------------------------------

TEST_F(FvDesign, NamesOfColumns)
{
    put("a", {1, 2, 3, 1, 2, 3});
    put("b", {1, 2, 1, 2, 1, 2});
    put("x", {1, 2, 3, 4, 5, 6});
    put("t", {1, 2, 3, 4, 5, 6});
    // In the names b marks the base, bn a variable without a base, o an omitted column and c a
    // continuous member. Crossing a variable with itself leaves the variable's own levels.
    struct {
        const char *text;
        const char *names;
    } cases[] = {
        {"i.a", "1b.a 2.a 3.a"},
        {"ibn.a", "1bn.a 2.a 3.a"},
        {"io3.a", "1b.a 2.a 3o.a"},
        {"i.a#i.b", "1b.a#1b.b 1b.a#2.b 2.a#1b.b 2.a#2.b 3.a#1b.b 3.a#2.b"},
        {"i.a##i.b", "1b.a 2.a 3.a 1b.b 2.b 1b.a#1b.b 1b.a#2o.b 2o.a#1b.b 2.a#2.b 3o.a#1b.b 3.a#2.b"},
        {"x i.b#c.x", "x 1b.b#co.x 2.b#c.x"},
        {"o.x L.x oL.x", "o.x L.x oL.x"},
        {"i.a#i.a", "1b.a 2.a 3.a"},
    };
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    for (const auto &c : cases) {
        ASSERT_EQ(expand(c.text), 0) << c.text << msg;
        EXPECT_EQ(columns(), c.names) << c.text;
    }
    ASSERT_EQ(expand("a#b"), 0);
    std::string label;
    fv_text t{&label, 19};
    EXPECT_EQ(iterm_cell_label(iterm(0), 0, false, true, t), 0);
    EXPECT_EQ(label, "1b#1b");
    std::string small;
    // The label 1b#1b needs five characters, so a limit of 3 gives 1000 instead of a cut name.
    fv_text tiny{&small, 3};
    EXPECT_EQ(iterm_cell_label(iterm(0), 0, false, true, tiny), 1000);
    char part[20];
    EXPECT_EQ(fvlist_column_eqname(fv(), 0, part, 20), 0);
    EXPECT_STREQ(part, "a#b");
    // Cells run with the last variable fastest: with two levels of b, the second level of both is
    // at 1 * 2 + 1 = 3.
    EXPECT_EQ(fvlist_column_label2(fv(), 3, part), 0);
    EXPECT_STREQ(part, "2#2");
}

TEST_F(FvDesign, TextsOfTerms)
{
    put("a", {1, 3, 3, 2, 3, 1});
    // Before the level pass the term can only repeat the rule as written. After it the text lists
    // the levels found and the base the rule chose: 3 occurs three times, more than 1 or 2.
    ASSERT_EQ(parse("ib(freq).a"), 0);
    EXPECT_EQ(terms(), "ib(freq).a");
    ASSERT_EQ(expand("ib(freq).a"), 0);
    EXPECT_EQ(terms(), "i(1 2 3)b3.a");
    // Without a default base the variable has no base to write.
    ASSERT_EQ(expand("i.a", false), 0);
    EXPECT_EQ(factor(0)->base_level, -1);
    EXPECT_EQ(terms(), "i.a");
    // An empty level under emptycells drop leaves two blanks.
    put("a", {1, 3, 3, 1, 3, 1});
    ASSERT_EQ(expand("i(1 2 3).a"), 0);
    perm_settings.emptycells = 0;
    EXPECT_EQ(terms(), "i(1  3)b1.a");
    perm_settings.emptycells = 1;
    // An empty record is enough here, since the base text is made from the rule and its argument.
    // The first level writes nothing, the second writes b(#2).
    fv_fvar f{};
    std::string out;
    fv_text t{&out, 100};
    f.base_rule = FVR_NTH;
    f.base_arg = 1;
    EXPECT_EQ(fvname_base_spec(&f, t), 0);
    EXPECT_EQ(out, "");
    f.base_arg = 2;
    EXPECT_EQ(fvname_base_spec(&f, t), 0);
    EXPECT_EQ(out, "b(#2)");
}

TEST_F(FvDesign, LatentTermText)
{
    fv_lvar l{};
    ASSERT_EQ(parse("x"), 0);
    const int school = var("a");
    fv_lvar_levels lv;
    // The two levels are the variable a and a closing level of kind 2, which has no variable and
    // is written _all. The separator is stored with the level it follows.
    lv.n = 2;
    lv.var[0] = school, lv.kind[0] = 1, lv.sep[0] = '>';
    lv.kind[1] = 2;
    fv_lvar *rec = nullptr;
    ASSERT_EQ(lvar_new(fv(), &rec, "L", "L", 1, lv, nullptr, 0), 0);
    std::string out;
    fv_text t{&out, 100};
    EXPECT_EQ(fvterm_name(rec, t), 0);
    EXPECT_EQ(out, "L[a>_all]");
    (void)l;
}

// ---- storage types of temporaries and the syntax bridge -------------------------------------

TEST_F(FvDesign, ColumnSourceTypes)
{
    const int xi = add(ST_INT, "xi");
    const int xl = add(ST_LONG, "xl");
    dsa_mirror_load(s);
    put("xi", {1, 2, 3, 4, 5, 6});
    put("xl", {1, 2, 3, 4, 5, 6});
    put("g", {1, 2, MISS, 1, 2, 1});
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    // The type follows what the column can hold. A lag keeps the type of its variable and an
    // indicator fits a byte. A difference of two ints fits a float exactly, but a difference of
    // two longs may need more than a float's 24 bits and becomes a double.
    struct {
        const char *text;
        int col;
        storage_type type;
    } cases[] = {
        {"L.xi", 0, ST_INT},       {"D.xi", 0, ST_FLOAT},    {"D.xl", 0, ST_DOUBLE},
        {"i.g", 1, ST_BYTE},       {"i.g#c.xi", 1, ST_INT},  {"i.g#c.D.xl", 1, ST_DOUBLE},
        {"o.xi", 0, ST_INT},       {"c.x#c.xi", 0, ST_DOUBLE},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(expand(c.text), 0) << c.text << msg;
        // Remembered so that the new temporary can be recognised as number k + 1 and dropped
        // again, which gives the next case the same starting count.
        const uint32_t k = s->K;
        int v = 0;
        ASSERT_EQ(fvlist_column_source(&ctx, fv(), c.col, &v), 0) << c.text;
        EXPECT_EQ(v, static_cast<int>(k) + 1) << c.text;
        EXPECT_EQ(s->typ[v - 1], c.type) << c.text;
        EXPECT_STREQ(dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT, "_delete");
        dsa_drop_vars_after(s, k, 0);
    }
    ASSERT_EQ(expand("i.g"), 0);
    int v = 0;
    ASSERT_EQ(fvlist_column_source(&ctx, fv(), 1, &v), 0);
    EXPECT_EQ(dsa_get_byte(s, v, 1), 0);
    EXPECT_EQ(dsa_get_byte(s, v, 2), 1);
    // g is missing in observation 3, so the indicator must be the byte type's own missing code,
    // which reads back as the system missing value.
    EXPECT_EQ(dsa_cell_number(ST_BYTE, dsa_cell_at(s, v, 3)), MISS);
    dsa_drop_vars_after(s, static_cast<uint32_t>(v - 1), 0);
    // A plain variable is its own source: nothing is made.
    ASSERT_EQ(expand("xi xl"), 0);
    const uint32_t k = s->K;
    ASSERT_EQ(fvlist_column_source(&ctx, fv(), 1, &v), 0);
    EXPECT_EQ(v, xl);
    EXPECT_EQ(s->K, k);
    (void)xi;
}

TEST_F(FvDesign, RefusedTemporaryEndsWithTheCommand)
{
    put("g", {1, 2, 1, 2, 1, 2});
    ASSERT_EQ(expand("i.g"), 0);
    // The limit is restored right after the failure. The second call therefore has room again, and
    // its error can only come from the remembered code.
    const uint64_t kmax = s->K_max;
    s->K_max = s->K;   // no room for another variable: the creation fails
    int v = 0;
    const int rc = fvlist_column_source(&ctx, fv(), 0, &v);
    EXPECT_NE(rc, 0);
    s->K_max = kmax;
    // The failure is kept: the next call returns it without trying.
    EXPECT_EQ(fvlist_column_source(&ctx, fv(), 0, &v), rc);
    // The dispatcher's reset before the next command clears it.
    interp.command_word[0] = '\0';
    cmd_dispatch_builtin();
    EXPECT_EQ(fvlist_column_source(&ctx, fv(), 0, &v), 0);
    EXPECT_EQ(v, static_cast<int>(s->K));
}

TEST_F(FvDesign, SyntaxBridgeEdges)
{
    put("x", {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    // A plain list with operators stays plain.
    ASSERT_EQ(parse("L.x x"), 0);
    ctx.first = 1, ctx.last = 6;
    ASSERT_EQ(syn_fv_expand(&ctx, 0, 0, false), 0);
    EXPECT_EQ(ctx.fvlist, nullptr);
    EXPECT_EQ(ctx.virtual_columns, 0);
    // The two readers differ for an operated variable that has no temporary: at observation 3 the
    // first gives x = 3, the second the lagged x = 2.
    EXPECT_EQ(syn_value(&ctx, 0, 3), 3);      // the variable itself
    EXPECT_EQ(syn_value_ts(&ctx, 0, 3), 2);   // the lag
    // Column 0 is L.x, which no dataset variable holds, so the answer is 0; the plain x in column
    // 1 has its own number.
    EXPECT_EQ(syn_column_var(&ctx, 0), 0);
    EXPECT_EQ(syn_column_var(&ctx, 1), var("x"));
    EXPECT_TRUE(same_bits(syn_column_total(&ctx, 0), MISS));

    // Formats of an interaction: the widest member's.
    const int f1 = var("a"), f2 = var("x");
    // The doubled percent sign leaves a single one in the stored format, and the mirror is loaded
    // afterwards so that it shows the changed formats.
    std::snprintf(dsa_slot(s->fmt, static_cast<uint32_t>(f1 - 1)), DSA_FMT_SLOT, "%%8.0g");
    std::snprintf(dsa_slot(s->fmt, static_cast<uint32_t>(f2 - 1)), DSA_FMT_SLOT, "%%9.2f");
    dsa_mirror_load(s);
    put("a", {1, 2, 1, 2, 1, 2});
    ASSERT_EQ(parse("i.a#c.x i.a"), 0);
    ctx.first = 1, ctx.last = 6;
    ASSERT_EQ(syn_fv_expand(&ctx, 0, 0, false), 0);
    ASSERT_EQ(ctx.virtual_columns, 1);
    // Columns 0 and 1 belong to i.a#c.x and take x's width of 9 over a's 8. Column 2 is the first
    // level of i.a, and an index past the last column gives null.
    EXPECT_STREQ(syn_column_format(&ctx, 0), "%9.2f");
    EXPECT_STREQ(syn_column_format(&ctx, 2), "%8.0g");
    EXPECT_EQ(syn_column_format(&ctx, 9), nullptr);
    // Already expanded: nothing changes.
    const int n = fv()->n_ivars;
    ASSERT_EQ(syn_fv_expand(&ctx, 0, 0, false), 0);
    EXPECT_EQ(fv()->n_ivars, n);
    // The total of an omitted level is 0, its weighted count when kept.
    EXPECT_EQ(syn_column_total(&ctx, 2), 0);
    fv()->ignore_omitted = 1;
    EXPECT_DOUBLE_EQ(syn_column_total(&ctx, 2), 3);
    // A split at the column count: everything in the first block.
    for (bool virt : {true, false}) {
        if (!virt) {
            ASSERT_EQ(parse("x a"), 0);
            ASSERT_EQ(syn_fv_expand(&ctx, 0, 0, false), 0);
        }
        const int cols = virt ? fv()->n_ivars : ctx.var_count;
        fvcol_list *l = syn_column_list(&ctx, cols);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->n_dense2 + l->n_blocks2, 0);
        EXPECT_EQ(l->n_dense1, l->n_dense);
        EXPECT_EQ(l->n_blocks1, l->n_blocks);
        fvcol_list_free(l);
    }
    // One past the last column is no valid split and gives null instead of a list.
    EXPECT_EQ(syn_column_list(&ctx, ctx.var_count + 1), nullptr);
}

TEST_F(FvDesign, ConstantAndOperatedTemporaries)
{
    put("x", {1, 2, 3, 4, 5, 6});
    put("a", {1, 2, 1, 2, 1, 2});
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    const int marker = add(ST_BYTE, "touse");
    dsa_mirror_load(s);
    put("touse", {1, 1, 1, 1, 1, 1});
    // The marker holds 1 in every observation of the sample, so it can serve as the constant; it
    // must be set before the constant is added.
    touse.touse_var = marker;
    ASSERT_EQ(parse("x i.a"), 0);
    ASSERT_EQ(syn_add_constant_var(&ctx), 0);
    EXPECT_EQ(fv_list_desc(fv()), "touse x i.a");
    ASSERT_EQ(ctx.var_count, 3);
    EXPECT_EQ(ctx.varlist[0], marker);
    EXPECT_EQ(ctx.varlist[2], var("a"));
    // Without a list the marker goes in front of the entries.
    ctx.fvlist = nullptr;
    // The earlier call had already put the marker into varlist, so it now stands there twice and
    // the count goes from 3 to 4.
    ASSERT_EQ(syn_add_constant_var(&ctx), 0);
    EXPECT_EQ(ctx.var_count, 4);
    EXPECT_EQ(ctx.varlist[0], marker);
    EXPECT_EQ(ctx.varlist[1], marker);
    // An operated variable's record reads its temporary in the direct form.
    ASSERT_EQ(parse("L.x i.a"), 0);
    ctx.first = 1, ctx.last = 6;
    const uint32_t k = s->K;
    // Only L.x needs a temporary, so one variable is added. The record then points at it through
    // var, while var_base still names x.
    ASSERT_EQ(syn_fv_tsop_temps(&ctx), 0);
    ASSERT_EQ(s->K, k + 1);
    const auto *sv = static_cast<const fv_svar *>(fv()->terms[0]->record);
    EXPECT_EQ(sv->var, static_cast<int>(k) + 1);
    EXPECT_EQ(sv->var_base, var("x"));
    ASSERT_EQ(syn_fv_expand(&ctx, 0, 0, false), 0);
    // Both readers now agree, as the lagged value is stored in the temporary: observation 3 holds
    // x from observation 2.
    EXPECT_EQ(syn_value(&ctx, 0, 3), 2);
    EXPECT_EQ(syn_value_ts(&ctx, 0, 3), 2);
    EXPECT_EQ(syn_column_var_any(&ctx, 0), var("x"));
    // The marker number is global and the fixture's own TearDown does not reset it, so it is
    // cleared here.
    touse.touse_var = 0;
}

TEST_F(FvDesign, ColumnGroupsOrderAndNotes)
{
    put("a", {1, 2, 3, 1, 2, 3});
    put("x", {1, 2, 3, 4, 5, 6});
    put("y", {6, 5, 4, 3, 2, 1});
    ASSERT_EQ(expand("x i.a i.a#c.x c.x#c.y"), 0) << msg;
    // The layout is x in column 0, the levels of a in 1 to 3, the cells of i.a#c.x in 4 to 6 and
    // the product of x and y in 7.
    ASSERT_EQ(fv()->n_ivars, 8);
    // The split at 4 falls between the two blocks: x and the levels of a lie before it, the cells
    // and the product after it. Columns without a factor are dense; each factor term is one block
    // known by its first column.
    fvcol_list *l = fvlist_column_groups(fv(), 4);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->n_dense, 2);
    EXPECT_EQ(l->dense[0], 0);
    EXPECT_EQ(l->dense[1], 7);
    ASSERT_EQ(l->n_blocks, 2);
    EXPECT_EQ(l->block_first[0], 1);
    EXPECT_EQ(l->block_levels[0], 3);
    EXPECT_EQ(l->block_cont[0], 0);
    EXPECT_EQ(l->block_first[1], 4);
    EXPECT_EQ(l->block_cont[1], 1);
    EXPECT_EQ(l->n_levels, 6);
    EXPECT_EQ(l->n_dense1, 1);
    EXPECT_EQ(l->n_blocks1, 1);
    EXPECT_EQ(l->n_blocks2, 1);
    EXPECT_EQ(l->block_first2[0], 4);
    fvcol_list_free(l);
    // Room for the eight columns, the constant and the closing -1. Columns are numbered from 1
    // here, so the constant comes after them as 9.
    int32_t order[10];
    ASSERT_EQ(fvlist_column_order_list(fv(), true, false, 0, order), 0);
    EXPECT_EQ(order[0], 9);   // the constant first
    EXPECT_EQ(order[9], -1);
    // An omitted column with observations: no change, no note.
    int changed = 0;
    {
        err_capture cap;
        ASSERT_EQ(fvlist_omitted_note(fv(), 1, true, &changed), 0);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(cap.text(), "");
    }
    err_capture cap;
    // Column 2 is 2.a, which was not omitted before. The change has to reach both the column and
    // the factor's level flags, or later readers of the two would disagree.
    ASSERT_EQ(fvlist_omitted_note(fv(), 2, true, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(cap.text(), "note: 2.a omitted because of collinearity\n");
    EXPECT_EQ(fv()->ivars[2]->omitted, 1);
    EXPECT_EQ(factor(1)->omitted[1], 1);
    EXPECT_EQ(fv()->n_omitted_ivars, 3);   // 1b.a, 1b.a#c.x and now 2.a
    // The diagonal of the omitted columns (rows of matsize, from 1).
    const size_t stride = static_cast<size_t>(ksettings.matsize);
    // Row and column 0 of the matrix are not used for columns, so column j sits on the diagonal at
    // j + 1; column 2 is at 3 * stride + 3. Starting from ones shows exactly which entries were
    // zeroed.
    std::vector<double> m(stride * 10, 1.0);
    fvlist_zero_omitted_diagonal(fv(), 0, m.data());
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(m[static_cast<size_t>(j + 1) * stride + static_cast<size_t>(j + 1)], fv()->ivars[j]->omitted ? 0 : 1);
}

TEST_F(FvDesign, KeysOfGroupScans)
{
    put("x", {1, 1, 2, 2, MISS, MISS});
    double x = 0;
    char buf[16];
    xaccum_key_get(buf, nullptr, nullptr, &x, 1, var("x"), false, false);
    EXPECT_EQ(x, 1);
    // The key was taken from observation 1. Observation 2 holds the same value, while observation
    // 3 starts a new group.
    EXPECT_EQ(xaccum_key_differs(nullptr, nullptr, nullptr, x, 2, var("x"), false, false), 0);
    EXPECT_EQ(xaccum_key_differs(nullptr, nullptr, nullptr, x, 3, var("x"), false, false), 1);
    const int sv = var("s");
    char *cell = dsa_cell_at(s, sv, 1);
    std::memcpy(cell, "abc\0\0", 5);
    std::memcpy(dsa_cell_at(s, sv, 2), "abd\0\0", 5);
    xaccum_key_get(buf, nullptr, nullptr, nullptr, 1, sv, true, false);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(xaccum_key_differs(buf, nullptr, nullptr, 0, 1, sv, true, false), 0);
    EXPECT_EQ(xaccum_key_differs(buf, nullptr, nullptr, 0, 2, sv, true, false), 1);
    // The sign gives the order of the observation against the key: abd comes after abc, giving 1,
    // and before abz, giving -1.
    EXPECT_EQ(xaccum_key_differs("abz", nullptr, nullptr, 0, 2, sv, true, false), -1);
}

TEST_F(FvDesign, StorageTypeTable)
{
    // Puts a value of any size at the front of an eight-byte cell and fills the rest with zeros,
    // so that one table can hold all types.
    auto cell = [](auto x) {
        char b[8] = {};
        std::memcpy(b, &x, sizeof x);
        return std::vector<char>(b, b + 8);
    };
    // The current types keep their top codes for missing values: for a long 2147483620 is still a
    // number and 2147483622 is .a. The old types know a single missing value, so extended codes
    // stored in them read as the plain one, as does the string type 5.
    struct {
        storage_type t;
        std::vector<char> bytes;
        double want;
    } cases[] = {
        {ST_LONG, cell(int32_t{2147483622}), miss(1)},
        {ST_LONG, cell(int32_t{2147483620}), 2147483620.0},
        {ST_INT, cell(int16_t{32741}), miss(0)},
        {ST_INT, cell(int16_t{32740}), 32740},
        {ST_BYTE, cell(int8_t{102}), miss(1)},
        {ST_OLD_LONG, cell(int32_t{2147483647}), miss(0)},
        {ST_OLD_INT, cell(int16_t{32767}), miss(0)},
        {ST_OLD_BYTE, cell(int8_t{127}), miss(0)},
        {ST_OLD_DOUBLE, cell(miss(3)), miss(0)},
        {ST_FLOAT, cell(missing_float(2)), miss(2)},
        {ST_OLD_FLOAT, cell(missing_float(2)), miss(0)},
        {5, cell(int32_t{7}), miss(0)},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same_bits(dsa_cell_number(c.t, c.bytes.data()), c.want)) << c.t;
}

// ---- sample totals and the means pass on threads ------------------------------------------------

TEST_F(FvDesign, WeightChecks)
{
    const int w = add(ST_DOUBLE, "w");
    dsa_mirror_load(s);
    (void)w;
    // A negative weight is an error for aweight but counts for iweight: -1 + 5 = 4 over six
    // observations. Zero and missing aweights leave the sample, so four observations with sum 4
    // remain.
    struct {
        uint8_t kind;
        std::vector<double> w;
        int rc;
        double sum;
        int64_t n;
    } cases[] = {
        {WEIGHT_FW, {2, 2.5, 1, 1, 1, 1}, 401, 0, 0},
        {WEIGHT_AW, {-1, 1, 1, 1, 1, 1}, 402, 0, 0},
        {WEIGHT_IW, {-1, 1, 1, 1, 1, 1}, 0, 4, 6},
        {WEIGHT_AW, {0, MISS, 1, 1, 1, 1}, 0, 4, 4},
    };
    for (const auto &c : cases) {
        put("w", c.w);
        std::string line = "x [" +
                           std::string(c.kind == WEIGHT_FW ? "fweight" : c.kind == WEIGHT_AW ? "aweight" : "iweight") +
                           "=w]";
        syntax_ctx_reset(&ctx);
        // The reset has to come first, as it would undo the settings that allow factor variables
        // and weights in the parse.
        ctx.fv_setting = 1;
        ctx.weight_setting = SYNTAX_ALLOWED;
        ctx.weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
        std::string text = line;
        parse_ctx_point(&pc, text.data());
        ASSERT_EQ(syntax_parse(&pc, &ctx), 0) << line;
        double sum = 0;
        int64_t n = 0;
        err_capture cap;
        EXPECT_EQ(sample_totals(&ctx, 0, 0, &sum, &n), c.rc) << line;
        if (c.rc == 0) {
            EXPECT_EQ(sum, c.sum) << line;
            EXPECT_EQ(n, c.n) << line;
        }
    }
}

TEST_F(FvDesign, MeansSerialAgainstThreads)
{
    constexpr int64_t N = 20000;
    obs(N);
    const int w = add(ST_DOUBLE, "w");
    const int m = add(ST_BYTE, "m");
    dsa_mirror_load(s);
    std::vector<double> x(N), g(N), wv(N), mv(N, 1);
    // The weights cycle through 2, 3, 4, 5, 1, which averages 3, so 20000 observations weigh 60000
    // in total.
    for (int64_t i = 1; i <= N; ++i) {
        x[static_cast<size_t>(i - 1)] = static_cast<double>((i * 37) % 101) / 8.0 - 3;
        g[static_cast<size_t>(i - 1)] = static_cast<double>(1 + i % 4);
        wv[static_cast<size_t>(i - 1)] = static_cast<double>(1 + i % 5);
    }
    put("x", x);
    put("g", g);
    put("w", wv);
    put("m", mv);
    std::vector<double> sums[2];
    int64_t count[2];
    double total[2];
    for (int k = 0; k < 2; ++k) {
        // The first round on one thread is the reference for the second round on four.
        par_set_processors(k == 0 ? 1 : 4);
        ASSERT_EQ(parse("x i.g i.g#c.x"), 0);
        ctx.first = 1, ctx.last = N, ctx.has_weight = 1;
        // The order is fixed: the levels, then the columns laid out from them, then the means over
        // the finished list.
        ASSERT_EQ(syn_fv_levels(&ctx, fv(), m, w), 0);
        ASSERT_EQ(fvlist_finish(fv()), 0);
        ASSERT_EQ(fvlist_means(&ctx, fv(), m, w), 0);
        count[k] = fv()->n_obs;
        total[k] = fv()->sum_weights;
        sums[k].push_back(static_cast<fv_svar *>(fv()->terms[0]->record)->mean);
        for (int j = 1; j < fv()->n_ivars; ++j) {
            const fv_ivar *c = fv()->ivars[j];
            sums[k].push_back(c->term->kind == FVT_FACTOR ? factor(1)->freq[c->level]
                                                          : static_cast<fv_iterm *>(c->term->record)->row_freq[c->level]);
        }
        // Run to run the same thread count gives the same bits.
        ASSERT_EQ(fvlist_means(&ctx, fv(), m, w), 0);
        EXPECT_TRUE(same_bits(static_cast<fv_svar *>(fv()->terms[0]->record)->mean, sums[k][0]));
    }
    // The count and the total weight are sums of small whole numbers, exact in a double in any
    // order, so they must agree exactly. The other figures may differ in their last bits when
    // threads add up parts.
    EXPECT_EQ(count[0], count[1]);
    EXPECT_EQ(total[0], total[1]);
    ASSERT_EQ(sums[0].size(), sums[1].size());
    for (size_t i = 0; i < sums[0].size(); ++i)
        EXPECT_NEAR(sums[0][i], sums[1][i], 1e-13 * std::fabs(sums[0][i])) << i;
    // The weighted mean of x from the reference script
    // (tests/unit/matrix/fv_means_ref.py).
    EXPECT_NEAR(sums[0][0], 3.2485958333333333, 1e-14);
    EXPECT_EQ(total[0], 60000);
}

// Checks neumaier_sum against a reference loop that picks its branch by comparing exponents. When
// two exponents are equal, either branch recovers the same rounding error, so sum and correction
// must match to the bit.
TEST(Neumaier, MagnitudeRuleEqualsExponentRule)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> e(-60, 60);
    for (int run = 0; run < 200; ++run) {
        neumaier_sum a;
        double s = 0, c = 0;
        for (int i = 0; i < 2000; ++i) {
            // The exponents run from -60 to 60, so many additions lose most or all of the smaller
            // number and the correction has real work to do.
            const double x = std::ldexp(u(rng), e(rng));
            a.add(x);
            const double t = s + x;
            // The correction takes the larger term first, because only then is the lost part
            // recovered exactly. On the first pass s is 0, whose ilogb is a huge negative number,
            // so x counts as the larger.
            if (std::ilogb(s) < std::ilogb(x)) c += (x - t) + s;
            else c += (s - t) + x;
            s = t;
        }
        ASSERT_TRUE(same_bits(a.s, s));
        ASSERT_TRUE(same_bits(a.c, c));
    }
}

}  // namespace
