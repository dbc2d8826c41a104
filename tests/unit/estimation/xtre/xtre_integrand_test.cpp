// The integrand callbacks and the mode search: values and derivatives of
// every family against high-precision finite differences, the frame's
// edges, the mode and scale against a brute-force maximisation, and the
// search's edges on made-up integrands.
#include <cmath>

#include "kernel/estimation/xtre/xtre_mode.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

constexpr double M = XTRE_MISSING;
const double SQRT_2PI = std::sqrt(2 * M_PI);

using XtreIntegrand = XtreData;

TEST_F(XtreIntegrand, ValueAndDerivativesMatchFiniteDifferencesForEveryFamily)
{
    for (int fam = 0; fam < 5; ++fam) {
        for (int pi = 0; pi < 2; ++pi) {
            xtre_panel r = record(fam, 4 + pi);
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(testing::Message() << "family " << fam << " panel " << 4 + pi << " point " << k);
                const double x = CB_POINT[k];
                double f = 0, f1 = 0, f2 = 0;
                ASSERT_EQ(r.value_fn(x, &f, &r), 0);
                ASSERT_EQ(r.d1_fn(x, &f1, &r), 0);
                ASSERT_EQ(r.d2_fn(x, &f2, &r), 0);
                const double *ref = CB_REF[fam][pi][k];
                EXPECT_NEAR(f, ref[0], 1e-7 * std::fabs(ref[0]));
                EXPECT_NEAR(f1, ref[1], 1e-7 * std::fabs(ref[0]) + 1e-7 * std::fabs(ref[1]));
                EXPECT_NEAR(f2, ref[2], 1e-7 * std::fabs(ref[0]) + 1e-7 * std::fabs(ref[2]));
            }
        }
    }
}

TEST_F(XtreIntegrand, LogScaleComesFromTheFirstObservationOnly)
{
    ASSERT_EQ(test_run_line("generate double lf = cond(_n == 9, -2.5, 40)"), 0);
    for (int fam = 0; fam < 5; ++fam) {
        xtre_panel r = record(fam, 4);
        double plain = 0, scaled = 0;
        ASSERT_EQ(r.value_fn(0.35, &plain, &r), 0);
        r.logf_var = var("lf");
        ASSERT_EQ(r.value_fn(0.35, &scaled, &r), 0);
        EXPECT_NEAR(scaled, plain * std::exp(2.5), 1e-13 * scaled) << fam;
        r.logf_var = 0;  // any value below 1 is no log scale
        ASSERT_EQ(r.value_fn(0.35, &scaled, &r), 0);
        EXPECT_EQ(scaled, plain);
    }
}

TEST_F(XtreIntegrand, EmptyPanelAndTheOverflowGuard)
{
    ASSERT_EQ(test_run_line("generate double lf = -709 in 1"), 0);
    ASSERT_EQ(test_run_line("replace lf = -709.5 in 2"), 0);
    ASSERT_EQ(test_run_line("replace lf = -2 in 3"), 0);
    for (int fam = 0; fam < 5; ++fam) {
        SCOPED_TRACE(fam);
        xtre_panel r = record(fam, 1);
        const double s = r.sigma_u;
        // No observations: S = S' = S'' = 0.
        r.first_obs = 3;
        r.last_obs = 2;
        r.logf_var = var("lf");
        double f = 0, f1 = 0, f2 = 0;
        ASSERT_EQ(r.value_fn(0.5, &f, &r), 0);
        ASSERT_EQ(r.d1_fn(0.5, &f1, &r), 0);
        ASSERT_EQ(r.d2_fn(0.5, &f2, &r), 0);
        const double expect = std::exp(2.0) * std::exp(-0.25 / (2 * s * s)) / (s * SQRT_2PI);
        EXPECT_NEAR(f, expect, 1e-14 * expect);
        EXPECT_NEAR(f1, -f * 0.5 / (s * s), 1e-14 * expect);
        EXPECT_NEAR(f2, -f1 * 0.5 / (s * s) - f / (s * s), 1e-13 * expect);
        // At x = 0 the density factor is exactly 1/(sigma sqrt(2 pi)); S - logF
        // of exactly 709 is still computed, above it the value is missing.
        r.logf_var = -1;
        ASSERT_EQ(r.value_fn(0, &f, &r), 0);
        EXPECT_DOUBLE_EQ(f, 1 / (std::sqrt(6.283185307179586) * s));
        r.first_obs = 1;
        r.last_obs = 0;
        r.logf_var = var("lf");
        ASSERT_EQ(r.value_fn(0, &f, &r), 0);
        EXPECT_NEAR(f, std::exp(709.0) / (SQRT_2PI * s), 1e-13 * f);
        r.first_obs = 2;
        r.last_obs = 1;
        ASSERT_EQ(r.value_fn(0, &f, &r), 0);
        EXPECT_EQ(f, M);
    }
}

TEST_F(XtreIntegrand, FamilyEdges)
{
    // cloglog: a success with eta below -709 makes the value 0, not missing.
    ASSERT_EQ(test_run_line("generate double xlow = -800"), 0);
    xtre_panel r = record(2, 1);
    r.xb_var = var("xlow");
    ASSERT_EQ(test_run_line("generate long plus = 1"), 0);
    r.sign_var = var("plus");
    double f = 1;
    ASSERT_EQ(r.value_fn(0, &f, &r), 0);
    EXPECT_EQ(f, 0);
    // Poisson counts 0 and 1 have ln y! exactly 0; 2 and 2.5 lngamma.
    EXPECT_EQ(xtre_lnfact(0), 0);
    EXPECT_EQ(xtre_lnfact(1), 0);
    EXPECT_NEAR(xtre_lnfact(2), std::log(2.0), 1e-15);
    EXPECT_NEAR(xtre_lnfact(2.5), std::lgamma(3.5), 1e-14);
    EXPECT_EQ(xtre_lnfact(M), M);
    EXPECT_EQ(xtre_lnfact(-2147483650.0), M);
    // Interval regression: a code of 1.9 is an exact observation; 0, 7 and
    // missing are intervals; y1 = y2 in an interval makes the value 0.
    ASSERT_EQ(test_run_line("generate double cx = 1.9"), 0);
    ASSERT_EQ(test_run_line("generate double c1 = 1"), 0);
    xtre_panel q = record(4, 4);
    double a = 0, b = 0;
    q.cens_var = var("cx");
    ASSERT_EQ(q.value_fn(0.2, &a, &q), 0);
    q.cens_var = var("c1");
    ASSERT_EQ(q.value_fn(0.2, &b, &q), 0);
    EXPECT_EQ(a, b);
    ASSERT_EQ(test_run_line("generate double c4 = 4"), 0);
    q.cens_var = var("c4");
    ASSERT_EQ(q.value_fn(0.2, &b, &q), 0);
    for (const char *code : {"0", "7", "."}) {
        ASSERT_EQ(test_run_line(std::string("replace cx = ") + code), 0);
        q.cens_var = var("cx");
        ASSERT_EQ(q.value_fn(0.2, &a, &q), 0);
        EXPECT_EQ(a, b) << code;
    }
    q.y2_var = var("y1");
    ASSERT_EQ(q.value_fn(0.2, &a, &q), 0);
    EXPECT_EQ(a, 0);
    // An exact observation with sigma_e 1 and y1 = eta: -ln(2 pi)/2.
    ASSERT_EQ(test_run_line("generate double e0 = 0"), 0);
    xtre_panel e = record(4, 1);
    e.xb_var = e.y_var = var("e0");
    e.cens_var = var("c1");
    e.sigma_e = 1;
    ASSERT_EQ(e.value_fn(0, &a, &e), 0);
    EXPECT_NEAR(a, std::exp(-0.5 * std::log(2 * M_PI)) / (SQRT_2PI * e.sigma_u), 1e-15);
}

TEST_F(XtreIntegrand, ScaledIntervalValueKeepsItsLogScale)
{
    xtre_panel r = record(4, 5);
    double plain = 0;
    ASSERT_EQ(r.value_fn(0.3, &plain, &r), 0);
    double L = 0, f = 0;
    ASSERT_EQ(xtre_integrand_intreg_scaled(0.3, &f, &r, &L, false), 0);
    EXPECT_EQ(f, plain);
    EXPECT_EQ(L, 0);
    // With the store flag the value still uses the old scale; S is left.
    ASSERT_EQ(xtre_integrand_intreg_scaled(0.3, &f, &r, &L, true), 0);
    EXPECT_EQ(f, plain);
    const double S = L;
    EXPECT_LT(S, 0);
    ASSERT_EQ(xtre_integrand_intreg_scaled(0.3, &f, &r, &L, false), 0);
    EXPECT_NEAR(f, plain * std::exp(-S), 1e-12 * f);
    // A missing sum (an empty interval) leaves the scale as it was.
    r.y2_var = var("y1");
    ASSERT_EQ(test_run_line("generate byte c4 = 4"), 0);
    r.cens_var = var("c4");
    L = -3;
    ASSERT_EQ(xtre_integrand_intreg_scaled(0.3, &f, &r, &L, true), 0);
    EXPECT_EQ(L, -3);
}

TEST_F(XtreIntegrand, BreakReturnsAtOnceAndLeavesTheOutput)
{
    for (int fam = 0; fam < 5; ++fam) {
        xtre_panel r = record(fam, 5);
        interp.break_flag = 1;
        for (xtre_integrand_fn fn : {r.value_fn, r.d1_fn, r.d2_fn}) {
            double out = 123;
            EXPECT_EQ(fn(0.1, &out, &r), 1);
            EXPECT_EQ(out, 123);
        }
        double out = 123, L = 5;
        if (FAMILY_CODE[fam] == 6) {
            EXPECT_EQ(xtre_integrand_intreg_scaled(0.1, &out, &r, &L, true), 1);
            EXPECT_EQ(out, 123);
            EXPECT_EQ(L, 5);
        }
        // Another thread sees the flag at the start of its pass too.
        r.thread = 3;
        EXPECT_EQ(r.value_fn(0.1, &out, &r), 1);
        EXPECT_EQ(out, 123);
        interp.break_flag = 0;
    }
}

TEST_F(XtreIntegrand, ModeAndScaleMatchTheBruteForceMaximum)
{
    for (int fam = 0; fam < 5; ++fam) {
        for (int p = 1; p <= 5; ++p) {
            SCOPED_TRACE(testing::Message() << "family " << fam << " panel " << p);
            xtre_panel r = record(fam, p);
            ASSERT_EQ(xtre_panel_mode_search(&r), 0);
            EXPECT_NEAR(r.mode, MODE_REF[fam][p - 1][0], 1e-7);
            EXPECT_NEAR(r.scale, MODE_REF[fam][p - 1][1], 1e-6 * MODE_REF[fam][p - 1][1]);
            double f = 0;
            ASSERT_EQ(r.value_fn(r.mode, &f, &r), 0);
            EXPECT_EQ(r.fmode, f);
        }
    }
}

// ---- the search's edges on made-up integrands --------------------------

struct shape {
    double centre = 0, var = 1, curvature = 1;
    bool missing = false;
};
shape g_shape;
double g_first_d1 = 0;
int g_d1_calls = 0;

int gauss_value(double x, double *out, xtre_panel *)
{
    const double d = x - g_shape.centre;
    *out = g_shape.missing ? M : std::exp(-d * d / (2 * g_shape.var));
    return 0;
}
int gauss_d1(double x, double *out, xtre_panel *p)
{
    if (g_d1_calls++ == 0) g_first_d1 = x;
    double f = 0;
    gauss_value(x, &f, p);
    if (g_shape.missing) f = std::exp(-x * x / 2);
    *out = -(x - g_shape.centre) / g_shape.var * f;
    return 0;
}
int gauss_d2(double x, double *out, xtre_panel *p)
{
    double f = 0;
    gauss_value(x, &f, p);
    const double d = x - g_shape.centre;
    *out = f * (d * d / (g_shape.var * g_shape.var) - 1 / g_shape.var) * g_shape.curvature;
    return 0;
}

xtre_panel shape_record()
{
    xtre_panel r;
    r.value_fn = gauss_value;
    r.d1_fn = gauss_d1;
    r.d2_fn = gauss_d2;
    r.fmode = -7;
    g_d1_calls = 0;
    return r;
}

TEST(XtreModeSearch, Edges)
{
    // A maximum at a grid point with f' exactly 0 there falls back.
    g_shape = shape{2, 1, 1, false};
    xtre_panel r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.scale, 1);
    EXPECT_EQ(r.fmode, -7);
    // Off the grid the bracket, bisection and Newton step find it.
    g_shape = shape{2.3, 0.49, 1, false};
    r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_NEAR(r.mode, 2.3, 1e-7);
    EXPECT_NEAR(r.scale, 0.7, 1e-6);
    // A maximum beyond 15 starts from the grid's end and brackets from there.
    g_shape = shape{18.4, 9, 1, false};
    r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_EQ(g_first_d1, 14);
    EXPECT_NEAR(r.mode, 18.4, 1e-6);
    EXPECT_NEAR(r.scale, 3, 1e-6);
    // An integrand missing at every grid point keeps the start 0.
    g_shape = shape{0.4, 1, 1, true};
    r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_EQ(g_first_d1, -1);
    // A curvature far too sharp: the Newton step stays in the middle of
    // the bisected bracket and the scale stops at 1e-6.
    g_shape = shape{0.4, 1, 1e14, false};
    r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_NEAR(r.mode, 0.4, 1.0 / 2048);
    EXPECT_EQ(r.scale, 1e-6);
    // A positive second derivative at the mode: mode 0, scale 1.
    g_shape = shape{0.4, 1, -1, false};
    r = shape_record();
    ASSERT_EQ(xtre_panel_mode_search(&r), 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.scale, 1);
}

int step_d1(double x, double *out, xtre_panel *)
{
    // Positive everywhere but in (0.25, 0.45).
    *out = x > 0.25 && x < 0.45 ? -1 : 1;
    return 0;
}
int zero_d1(double, double *out, xtre_panel *)
{
    *out = 0;
    return 0;
}
int one_d1(double, double *out, xtre_panel *)
{
    *out = 1;
    return 0;
}

TEST(XtreModeSearch, BracketRepeatsWithTenthSteps)
{
    xtre_panel r;
    // No sign change within 0 +- 12 at step 1; the repeat with step 0.1
    // finds the one at 0.3.
    r.d1_fn = step_d1;
    double x = 0, step = 1;
    uint8_t fail = 9;
    ASSERT_EQ(xtre_bracket_root(&x, &r, &fail, &step), 0);
    EXPECT_EQ(fail, 0);
    EXPECT_NEAR(x, 0.3, 1e-15);
    EXPECT_EQ(step, 0.1);
    // A zero derivative at the start fails at once.
    r.d1_fn = zero_d1;
    x = 2, step = 1;
    ASSERT_EQ(xtre_bracket_root(&x, &r, &fail, &step), 0);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(step, 1);
    // No sign change anywhere: the step falls to about 1e-8, then fails.
    r.d1_fn = one_d1;
    x = 0, step = 1;
    ASSERT_EQ(xtre_bracket_root(&x, &r, &fail, &step), 0);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(step, 1e-8, 1e-20);
}

TEST_F(XtreIntegrand, BreakDuringTheSearchIsReturned)
{
    xtre_panel r = record(1, 5);
    r.mode = 5, r.scale = 5;
    interp.break_flag = 1;
    EXPECT_EQ(xtre_panel_mode_search(&r), 1);
    EXPECT_EQ(r.mode, 5);
    EXPECT_EQ(r.scale, 5);
}

}  // namespace
}  // namespace xtre_test
