// Elementary mathematical kernels, log-gamma, gamma and the series
// incomplete beta at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"

namespace {

const double DOT = 0x1p1023;
// The missing value .a, one step of 2^1011 above ".". Rows that pass it in expect the plain "."
// back, so the particular missing code is not carried through.
const double DOT_A = 0x1p1023 + 0x1p1011;

// One call of a one-argument function. what is only a label for failure messages; the call itself
// uses fn and x.
struct case1 {
    const char *what;
    double (*fn)(double);
    double x;
    double want;  // DOT for "."
    double tol;   // 0: exact
};

// A missing result is compared exactly whatever tol says, because a tolerance scaled by 2^1023
// would accept huge finite values. Otherwise tol is relative above 1 and absolute below: for
// -46.05 at 1e-15 the margin is about 4.6e-14, for 0.001 it is 1e-15.
void check(const char *what, double got, double want, double tol)
{
    if (want == DOT || tol == 0) {
        EXPECT_EQ(got, want) << what;
    } else {
        EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
    }
}

// Covers both ends of each function's domain and the points where a result stops fitting, with
// some ordinary values between them.
TEST(MathElementary, OneArgumentEdges)
{
    const double PI = 3.14159265358979323846;
    // Results above 2^1023, about 8.99e307, are missing even where a double could hold them:
    // sinh(-710) is about -1.1e308 and gives ".", not a negative number. asinh(1e200) has to avoid
    // squaring its argument, which would overflow, and is checked against ln(x) + ln(2). The
    // factorial has its own limit: 167! is returned, 168! is missing although it is only about
    // 2.5e302.
    const case1 rows[] = {
        {"exp(709.5)", bif_exp, 709.5, DOT, 0},
        {"exp(-709.5)", bif_exp, -709.5, 0, 0},
        {"exp(.a)", bif_exp, DOT_A, DOT, 0},
        {"exp(1)", bif_exp, 1, 2.718281828459045, 1e-15},
        {"invcloglog(709.5)", bif_invcloglog, 709.5, DOT, 0},
        {"log1p(-1)", bif_log1p, -1, DOT, 0},
        {"log1m(1)", bif_log1m, 1, DOT, 0},
        {"ln1p(inf)", bif_ln1p, INFINITY, DOT, 0},
        {"expm1(1e-20)", bif_expm1, 1e-20, 1e-20, 0},
        {"expm1(800)", bif_expm1, 800, DOT, 0},
        // 1 - x rounds to 1 here; ln(1 - x) by log1p keeps x.
        {"cloglog(1e-20)", bif_cloglog, 1e-20, -46.051701859880914, 1e-15},
        {"cloglog(0.5)", bif_cloglog, 0.5, -0.36651292058166435, 1e-15},
        {"cloglog(1)", bif_cloglog, 1, DOT, 0},
        {"logit(0.5)", bif_logit, 0.5, 0, 0},
        {"logit(0)", bif_logit, 0, DOT, 0},
        {"logit(1)", bif_logit, 1, DOT, 0},
        {"invlogit(0)", bif_invlogit, 0, 0.5, 0},
        {"invlogit(-1000)", bif_invlogit, -1000, 0, 0},
        {"invlogit(1000)", bif_invlogit, 1000, 1, 0},
        {"asin(1)", bif_asin, 1, PI / 2, 0},
        {"asin(-1)", bif_asin, -1, -PI / 2, 0},
        {"asin(1.0000001)", bif_asin, 1.0000001, DOT, 0},
        {"asin(0.5)", bif_asin, 0.5, 0.5235987755982989, 1e-15},
        {"acos(-1)", bif_acos, -1, PI, 0},
        {"acos(1)", bif_acos, 1, 0, 0},
        {"acos(0.5)", bif_acos, 0.5, 1.0471975511965979, 1e-15},
        {"tan(2e18)", bif_tan, 2e18, DOT, 0},
        {"tan(1)", bif_tan, 1, 1.5574077246549023, 1e-15},
        {"atanh(1)", bif_atanh, 1, DOT, 0},
        {"atanh(-1)", bif_atanh, -1, DOT, 0},
        {"atanh(0.5)", bif_atanh, 0.5, 0.5493061443340549, 1e-15},
        {"tanh(0.5)", bif_tanh, 0.5, 0.46211715726000974, 1e-15},
        {"tanh(-800)", bif_tanh, -800, -1, 0},
        {"sinh(-710)", bif_sinh, -710, DOT, 0},
        {"cosh(711)", bif_cosh, 711, DOT, 0},
        {"asinh(1)", bif_asinh, 1, 0.881373587019543, 1e-15},
        {"asinh(-1)", bif_asinh, -1, -0.881373587019543, 1e-15},
        {"asinh(1e200)", bif_asinh, 1e200, std::log(1e200) + std::log(2.0), 1e-15},
        {"asinh(-1e200)", bif_asinh, -1e200, -(std::log(1e200) + std::log(2.0)), 1e-15},
        {"acosh(0.5)", bif_acosh, 0.5, DOT, 0},
        {"acosh(1)", bif_acosh, 1, 0, 0},
        {"acosh(2)", bif_acosh, 2, 1.3169578969248166, 1e-15},
        {"lnfactorial(0)", bif_lnfactorial, 0, 0, 0},
        {"lnfactorial(2.5)", bif_lnfactorial, 2.5, DOT, 0},
        {"lnfactorial(-1)", bif_lnfactorial, -1, DOT, 0},
        {"lnfactorial(5)", bif_lnfactorial, 5, std::log(120.0), 1e-15},
        {"lnfactorial(166)", bif_lnfactorial, 166, std::lgamma(167.0), 1e-13},
        {"lnfactorial(167)", bif_lnfactorial, 167, std::lgamma(168.0), 1e-13},
        {"invnormal(0.5)", bif_invnormal, 0.5, 0, 0},
        {"invnormal(0)", bif_invnormal, 0, DOT, 0},
        {"invnormal(1)", bif_invnormal, 1, DOT, 0},
        {"invnormal(0.975)", bif_invnormal, 0.975, 1.959963984540054, 1e-15},
        {"invnormal(0.025)", bif_invnormal, 0.025, -1.959963984540054, 1e-15},
        {"invnormal(0.01)", bif_invnormal, 0.01, -2.3263478740408408, 1e-15},
        {"invnormal(1e-10)", bif_invnormal, 1e-10, -6.361340902404056, 1e-14},
        {"invnormal(1e-300)", bif_invnormal, 1e-300, -37.0471, 1e-5},
        {"sf_factorial(167)", sf_factorial, 167, std::exp(std::lgamma(168.0)), 1e-12},
        {"sf_factorial(168)", sf_factorial, 168, DOT, 0},
        {"sf_factorial(2.5)", sf_factorial, 2.5, DOT, 0},
        {"sf_factorial(10)", sf_factorial, 10, 3628800, 0},
        {"sf_factorial(61)", sf_factorial, 61, std::exp(std::lgamma(62.0)), 1e-13},
        {"sf_sin(2e18)", sf_sin, 2e18, DOT, 0},
        {"sf_cos(.)", sf_cos, DOT, DOT, 0},
        {"sf_atan(.a)", sf_atan, DOT_A, DOT, 0},
        {"sf_sqrt(-1)", sf_sqrt, -1, DOT, 0},
        {"sf_log(0)", sf_log, 0, DOT, 0},
        {"sf_epsilon(3)", sf_epsilon, 3, 3 * 0x1p-52, 0},
        {"sf_epsilon(.)", sf_epsilon, DOT, DOT, 0},
    };
    // The checks are not fatal, so one bad row does not hide those after it.
    for (const case1 &c : rows) check(c.what, c.fn(c.x), c.want, c.tol);
}

TEST(MathElementary, PowerKernel)
{
    struct row {
        double x, y, want, tol;
    };
    // A negative base takes only whole exponents, so -8 to the 1/3 is missing, and an odd exponent
    // keeps the sign: -2 to the 65 is negative, to the 66 positive. Too large a result is missing
    // whatever its sign, as with -1e200 cubed, while too small a one is 0. 1e-320 is a subnormal
    // whose reciprocal, 1e320, does not fit.
    const row rows[] = {
        {0, 0, 1, 0},
        {0, -1, DOT, 0},
        {0, 2.5, 0, 0},
        {-8, 1.0 / 3, DOT, 0},
        {-2, 3, -8, 0},
        {-2, 4, 16, 0},
        {2, 1024, DOT, 0},
        {10, -400, 0, 0},
        {-1e200, 3, DOT, 0},
        {2, -1, 0.5, 0},
        {2, -3, 0.125, 0},
        {0.5, -64, 0x1p64, 0},
        {3, 64, std::pow(3.0, 64), 1e-15},
        {2, 0.5, std::sqrt(2.0), 1e-15},
        {-2, 65, -0x1p65, 1e-13},
        {-2, 66, 0x1p66, 1e-13},
        {-3, -65, -std::pow(3.0, -65), 1e-14},
        {1e300, 2, DOT, 0},
        {1e-300, -2, DOT, 0},
        {-1e-300, -1, -1e300, 1e-15},
        {1e-320, -1, DOT, 0},
    };
    // Each row has the same label, so a failure has to be traced by the values it prints.
    for (const row &r : rows) check("pow", bif_pow(r.x, r.y), r.want, r.tol);
}

TEST(MathElementary, TwoArgumentKernels)
{
    EXPECT_EQ(bif_comb(5, 2), 10);
    EXPECT_EQ(bif_comb(5, 2.5), DOT);
    EXPECT_EQ(bif_comb(0, 0), 1);
    EXPECT_EQ(bif_comb(3, 4), DOT);
    EXPECT_EQ(bif_comb(-1, 0), DOT);
    // The margin of 1e286 is about 4e-14 of the expected value.
    EXPECT_NEAR(bif_comb(1000, 500), 2.7028824094543655e299, 1e286);
    // One step in m crosses the function's own limit: C(1001,464) is still below 1e299, but the
    // result is missing.
    EXPECT_LT(bif_comb(1001, 463), DOT);
    EXPECT_GT(bif_comb(1001, 463), 1e298);
    EXPECT_EQ(bif_comb(1001, 464), DOT);
    EXPECT_EQ(bif_comb(5.000001, 2), 10);  // integer to within 1e-5
    // A huge N beside a large m: too large, at once (the loop never ended).
    EXPECT_EQ(bif_comb(1e300, 1e18), DOT);
    EXPECT_EQ(bif_comb(1e18, 1e16), DOT);
    // A huge N alone is accepted: with m = 7 the value is near 1e126/5040, about 2e122.
    EXPECT_LT(bif_comb(1e18, 7), DOT);
    // Squaring these arguments directly would overflow, so the larger has to be scaled out first.
    EXPECT_NEAR(sf_hypot(3e300, 4e300), 5e300, 1e285);
    EXPECT_EQ(sf_hypot(0, 0), 0);
    EXPECT_EQ(sf_hypot(DOT, 1), DOT);
    EXPECT_NEAR(sf_hypot(3, 4), 5, 1e-15);
    // The first argument is y and the second x, which puts the point in the second quadrant at 3
    // pi/4; swapped, the angle would be -pi/4.
    EXPECT_NEAR(bif_atan2(1, -1), 3 * 3.14159265358979323846 / 4, 1e-15);
    EXPECT_EQ(bif_atan2(DOT, 1), DOT);
}

// The generator keeps its seed in the global math_sys, so the test saves it first and puts it back
// at the end.
TEST(MathElementary, LegacyUniformSequence)
{
    const uint32_t saved = math_sys.legacy_seed;
    math_set_seed0(0);
    EXPECT_EQ(math_sys.legacy_seed, 1001u);
    // Each draw moves the seed on, so these three values hold only in this order and straight
    // after seeding with 0.
    EXPECT_NEAR(bif_uniform0(), 0.0321949222125113, 1e-15);
    EXPECT_NEAR(bif_uniform0(), 0.6710822959430516, 1e-15);
    EXPECT_NEAR(bif_uniform0(), 0.9830984906293452, 1e-15);
    // Seeds that are not positive are mapped: 0 became 1001 above, and -12 becomes 13. A positive
    // 7 is kept as given.
    math_set_seed0(-12);
    EXPECT_EQ(math_sys.legacy_seed, 13u);
    math_set_seed0(7);
    EXPECT_EQ(math_sys.legacy_seed, 7u);
    math_sys.legacy_seed = saved;
}

TEST(MathGamma, LogGammaAndGamma)
{
    struct row {
        const char *what;
        // got is computed while the table is built, so all the functions have run before the first
        // check.
        double got, want, tol;
    };
    // Whole numbers from 0 down are poles and give missing. For other negative arguments lngamma
    // is the log of the absolute value: gamma(-2.5) is about -0.945, giving -0.0562. gamma(171.3)
    // is about 3.4e307 and fits; gamma(171.5) is about 9.5e307, above 2^1023, and is missing.
    const row rows[] = {
        {"lngamma(1)", bif_lngamma(1), 0, 0},
        {"lngamma(2)", bif_lngamma(2), 0, 0},
        {"lngamma(0)", bif_lngamma(0), DOT, 0},
        {"lngamma(-3)", bif_lngamma(-3), DOT, 0},
        {"lngamma(-2.5)", bif_lngamma(-2.5), -0.05624371649767405, 1e-13},
        {"lngamma(3e305)", bif_lngamma(3e305), DOT, 0},
        {"lngamma(-3e9)", bif_lngamma(-3e9), DOT, 0},
        {"lngamma(.a)", bif_lngamma(DOT_A), DOT, 0},
        {"lngamma(0.5)", bif_lngamma(0.5), std::lgamma(0.5), 1e-14},
        {"lngamma(7.3)", bif_lngamma(7.3), std::lgamma(7.3), 1e-14},
        {"lngamma(50)", bif_lngamma(50), std::lgamma(50.0), 1e-14},
        {"lngamma(5000)", bif_lngamma(5000), std::lgamma(5000.0), 1e-14},
        {"lngamma(1e9)", bif_lngamma(1e9), std::lgamma(1e9), 1e-14},
        {"lngamma(-40.5)", bif_lngamma(-40.5), std::lgamma(-40.5), 1e-12},
        {"lngamma(-41)", bif_lngamma(-41), DOT, 0},
        {"gamma(-0.5)", sf_gamma(-0.5), -3.5449077018110318, 1e-14},
        {"gamma(-1.5)", sf_gamma(-1.5), 2.3632718012073548, 1e-14},
        {"gamma(171.3)", sf_gamma(171.3), std::tgamma(171.3), 1e-12},
        {"gamma(171.5)", sf_gamma(171.5), DOT, 0},
        {"gamma(0)", sf_gamma(0), DOT, 0},
        {"gamma(5)", sf_gamma(5), 24, 1e-14},
        {"lnfact(3.5)", sf_lnfactorial_int(3.5), DOT, 0},
        {"lnfact(0)", sf_lnfactorial_int(0), 0, 0},
        {"lnfact(1e305)", sf_lnfactorial_int(1e305), DOT, 0},
        {"lnfact(10)", sf_lnfactorial_int(10), std::log(3628800.0), 1e-14},
    };
    for (const row &r : rows) check(r.what, r.got, r.want, r.tol);
}

TEST(MathGamma, SeriesIncompleteBeta)
{
    // For whole a and b this is a binomial tail: at least 2 successes in 4 trials at 0.4, or 1 -
    // 0.1296 - 0.3456 = 0.5248.
    EXPECT_NEAR(bif_ibeta_old(2, 3, 0.4), 0.5248, 1e-13);
    // An x beyond either end of 0 to 1 gives the limit there, not missing; a zero, infinite or
    // missing shape parameter does give missing.
    EXPECT_EQ(bif_ibeta_old(2, 3, 1.5), 1);
    EXPECT_EQ(bif_ibeta_old(2, 3, -1), 0);
    EXPECT_EQ(bif_ibeta_old(0, 3, 0.5), DOT);
    EXPECT_EQ(bif_ibeta_old(INFINITY, 3, 0.5), DOT);
    EXPECT_EQ(bif_ibeta_old(2, DOT_A, 0.5), DOT);
    // Regularised beta of x in (0,1) by the exchange path and both fractions.
    struct row {
        double a, b, x, want;
    };
    // The last row can be worked by hand: at least 3 successes in 4 trials at 0.6 is 0.3456 +
    // 0.1296 = 0.4752. With equal parameters, x = 0.5 splits the distribution in half.
    const row rows[] = {
        {2, 3, 0.9, 0.9963},                  // 1 - (1-x)^3 (1 + 3x) ... exact 0.9963
        {0.5, 0.5, 0.25, 1.0 / 3},            // (2/pi) asin(sqrt x)
        {1, 1, 0.3, 0.3},
        {10, 10, 0.5, 0.5},
        {3, 2, 0.6, 0.4752},
    };
    for (const row &r : rows) {
        EXPECT_NEAR(sf_incbet(r.a, r.b, r.x), r.want, 1e-13) << r.a << " " << r.b << " " << r.x;
        // The upper form is the complement at the mirrored point.
        EXPECT_NEAR(sf_incbet_upper(r.a, r.b, 1 - r.x), 1 - r.want, 1e-13) << r.a << " " << r.b << " " << r.x;
    }
    // Large a + b takes the logarithmic branches; symmetry still holds.
    EXPECT_NEAR(sf_incbet(100, 100, 0.5), 0.5, 1e-12);
    // Swapping a with b and x with 1 - x gives the complement, so the two terms add up to 1
    // without a reference value.
    EXPECT_NEAR(sf_incbet(150, 60, 0.7) + sf_incbet(60, 150, 0.3), 1, 1e-12);
    // A result that would be exactly 1 - t with t below 2^-53 is 1 - 2^-53.
    EXPECT_EQ(sf_incbet(2, 200, 0.9), 1 - 0x1p-53);
    // The upper form takes the mirrored point, so it rises with its argument: 0 here stands for x
    // = 1, where the complement is 0.
    EXPECT_EQ(sf_incbet_upper(2, 3, 0), 0);
    EXPECT_EQ(sf_incbet_upper(2, 3, 1), 1);
    // A negative shape parameter gives missing.
    EXPECT_EQ(sf_incbet_upper(-1, 3, 0.5), DOT);
}

}  // namespace
