// Factor-variable and time-series terms in expressions: the instructions
// the compiler emits for them, their values at observations (levels,
// interactions, omitted and base marks, missing values, a product that
// overflows), the internal element text and the stripe element a term
// names, and evaluation on several threads against one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/stripe/ms_exprterm.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/expr/expr_test_record.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

// Two to the power 1023, the number a missing cell holds here. It is a finite double, so EXPECT_EQ
// can compare it exactly, which a NaN would not allow.
constexpr double MISS = 0x1p1023;

class ExprFvterm : public ::testing::Test {
protected:
    // Six observations chosen for their edge cases: group is missing at 3 and lies between levels
    // at 4, age is missing at 4, and age times big leaves the range of a double at 6.
    void SetUp() override
    {
        store_ = test_dataset_start(6);
        ASSERT_NE(store_, nullptr);
        const double group[6] = {2, 3, MISS, 2.5, 1, 2};
        const double sex[6] = {1, 1, 2, 2, 1, 1};
        const double age[6] = {40, 30, 20, MISS, 50, -1e200};
        const double big[6] = {1, 1, 1, 1, 1, 1e200};
        // The order of the names fixes the variable numbers used below: group is 1, sex 2, age 3,
        // big 4 and t 5. Variables and observations both count from 1.
        for (const char *n : {"group", "sex", "age", "big", "t"}) ASSERT_EQ(dsa_add_var(store_, ST_DOUBLE, n, "%9.0g"), 0);
        for (int o = 0; o < 6; ++o) {
            dsa_put_double(store_, 1, o + 1, group[o]);
            dsa_put_double(store_, 2, o + 1, sex[o]);
            dsa_put_double(store_, 3, o + 1, age[o]);
            dsa_put_double(store_, 4, o + 1, big[o]);
            dsa_put_double(store_, 5, o + 1, o + 1);
        }
        store_->srt[0] = 5;   // sorted by t, the time variable
        store_->srt[1] = 0;
        // compile() and term() look names up in the mirror, so it is loaded only after the
        // variables, their values and the sort order are in place.
        dsa_mirror_load(store_);
        ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    }
    void TearDown() override
    {
        // The characteristic and the stripe S are dropped by name after every test, although only
        // the stripe lookup test creates S. The store may be null when SetUp stopped at its first
        // assertion.
        char_set("_dta", "_TStvar", nullptr);
        ms_drop("S", 11, 0);
        if (store_) dsa_destroy(store_);
    }
    // Compiles text against the dataset; its code.
    int compile(record &r, const std::string &text)
    {
        // The parser is given a writable, NUL-terminated buffer, so the text is copied. The buffer
        // has to live until the compiler returns.
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        err_capture cap;
        const int rc = expr_compile(&ctx, r.get(), EXPR_EXPECT_NUMERIC, 0, 0, dsa_sys.mirror.nam,
                                    static_cast<int>(dsa_sys.mirror.K));
        // Keeps the captured error text after the capture object is gone, so that a test can
        // search it for the message.
        shown = cap.text();
        return rc;
    }
    // The term record of a text, as the compiler fills it.
    expr_fvterm term(const std::string &text)
    {
        // Returns a copy of the global record that the parse fills. The next parse writes to the
        // same global, so the copy is what lets a test hold several terms at once. A failed parse
        // is reported with EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        ms_eldesc *desc = ms_desc_new();
        EXPECT_EQ(ms_term_desc_to_global(&ctx, 1, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K), desc), 0)
            << text;
        ms_desc_free(desc);
        return ms_exprterm.term;
    }
    dsa_store *store_ = nullptr;
    std::string shown;
};

// Checks the first instruction word of each form. A lag is the one form here not marked parallel
// safe, and c. on a lone variable compiles to the ordinary variable load.
TEST_F(ExprFvterm, InstructionForms)
{
    struct row {
        const char *text;
        int32_t op;
        bool parallel_safe;
    } rows[] = {{"2.group", EOP_FV_LEVEL, true},
                {"1b.group", EOP_FV_LEVEL, true},
                {"1.group#1.sex", EOP_FV_INTER, true},
                {"1.group#c.age", EOP_FV_INTER, true},
                {"o.age", EOP_FV_VAR, true},
                {"L.age", EOP_TSVAR, false},
                {"c.age", EOP_NVAR, true}};
    for (const row &r : rows) {
        record rec;
        ASSERT_EQ(compile(rec, r.text), 0) << r.text << shown;
        EXPECT_EQ(rec->code[0], r.op) << r.text;
        EXPECT_EQ(rec->parallel_safe != 0, r.parallel_safe) << r.text;
    }
    record inter;
    ASSERT_EQ(compile(inter, "1.group#1.sex"), 0);
    // In an interaction, word 2 holds the number of factor parts, each part takes five words from
    // word 3 on, and the number of continuous parts follows. With two factor parts that count sits
    // at 3 + 5 * 2 = 13, with one at 8.
    EXPECT_EQ(inter->code[2], 2);                      // factor parts
    EXPECT_EQ(inter->code[3 + 5 * 2], 0);              // continuous parts
    record mixed;
    ASSERT_EQ(compile(mixed, "1.group#c.age"), 0);
    EXPECT_EQ(mixed->code[2], 1);
    EXPECT_EQ(mixed->code[3 + 5], 1);
    record level;
    ASSERT_EQ(compile(level, "2.group"), 0);
    // The level is not stored in the instruction itself: word 1 is an index into the numeric
    // literals, where the 2 is found.
    EXPECT_EQ(level->numlits[level->code[1]], 2);
    record missing_var;
    EXPECT_EQ(compile(missing_var, "2.nosuch"), 111);
    EXPECT_NE(shown.find("2.nosuch not found"), std::string::npos);
}

// Each row lists the results at observations 1 to 6. The base mark gives 0 even at observation 5,
// where group is 1, and o.age gives 0 except where age itself is missing.
TEST_F(ExprFvterm, ValuesAtObservations)
{
    struct row {
        const char *text;
        double v[6];
    } rows[] = {
        // group 2, 3, ., 2.5, 1, 2
        {"2.group", {1, 0, MISS, 0, 0, 1}},
        {"1b.group", {0, 0, MISS, 0, 0, 0}},
        // 2.5 counts as level 2 in an interaction; a missing part gives
        // missing even where another part is off.
        {"2.group#c.age", {40, 0, MISS, MISS, 0, -1e200}},
        {"2.group#1.sex", {1, 0, MISS, 0, 0, 1}},
        {"o.age", {0, 0, 0, MISS, 0, 0}},
        // -1e200 * 1e200 reaches missing: missing, not minus infinity.
        {"2.group#c.age#c.big", {40, 0, MISS, MISS, 0, MISS}},
    };
    // The term is decoded once and then evaluated at each observation. In the last row,
    // observation 6 would be 1 * -1e200 * 1e200 = -1e400, which no double can hold.
    for (const row &r : rows) {
        const expr_fvterm t = term(r.text);
        for (int o = 0; o < 6; ++o) EXPECT_EQ(expr_fvterm_value(&t, o + 1), r.v[o]) << r.text << " at " << o + 1;
    }
}

TEST_F(ExprFvterm, ElementTextAndStripeLookup)
{
    const struct {
        const char *text, *internal;
    } rows[] = {{"2.group#1.sex#c.age", "I2.group#I1.sex#C.age"},
                {"age", "age"},
                {"o.age", "O.age"},
                {"1b.group", "I1B.group"},
                {"3o.group", "I3O.group"},
                {"1.group#o.age", "I1.group#CO.age"}};
    for (const auto &r : rows) {
        const expr_fvterm t = term(r.text);
        std::string out;
        ASSERT_EQ(expr_fvterm_text(&t, &out, nullptr, 200), 0);
        EXPECT_EQ(out, r.internal) << r.text;
    }
    std::string out;
    const expr_fvterm t = term("2.group#1.sex#c.age");
    // The full text has 21 characters, so a limit of 10 gives return code 1000, while the limit of
    // 200 above is ample.
    EXPECT_EQ(expr_fvterm_text(&t, &out, nullptr, 10), 1000);

    // Positions count from 0, so the interaction is element 3 and 2.group is element 2.
    ms_stripe *ms = test_stripe("S", 11, {"age", "1b.group", "2.group", "2.group#1.sex#c.age", "_cons"});
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(regressor_index(&t, ms, -1, nullptr), 3);
    const expr_fvterm two = term("2.group");
    EXPECT_EQ(regressor_index(&two, ms, -1, nullptr), 2);
    const expr_fvterm three = term("3.group");
    err_capture cap;
    // A term the stripe lacks gives -1 and an error naming it by its internal text. A null stripe
    // gives -1 as well.
    EXPECT_EQ(regressor_index(&three, ms, -1, nullptr), -1);
    EXPECT_NE(cap.text().find("regressor I3.group not found"), std::string::npos) << cap.text();
    EXPECT_EQ(regressor_index(&three, nullptr, -1, nullptr), -1);
}

TEST_F(ExprFvterm, SeveralThreadsAgreeWithOne)
{
    // Enough observations for the generate loop to split them.
    constexpr int64_t N = 200000;
    // The fixture already holds six observations, so N - 6 are added and the loop then overwrites
    // group and age in all N. Group takes the whole levels 1 to 5 in turn, and age runs from -3 to
    // 496.5.
    ASSERT_EQ(dsa_add_obs(store_, N - 6, 1), 0);
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(store_, 1, o, 1 + (o * 7919) % 5);
        dsa_put_double(store_, 3, o, 0.5 * static_cast<double>(o % 1000) - 3);
    }
    dsa_mirror_load(store_);
    const int saved = par_processors();
    // The last two run observation by observation (abs() has no block
    // form), each thread decoding the terms into a record of its own.
    const char *exprs[] = {"2.group", "2.group#c.age", "abs(2.group#c.age) + 3.group", "abs(1.group#1.sex)"};
    for (const char *e : exprs) {
        par_set_processors(1);
        ASSERT_EQ(test_run_line(std::string("generate double w1 = ") + e), 0);
        par_set_processors(4);
        ASSERT_EQ(test_run_line(std::string("generate double w4 = ") + e), 0);
        // The two new variables are the last ones, here 6 and 7 of K = 7. Dropping them at the end
        // of each round frees the names and keeps this arithmetic valid for the next expression.
        const int w1 = static_cast<int>(dsa_sys.mirror.K) - 1, w4 = w1 + 1;
        int64_t differ = 0;
        // Differences are counted, so a failure gives one message per expression instead of one
        // per observation. Missing values compare equal because they are finite numbers.
        for (int64_t o = 1; o <= N; ++o)
            if (dsa_get_double(store_, w1, o) != dsa_get_double(store_, w4, o)) ++differ;
        EXPECT_EQ(differ, 0) << e;
        ASSERT_EQ(test_run_line("drop w1 w4"), 0);
    }
    par_set_processors(saved);
}

}  // namespace
