// What reads version-10 anova results, on a hand-built model and fit:
// _b[a[2]*b[1]] and its kin take their coefficients from the model's
// cells, the constraint display names columns a[2]*b[1], and the
// regression display shows the labelled coefficient table with
// "(dropped)" beneath the ANOVA table; _anovatest tests the model's terms
// with the results of the current generation and shows their hypotheses
// symbolically.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova10_test.h"
#include "kernel/estimation/anova/anova_test.h"
#include "kernel/estimation/anova/anova10_view.h"
#include "kernel/estimation/regress/reg_display.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/anova/anova10_fit_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

class Anova10Results : public Anova10Fit {
protected:
    // a (2) x b (3) with unequal cells, fitted as _regress would leave the
    // record, then as version-10 anova results.
    model_ptr fit()
    {
        load("input a b y\n1 1 12\n1 1 14\n1 2 13\n1 2 15\n1 3 20\n1 3 23\n2 1 21\n2 1 22\n2 1 22\n2 2 9\n2 2 11\n"
             "2 3 30\nend");
        run("quietly _regress y i.a i.b i.a#i.b");
        model_ptr m = fit_v10("y", {{{"a"}}, {{"b"}}, {{"a", "b"}}});
        est.est_state = 2;
        return m;
    }
    static double coef(int column)
    {
        matrix_handle h;
        EXPECT_NE(mat_lookup("_b", &h), nullptr);
        return mat_el(&h, 0, column);
    }
    static std::string g17(double x)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", x);
        return b;
    }
};

TEST_F(Anova10Results, CoefficientReferencesReadTheModelsCells)
{
    model_ptr m = fit();
    // Columns: 0 _cons, 1-2 a, 3-5 b, 6-11 a*b (a1b1 a1b2 a1b3 a2b1 a2b2 a2b3).
    struct row {
        const char *ref;
        int column;
    } rows[] = {
        {"_b[_cons]", 0}, {"_b[a[2]]", 2}, {"_b[b[3]]", 5}, {"_b[a[1]*b[1]]", 6},
        {"_b[a[2]*b[1]]", 9}, {"_b[b[1]*a[2]]", 9}, {"_b[a[2]*b[3]]", 11},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.ref);
        run(std::string("assert ") + r.ref + " == " + g17(coef(r.column)));
    }
    // The saturated fit: the cell mean of a2 b1 is the sum of its columns.
    run("assert reldif(_b[_cons] + _b[a[2]] + _b[b[1]] + _b[a[2]*b[1]], 65/3) < 1e-12");
    for (const char *bad : {"_b[a[3]]", "_b[a[2]*b[4]]", "_b[a*c]", "_b[_cons*a[1]]"}) {
        err_capture cap;
        EXPECT_EQ(test_run_line(std::string("display ") + bad), 111) << bad;
    }
    // The constraint display's names of the columns.
    anova10_view *v = anova10_view_load(nullptr);
    ASSERT_NE(v, nullptr);
    char name[64];
    const char *want[] = {"_cons", "a[1]", "a[2]", "b[1]", "b[2]", "b[3]", "a[1]*b[1]", "a[1]*b[2]",
                          "a[1]*b[3]", "a[2]*b[1]", "a[2]*b[2]", "a[2]*b[3]"};
    for (int j = 0; j < 12; ++j) {
        ASSERT_TRUE(anova10_view_column_name(v, j, name, sizeof name)) << j;
        EXPECT_STREQ(name, want[j]);
    }
    EXPECT_FALSE(anova10_view_column_name(v, 12, name, sizeof name));
    anova10_view_free(v);
}

TEST_F(Anova10Results, ReplayShowsTheLabelledCoefficientTable)
{
    model_ptr m = fit();
    std::string out;
    {
        err_capture cap;
        ASSERT_EQ(reg_replay(&syntax_global, false, true, "", nullptr), 0);
        out = cap.text();
    }
    // The sweep keeps the constant and the first levels: the constant is
    // the mean of a2 b3 (30), a[1] = 21.5 - 30 + 12.5, b[1] = 21.667 - 30,
    // a[1]*b[1] = 13 - 30 - 4 + 8.333; the other columns are dropped.
    for (const char *line : {"Number of obs   =        12\n",
                             "           y        Coef.   Std. Err.      t    P>|t|     [95% Conf. Interval]\n",
                             "_cons                  30   1.364225    21.99   0.000     26.66186    33.33814\n",
                             "a\n           1            4   1.364225     2.93   0.026     .6618605    7.338139\n",
                             "           2    (dropped)\nb\n           1    -8.333333   1.575272    -5.29   0.002",
                             "a*b\n        1  1    -12.66667    1.84717    -6.86   0.000    -17.18653   -8.146804\n",
                             "        1  2    (dropped)\n", "        2  3    (dropped)\n"})
        EXPECT_NE(out.find(line), std::string::npos) << "[" << line << "]\n" << out;
}

TEST_F(Anova10Results, TermTestsAgreeWithTheCurrentGeneration)
{
    // The current fit's tests first, kept as scalars.
    load("input a b y\n1 1 12\n1 1 14\n1 2 13\n1 2 15\n1 3 20\n1 3 23\n2 1 21\n2 1 22\n2 1 22\n2 2 9\n2 2 11\n"
         "2 3 30\nend");
    run("quietly _regress y i.a i.b i.a#i.b, AnovaExtras");
    run("quietly _reg_to_anova, buildit");
    struct test {
        const char *current, *v10;
    } tests[] = {{"a", "a"}, {"b", "b"}, {"a#b", "b*a"}, {"a / a#b", "a / a*b"}, {"b / a#b", "b / b*a"}};
    int k = 0;
    for (const test &t : tests) {
        run(std::string("quietly _anovatest ") + t.current);
        const std::string s = std::to_string(k++);
        for (const char *r : {"F", "ss", "df", "rss", "df_r"}) run("scalar c" + s + r + " = r(" + r + ")");
    }
    model_ptr m = fit_v10("y", {{{"a"}}, {{"b"}}, {{"a", "b"}}});
    est.est_state = 2;
    k = 0;
    for (const test &t : tests) {
        SCOPED_TRACE(t.v10);
        run(std::string("quietly _anovatest ") + t.v10);
        const std::string s = std::to_string(k++);
        for (const char *r : {"F", "ss", "df", "rss", "df_r"})
            run(std::string("assert reldif(r(") + r + "), c" + s + r + ") < 1e-10");
    }
    // Before version 6 the error term is named by error().
    run("quietly version 5: _anovatest a, error(a*b)");
    run("assert reldif(r(F), c3F) < 1e-10");
    struct bad {
        const char *line;
        int rc;
    } bads[] = {{"a*", 198}, {"/ a", 198}, {"a /", 198}, {"a / b, symbolic", 198}, {"c", 111},
                {"a*a", 147}, {"a, junk", 198}, {"i.a", 111}, {"a#b", 111}};
    for (const bad &b : bads) {
        err_capture cap;
        EXPECT_EQ(test_run_line(std::string("_anovatest ") + b.line), b.rc) << b.line << cap.text();
    }
    {
        err_capture cap;
        EXPECT_EQ(test_run_line("version 5: _anovatest a, error(b) symbolic"), 198);
    }
    // The symbolic form of the hypothesis of a: its rows on the columns
    // of a and of a*b, each line the column's label and combination.
    std::string line = "a, symbolic";
    parse_ctx_point(&interp.parse, line.data());
    std::unique_ptr<anova_terms, void (*)(anova_terms *)> req(anova_terms_new(m.get()), anova_terms_free),
        err(anova_terms_new(m.get()), anova_terms_free);
    uint8_t flags[2];
    ASSERT_EQ(anova10_parse_test_term(m.get(), flags, req.get(), err.get()), 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(req->ngroups, 1);
    std::string out;
    {
        err_capture cap;
        ASSERT_EQ(anova10_term_hyp_matrix(m.get(), req.get()), 0);
        out = cap.text();
    }
    for (const char *want : {"_cons         0\n", "a\n           1   r1\n           2  -r1\nb\n           1  0\n",
                             "a*b\n        1  1   1/3 r1\n", "        2  3  -1/3 r1\n"})
        EXPECT_NE(out.find(want), std::string::npos) << "[" << want << "]\n" << out;
}

}  // namespace
