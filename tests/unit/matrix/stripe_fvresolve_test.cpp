// Factor-variable resolution of stripes: implied interaction cells, the
// presence of factor-variable content, compact terms, the information over
// a sample, and factors replaced by indicator variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe_cmds/ms_cmds.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

class StripeResolve : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(8);
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override
    {
        for (const char *n : {"S", "T"}) ms_drop(n, 11, 0);
        ms_drop("colnames", 49, 0);
        if (store_) dsa_destroy(store_);
    }
    // The implied marks of the elements that hold cells of interactions,
    // as a text of 0 and 1 (others "-").
    static std::string implied(const ms_stripe *ms)
    {
        std::string r;
        for (int i = 0; i < ms->nel; ++i) {
            const ms_element *el = ms->heap[i].h_el;
            if (el->term->type != MS_TT_interaction) {
                r += '-';
                continue;
            }
            const auto *it = static_cast<const ms_iterm *>(el->term->rec);
            r += it->implied && it->implied[el->level] ? '1' : '0';
        }
        return r;
    }
    dsa_store *store_ = nullptr;
};

TEST_F(StripeResolve, ImpliedCellsOfInteractions)
{
    struct row {
        std::vector<std::string> elements;
        std::string implied;
    } rows[] = {
        // The all-base cell, and every cell at the base of a factor whose
        // other factor is a main effect.
        {{"1b.a", "2.a", "1b.b", "2.b", "1b.a#1b.b", "1b.a#2.b", "2.a#1b.b", "2.a#2.b", "_cons"}, "----1110-"},
        // Without the main effect of b only the cells at the base of b.
        {{"1b.a", "2.a", "1b.a#1b.b", "1b.a#2.b", "2.a#1b.b", "2.a#2.b", "_cons"}, "--1010-"},
        // A continuous part: the cell at the base of a is implied by x.
        {{"x", "1b.a#c.x", "2.a#c.x"}, "-10"},
        // Without x nothing, not even the all-base cell.
        {{"z", "1b.a#c.x", "2.a#c.x"}, "-00"},
        // An equation of free parameters stays unresolved.
        {{"y:1b.a", "y:1b.a#1b.b", "/:1b.c", "/:1b.c#1b.d"}, "-1-0"},
    };
    for (const row &r : rows) {
        ms_stripe *ms = test_stripe("S", 11, r.elements);
        ASSERT_NE(ms, nullptr);
        if (r.elements[2][0] == '/') {
            for (int i = 2; i < ms->nel; ++i) ms->heap[i].h_el->freeparm = 1;
        }
        ASSERT_EQ(ms_finalize_fv(ms), 0);
        EXPECT_EQ(ms->fvstate, 1);
        EXPECT_EQ(implied(ms), r.implied) << r.elements[0] << " " << r.elements[2];
    }
    ms_stripe *ms = test_stripe("S", 11, {"1b.a", "2.a"});
    err_capture cap;
    EXPECT_EQ(ms_resolve_interactions(ms, 0, 3), 1000);
    EXPECT_EQ(ms_resolve_interactions(ms, -1, 1), 1000);
}

TEST_F(StripeResolve, ContentAndCompactTerms)
{
    EXPECT_FALSE(ms_fv_any());
    ms_stripe *ms = test_stripe("colnames", 49, {"x", "z", "_cons"});
    ASSERT_NE(ms, nullptr);
    EXPECT_FALSE(ms_fv_any());
    ms->heap[1].h_el->omit = 1;
    ms->nomit = 1;
    EXPECT_TRUE(ms_fv_any());
    ASSERT_NE(test_stripe("colnames", 49, {"L.x", "_cons"}), nullptr);
    EXPECT_TRUE(ms_fv_any());

    ms_stripe *s = test_stripe("S", 11, {"x", "L.x", "0b.d", "1.d", "1b.e", "1000.e", "3.f", "1b.a#2.b", "e.y"});
    ASSERT_NE(s, nullptr);
    auto term_of = [&](int i) { return s->heap[i].h_el->term; };
    // A 0/1 factor with base 0 observed is compact; sums never computed
    // read "." and count as observed.
    ms_fvinfo_set2(s, 2, 4);
    const struct {
        int element;
        bool compact;
    } cases[] = {{0, true}, {1, false}, {2, true}, {4, false}, {6, true}, {7, false}, {8, true}};
    for (const auto &c : cases) EXPECT_EQ(ms_term_is_compact(term_of(c.element)), c.compact) << c.element;
    ms_fvinfo_set2(s, 2, 0);
    EXPECT_FALSE(ms_term_is_compact(term_of(2)));
}

TEST_F(StripeResolve, InformationOverTheSample)
{
    ASSERT_EQ(dsa_add_var(store_, ST_BYTE, "a", "%8.0g"), 0);
    ASSERT_EQ(dsa_add_var(store_, ST_BYTE, "b", "%8.0g"), 0);
    ASSERT_EQ(dsa_add_var(store_, ST_DOUBLE, "x", "%9.0g"), 0);
    const double a[8] = {1, 1, 1, 2, 2, 2, 2, 1}, b[8] = {1, 2, 1, 2, 1, 2, 2, 1};
    for (int o = 0; o < 8; ++o) {
        dsa_put_number(store_, 1, o + 1, ST_BYTE, a[o]);
        dsa_put_number(store_, 2, o + 1, ST_BYTE, b[o]);
        dsa_put_double(store_, 3, o + 1, o + 1.0);
    }
    dsa_mirror_load(store_);
    ms_stripe *ms = test_stripe("S", 11, {"1b.a", "2.a", "1b.a#1b.b", "2.a#2.b", "2.a#c.x", "x", "_cons"});
    ASSERT_NE(ms, nullptr);
    syntax_ctx ctx{};
    ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    ctx.first = 1;
    ctx.last = 8;
    ASSERT_EQ(ms_fv_apply(ms, &ctx), 0);
    EXPECT_EQ(ms->fvstate, 2);
    EXPECT_EQ(ms->nobs, 8u);
    EXPECT_EQ(ms->sumw, 8);
    struct expect {
        int element;
        double mean, sumw;
    } rows[] = {{0, 0.5, 4}, {1, 0.5, 4}, {2, 3.0 / 8, 3}, {3, 3.0 / 8, 3}, {4, (4 + 5 + 6 + 7) / 8.0, 22},
                {5, 4.5, 8}, {6, 1, 8}};
    for (const expect &r : rows) {
        EXPECT_DOUBLE_EQ(ms_fvinfo_get1(ms, r.element), r.mean) << r.element;
        EXPECT_DOUBLE_EQ(ms_fvinfo_get2(ms, r.element), r.sumw) << r.element;
    }
    // Once applied, later calls change nothing.
    ms_fvinfo_set1(ms, 5, -1);
    ASSERT_EQ(ms_fv_apply(ms, &ctx), 0);
    EXPECT_EQ(ms_fvinfo_get1(ms, 5), -1);
    // Empty cells read sum 0: the omit and empty vectors mark them.
    ms_stripe *t = test_stripe("T", 11, {"1b.a", "2.a", "1b.a#2.b", "2.a#1b.b", "1b.a#1b.b"});
    ASSERT_NE(t, nullptr);
    for (int o = 1; o <= 8; ++o) dsa_put_number(store_, 2, o, ST_BYTE, a[o - 1]);
    ASSERT_EQ(ms_fv_apply(t, &ctx), 0);
    std::vector<double> empty;
    ms_empty_vector(t, &empty);
    EXPECT_EQ(empty, (std::vector<double>{0, 0, 1, 1, 0}));
    std::vector<double> omit;
    ASSERT_EQ(ms_omit_vector(t, true, true, &omit), 0);
    EXPECT_EQ(omit, (std::vector<double>{2, 0, 0, 0, 2}));
    syntax_ctx_free(&ctx);
}

TEST_F(StripeResolve, FactorReplacedByIndicators)
{
    ms_stripe *ms = test_stripe("S", 11, {"1b.a", "2.a", "1b.a#c.x", "2.a#c.x", "x", "_cons"});
    ASSERT_NE(ms, nullptr);
    ms_fvinfo_set1(ms, 1, 0.4);
    ms_fvinfo_set1(ms, 3, 2.5);
    const int r = ms_find_fvterm(ms, "", "a", 0);
    ASSERT_GE(r, 0);
    std::vector<char> names(2 * 129, 0);
    std::strcpy(names.data(), "_a1");
    std::strcpy(names.data() + 129, "_a2");
    const int32_t levels[2] = {1, 2};
    {
        err_capture cap;
        EXPECT_EQ(ms_factor_to_indicators(ms, r, 3, names.data(), levels), 1000);
    }
    ms->sumw = 40;
    ASSERT_EQ(ms_factor_to_indicators(ms, r, 2, names.data(), levels), 0);
    EXPECT_EQ(ms->fvstate, 0);
    // A level's sum of weights does not become the stripe's.
    EXPECT_EQ(ms->sumw, 40);
    // The cells of a#c.x become interactions of x and the indicators.
    EXPECT_EQ(test_stripe_text(ms), "_a1 _a2 c.x#c._a1 c.x#c._a2 x _cons");
    EXPECT_DOUBLE_EQ(ms_fvinfo_get1(ms, 1), 0.4);
    // The factor's term and the interactions left without elements are
    // gone from the term column; the indicators stand first.
    EXPECT_EQ(ms_find_fvterm(ms, "", "a", 0), -1);
    EXPECT_EQ(ms->heap[0].h_term, ms->heap[0].h_el->term);
    for (int t = 0; t < ms->nterms; ++t) EXPECT_GT(ms->heap[t].h_term->nel, 0) << t;
    EXPECT_EQ(ms->niterms, 2);
}

TEST_F(StripeResolve, AFactorStillUsedStays)
{
    // Level values that the stripe's factor does not have: its elements
    // keep the factor, which stays in the term column.
    ms_stripe *ms = test_stripe("S", 11, {"1b.a", "2.a", "x"});
    ASSERT_NE(ms, nullptr);
    std::vector<char> names(2 * 129, 0);
    std::strcpy(names.data(), "_a1");
    std::strcpy(names.data() + 129, "_a7");
    const int32_t levels[2] = {1, 7};
    ASSERT_EQ(ms_factor_to_indicators(ms, ms_find_fvterm(ms, "", "a", 0), 2, names.data(), levels), 0);
    EXPECT_EQ(test_stripe_text(ms), "_a1 2.a x");
    EXPECT_GE(ms_find_fvterm(ms, "", "a", 0), 0);
}

TEST_F(StripeResolve, FvignoreDropsTheLastFactorParts)
{
    ms_stripe *src = test_stripe("S", 11, {"2.group", "2.a#3.b", "1.a#c.x", "x", "2.a#3.b#1.c"});
    ASSERT_NE(src, nullptr);
    ms_fvinfo_set1(src, 3, 7.5);
    ms_stripe *one = ms_create("T", 11, src->n);
    ASSERT_EQ(ms_copy_fvignore(one, src, 1), 0);
    EXPECT_EQ(test_stripe_text(one), "_cons 2.a x x 2.a#3.b");
    EXPECT_DOUBLE_EQ(ms_fvinfo_get1(one, 3), 7.5);
    ms_drop("T", 11, 0);
    ms_stripe *two = ms_create("T", 11, src->n);
    ASSERT_EQ(ms_copy_fvignore(two, src, 2), 0);
    // An interaction of fewer factor parts than dropped stays; its level 1
    // is now the first of a factor without base, written "1bn".
    EXPECT_EQ(test_stripe_text(two), "2.group _cons 1bn.a#c.x x 2.a");
}

}  // namespace
