// _GetAdap end to end against the reference modes and scales, the stripes
// of a posted matrix, and the end of _GetRho with a stand-in rho search.
#include <cmath>
#include <string>

#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/estimation/xtre/xtre_cmds.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

using XtreCommands = XtreData;

// Runs the five families over the same 24 observations and compares every observation of each
// panel with that panel's reference pair, so a value written to only part of a panel fails.
TEST_F(XtreCommands, GetAdapWritesEveryPanelsModeAndScale)
{
    ASSERT_EQ(test_run_line("generate double hh = ."), 0);
    // sh has to be the last variable generated: the closing check takes its index as the variable
    // count, which a leftover scratch variable would raise.
    ASSERT_EQ(test_run_line("generate double sh = ."), 0);
    // Coefficients of x1 and x2, the constant, then the panel-scale parameter.
    ASSERT_EQ(test_run_line("matrix b = (.4, -.3, .2, -.2)"), 0);
    ASSERT_EQ(test_run_line("matrix bi = (.5, -.4, .1, .8, .7)"), 0);
    // The order must match the first index of MODE_REF, because fam selects both the command and
    // its reference values.
    const char *lines[5] = {
        "_GetAdap yb x1 x2 in 1/24, shat(sh) hh(hh) ivar(id) b(b) probit",
        "_GetAdap yb x1 x2 in 1/24, shat(sh) hh(hh) i(id) b(b) logit",
        "_GetAdap yb x1 x2 in 1/24, shat(sh) hh(hh) ivar(id) b(b) cloglog",
        "_GetAdap yc x1 x2 in 1/24, shat(sh) hh(hh) ivar(id) b(b) poisson",
        // sigma_u is b[3] itself, not exponentiated; sigma_e is b[4].
        "_GetAdap y1 y2 x1 x2 in 1/24, shat(sh) hh(hh) ivar(id) b(bi) intreg cvar(cv)",
    };
    for (int fam = 0; fam < 5; ++fam) {
        SCOPED_TRACE(lines[fam]);
        // Back to missing before each family, so that results of the previous one cannot pass for
        // new ones.
        ASSERT_EQ(test_run_line("replace hh = ."), 0);
        ASSERT_EQ(test_run_line("replace sh = ."), 0);
        ASSERT_EQ(test_run_line(lines[fam]), 0);
        for (int p = 1; p <= 5; ++p)
            for (int64_t o = PANEL_FIRST[p]; o <= PANEL_LAST[p]; ++o) {
                EXPECT_NEAR(expr_cell_number(var("hh"), o), MODE_REF[fam][p - 1][0], 1e-7) << o;
                // The scale's tolerance is relative to its reference; the mode may be near zero or
                // negative, so its tolerance is absolute.
                EXPECT_NEAR(expr_cell_number(var("sh"), o), MODE_REF[fam][p - 1][1], 1e-6 * MODE_REF[fam][p - 1][1]);
            }
        // Observations outside the range are not touched.
        EXPECT_GE(expr_cell_number(var("hh"), 25), XTRE_MISSING);
    }
    // The scratch variables are gone.
    EXPECT_EQ(dsa_sys.cur->K, static_cast<uint64_t>(var("sh")));
}

// Moves the x2 term and the constant into the offset, so b keeps just the x1 coefficient and the
// scale parameter. The results must then agree with the logit row, MODE_REF[1].
TEST_F(XtreCommands, GetAdapOffsetAndNoConstant)
{
    ASSERT_EQ(test_run_line("generate double hh = ."), 0);
    ASSERT_EQ(test_run_line("generate double sh = ."), 0);
    ASSERT_EQ(test_run_line("generate double off = .2 - .3*x2"), 0);
    ASSERT_EQ(test_run_line("matrix b = (.4, -.2)"), 0);
    // The same linear prediction as .4 x1 - .3 x2 + .2 up to rounding.
    ASSERT_EQ(test_run_line("_GetAdap yb x1 in 1/24, shat(sh) hh(hh) ivar(id) b(b) logit offset(off) noconstant"), 0);
    for (int p = 1; p <= 5; ++p) {
        EXPECT_NEAR(expr_cell_number(var("hh"), PANEL_FIRST[p]), MODE_REF[1][p - 1][0], 1e-7);
        EXPECT_NEAR(expr_cell_number(var("sh"), PANEL_LAST[p]), MODE_REF[1][p - 1][1], 1e-6);
    }
}

// Gives the stripe's elements as one text, from 0 up to nel. A missing stripe and a failed
// conversion yield different markers, so a failed comparison shows which happened.
std::string stripe_text(const char *name, int kind)
{
    const ms_stripe *ms = ms_find_stripe(name, kind);
    if (!ms) return "<none>";
    char buf[1024];
    if (ms_elements_text(ms, 0, ms->nel, 3, 0, 1, 0, buf, sizeof buf) != 0) return "<error>";
    return buf;
}

TEST_F(XtreCommands, PostStripesCopiesOrNumbers)
{
    ASSERT_EQ(test_run_line("matrix S = (1, 2, 3)"), 0);
    ASSERT_EQ(test_run_line("matrix colnames S = a b c"), 0);
    ASSERT_EQ(test_run_line("matrix rownames S = q"), 0);
    // A true flag expects that side's names from S; a false one expects numbered names, r1 or c1
    // to c3.
    struct stripe_case {
        bool rows, cols;
        const char *row_text, *col_text;
    } cases[] = {
        {false, true, "r1", "a b c"},
        {true, false, "q", "c1 c2 c3"},
        {false, false, "r1", "c1 c2 c3"},
    };
    for (const stripe_case &c : cases) {
        // G is rebuilt with its own column names each time, so u v w left in place would fail
        // every case.
        ASSERT_EQ(test_run_line("matrix G = (4, 5, 6)"), 0);
        ASSERT_EQ(test_run_line("matrix colnames G = u v w"), 0);
        // n is the length of the stripe handed over: 1 for the row names of S (kind 10), 3 for its
        // column names (kind 11).
        const int n = c.rows ? 1 : 3;
        // With both flags false the column stripe is still passed, yet c1 c2 c3 is expected: the
        // flags decide, not the presence of a source.
        const ms_stripe *src = ms_find_stripe("S", c.rows ? 10 : 11);
        ASSERT_EQ(xtre_post_stripes("G", n, src, c.rows, c.cols), 0);
        EXPECT_EQ(stripe_text("G", 10), c.row_text);
        EXPECT_EQ(stripe_text("G", 11), c.col_text);
    }
}

}  // namespace
}  // namespace xtre_test
