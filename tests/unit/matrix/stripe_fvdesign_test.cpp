// Factor-variable design of estimation results and lists rebuilt from
// stripes: the H matrix of equations without factor variables, the
// constant's rules, one equation's block, the design lists, a list
// resolved against the coefficients with the special factor _eqns; the
// design columns made from stripe elements and their grouping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "tests/unit/matrix/fv_test_util.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

class StripeDesign : public FvTest {
protected:
    void TearDown() override
    {
        ms_drop("colnames", 49, 0);
        ms_drop("S", 11, 0);
        eret_clear(0);
        FvTest::TearDown();
    }
    // The posted H: its order, and whether it is the identity.
    static int h_order(bool *identity)
    {
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        if (!mat_lookup("H", &h)) return 0;
        *identity = h.rows == h.cols;
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j)
                if (mat_el(&h, i, j) != (i == j ? 1.0 : 0.0)) *identity = false;
        return h.rows;
    }
    // Posts the elements as "colnames" and builds H.
    int build(const std::vector<std::string> &elements, int addcons, int equation, bool free_last = false)
    {
        eret_clear(0);
        ms_stripe *ms = test_stripe("colnames", 49, elements);
        if (!ms) return -1;
        if (free_last) ms->heap[ms->nel - 1].h_el->freeparm = 1;
        ctx.first = 1;
        ctx.last = 6;
        return eret_build_fvinfo(&ctx, addcons, equation);
    }
};

TEST_F(StripeDesign, IdentityBlocksAndTheConstant)
{
    const struct {
        std::vector<std::string> elements;
        int addcons, equation;
        bool free_last;
        int order;
    } cases[] = {
        // A "_cons" element is the constant of its equation: 2 + 1, then 1.
        {{"y:x", "y:z", "y:_cons", "s:a"}, 0, -1, false, 4},
        // addcons adds the constant where "_cons" is not already last.
        {{"y:x", "y:z", "y:_cons", "s:a"}, 1, -1, false, 5},
        {{"y:x", "y:z", "s:a"}, 1, -1, false, 5},
        // A free parameter never gets one.
        {{"y:x", "y:z", "/:sigma"}, 1, -1, true, 4},
        // Equation 2 alone; a number outside 1 .. E builds every block.
        {{"a:x", "b:y", "b:z", "c:a"}, 0, 2, false, 2},
        {{"a:x", "b:y", "b:z", "c:a"}, 0, 4, false, 4},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(build(c.elements, c.addcons, c.equation, c.free_last), 0) << c.elements[0];
        bool identity = false;
        EXPECT_EQ(h_order(&identity), c.order) << c.elements[0] << " " << c.addcons << " " << c.equation;
        EXPECT_TRUE(identity);
    }
    // Names that are no variables are fine where nothing is a factor.
    ASSERT_EQ(build({"y:nosuch", "y:_cons"}, 0, -1), 0);
    bool identity = false;
    EXPECT_EQ(h_order(&identity), 2);
}

TEST_F(StripeDesign, FactorVariablesTakeTheRegressionInverse)
{
    for (int64_t o = 1; o <= 6; ++o) dsa_put_double(s, 4, o, 1 + (o % 2));   // g
    dsa_mirror_load(s);
    err_capture cap;
    // The regression's sweep inverts the design's cross products with the
    // base level dropped; H L has the base level's row 0 and the
    // identity over the estimable columns.
    EXPECT_EQ(build({"y:1b.g", "y:2.g", "y:_cons"}, 0, -1), 0);
    bool identity = false;
    EXPECT_EQ(h_order(&identity), 3);
    matrix_handle h;
    ASSERT_TRUE(mat_lookup("H", &h));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(mat_el(&h, i, j), i == j && i > 0 ? 1.0 : 0.0) << i << "," << j;
    EXPECT_EQ(ctx.fvlist, nullptr);
    EXPECT_EQ(fv_slot_objects(0), 0);
    ksettings.matsize = 2;
    EXPECT_EQ(build({"y:x", "y:z", "y:_cons"}, 0, -1), 908);
    ksettings.matsize = 400;
}

TEST_F(StripeDesign, DesignListsCompareTheCharacteristicExactly)
{
    ASSERT_EQ(char_set("a", "_fv_design", "asbalanced"), 0);
    ASSERT_EQ(char_set("b", "_fv_design", "asobserved"), 0);
    ASSERT_EQ(char_set("c", "_fv_design", "asbalanced "), 0);
    ASSERT_EQ(char_set("g", "_fv_design", "Asbalanced"), 0);
    ASSERT_EQ(char_set("x", "_fv_design", "asbalanced"), 0);
    ms_stripe *ms = test_stripe("colnames", 49, {"1.a", "2.a", "1.b", "1.c", "1.g", "x", "2.x#1.a"});
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(eret_set_macro("_estimates_name", "kept", RESULT_VISIBLE), 0);
    ASSERT_EQ(eret_fv_design_post(ms), 0);
    char buf[256];
    ASSERT_EQ(eret_lookup("asbalanced"), RESULT_STRING);
    result_found_text(buf, sizeof buf);
    EXPECT_STREQ(buf, "a x");
    ASSERT_EQ(eret_lookup("asobserved"), RESULT_STRING);
    result_found_text(buf, sizeof buf);
    EXPECT_STREQ(buf, "b");
    EXPECT_EQ(eret_lookup("_estimates_name"), 0);
    for (const char *v : {"a", "b", "c", "g", "x"}) char_set(v, "_fv_design", nullptr);
}

TEST_F(StripeDesign, ListsResolvedAgainstTheCoefficients)
{
    ms_stripe *ms = test_stripe("colnames", 49, {"y:1b.g", "y:2.g", "y:3.g", "y:L.x", "y:z", "y:_cons", "s:_cons"});
    ASSERT_NE(ms, nullptr);
    const double freq[] = {4, 4, 4};
    for (int i = 0; i < 3; ++i) ms_fvinfo_set2(ms, i, freq[i]);
    ms_fvinfo_set1(ms, 3, 2.5);
    ASSERT_EQ(parse("i.g"), 0);
    int balanced = -1;
    ASSERT_EQ(fvlist_require_factors(ms, ctx.fvlist, false, false, &balanced), 0);
    const auto *g = static_cast<const fv_fvar *>(ctx.fvlist->terms[0]->record);
    ASSERT_EQ(g->nlevels, 3);
    EXPECT_EQ(g->base_level, 1);
    EXPECT_EQ(g->freq[1], 4);
    EXPECT_EQ(balanced, 1);
    // Listed levels: the others are excluded; the covariate of the
    // interaction takes the stripe's mean.
    ms_fvinfo_set2(ms, 2, 3);
    ASSERT_EQ(parse("i(2 3).g i.g#c.L.x"), 0) << msg;
    ASSERT_EQ(fvlist_require_factors(ms, ctx.fvlist, true, false, &balanced), 0);
    EXPECT_EQ(balanced, 0);
    const auto *listed = static_cast<const fv_fvar *>(ctx.fvlist->terms[0]->record);
    ASSERT_EQ(listed->nlevels, 3);
    EXPECT_EQ(listed->omitted[0], 1);
    EXPECT_EQ(listed->omitted[1], 0);
    EXPECT_EQ(listed->omitted[2], 0);
    const auto *it = static_cast<const fv_iterm *>(ctx.fvlist->terms[1]->record);
    EXPECT_EQ(it->svar[0]->mean, 2.5);

    struct failure {
        std::string list;
        bool allow_continuous;
        int rc;
        std::string message;
    } failures[] = {
        {"x", false, 198, "only factor variables and their interactions are allowed"},
        {"i.a", true, 111, "factor a not found in list of covariates"},
        {"i(4).g", true, 111, "level 4 of factor g not found in list of covariates"},
        {"c.x#c.z", false, 111, "factor x not found in list of covariates"},
        {"c.L.x#c.z", false, 198, "interactions without factor variables are not allowed"},
        {"i.g#c.x", true, 111, "factor x not found in list of covariates"},
        {"iL._eqns", true, 101, "invalid specification for special factor _eqns;"},
        {"i(3)._eqns", true, 175, ""},
        {"ibn._eqns", true, 198, "base level for factor _eqns required"},
    };
    add(ST_DOUBLE, "_eqns");
    dsa_mirror_load(s);
    for (const failure &f : failures) {
        ASSERT_EQ(parse(f.list), 0) << f.list;
        err_capture cap;
        EXPECT_EQ(fvlist_require_factors(ms, ctx.fvlist, f.allow_continuous, false, nullptr), f.rc) << f.list;
        EXPECT_NE(cap.text().find(f.message), std::string::npos) << f.list << ": " << cap.text();
    }
    // _eqns: the equations as levels, each of frequency the stripe's sum.
    ms->sumw = 6;
    ASSERT_EQ(parse("i._eqns"), 0);
    ASSERT_EQ(fvlist_require_factors(ms, ctx.fvlist, false, true, nullptr), 0);
    const auto *eq = static_cast<const fv_fvar *>(ctx.fvlist->terms[0]->record);
    ASSERT_EQ(eq->nlevels, 2);
    EXPECT_EQ(eq->levels[1], 2);
    EXPECT_EQ(eq->freq[0], 6);
}

TEST_F(StripeDesign, ColumnsFromStripeElements)
{
    for (int64_t o = 1; o <= 6; ++o) {
        dsa_put_double(s, 1, o, 1 + (o % 2));   // a
        dsa_put_double(s, 5, o, 10.0 * o);      // x
    }
    dsa_mirror_load(s);
    ms_stripe *ms = test_stripe("S", 11, {"1b.a", "2.a", "x", "_cons"});
    ASSERT_NE(ms, nullptr);
    ms_fvinfo_set1(ms, 0, 0.5);
    ms_fvinfo_set2(ms, 0, 3);
    ms_fvinfo_set1(ms, 2, 35);
    fvlist *fv = nullptr;
    bool has_ts = true;
    ASSERT_EQ(fvlist_from_stripe(ms, 0, -1, false, true, &fv, &has_ts), 0);
    ctx.fvlist = fv;
    EXPECT_FALSE(has_ts);
    ASSERT_EQ(fv->n_ivars, 4);
    EXPECT_EQ(fv->ivars[0]->omitted, 1);
    EXPECT_EQ(fv->ivars[1]->omitted, 0);
    const auto *a = static_cast<const fv_fvar *>(fv->ivars[0]->term->record);
    EXPECT_EQ(a->means[0], 0.5);
    EXPECT_EQ(a->freq[0], 3);
    EXPECT_EQ(static_cast<const fv_svar *>(fv->ivars[2]->term->record)->mean, 35);
    // The constant is variable 0, whose column reads 1.
    EXPECT_EQ(fvlist_column_value(fv, 3, 2), 1);
    EXPECT_EQ(fvlist_column_value(fv, 1, 1), 1);
    EXPECT_EQ(fvlist_column_value(fv, 1, 2), 0);
    EXPECT_EQ(fvlist_column_value(fv, 2, 4), 40);
    fvlist_reset_slot(&ctx, 0);

    // A name that is no longer a variable: 111, or column 0 when allowed.
    ms_stripe *gone = test_stripe("S", 11, {"2.nosuch", "nosuch2", "x"});
    ASSERT_NE(gone, nullptr);
    {
        err_capture cap;
        EXPECT_EQ(fvlist_from_stripe(gone, 0, -1, false, true, &fv, &has_ts), 111);
        EXPECT_EQ(fv, nullptr);
    }
    ASSERT_EQ(fvlist_from_stripe(gone, 0, -1, true, true, &fv, &has_ts), 0);
    ctx.fvlist = fv;
    EXPECT_EQ(fvlist_column_value(fv, 0, 1), 0);
    EXPECT_EQ(fvlist_column_value(fv, 1, 1), 0);
    EXPECT_EQ(fvlist_column_value(fv, 2, 1), 10);
    fvlist_reset_slot(&ctx, 0);

    // Only the runs of one equation, with a time-series operator.
    syntax_module.lag_first = 1;
    syntax_module.lag_last = 6;
    ASSERT_EQ(ts_load_tsset(), 0);
    ms_stripe *eqs = test_stripe("S", 11, {"y:x", "y:_cons", "z:L.x", "z:1b.a#c.x", "z:2.a#c.x"});
    ASSERT_NE(eqs, nullptr);
    ASSERT_EQ(fvlist_from_stripe(eqs, 2, -1, false, false, &fv, &has_ts), 0);
    ctx.fvlist = fv;
    EXPECT_TRUE(has_ts);
    ASSERT_EQ(fv->n_ivars, 3);
    EXPECT_EQ(fvlist_column_value(fv, 0, 3), 20);
    EXPECT_EQ(fvlist_column_value(fv, 1, 2), 20);   // a = 1 at 2
    EXPECT_EQ(fvlist_column_value(fv, 2, 2), 0);
    EXPECT_EQ(fvlist_column_value(fv, 2, 3), 30);
}

TEST_F(StripeDesign, ColumnGroups)
{
    // a, 1.a#2.b, c.x#1.a, o.z with the constant first: _cons, a, then
    // the two interactions of group 2 in column order, o.z in group 10.
    ms_stripe *ms = test_stripe("S", 11, {"1.a", "1.a#2.b", "1.a#c.x", "o.z"});
    ASSERT_NE(ms, nullptr);
    fvlist *fv = nullptr;
    bool has_ts = false;
    ASSERT_EQ(fvlist_from_stripe(ms, 0, -1, false, true, &fv, &has_ts), 0);
    ctx.fvlist = fv;
    std::vector<int32_t> table(11 * 5, 0);
    int32_t counts[11];
    ASSERT_EQ(fvlist_column_order(fv, true, false, 0, table.data(), 4, counts), 0);
    EXPECT_EQ(std::vector<int32_t>(table.begin(), table.begin() + 5), (std::vector<int32_t>{5, 1, 2, 3, 4}));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 0);
    EXPECT_EQ(counts[10], 1);
    // The constant last.
    ASSERT_EQ(fvlist_column_order(fv, true, true, 0, table.data(), 4, counts), 0);
    EXPECT_EQ(std::vector<int32_t>(table.begin(), table.begin() + 5), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(counts[10], 2);
}

}  // namespace
