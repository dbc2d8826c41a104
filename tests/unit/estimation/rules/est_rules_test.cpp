// The estimators' set-up checks on binary outcomes: the perfect-prediction
// rules of kinds 1 to 3 with their notes and the observations they set
// aside, complete separation, an outcome that does not vary, collinearity
// rules, a full rules array, and e(rules).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

class EstRules : public EstDataset {
protected:
    std::vector<char> line;
    // Parses and marks a varlist, then runs the set-up for a logit model.
    int check(const std::string &varlist, std::string *out, uint8_t post = 1, int32_t model = 4, bool cons = true,
              bool fv = false)
    {
        line.assign(varlist.begin(), varlist.end());
        line.push_back('\0');
        syntax_ctx *ctx = &syntax_global;
        syntax_ctx_ensure(ctx);
        syntax_ctx_reset(ctx);
        ctx->options_setting = SYNTAX_ALLOWED;
        if (fv) ctx->fv_setting = 1;
        parse_ctx_point(&interp.parse, line.data());
        EXPECT_EQ(syntax_parse(&interp.parse, ctx), 0);
        EXPECT_EQ(esample_ensure(), 0);
        EXPECT_EQ(touse_mark(ctx, 1, 3, 0, 0, 0), 0);
        if (fv) EXPECT_EQ(syn_fv_expand(ctx, touse.touse_var, touse.touse_weight_var, false), 0);
        mlk_context c{};
        c.model = model;
        c.has_cons = cons;
        err_capture cap;
        const int rc = est_check_rules(post, &c, nullptr, 0);
        *out = cap.text();
        n_used = c.N;
        return rc;
    }
    int64_t n_used = 0;
    // e(rules) as a flat list.
    std::vector<double> rules()
    {
        EXPECT_EQ(est_rules_to_matrix(1), 0);
        matst.matrix_class = 27;
        matrix_handle h;
        std::vector<double> v;
        if (mat_lookup("rules", &h))
            for (int i = 0; i < h.rows; ++i)
                for (int j = 0; j < h.cols; ++j) v.push_back(mat_el(&h, i, j));
        matst.matrix_class = MAT_CLASS_EST;
        return v;
    }
};

TEST_F(EstRules, PerfectPredictionKinds)
{
    run("set obs 12");
    run("generate y = _n > 6");
    run("generate z = mod(_n, 2) + _n / 100");
    // x1 is 0 for every failure and 0 or more for successes: x1 != 0
    // predicts success; the 3 observations where it is not 0 leave.
    run("generate x1 = cond(_n > 9, _n - 9, 0)");
    std::string out;
    ASSERT_EQ(check("y x1 z", &out), 0);
    EXPECT_EQ(out, "note: x1 != 0 predicts success perfectly\n"
                   "      x1 dropped and 3 obs not used\n"
                   "\n");
    EXPECT_EQ(n_used, 9);
    EXPECT_EQ(rules(), (std::vector<double>{1, 0, 1, 3}));
    // Kind 2: the outcome is x2 > 4, except for the x2 == 4 subsample.
    run("generate x2 = cond(_n <= 6, 4 - mod(_n, 3), 4 + mod(_n, 3))");
    ASSERT_EQ(check("y x2 z", &out), 0);
    EXPECT_EQ(out, "note: outcome = x2 > 4 predicts data perfectly except for\n"
                   "      x2 == 4 subsample:\n"
                   "      x2 dropped and 8 obs not used\n"
                   "\n");
    EXPECT_EQ(rules(), (std::vector<double>{2, 4, -1, 8}));
    // Kind 3: the same the other way round.
    run("generate x3 = -x2");
    ASSERT_EQ(check("y x3 z", &out), 0);
    EXPECT_NE(out.find("note: outcome = x3 < -4 predicts data perfectly except for\n"), std::string::npos) << out;
    EXPECT_EQ(rules()[0], 3);
}

// The outcome extremes are read straight from the records, in pieces on
// several threads or in stretches on one: the same rules, notes, counts and
// sample at every thread count and for every storage type, with the values
// that decide a rule in the last observations (past the first stretches
// and in the last piece).
TEST_F(EstRules, PerfectPredictionOnThreadsAndStorageTypes)
{
    const parallel_thresholds saved = par_thresholds;
    par_thresholds.MIN_MARK = 10;
    run("set obs 10000");
    run("generate byte y = cond(_n > 9990, 1, mod(_n * 7919, 11) < 5)");
    run("generate float z = mod(_n, 17) / 4");
    run("generate int v = mod(_n * 3, 101) - 50");
    run("generate double d = sin(_n)");
    struct model_case {
        const char *setup, *varlist;
        bool kind2;
    };
    const model_case cases[] = {
        {"generate byte x1 = _n > 9990", "y z x1 v d", false},
        {"generate float x1 = 2.5 * (_n > 9990)", "y x1 z v", false},
        {"generate double x1 = _n > 9990", "y d x1", false},
        {"generate long x1 = cond(y, 4 + mod(_n, 3), 4 - mod(_n, 3))", "y z x1 d", true},
        {"generate double x1 = cond(y, 4 + mod(_n, 3), 4 - mod(_n, 3))", "y x1 v", true},
    };
    for (const model_case &mc : cases) {
        SCOPED_TRACE(mc.setup);
        run("capture drop x1");
        run(mc.setup);
        // The observations the rule sets aside: x1 != 0, or x1 != 4.
        const int x1 = varname_find_exact("x1");
        int64_t aside = 0;
        for (int64_t o = 1; o <= 10000; ++o) aside += expr_cell_number(x1, o) != (mc.kind2 ? 4 : 0);
        std::string first_out;
        std::vector<double> first_rules;
        std::vector<double> first_sample;
        for (int32_t p : {1, 2, 4, 8}) {
            SCOPED_TRACE(p);
            par_set_processors(p);
            std::string out;
            ASSERT_EQ(check(mc.varlist, &out), 0);
            const std::string want =
                mc.kind2 ? "note: outcome = x1 > 4 predicts data perfectly except for\n"
                           "      x1 == 4 subsample:\n"
                           "      x1 dropped and " + std::to_string(aside) + " obs not used\n\n"
                         : "note: x1 != 0 predicts success perfectly\n"
                           "      x1 dropped and " + std::to_string(aside) + " obs not used\n\n";
            EXPECT_EQ(out, want);
            EXPECT_EQ(n_used, 10000 - aside);
            std::vector<double> sample;
            for (int64_t o = 1; o <= 10000; ++o) sample.push_back(expr_cell_number(touse.touse_outcome_var, o));
            const std::vector<double> r = rules();
            if (p == 1) {
                first_out = out;
                first_rules = r;
                first_sample = sample;
            } else {
                EXPECT_EQ(out, first_out);
                EXPECT_EQ(r, first_rules);
                EXPECT_EQ(sample, first_sample);
            }
        }
    }
    par_set_processors(1);
    par_thresholds = saved;
}

TEST_F(EstRules, FailuresOfTheOutcomeChecks)
{
    run("set obs 10");
    run("generate y = _n > 5");
    run("generate x = _n");
    run("generate one = 1");
    std::string out;
    // Complete separation: the message without "note: " and -2.
    EXPECT_EQ(check("y x", &out), -2);
    EXPECT_EQ(out, "outcome = x > 5 predicts data perfectly\n");
    EXPECT_EQ(est.est_state, 0);
    run("generate xr = -_n");
    EXPECT_EQ(check("y xr", &out), -2);
    EXPECT_EQ(out, "outcome = xr <= -6 predicts data perfectly\n");
    // An outcome that does not vary.
    EXPECT_EQ(check("one x", &out), -2);
    EXPECT_EQ(out, "outcome does not vary; remember:\n" + std::string(34, ' ') + "0 = negative outcome,\n" +
                       std::string(8, ' ') + "all other nonmissing values = positive outcome\n");
    // Neither covariates nor a constant.
    EXPECT_EQ(check("y", &out, 1, 4, false), 102);
}

TEST_F(EstRules, CollinearityRulesAndTheirMatrix)
{
    run("set obs 10");
    run("generate y = mod(_n * 3, 7) + _n / 4");
    run("generate x1 = mod(_n * 5, 9)");
    run("generate x2 = x1");
    run("generate x3 = 2");
    std::string out;
    ASSERT_EQ(check("y x1 x2 x3", &out, 1, 15), 0);
    EXPECT_EQ(out, "note: x2 omitted because of collinearity\n"
                   "note: x3 omitted because of collinearity\n");
    EXPECT_EQ(rules(), (std::vector<double>{4, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(syntax_global.var_count, 2);
    // The older wording.
    const int16_t v = interp.version;
    interp.version = 1000;
    ASSERT_EQ(check("y x1 x2", &out, 1, 15), 0);
    interp.version = v;
    EXPECT_EQ(out, "note: x2 dropped because of collinearity\n");
    // Without rules e(rules) is one row of zeros.
    ASSERT_EQ(check("y x1", &out, 1, 15), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(rules(), (std::vector<double>{0, 0, 0, 0}));
    // A check that does not post prints its notes and keeps no rules.
    ASSERT_EQ(check("y x1 x2", &out, 0, 15), 0);
    EXPECT_EQ(out, "note: x2 omitted because of collinearity\n");
    EXPECT_EQ(nobj_find_payload("rules", 5), nullptr);
}

// With a factor-variable list the design columns stay in place: base
// columns are not recorded, an empty cell is a kind-7 rule and a collinear
// covariate a kind-4 rule, and the stripe carries the marks.
TEST_F(EstRules, FactorVariableColumns)
{
    run("set obs 18");
    run("generate y = mod(_n * 3, 7) + _n / 4");
    run("generate g = 1 + mod(_n, 3)");
    run("generate h = mod(_n * 5, 2)");
    run("generate x = mod(_n * 5, 9)");
    run("generate x2 = x / 2");
    std::string out;
    ASSERT_EQ(check("y i.g#i.h x x2 if !(g == 3 & h == 1)", &out, 1, 15, true, true), 0);
    EXPECT_NE(out.find("note: 3.g#1.h identifies no observations in the sample"), std::string::npos) << out;
    EXPECT_NE(out.find("note: x2 omitted because of collinearity"), std::string::npos) << out;
    EXPECT_EQ(out.find("1b.g"), std::string::npos) << out;
    EXPECT_EQ(rules(), (std::vector<double>{7, 0, 0, 0, 4, 0, 0, 0}));
    const ms_stripe *cn = ms_find_stripe("colnames", 49);
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(cn->nel, 9);
}

// A design column that predicts a binary outcome is a perfect-prediction
// rule like a plain covariate: its note, its row in e(rules), the
// observations it decides set aside; it stays in the list marked omitted
// (the base column is not looked at), and no collinearity note follows.
TEST_F(EstRules, FactorVariablePerfectPrediction)
{
    run("set obs 18");
    run("generate g = 1 + mod(_n, 3)");
    run("generate y = g == 3 | mod(_n, 4) == 0");
    run("generate x = mod(_n * 5, 9)");
    std::string out;
    ASSERT_EQ(check("y i.g x", &out, 1, 4, true, true), 0);
    EXPECT_EQ(out, "note: 3.g != 0 predicts success perfectly\n"
                   "      3.g dropped and 6 obs not used\n"
                   "\n");
    EXPECT_EQ(n_used, 12);
    EXPECT_EQ(rules(), (std::vector<double>{1, 0, 1, 6}));
    const fvlist *fv = syntax_global.fvlist;
    ASSERT_NE(fv, nullptr);
    ASSERT_EQ(fv->n_ivars, 5);
    EXPECT_EQ(fv->ivars[1]->omitted, 1);  // 1b.g
    EXPECT_EQ(fv->ivars[2]->omitted, 0);  // 2.g
    EXPECT_EQ(fv->ivars[3]->omitted, 1);  // 3.g, dropped
    EXPECT_EQ(fv->ivars[4]->omitted, 0);  // x
    int64_t kept = 0;
    for (int64_t o = 1; o <= 18; ++o) kept += expr_cell_number(touse.touse_var, o) != 0;
    EXPECT_EQ(kept, 12);
}

TEST_F(EstRules, FullRulesArrayAndNotes)
{
    // The array holds matsize rows; one more is the internal error 9522.
    run("set obs 3");
    run("generate y = _n");
    std::string out;
    ASSERT_EQ(check("y", &out, 1, 15), 0);
    ASSERT_EQ(nobj_find_payload("rules", 5), nullptr);
    // Rules appended by hand to objects of the set-up's size.
    void *p = nobj_alloc("rules", 5, 0, sizeof(rule_record) * 2);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(ms_create("rules_stripe", 49, 2), nullptr);
    const int32_t saved = ksettings.matsize;
    ksettings.matsize = 2;
    rule_record r{0, 0, RULE_COLLINEAR, 0};
    EXPECT_EQ(est_rule_append(r, "a"), 0);
    EXPECT_EQ(est_rule_append(r, "L.b"), 0);
    {
        err_capture cap;
        EXPECT_EQ(est_rule_append(r, "c"), 9522);
    }
    ksettings.matsize = saved;
    // Notes of the kinds the checks print.
    err_capture cap;
    est_report_dropped(rule_record{2.5, 4, RULE_NE, 0}, "w");
    est_report_dropped(rule_record{0, 0, RULE_EMPTY_LEVEL, 0}, "3.g");
    EXPECT_EQ(cap.text(), "note: w != 2.5 predicts failure perfectly\n"
                          "      w dropped and 4 obs not used\n"
                          "\n"
                          "note: 3.g identifies no observations in the sample\n");
}

}  // namespace
