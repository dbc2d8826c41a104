// _XTLLCalc for interval regression on the reference panels (panel 1
// points, 2 left-censored, 3 right-censored, 4 intervals, 5 mixed): the
// plain and the adaptive rule against the reference formulas, the hand-over
// of scale 1 and mode 0, the signs of the two scale parameters, the
// censoring codes, empty intervals and a zero scale.
#include <cmath>
#include <string>

#include "kernel/estimation/xtre/xtre_intreg.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

const std::string IR_BASE = "_XTLLCalc y1 y2 x1 x2 in 1/24, xbeta(xbi) lnf(ll) g(G) negH(NH) ivar(id) intreg cvar(cv) ";

class XtreIntreg : public XtreData {
protected:
    void SetUp() override
    {
        XtreData::SetUp();
        for (const char *l : {"generate double ll = .", "generate double hh = 0", "generate double sh = 1",
                              "generate byte w2 = cond(id == 4, 2, 1)", "matrix b = (.5, -.4, .1, .8, .7)",
                              "matrix colnames b = x1 x2 _cons sigma_u sigma_e"})
            ASSERT_EQ(test_run_line(l), 0) << l;
    }
    double cell(const char *v, int64_t o) { return expr_cell_number(var(v), o); }
    double el(const char *m, int r, int c)
    {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        if (!mat_lookup(m, &h)) return -999;
        return mat_el(&h, r, c);
    }
public:
    // The run's lnf() at the panels' ends, g() and negH().
    struct result {
        double ll[6] = {};
        double g[5] = {};
        double h[5][5] = {};
    };
protected:
    result run(const std::string &opts, const char *b = "b")
    {
        result r;
        std::string out;
        EXPECT_EQ(test_run_line(IR_BASE + "b(" + b + ") " + opts, &out), 0) << out;
        for (int p = 1; p <= 5; ++p) r.ll[p] = cell("ll", PANEL_LAST[p]);
        for (int i = 0; i < 5; ++i) {
            r.g[i] = el("G", 0, i);
            for (int j = 0; j < 5; ++j) r.h[i][j] = el("NH", i, j);
        }
        return r;
    }
    void set_given_modes()
    {
        for (int p = 1; p <= 5; ++p) {
            const std::string ifp = " if id == " + std::to_string(p);
            ASSERT_EQ(test_run_line("replace hh = " + std::to_string(MODE_REF[4][p - 1][0]) + ifp), 0);
            ASSERT_EQ(test_run_line("replace sh = " + std::to_string(MODE_REF[4][p - 1][1]) + ifp), 0);
        }
    }
};

void expect_sums(const XtreIntreg::result &r, const double (*ref)[21], double ll_tol, const double *weight)
{
    double total = 0, gs[5] = {}, hs[15] = {};
    for (int p = 1; p <= 5; ++p) {
        total += weight[p] * ref[p - 1][0];
        for (int j = 0; j < 5; ++j) gs[j] += weight[p] * ref[p - 1][1 + j];
        for (int j = 0; j < 15; ++j) hs[j] += weight[p] * ref[p - 1][6 + j];
        EXPECT_NEAR(r.ll[p], total, ll_tol * std::fabs(total)) << "panel " << p;
    }
    int at = 0;
    for (int j = 0; j < 5; ++j) {
        EXPECT_TRUE(close_rel(r.g[j], gs[j], 1e-6)) << j << ": " << r.g[j] << " vs " << gs[j];
        for (int l = j; l < 5; ++l, ++at) {
            EXPECT_TRUE(close_rel(r.h[j][l], hs[at], 1e-6)) << j << "," << l << ": " << r.h[j][l] << " vs " << hs[at];
            EXPECT_EQ(r.h[j][l], r.h[l][j]);
        }
    }
}

const double UNIT_WEIGHT[6] = {0, 1, 1, 1, 1, 1};
const double PANEL4_TWICE[6] = {0, 1, 1, 1, 2, 1};

TEST_F(XtreIntreg, PlainRuleMatchesTheFormula)
{
    const result r = run("w(w2) noadapt");
    expect_sums(r, IR_PLAIN_REF, 1e-10, PANEL4_TWICE);
    for (int p = 1; p <= 5; ++p)
        for (int64_t o = PANEL_FIRST[p]; o < PANEL_LAST[p]; ++o) EXPECT_EQ(cell("ll", o), 0);
    // todo(0): the same total, zero derivatives.
    const result z = run("w(w2) noadapt todo(0)");
    EXPECT_EQ(z.ll[5], r.ll[5]);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(z.g[j], 0);
        EXPECT_EQ(z.h[j][j], 0);
    }
}

TEST_F(XtreIntreg, AdaptiveRuleMatchesTheIntegral)
{
    set_given_modes();
    const result r = run("w(one) shat(sh) hh(hh)");
    expect_sums(r, IR_EVAL_REF, 1e-6, UNIT_WEIGHT);
    // madapt: the posterior moments centre the rule; constant within panels.
    const result m = run("w(one) shat(sh) hh(hh) madapt");
    double total = 0;
    for (int p = 1; p <= 5; ++p) {
        total += IR_EVAL_REF[p - 1][0];
        EXPECT_NEAR(m.ll[p], total, 1e-6 * std::fabs(total));
        EXPECT_NEAR(cell("hh", PANEL_LAST[p]), POST_REF[4][p - 1][0], 1e-4);
        for (int64_t o = PANEL_FIRST[p]; o <= PANEL_LAST[p]; ++o) {
            EXPECT_EQ(cell("sh", o), cell("sh", PANEL_FIRST[p]));
            EXPECT_EQ(cell("hh", o), cell("hh", PANEL_FIRST[p]));
        }
    }
}

TEST_F(XtreIntreg, ScaleOneModeZeroIsThePlainRule)
{
    const result plain = run("w(one) noadapt");
    for (const char *mode : {"0", "-0.0"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(test_run_line(std::string("replace hh = ") + mode), 0);
        const result r = run("w(one) shat(sh) hh(hh)");
        for (int p = 1; p <= 5; ++p) EXPECT_EQ(r.ll[p], plain.ll[p]);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.g[i], plain.g[i]);
            for (int j = 0; j < 5; ++j) EXPECT_EQ(r.h[i][j], plain.h[i][j]);
        }
    }
    ASSERT_EQ(test_run_line("replace hh = 1e-300"), 0);
    const result r = run("w(one) shat(sh) hh(hh)");
    EXPECT_NE(r.ll[5], plain.ll[5]);
}

TEST_F(XtreIntreg, NegativeScalesFlipOnlyTheirEntries)
{
    ASSERT_EQ(test_run_line("matrix bu = (.5, -.4, .1, -.8, .7)"), 0);
    ASSERT_EQ(test_run_line("matrix be = (.5, -.4, .1, .8, -.7)"), 0);
    set_given_modes();
    for (const char *opts : {"w(one) noadapt", "w(one) shat(sh) hh(hh)"}) {
        SCOPED_TRACE(opts);
        const result pos = run(opts);
        for (int which = 3; which <= 4; ++which) {
            const result neg = run(opts, which == 3 ? "bu" : "be");
            EXPECT_EQ(neg.ll[5], pos.ll[5]);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(neg.g[i], i == which ? -pos.g[i] : pos.g[i]) << i;
                for (int j = i; j < 5; ++j) {
                    // A scale paired with a coefficient or with the other
                    // scale changes sign; its own diagonal does not.
                    const bool flips = (i == which) != (j == which);
                    EXPECT_EQ(neg.h[i][j], flips ? -pos.h[i][j] : pos.h[i][j]) << i << "," << j;
                }
            }
        }
    }
}

TEST_F(XtreIntreg, CensoringCodesAndBounds)
{
    set_given_modes();
    for (const char *opts : {"w(one) noadapt", "w(one) shat(sh) hh(hh)"}) {
        SCOPED_TRACE(opts);
        const result base = run(opts);
        // A left-censored observation reads only y2, a right-censored one
        // and a point only y1.
        struct bound_case {
            const char *change, *undo;
        } bounds[] = {
            {"replace y1 = y1 - 3 if id == 2", "replace y1 = y1 + 3 if id == 2"},
            {"replace y2 = y2 + 3 if id == 3", "replace y2 = y2 - 3 if id == 3"},
            {"replace y2 = y2 + 3 if id == 1", "replace y2 = y2 - 3 if id == 1"},
        };
        for (const bound_case &c : bounds) {
            SCOPED_TRACE(c.change);
            ASSERT_EQ(test_run_line(c.change), 0);
            const result r = run(opts);
            ASSERT_EQ(test_run_line(c.undo), 0);
            EXPECT_EQ(r.ll[5], base.ll[5]);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(r.g[i], base.g[i]);
        }
        // Codes other than 1-3 (7, -5, missing) are intervals in every
        // pass, so the whole result equals that of code 4.
        for (const char *code : {"7", "-5", "."}) {
            SCOPED_TRACE(code);
            ASSERT_EQ(test_run_line(std::string("replace cv = ") + code + " if id == 4"), 0);
            const result r = run(opts);
            ASSERT_EQ(test_run_line("replace cv = 4 if id == 4"), 0);
            EXPECT_EQ(r.ll[5], base.ll[5]);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(r.g[i], base.g[i]);
                for (int j = 0; j < 5; ++j) EXPECT_EQ(r.h[i][j], base.h[i][j]) << i << "," << j;
            }
        }
        // An interval with y1 = y2 or y2 < y1 has probability 0 at every
        // node: its panel's lnf is missing, the panels before keep theirs.
        for (const char *upper : {"y1", "y1 - .5"}) {
            SCOPED_TRACE(upper);
            ASSERT_EQ(test_run_line("generate double y2s = y2"), 0);
            ASSERT_EQ(test_run_line(std::string("replace y2 = ") + upper + " in 10"), 0);
            const result r = run(opts);
            ASSERT_EQ(test_run_line("replace y2 = y2s"), 0);
            ASSERT_EQ(test_run_line("drop y2s"), 0);
            EXPECT_EQ(r.ll[3], base.ll[3]);
            EXPECT_GE(r.ll[4], XTRE_MISSING);
            EXPECT_GE(r.ll[5], XTRE_MISSING);
        }
    }
}

TEST_F(XtreIntreg, ZeroScaleGivesMissingNotNaN)
{
    set_given_modes();
    ASSERT_EQ(test_run_line("matrix bz = (.5, -.4, .1, .8, 0)"), 0);
    ASSERT_EQ(test_run_line("matrix bu0 = (.5, -.4, .1, 0, .7)"), 0);
    struct zero_case {
        const char *opts, *b;
    } cases[] = {{"w(one) noadapt", "bz"}, {"w(one) shat(sh) hh(hh)", "bz"}, {"w(one) shat(sh) hh(hh)", "bu0"}};
    for (const zero_case &c : cases) {
        SCOPED_TRACE(std::string(c.opts) + " " + c.b);
        const result r = run(c.opts, c.b);
        for (int p = 1; p <= 5; ++p) EXPECT_GE(r.ll[p], XTRE_MISSING);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.g[i], 0);
            for (int j = 0; j < 5; ++j) EXPECT_EQ(r.h[i][j], 0);
        }
    }
    // The plain rule with sigma_u = 0 puts every node at the linear
    // predictor: lnf is the sum of the observations' log contributions
    // (the weights sum to sqrt(pi) to rounding).
    const result r = run("w(one) noadapt", "bu0");
    double total = 0;
    for (int64_t t = 1; t <= 24; ++t)
        total += xtre_intreg_ell(xtre_intreg_code(cell("cv", t)), cell("y1", t), cell("y2", t), cell("xbi", t), 0.7);
    EXPECT_NEAR(r.ll[5], total, 1e-12 * std::fabs(total));
}

TEST_F(XtreIntreg, LogScaleGuards)
{
    // The log scale only shifts the node exponents: a moderate one cancels;
    // a node exponent above 709 or a likelihood below 1e-307 makes the
    // panel's lnf missing; no points leave the total missing.
    set_given_modes();
    for (const char *opts : {"w(one) noadapt", "w(one) shat(sh) hh(hh)"}) {
        SCOPED_TRACE(opts);
        const result base = run(opts);
        struct guard_case {
            const char *lf;
            bool missing;
        } cases[] = {{"cond(id == 3, 5, 0)", false}, {"cond(id == 3, -800, 0)", true}, {"cond(id == 3, 800, 0)", true}};
        for (const guard_case &c : cases) {
            SCOPED_TRACE(c.lf);
            ASSERT_EQ(test_run_line(std::string("generate double lf = ") + c.lf), 0);
            const result r = run(std::string(opts) + " logF(lf)");
            ASSERT_EQ(test_run_line("drop lf"), 0);
            EXPECT_EQ(r.ll[2], base.ll[2]);
            if (c.missing) {
                EXPECT_GE(r.ll[3], XTRE_MISSING);
                EXPECT_GE(r.ll[5], XTRE_MISSING);
            } else {
                EXPECT_NEAR(r.ll[5], base.ll[5], 1e-12 * std::fabs(base.ll[5]));
            }
        }
        const result none = run(std::string(opts) + " quad(0)");
        for (int p = 1; p <= 5; ++p) EXPECT_GE(none.ll[p], XTRE_MISSING);
    }
}

TEST(XtreIntregTerms, BuildingBlocksAreDerivatives)
{
    // Each of the five blocks against central differences of the log
    // contribution, for every code, at moderate and far-tail residuals.
    const double se = 0.7, d = 1e-5;
    for (int32_t code : {1, 2, 3, 4}) {
        for (double index : {-0.4, 0.3, 9.0, -9.0}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " index " << index);
            const double y1 = 0.1, y2 = 0.9;
            auto ell = [&](double x, double s) { return xtre_intreg_ell(code, y1, y2, x, s); };
            const xtre_intreg_blocks o = xtre_intreg_terms(code, y1, y2, index, se);
            const double l0 = ell(index, se);
            if (!(l0 > -600 && l0 < 1e300)) continue;  // an interval lost to rounding
            const double s = (ell(index + d, se) - ell(index - d, se)) / (2 * d);
            const double h = -(ell(index + d, se) - 2 * l0 + ell(index - d, se)) / (d * d);
            const double e = (ell(index, se + d) - ell(index, se - d)) / (2 * d);
            const double k = (ell(index, se + d) - 2 * l0 + ell(index, se - d)) / (d * d);
            const double chi = (ell(index + d, se + d) - ell(index + d, se - d) - ell(index - d, se + d) +
                                ell(index - d, se - d)) / (4 * d * d);
            const double tol = 2e-5 * std::max(1.0, std::fabs(l0));
            EXPECT_NEAR(o.s, s, tol);
            EXPECT_NEAR(o.h, h, tol);
            EXPECT_NEAR(o.e, e, tol);
            EXPECT_NEAR(o.k, k, tol);
            EXPECT_NEAR(o.chi, chi, tol);
        }
    }
    // An empty interval: missing log contribution and zero blocks.
    EXPECT_GE(xtre_intreg_ell(4, 0.5, 0.5, 0, se), XTRE_MISSING);
    const xtre_intreg_blocks z = xtre_intreg_terms(4, 0.5, 0.2, 0, se);
    EXPECT_EQ(z.s, 0);
    EXPECT_EQ(z.k, 0);
    // Codes: truncation toward zero, missing and out of range.
    EXPECT_EQ(xtre_intreg_code(2.9), 2);
    EXPECT_EQ(xtre_intreg_code(-3.7), -3);
    EXPECT_EQ(xtre_intreg_code(XTRE_MISSING), INT32_MIN);
    EXPECT_EQ(xtre_intreg_code(5e9), INT32_MIN);
}

}  // namespace
}  // namespace xtre_test
