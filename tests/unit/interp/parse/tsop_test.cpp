// Time-series operators: the grammar and canonical text, the lag search by
// time value, and differences and seasonal differences against their
// recursive definition.
#include "kernel/interp/parse/tsop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Tests time-series operators from the text up: parsing to a ts_operator and its canonical text,
// then the search for the observation at a shifted time, then the values built on that search. The
// parse tests need no data. LagSearch creates a small dataset and sets the globals tsset and
// syntax_module itself, and the search depends on both. The reference recursions call
// ts_lag_obs_mt too, so the difference tests rely on the search tests for its correctness. MISS is
// the plain missing value, and a number counts as present only when it is below it.
constexpr double MISS = 0x1p1023;

struct parsed {
    int rc;
    std::string text, msg;
};

// Gathers the code, the canonical text without its final dot and the captured message. The text is
// left empty on failure, so op is not read after a parse that did not succeed.
parsed parse(const std::string &t)
{
    ts_operator op;
    err_capture cap;
    const int rc = ts_op_parse(&op, t.c_str());
    return {rc, rc == 0 ? ts_op_text(&op, false) : "", cap.text()};
}

TEST(TsOpParse, CanonicalTexts)
{
    // Lags and leads are netted, so L2F is 2 - 1 = 1 and prints as L, and L-1 turns into F.
    // Differences add up. Seasonal differences are sorted but never merged, so S12S4 prints as
    // S4S12 and S12S12 keeps both. Zero counts vanish, and dots, blanks and letter case do not
    // matter. D15D10 passes as D25 because the limit of 20 applies to a single written number, not
    // to the sum.
    struct {
        const char *in, *out;
    } cases[] = {
        {"", ""},          {"L", "L"},       {"LLD", "L2D"},     {"L2F", "L"},       {"L-1", "F"},
        {"F0", ""},        {"L0", ""},       {"L.D.", "LD"},     {"L D", "LD"},      {"l2d", "L2D"},
        {"F2", "F2"},      {"L1", "L"},      {"S1", "S"},        {"D2S12", "D2S12"}, {"S12S4", "S4S12"},
        {"S4S12", "S4S12"}, {"S12S12", "S12S12"}, {"S0", ""},     {"D15D10", "D25"},  {"L02", "L2"},
        {"F2147483646", "F2147483646"},
        {"L2000000000F2000000000", ""},   // the counts are added in 64 bits
        {"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "D30"},
    };
    for (const auto &c : cases) {
        const parsed p = parse(c.in);
        EXPECT_EQ(p.rc, 0) << c.in << ": " << p.msg;
        EXPECT_EQ(p.text, c.out) << c.in;
    }
    ts_operator op;
    ASSERT_EQ(ts_op_parse(&op, "L2D"), 0);
    EXPECT_STREQ(ts_op_text(&op, true), "L2D.");
    EXPECT_EQ(op.lag, 2);
    EXPECT_EQ(op.diff, 1);
    // The spans are stored in rising order whatever order was typed, and a 0 follows the last one
    // used.
    ASSERT_EQ(ts_op_parse(&op, "S12S4S4"), 0);
    EXPECT_EQ(op.n_seasonal, 3);
    EXPECT_EQ(op.seasonal[0], 4);
    EXPECT_EQ(op.seasonal[1], 4);
    EXPECT_EQ(op.seasonal[2], 12);
    EXPECT_EQ(op.seasonal[3], 0);
    EXPECT_STREQ(ts_op_text(nullptr, true), "");
}

TEST(TsOpParse, Failures)
{
    // The codes separate three cases: 198 for text that is not an operator or a count out of
    // range, 101 for factor-variable letters, and 1000 for an operator that is too long. A
    // negative count is valid only for lags and leads. The largest lag is 2147483646, checked on
    // the total as well, so two lags of 2000000000 fail together although each passes alone. The
    // message shows the text without its dots, LQ for "L.Q.".
    struct {
        std::string in;
        int rc;
        std::string msg;
    } cases[] = {
        {"D21", 198, "D21:  operator invalid:  D20 is maximum allowed difference\n"},
        {"LD21", 198, "LD21:  operator invalid:  D20 is maximum allowed difference\n"},
        {"Q", 198, "Q:  operator invalid\n"},
        {"L.Q.", 198, "LQ:  operator invalid\n"},
        {"2L", 198, "2L:  operator invalid\n"},
        {"L-", 198, "L-:  operator invalid\n"},
        {"D-1", 198, "D-1:  operator invalid\n"},
        {"S-4", 198, "S-4:  operator invalid\n"},
        {"L2147483647", 198, "L2147483647:  operator invalid\n"},
        {"L99999999999", 198, "L99999999999:  operator invalid\n"},
        {"L2000000000L2000000000", 198, "L2000000000L2000000000:  operator invalid\n"},
        {"i", 101, "factor-variable operators not allowed\n"},
        {"B", 101, "factor-variable operators not allowed\n"},
        {"o", 101, "o. operator not allowed\n"},
        {"SSSSSSSSS", 1000, "SSSSSSSSS:  operator too long\n"},
        {"F1000000000S100000000", 1000, "F1000000000S100000000:  operator too long\n"},
    };
    for (const auto &c : cases) {
        const parsed p = parse(c.in);
        EXPECT_EQ(p.rc, c.rc) << c.in;
        EXPECT_EQ(p.msg, c.msg) << c.in;
    }
    // Thirty-three L letters are L33: the length test is on the canonical
    // text.
    EXPECT_EQ(parse(std::string(33, 'L')).text, "L33");

    // Quiet: every failure is 1 and nothing is printed.
    interp.varname_internal = 1;
    for (const auto &c : cases) {
        const parsed p = parse(c.in);
        EXPECT_EQ(p.rc, 1) << c.in;
        EXPECT_EQ(p.msg, "") << c.in;
    }
    // The flag is global, and left at 1 it would silence the messages and change the codes in
    // later tests.
    interp.varname_internal = 0;
}

TEST(TsOpParse, StorageTypesAndNormalise)
{
    // A lag only picks another observation's value, so the type stays. A difference makes new
    // values, so byte and int become float and long becomes double, while a float stays float. No
    // operator at all leaves the type as it is.
    ts_operator lag, diff, seas;
    ASSERT_EQ(ts_op_parse(&lag, "L"), 0);
    ASSERT_EQ(ts_op_parse(&diff, "D"), 0);
    ASSERT_EQ(ts_op_parse(&seas, "S12"), 0);
    EXPECT_EQ(ts_op_storage_type(ST_INT, &lag), ST_INT);
    EXPECT_EQ(ts_op_storage_type(ST_INT, &diff), ST_FLOAT);
    EXPECT_EQ(ts_op_storage_type(ST_BYTE, &seas), ST_FLOAT);
    EXPECT_EQ(ts_op_storage_type(ST_LONG, &diff), ST_DOUBLE);
    EXPECT_EQ(ts_op_storage_type(ST_LONG, &lag), ST_LONG);
    EXPECT_EQ(ts_op_storage_type(ST_FLOAT, &diff), ST_FLOAT);
    EXPECT_EQ(ts_op_storage_type(ST_DOUBLE, nullptr), ST_DOUBLE);

    char out[64];
    // With varname 1 the text ends in a variable name, which is kept after the rewritten operator;
    // with 0 the whole text is an operator. F0.y reduces to no operator, so its dot goes as well
    // and "y" remains.
    struct {
        const char *in;
        int varname;
        const char *out;
    } cases[] = {
        {"LLD", 0, "L2D"}, {"S12S4.x", 1, "S4S12.x"}, {"L2F", 0, "L"}, {"L-1", 0, "F"},
        {"gnp", 1, "gnp"}, {"L.D.gnp", 1, "LD.gnp"}, {"F0.y", 1, "y"},
    };
    for (const auto &c : cases) {
        err_capture cap;
        ASSERT_EQ(ts_op_normalise(c.in, c.varname, out, sizeof out), 0) << c.in << cap.text();
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // One capture spans the three failing calls, so the comparison below checks their messages and
    // their order together.
    err_capture cap;
    EXPECT_EQ(ts_op_normalise("L.", 1, out, sizeof out), 198);
    EXPECT_EQ(ts_op_normalise("L.a-b", 1, out, sizeof out), 198);
    EXPECT_EQ(ts_op_normalise("Q.x", 1, out, sizeof out), 198);
    EXPECT_EQ(cap.text(),
              "nothing found where name expected\na-b invalid name\nQ:  operator invalid\n");
}

// A dataset of t (and p, x) for the lag search; the declaration and the
// range are set directly.
class LagSearch : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        // data() and range() overwrite both globals, and later tests would otherwise search with
        // variable numbers of a dataset that is gone.
        saved = tsset;
        saved_range = syntax_module;
    }
    void TearDown() override
    {
        tsset = saved;
        syntax_module = saved_range;
        StoreTest::TearDown();
    }
    void data(const std::vector<double> &time, const std::vector<double> &panel = {})
    {
        t = add(ST_DOUBLE, "t");
        // p is added only when panels are given and is 0 otherwise, which declares data without
        // panels. This also shifts the number of x, so tests use the members and not fixed
        // numbers.
        p = panel.empty() ? 0 : add(ST_DOUBLE, "p");
        x = add(ST_DOUBLE, "x");
        ASSERT_EQ(dsa_add_obs(s, static_cast<int64_t>(time.size()), 1), 0);
        for (size_t i = 0; i < time.size(); ++i) {
            dsa_put_double(s, t, i + 1, time[i]);
            if (p) dsa_put_double(s, p, i + 1, panel[i]);
            dsa_put_double(s, x, i + 1, 10.0 * static_cast<double>(i + 1));
        }
        // The mirror is loaded after the values are in. The defaults that follow are a step of 1
        // and a range over the whole dataset.
        dsa_mirror_load(s);
        tsset.tvar = t;
        tsset.pvar = p;
        tsset.delta = 1;
        range(1, static_cast<int64_t>(time.size()));
    }
    static void range(int64_t a, int64_t b)
    {
        syntax_module.lag_first = a;
        syntax_module.lag_last = b;
    }
    tsset_state saved;
    syntax_state saved_range;
    int t = 0, p = 0, x = 0;
};

TEST_F(LagSearch, FindsByTimeValue)
{
    // Times with a gap at 3 and 6.
    data({1, 2, 4, 5, 7, 8, 9});
    // want is an observation number, or 0 when no observation has the time sought. Observation 5
    // has time 7, so a lag of 2 seeks time 5 and finds observation 4. Observation 3 has time 4,
    // and a lag of 1 gives 0 because time 3 is absent; the row just before is not taken instead. A
    // negative k looks forward: from observation 2, -2 seeks time 4 and finds observation 3.
    struct {
        int64_t obs, k, want;
    } cases[] = {
        {2, 1, 1}, {3, 1, 0},  {3, 2, 2}, {4, 3, 2}, {5, 2, 4}, {7, 6, 0}, {7, 8, 1}, {7, 9, 0},
        {1, 1, 0}, {1, -1, 2}, {2, -1, 0}, {2, -2, 3}, {4, -2, 5}, {1, -8, 7}, {1, -9, 0},
        {4, 0, 4}, {7, 1000000000, 0}, {1, -2000000000, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(ts_lag_obs_mt(c.obs, c.k), c.want) << c.obs << " " << c.k;

    // The search never leaves the range.
    range(3, 6);
    EXPECT_EQ(ts_lag_obs_mt(3, 1), 0);    // time 4 looks for 3: absent anyway
    // Observation 3 is the first in the range and can still be found, so the lower end is
    // included.
    EXPECT_EQ(ts_lag_obs_mt(4, 1), 3);
    EXPECT_EQ(ts_lag_obs_mt(4, 3), 0);    // time 2 lies before the range
    EXPECT_EQ(ts_lag_obs_mt(5, -1), 6);
    EXPECT_EQ(ts_lag_obs_mt(6, -1), 0);   // time 9 lies after it
    // A range that reaches past the data (in setting 2) stops at N.
    range(1, SYNTAX_OBS_MAX);
    EXPECT_EQ(ts_lag_obs_mt(7, -1), 0);
    EXPECT_EQ(ts_lag_obs_mt(6, -1), 7);
}

TEST_F(LagSearch, DeltaAndInexactSteps)
{
    data({1, 3, 7});
    // The time sought is k steps of delta away: from time 7 a lag of 2 goes back 4 to time 3,
    // which is observation 2, and from time 1 a lead of 3 goes forward 6 to time 7.
    tsset.delta = 2;
    EXPECT_EQ(ts_lag_obs_mt(3, 1), 0);   // time 5 is missing
    EXPECT_EQ(ts_lag_obs_mt(3, 2), 2);   // time 3
    EXPECT_EQ(ts_lag_obs_mt(2, 1), 1);
    EXPECT_EQ(ts_lag_obs_mt(1, -3), 3);

    // Times are compared exactly, with no tolerance. In doubles 0.3 - 0.1 gives slightly less than
    // 0.2, so the value is not found although the decimal figures suggest it should be. A rounded
    // comparison would change the last two results.
    tsset.delta = 0.1;
    const int tv = t;
    dsa_put_double(s, tv, 1, 0.1);
    dsa_put_double(s, tv, 2, 0.2);
    dsa_put_double(s, tv, 3, 0.3);
    EXPECT_EQ(ts_lag_obs_mt(2, 1), 1);   // 0.2 - 0.1 is exactly 0.1
    EXPECT_EQ(ts_lag_obs_mt(3, 1), 0);   // 0.3 - 0.1 is not exactly 0.2
    EXPECT_EQ(ts_lag_obs_mt(3, 2), 0);   // nor is 0.3 - 0.2 exactly 0.1
}

TEST_F(LagSearch, PanelsAndMissingTimes)
{
    // Observations 1 to 3 are panel 1, 4 to 7 panel 2 with two missing times at its end, and 8 to
    // 9 panel 3. Times start again at 1 in each panel, so a search by time alone could cross into
    // another one.
    data({1, 2, 3, 1, 2, MISS, MISS, 1, 2}, {1, 1, 1, 2, 2, 2, 2, 3, 3});
    EXPECT_EQ(ts_lag_obs_mt(4, 1), 0);   // never a value of the previous panel
    EXPECT_EQ(ts_lag_obs_mt(5, 1), 4);
    EXPECT_EQ(ts_lag_obs_mt(3, -1), 0);
    EXPECT_EQ(ts_lag_obs_mt(8, 1), 0);
    EXPECT_EQ(ts_lag_obs_mt(9, 2), 0);
    // A missing time finds only the same missing time of the same panel.
    EXPECT_EQ(ts_lag_obs_mt(7, 1), 6);
    // Taking 1 from or adding 1 to 2^1023 leaves a double unchanged, so a missing time seeks
    // itself. Forward from 6 that matches 7, while backward from 6 the neighbour has time 2 and
    // nothing is found.
    EXPECT_EQ(ts_lag_obs_mt(6, -1), 7);
    EXPECT_EQ(ts_lag_obs_mt(6, 1), 0);

    // Under by the range is the group: panel 2 alone.
    range(4, 7);
    EXPECT_EQ(ts_lag_obs_mt(5, 1), 4);
    EXPECT_EQ(ts_lag_obs_mt(5, -1), 0);
    range(8, 9);
    EXPECT_EQ(ts_lag_obs_mt(9, 1), 8);
}

// The literal recursion of the definition, reading 2^n values.
double diff_ref(int var, int64_t obs, int n)
{
    // Order n is the difference of two results of order n - 1, one at obs and one a period
    // earlier, down to the cell itself at order 0. D2 is thus (x[t] - x[t-1]) - (x[t-1] - x[t-2]),
    // in exactly that order of subtraction.
    if (n == 0) return expr_cell_number(var, obs);
    const int64_t b = ts_lag_obs_mt(obs, 1);
    if (b == 0) return MISS;
    const double c = diff_ref(var, obs, n - 1);
    // The negated test catches extended missing values as well as the plain one, and all of them
    // come out as plain MISS.
    if (!(c < MISS)) return MISS;
    const double d = diff_ref(var, b, n - 1);
    if (!(d < MISS)) return MISS;
    return c - d;
}

double seas_ref(const ts_operator &op, int var, int64_t obs, int i)
{
    // Seasonal spans are the outer levels and the ordinary difference the innermost one. For DS2
    // this gives D at t minus D at t - 2, each worked out by diff_ref.
    if (i == op.n_seasonal) return diff_ref(var, obs, op.diff);
    const int64_t b = ts_lag_obs_mt(obs, op.seasonal[i]);
    if (b == 0) return MISS;
    const double c = seas_ref(op, var, obs, i + 1);
    if (!(c < MISS)) return MISS;
    const double d = seas_ref(op, var, b, i + 1);
    if (!(d < MISS)) return MISS;
    return c - d;
}

double value_ref(const ts_operator &op, int var, int64_t obs)
{
    // The lag moves the observation once, before any differencing, so L2D2S3 is D2S3 evaluated two
    // periods back.
    if (op.lag) {
        obs = ts_lag_obs_mt(obs, op.lag);
        if (obs == 0) return MISS;
    }
    // A pure lag returns the cell untouched, which keeps an extended missing value such as .a.
    // Going through the differences would turn it into plain missing.
    if (op.diff == 0 && op.n_seasonal == 0) return expr_cell_number(var, obs);
    return seas_ref(op, var, obs, 0);
}

TEST_F(LagSearch, DifferencesMatchTheRecursionBitForBit)
{
    // Two panels of 40 periods with gaps, missing values and extended
    // missing values, and values of mixed size.
    std::vector<double> time, panel;
    // Periods 13, 26 and 39 are left out, so each panel has 37 observations and 74 come out in
    // all. The gaps make some lags fail in the middle of a panel and not only at its start.
    for (int pnl = 1; pnl <= 2; ++pnl)
        for (int k = 1; k <= 40; ++k)
            if (k % 13 != 0) {
                time.push_back(k);
                panel.push_back(pnl);
            }
    data(time, panel);
    std::mt19937_64 rng(27);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    for (size_t i = 1; i <= time.size(); ++i) {
        // Every third value is about ten million times smaller than the rest, so the rounding
        // depends on the order of the subtractions. The fixed seed keeps the data the same on
        // every run. Missing values fall at multiples of 17 and extended ones at multiples of 29.
        double v = u(rng) * (i % 3 == 0 ? 1e-7 : 1.0);
        if (i % 17 == 0) v = MISS;
        if (i % 29 == 0) v = missing_double(1);
        dsa_put_double(s, x, i, v);
    }
    const char *ops[] = {"D",  "D2", "D3",  "D5",  "D8",    "D12", "LD4",  "FD6", "S2",
                         "S4", "S3S7", "DS2", "D3S4", "L2D2S3", "S12", "S1S1S2", "F3S2D2"};
    for (const char *text : ops) {
        ts_operator op;
        ASSERT_EQ(ts_op_parse(&op, text), 0);
        for (int64_t obs = 1; obs <= static_cast<int64_t>(time.size()); ++obs) {
            const double want = value_ref(op, x, obs);
            const double got = ts_op_value_mt(&op, x, obs);
            // The bytes are compared, since == would treat 0 and -0 as equal. A formula that is
            // equal on paper but subtracts in another order can fail here.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << text << " at " << obs << ": " << want << " " << got;
        }
    }
}

TEST_F(LagSearch, BlockFillsGiveTheSingleValues)
{
    // Blocks and their windows of cells reach past each other: 5,000
    // observations in three panels with gaps; lags shorter and longer than
    // the window's margin.
    std::vector<double> time, panel;
    for (int i = 0; i < 5000; ++i) {
        // The panels end at observations 1700 and 3900, positions that need not coincide with the
        // edge of a block.
        panel.push_back(i < 1700 ? 1 : i < 3900 ? 2 : 3);
        // At i = 7 the time is 8, the same as at i = 8, so time 7 is absent and 8 occurs twice;
        // this repeats every 250 rows. After i = 2500 the times jump by 5 more. The times never
        // fall within a panel, so the order the search needs is kept.
        time.push_back(i + (i % 250 == 7 ? 1 : 0) + (i > 2500 ? 5 : 0));
    }
    data(time, panel);
    for (size_t i = 1; i <= time.size(); ++i)
        dsa_put_double(s, x, i, i % 101 == 0 ? MISS : static_cast<double>((i * 37) % 1009) / 7.0);
    std::vector<double> out(time.size());
    for (const char *text : {"L", "F", "L100", "F130", "D", "D3", "S5", "LS2D", "F2D2S70"}) {
        ts_operator op;
        ASSERT_EQ(ts_op_parse(&op, text), 0);
        range(1, 5000);
        // The fill writes one value per observation from the start of out, so observation obs
        // lands at obs - 1. Each is then compared with the value computed singly, which makes
        // ts_op_value_mt the standard for the fill.
        ts_op_fill(&op, x, 1, 5000, out.data());
        for (int64_t obs = 1; obs <= 5000; ++obs) {
            const double one = ts_op_value_mt(&op, x, obs);
            ASSERT_EQ(std::memcmp(&one, &out[static_cast<size_t>(obs - 1)], sizeof one), 0) << text << " at " << obs;
        }
        // Within a by-group's range.
        range(1700, 3899);
        // The block filled lies inside the range, so lags may read cells outside 1800..3000 but
        // none outside 1700..3899. The results start again at out[0], hence the offset of 1800
        // below. The buffer holds 5,000 values and is large enough for both fills.
        ts_op_fill(&op, x, 1800, 3000, out.data());
        for (int64_t obs = 1800; obs <= 3000; ++obs) {
            const double one = ts_op_value_mt(&op, x, obs);
            ASSERT_EQ(std::memcmp(&one, &out[static_cast<size_t>(obs - 1800)], sizeof one), 0) << text << " at " << obs;
        }
    }
}

TEST_F(LagSearch, OperatedValues)
{
    data({1, 2, 3, 4, 5});
    const double xs[] = {1, 4, MISS + 0, 16, 25};
    for (int i = 0; i < 5; ++i) dsa_put_double(s, x, static_cast<uint64_t>(i + 1), xs[i]);
    // Replaces the third value with an extended missing one, so the two operators can be told
    // apart at observation 4: the lag passes .a on, while the difference 16 - .a gives plain
    // missing.
    dsa_put_double(s, x, 3, missing_double(1));   // .a
    ts_operator l, d;
    ASSERT_EQ(ts_op_parse(&l, "L"), 0);
    ASSERT_EQ(ts_op_parse(&d, "D"), 0);
    EXPECT_EQ(ts_op_value_mt(&l, x, 4), missing_double(1));   // L keeps .a
    EXPECT_EQ(ts_op_value_mt(&d, x, 4), MISS);                // D gives "."
    EXPECT_EQ(ts_op_value_mt(&d, x, 2), 3);
    EXPECT_EQ(ts_op_value_mt(&l, x, 1), MISS);
    // The calls without _mt must agree with the others; from observation 5, a lag of 4 reaches
    // time 1, observation 1.
    EXPECT_EQ(ts_op_value(&l, x, 2), 1);
    EXPECT_EQ(ts_lag_obs(5, 4), 1);
}

TEST_F(LagSearch, LoadsTheDeclaration)
{
    data({1, 2, 3}, {1, 1, 1});
    // Clears what data() has set, so anything found in tsset afterwards was loaded from the
    // dataset's characteristics.
    tsset = tsset_state();
    err_capture cap;
    EXPECT_EQ(ts_load_tsset(), 111);
    // The step is checked before the time variable: _TStvar is still unset here, yet the code is
    // 459 for the negative step and not 111.
    ASSERT_EQ(char_set("_dta", "_TSdelta", "-2"), 0);
    EXPECT_EQ(ts_load_tsset(), 459);
    ASSERT_EQ(char_set("_dta", "_TSdelta", "0.5"), 0);
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    EXPECT_EQ(ts_load_tsset(), 5);           // not sorted
    // srt lists the sort variables by number and ends with 0. The load does not sort; it only
    // accepts data already marked as sorted by time, or by panel and then time once a panel
    // variable is declared.
    s->srt[0] = t;
    s->srt[1] = 0;
    EXPECT_EQ(ts_load_tsset(), 0);
    EXPECT_EQ(tsset.tvar, t);
    EXPECT_EQ(tsset.pvar, 0);
    EXPECT_EQ(tsset.delta, 0.5);
    ASSERT_EQ(char_set("_dta", "_TSpanel", "p"), 0);
    EXPECT_EQ(ts_load_tsset(), 5);           // sorted by time, not by panel then time
    s->srt[0] = p;
    s->srt[1] = t;
    s->srt[2] = 0;
    EXPECT_EQ(ts_load_tsset(), 0);
    EXPECT_EQ(tsset.pvar, p);
    ASSERT_EQ(char_set("_dta", "_TSpanel", "nosuch"), 0);
    EXPECT_EQ(ts_load_tsset(), 111);
    // The one capture holds the messages of the five failing loads in order; the two that succeed
    // print nothing.
    EXPECT_EQ(cap.text(),
              "time variable not set\ncharacteristic _dta[_TSdelta] invalid\nnot sorted\nnot sorted\n"
              "variable nosuch not found\n");
    char_set("_dta", "_TSpanel", nullptr);
    char_set("_dta", "_TStvar", nullptr);
    char_set("_dta", "_TSdelta", nullptr);
}

TEST(TsOpNames, Abbreviations)
{
    EXPECT_STREQ(ts_varname_abbrev("L2D.gnp", 12), "L2D.gnp");
    EXPECT_STREQ(ts_varname_abbrev("LLD.gnp", 12), "L2D.gnp");        // the canonical text
    // The width of 12 includes the operator, which is kept whole. "L." takes 2 places and the name
    // gets the other 10: its first eight letters, a ~ and its last letter.
    EXPECT_STREQ(ts_varname_abbrev("L.averyveryverylongname", 12), "L.averyver~e");
    EXPECT_STREQ(ts_varname_abbrev("QQ.x", 12), "QQ.x");             // an invalid prefix as typed
}

}  // namespace
