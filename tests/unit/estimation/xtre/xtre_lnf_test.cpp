// _XTLLCalc on the reference panels: the running total in lnf() at each
// panel's end, the gradient and negative Hessian summed over the panels,
// plain (noadapt), with given and with refined modes and scales; the
// panel weight; the results' names; the failures.
#include <cmath>
#include <string>

#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

// Adds to the reference panels what the command needs beyond the data: ll for the running log
// likelihood, hh and sh for the panels' modes and scales, and the coefficient vector b. Each test
// runs _XTLLCalc as a command line and then reads variables and matrices back through cell() and
// el().
class XtreEngine : public XtreData {
protected:
    void SetUp() override
    {
        XtreData::SetUp();
        // ll starts out missing, so a cell the command has not written can be told from a stored
        // zero. The column names of b matter too: negH() takes them over, which
        // PanelWeightsAndTodoZero checks.
        for (const char *l : {"generate double ll = .", "generate double hh = 0", "generate double sh = 1",
                              "matrix b = (.4, -.3, .2, -.2)", "matrix colnames b = x1 x2 _cons lnsig2u"})
            ASSERT_EQ(test_run_line(l), 0) << l;
    }
    // Observations count from 1 here, while el() takes rows and columns from 0.
    double cell(const char *v, int64_t o) { return expr_cell_number(var(v), o); }
    double el(const char *m, int r, int c)
    {
        // The class is set before each lookup, so the result does not hang on the class an earlier
        // command left in matst.
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        // A matrix that does not exist gives -999 rather than a read through an unfilled handle.
        if (!mat_lookup(m, &h)) return -999;
        return mat_el(&h, r, c);
    }
};

// The order is that of the first index of the reference tables, so a word cannot be moved without
// moving its tables. Index 3, poisson, is run on yc, the others on yb.
const char *FAMILY_WORD[4] = {"probit", "logit", "cloglog", "poisson"};

// The gradient and Hessian come back only as sums over the panels, so the references are added up
// before they are compared. lnf() can be compared after each panel because it holds the running
// total.
TEST_F(XtreEngine, PlainRuleSumsThePanels)
{
    for (int fam = 0; fam < 4; ++fam) {
        SCOPED_TRACE(FAMILY_WORD[fam]);
        const std::string y = fam == 3 ? "yc" : "yb";
        ASSERT_EQ(test_run_line("_XTLLCalc " + y + " x1 x2 in 1/24, xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) " +
                                "ivar(id) noadapt " + FAMILY_WORD[fam]),
                  0);
        double total = 0, gs[4] = {}, hs[10] = {};
        for (int p = 1; p <= 5; ++p) {
            // A row holds the log likelihood at 0, the gradient at 1 to 4 and the upper triangle
            // of the 4 by 4 negative Hessian at 5 to 14, which is 4*5/2 = 10 numbers. The tables
            // count panels from 0, PANEL_FIRST and PANEL_LAST from 1.
            const double *ref = PLAIN_REF[fam][p - 1];
            total += ref[0];
            for (int j = 0; j < 4; ++j) gs[j] += ref[1 + j];
            for (int j = 0; j < 10; ++j) hs[j] += ref[5 + j];
            // Zeros inside the panel, the running total at its end.
            for (int64_t o = PANEL_FIRST[p]; o < PANEL_LAST[p]; ++o) EXPECT_EQ(cell("ll", o), 0);
            EXPECT_NEAR(cell("ll", PANEL_LAST[p]), total, 1e-10 * std::fabs(total));
        }
        // Walks the packed triangle row by row: (0,0) to (0,3) are 0 to 3, (1,1) is 4 and (3,3) is
        // 9. It runs on across the rows, so it must not be reset for each j.
        int at = 0;
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(close_rel(el("G", 0, j), gs[j], 1e-6)) << j;
            for (int l = j; l < 4; ++l, ++at) {
                EXPECT_TRUE(close_rel(el("NH", j, l), hs[at], 1e-6)) << j << "," << l;
                // Compared exactly: the two halves must hold the same value, not two separately
                // rounded sums.
                EXPECT_EQ(el("NH", j, l), el("NH", l, j));
            }
        }
        // Observations outside the range are not written.
        EXPECT_GE(cell("ll", 25), XTRE_MISSING);
    }
}

TEST_F(XtreEngine, AdaptiveRulesMatchTheIntegral)
{
    // madapt: each panel's posterior mean and deviation (written into hh()
    // and shat()) centre 12 points; given modes and scales: the reference
    // modes. Both come close to the brute-force integrals.
    for (bool refine : {true, false}) {
        // With madapt, hh and sh are not reset between families: probit starts from the 0 and 1 of
        // SetUp(), each later family from what the one before it wrote. The pass with given modes
        // overwrites both variables, so running it first would change these starts.
        for (int fam = 0; fam < 4; ++fam) {
            SCOPED_TRACE(testing::Message() << FAMILY_WORD[fam] << (refine ? " madapt" : " given"));
            for (int p = 1; p <= 5 && !refine; ++p) {
                // std::to_string() writes six decimals, so the command gets the mode and scale
                // rounded to that. They place the quadrature points and are not part of the
                // expected value.
                ASSERT_EQ(test_run_line("replace hh = " + std::to_string(MODE_REF[fam][p - 1][0]) + " if id == " +
                                        std::to_string(p)),
                          0);
                ASSERT_EQ(test_run_line("replace sh = " + std::to_string(MODE_REF[fam][p - 1][1]) + " if id == " +
                                        std::to_string(p)),
                          0);
            }
            const std::string y = fam == 3 ? "yc" : "yb";
            ASSERT_EQ(test_run_line("_XTLLCalc " + y + " x1 x2 in 1/24, xbeta(xbb) w(one) lnf(ll) b(b) g(G) " +
                                    "negH(NH) ivar(id) shat(sh) hh(hh) " + FAMILY_WORD[fam] +
                                    (refine ? " madapt" : "")),
                      0);
            double total = 0;
            for (int p = 1; p <= 5; ++p) {
                total += EVAL_REF[fam][p - 1][0];
                // The one-observation complementary log-log panel's skewed
                // integrand leaves 4e-6 at 12 points.
                const double tol = FAMILY_CODE[fam] == 3 ? 5e-6 : 1e-6;
                // The tolerance goes by FAMILY_CODE and not by fam, in which 3 would be poisson.
                EXPECT_NEAR(cell("ll", PANEL_LAST[p]), total, tol * std::fabs(total));
                // madapt writes one mean and one deviation per panel, so the deviation must be
                // identical at the panel's first and last observation.
                if (refine) {
                    EXPECT_EQ(cell("sh", PANEL_FIRST[p]), cell("sh", PANEL_LAST[p]));
                    EXPECT_NEAR(cell("hh", PANEL_LAST[p]), POST_REF[fam][p - 1][0], 1e-4);
                }
            }
        }
    }
}

TEST_F(XtreEngine, PanelWeightsAndTodoZero)
{
    // The weight is the same on all observations of a panel. With 2 for panel 4 the expected total
    // is L1 + L2 + L3 + 2*L4 + L5.
    ASSERT_EQ(test_run_line("generate byte w2 = cond(id == 4, 2, 1)"), 0);
    ASSERT_EQ(test_run_line("_XTLLCalc yb x1 x2 in 1/24, xbeta(xbb) w(w2) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit"), 0);
    double total = 0;
    for (int p = 1; p <= 5; ++p) total += (p == 4 ? 2 : 1) * PLAIN_REF[1][p - 1][0];
    // Observation 24 ends panel 5, so it holds the total over all panels.
    EXPECT_NEAR(cell("ll", 24), total, 1e-10 * std::fabs(total));
    // todo(0): the log likelihood, and zero matrices with b's names.
    ASSERT_EQ(test_run_line("_XTLLCalc yb x1 x2 in 1/24, xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit todo(0)"), 0);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(el("G", 0, j), 0);
        EXPECT_EQ(el("NH", j, j), 0);
    }
    char buf[256];
    const ms_stripe *ms = ms_find_stripe("NH", 10);
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_elements_text(ms, 0, ms->nel, 3, 0, 1, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "x1 x2 _cons lnsig2u");
    // g() has a single row; the lookup that gave the four coefficient names for negH() finds the
    // one name r1 here.
    ms = ms_find_stripe("G", 10);
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_elements_text(ms, 0, ms->nel, 3, 0, 1, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "r1");
}

TEST_F(XtreEngine, WeightedPanelEveryFamily)
{
    // Panel 4 weighted 2: it counts twice in lnf(), g() and negH().
    ASSERT_EQ(test_run_line("generate byte w2 = cond(id == 4, 2, 1)"), 0);
    for (int fam = 0; fam < 4; ++fam) {
        SCOPED_TRACE(FAMILY_WORD[fam]);
        const std::string y = fam == 3 ? "yc" : "yb";
        ASSERT_EQ(test_run_line("_XTLLCalc " + y + " x1 x2 in 1/24, xbeta(xbb) w(w2) lnf(ll) b(b) g(G) negH(NH) " +
                                "ivar(id) noadapt " + FAMILY_WORD[fam]),
                  0);
        double total = 0, gs[4] = {}, hs[10] = {};
        for (int p = 1; p <= 5; ++p) {
            // The weight multiplies all 15 reference numbers of the panel, so the running totals
            // at the ends of panels 4 and 5 both carry the extra share.
            const double w = p == 4 ? 2 : 1, *ref = PLAIN_REF[fam][p - 1];
            total += w * ref[0];
            for (int j = 0; j < 4; ++j) gs[j] += w * ref[1 + j];
            for (int j = 0; j < 10; ++j) hs[j] += w * ref[5 + j];
            EXPECT_NEAR(cell("ll", PANEL_LAST[p]), total, 1e-10 * std::fabs(total));
        }
        int at = 0;
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(close_rel(el("G", 0, j), gs[j], 1e-6)) << j;
            // Only the upper triangle is compared here; PlainRuleSumsThePanels covers the
            // symmetry.
            for (int l = j; l < 4; ++l, ++at) EXPECT_TRUE(close_rel(el("NH", j, l), hs[at], 1e-6)) << j << "," << l;
        }
    }
}

TEST_F(XtreEngine, RefusalsLeaveEarlierResults)
{
    // The refused point counts and a short b() come before lnf() or any
    // matrix is touched.
    const std::string all = "xbeta(xbb) w(one) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit";
    // This run succeeds and fills ll, G and NH, so the refused commands have earlier results they
    // could damage.
    ASSERT_EQ(test_run_line("_XTLLCalc yb x1 x2 in 1/24, b(b) " + all), 0);
    // ll is indexed by observation, 1 to 24, with element 0 unused. h holds the matrix row by row,
    // so row 1, column 2 is h[6].
    double ll[25], g[4], h[16];
    for (int64_t o = 1; o <= 24; ++o) ll[o] = cell("ll", o);
    for (int i = 0; i < 4; ++i) {
        g[i] = el("G", 0, i);
        for (int j = 0; j < 4; ++j) h[i * 4 + j] = el("NH", i, j);
    }
    // bs lacks the fourth element that x1, x2, the constant and lnsig2u call for. bi below has
    // four, one too few for intreg, which needs two sigmas after its three coefficients.
    ASSERT_EQ(test_run_line("matrix bs = (.4, -.3, .2)"), 0);
    ASSERT_EQ(test_run_line("matrix bi = (.5, -.4, .1, .8)"), 0);
    struct refusal {
        std::string line;
        int rc;
    } cases[] = {
        {"_XTLLCalc yb x1 x2 in 1/24, b(b) quad(40) " + all, 459},
        {"_XTLLCalc yb x1 x2 in 1/24, b(bs) " + all, 503},
        {"_XTLLCalc y1 y2 x1 x2 in 1/24, b(bi) xbeta(xbi) w(one) lnf(ll) g(G) negH(NH) ivar(id) noadapt intreg cvar(cv)",
         503},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(test_run_line(c.line), c.rc);
        // Exact equality, since an untouched value has no rounding to allow for.
        for (int64_t o = 1; o <= 24; ++o) EXPECT_EQ(cell("ll", o), ll[o]) << o;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(el("G", 0, i), g[i]);
            for (int j = 0; j < 4; ++j) EXPECT_EQ(el("NH", i, j), h[i * 4 + j]);
        }
    }
}

TEST_F(XtreEngine, MessagesAndCodes)
{
    // base and all together make a complete command except for the family. Cases that drop an
    // option from all spell the others out.
    const std::string base = "_XTLLCalc yb x1 x2 in 1/24, ";
    const std::string all = "xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt";
    // msg is searched for anywhere in the output. An empty msg is found in any output, so those
    // cases check the return code alone.
    struct code_case {
        std::string line;
        int rc;
        const char *msg;
    } cases[] = {
        {"_XTLLCalc, " + all + " logit", 102, "too few variables specified"},
        {base + "w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit", 101, ""},
        {base + "xbeta(xbb) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit", 101, ""},
        {base + "xbeta(xbb) w(one) b(b) g(G) negH(NH) ivar(id) noadapt logit", 101, ""},
        {base + "xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) logit", 100, "shat() required"},
        {base + "xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) shat(sh) logit", 100, "hh() required"},
        {base + "xbeta(xbb) w(one) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit", 100, "b() required"},
        {base + "xbeta(xbb) w(one) lnf(ll) b(b) negH(NH) ivar(id) noadapt logit", 100, "g() required"},
        {base + "xbeta(xbb) w(one) lnf(ll) b(b) g(G) ivar(id) noadapt logit", 100, "negH() required"},
        {base + "xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) noadapt logit", 100,
         "ivar() required and must contain 1 variable"},
        {base + all + " shat(sh) logit", 198, "option shat() not allowed"},
        {base + all + " logit probit", 198, ""},
        {base + all, 197, ""},
        {base + all + " logit quad(33)", 459, "number of quadrature points must be less than or equal to number of obs"},
        {"_XTLLCalc yb x1 in 1/24, " + all + " logit", 503, "conformability error"},
        {base + all + " logit noconstant", 503, "conformability error"},
        {"_XTLLCalc yb x1 x2 if x1 > 0, " + all + " logit", 101, ""},
        // Interval regression needs sigma_u and sigma_e after the
        // coefficients.
        {"_XTLLCalc y1 y2 x1 x2 in 1/24, " + all + " intreg cvar(cv)", 503, "conformability error"},
        {"_XTLLCalc y1 y2 x1 x2 in 1/24, " + all + " intreg", 101, ""},
    };
    for (const code_case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string out;
        EXPECT_EQ(test_run_line(c.line, &out), c.rc);
        EXPECT_NE(out.find(c.msg), std::string::npos) << out;
    }
    // More points than 195 with enough observations.
    ASSERT_EQ(test_run_line("set obs 200"), 0);
    std::string out;
    EXPECT_EQ(test_run_line(base + all + " logit quad(196)", &out), 459);
    EXPECT_NE(out.find("less than or equal to 195"), std::string::npos);
}

}  // namespace
}  // namespace xtre_test
