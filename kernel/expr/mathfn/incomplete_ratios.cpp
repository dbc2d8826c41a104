// ACM TOMS 708 (incomplete beta function ratios, 1992) and the GRATIO
// routine of ACM TOMS 654 (incomplete gamma function ratios, 1986), with
// the machine constants fixed for IEEE double precision and the published
// coefficients, thresholds and term limits.
#include "kernel/expr/mathfn/incomplete_ratios.h"

#include <algorithm>
#include <cmath>

namespace {

// The two entry points turn this into their working tolerances. sf_beta_ratio takes max(EPS,
// 1e-15), which is 1e-15 because EPS is about 2.2e-16, and passes it or a multiple of it to its
// helpers. sf_gamma_ratio uses EPS as a floor under its own accuracy table and to tell whether x/a
// can still be distinguished from 1.
constexpr double EPS = 0x1p-52;  // relative spacing of doubles

// The largest (l = 0) or smallest (l != 0) safe argument of exp.
double exparg(int l)
{
    // The factor 0.99999 keeps both limits a little inside the representable range. exparg(0) is
    // about 709.776 and exparg(1) about -708.389, so exp of either is finite and not yet denormal.
    const double lnb = .69314718055995;
    return l == 0 ? 0.99999 * (1024 * lnb) : 0.99999 * (-1022 * lnb);
}

// exp(mu + x).
double esum(int mu, double x)
{
    double w;
    // The exponents are added first only when they have opposite signs and the sum does not cross
    // over to the sign of mu. With mu = 708 and x = -1000, exp(x) alone would underflow to 0, so
    // exp(-292) is taken. With x = -705 the sum is 3, and the product of two representable
    // exponentials is used instead.
    if (x > 0) {
        if (mu > 0) return std::exp(static_cast<double>(mu)) * std::exp(x);
        w = mu + x;
        if (w < 0) return std::exp(static_cast<double>(mu)) * std::exp(x);
        return std::exp(w);
    }
    if (mu < 0) return std::exp(static_cast<double>(mu)) * std::exp(x);
    w = mu + x;
    if (w > 0) return std::exp(static_cast<double>(mu)) * std::exp(x);
    return std::exp(w);
}

// exp(x) - 1.
double rexp(double x)
{
    const double p1 = .914041914819518e-09, p2 = .238082361044469e-01, q1 = -.499999999085958,
                 q2 = .107141568980644, q3 = -.119041179760821e-01, q4 = .595130811860248e-03;
    // Near 0 the exponential is so close to 1 that subtracting 1 would cancel its leading digits.
    // The rational form carries x as a factor, so it keeps its relative accuracy for tiny x and
    // gives exactly 0 at 0. small_shape_series relies on this when x^a is close to 1.
    if (std::fabs(x) <= 0.15) return x * (((p2 * x + p1) * x + 1) / ((((q4 * x + q3) * x + q2) * x + q1) * x + 1));
    const double w = std::exp(x);
    if (x > 0) return w * (0.5 + (0.5 - 1 / w));
    return (w - 0.5) - 0.5;
}

// ln(1 + a).
double alnrel(double a)
{
    const double p1 = -.129418923021993e+01, p2 = .405303492862024, p3 = -.178874546012214e-01,
                 q1 = -.162752256355323e+01, q2 = .747811014037616, q3 = -.845104217945565e-01;
    // With t = a / (a + 2), ln(1 + a) is 2 artanh(t), an odd function of t, so the quotient needs
    // only t squared. At a = 0.375, t is about 0.158, so the argument stays small. Forming 1 + a
    // first would lose the low digits of a small a. The argument must be greater than -1.
    if (std::fabs(a) <= 0.375) {
        const double t = a / (a + 2), t2 = t * t;
        const double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1);
        return 2 * t * w;
    }
    return std::log(1 + a);
}

// Shared by rlog1 and rlog, which compute the same function with its argument shifted by 1. RL_A
// is the value of rlog1 at -0.3 and RL_B its value at 1/3, the two points where the reduced
// variable is 0. The P and Q coefficients belong to one quotient, so they have to be changed
// together and for both functions.
constexpr double RL_A = .566749439387324e-01, RL_B = .456512608815524e-01, RL_P0 = .333333333333333,
                 RL_P1 = -.224696413112536, RL_P2 = .620886815375787e-02, RL_Q1 = -.127408923933623e+01,
                 RL_Q2 = .354508718369557;

// x - ln(1 + x).
double rlog1(double x)
{
    double h, w1;
    // For small x the result is about x * x / 2, far smaller than either x or ln(1 + x), so a
    // plain subtraction would cancel. Only outside [-0.39, 0.57] is the difference large enough to
    // be formed directly.
    if (x < -0.39 || x > 0.57) {
        const double w = x + 0.5 + 0.5;
        return x - std::log(w);
    }
    if (x < -0.18) {
        // Writes 1 + x as 0.7 * (1 + h), so the quotient below sees only a small h. What remains,
        // x - h - ln(0.7), equals RL_A - 0.3 h and is kept in w1. At x = -0.3, h is 0 and the
        // result is RL_A alone.
        h = x + .3;
        h /= .7;
        w1 = RL_A - h * .3;
    } else if (x > 0.18) {
        // The same reduction around 4/3: 1 + x is (4/3) * (1 + h), and the remainder is RL_B + h /
        // 3. At x = 1/3, h is 0.
        h = x * .75 - .25;
        w1 = RL_B + h / 3;
    } else {
        h = x;
        w1 = 0;
    }
    // With r = h / (h + 2), h is 2r / (1 - r) and ln(1 + h) is 2r + 2 r^3 w. The terms in 2r
    // cancel on paper, so t can be taken out as a factor and no digits are lost for small h.
    const double r = h / (h + 2), t = r * r;
    const double w = ((RL_P2 * t + RL_P1) * t + RL_P0) / ((RL_Q2 * t + RL_Q1) * t + 1);
    return t * 2 * (1 / (1 - r) - r * w) + w1;
}

// x - 1 - ln(x).
double rlog(double x)
{
    double u, w1;
    // The thresholds are those of rlog1 moved up by 1 (0.61 for -0.39, 1.18 for 0.18, and so on),
    // and the reductions match as well. x must be positive, because the outer branch takes its
    // logarithm directly.
    if (x < 0.61 || x > 1.57) {
        const double r = (x - 0.5) - 0.5;
        return r - std::log(x);
    }
    if (x < 0.82) {
        u = x - 0.7;
        u /= 0.7;
        w1 = RL_A - u * 0.3;
    } else if (x > 1.18) {
        u = 0.75 * x - 1;
        w1 = RL_B + u / 3;
    } else {
        u = (x - 0.5) - 0.5;
        w1 = 0;
    }
    const double r = u / (u + 2), t = r * r;
    const double w = ((RL_P2 * t + RL_P1) * t + RL_P0) / ((RL_Q2 * t + RL_Q1) * t + 1);
    return 2 * t * (1 / (1 - r) - r * w) + w1;
}

// In all these tables the highest power comes first, so the Horner evaluations start at index 0.
// Each numerator belongs to one denominator: A with B near 0, P with Q in the middle range, R with
// S far out. Reordering one table alone would break its quotient.
constexpr double ERF_A[5] = {.771058495001320e-04, -.133733772997339e-02, .323076579225834e-01,
                             .479137145607681e-01, .128379167095513e+00};
constexpr double ERF_B[3] = {.301048631703895e-02, .538971687740286e-01, .375795757275549e+00};
constexpr double ERF_P[8] = {-1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00,
                             4.31622272220567e+01,  1.52989285046940e+02, 3.39320816734344e+02,
                             4.51918953711873e+02,  3.00459261020162e+02};
constexpr double ERF_Q[8] = {1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01,
                             2.77585444743988e+02, 6.38980264465631e+02, 9.31354094850610e+02,
                             7.90950925327898e+02, 3.00459260956983e+02};
constexpr double ERF_R[5] = {2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01,
                             4.65807828718470e+00, 2.82094791773523e-01};
constexpr double ERF_S[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01,
                             1.80124575948747e+01};
// The limit of x exp(x^2) erfc(x) for large x. sf_toms_erf and sf_toms_erfc1 subtract the erfc_far
// correction, divided by x^2, from it and then divide by |x|.
constexpr double ERF_C = .564189583547756;

// The rational parts of erf and erfc: near 0 (in t = x^2), on (0.5, 4]
// (in |x|) and beyond 4 (in t = 1/x^2).
double erf_small(double t)
{
    // Returns erf(x) / x rather than erf(x), and the callers multiply by x. At t = 0 the quotient
    // is 1 + ERF_A[4], about 1.12838, which is the slope of erf at the origin.
    const double top = (((ERF_A[0] * t + ERF_A[1]) * t + ERF_A[2]) * t + ERF_A[3]) * t + ERF_A[4] + 1;
    const double bot = ((ERF_B[0] * t + ERF_B[1]) * t + ERF_B[2]) * t + 1;
    return top / bot;
}

double erfc_mid(double ax)
{
    // The quotient approximates exp(x^2) erfc(x), without the decaying exponential. Callers
    // multiply by exp(-x^2) for erfc itself, or use the value as it is when they want the scaled
    // function. ax has to be the absolute value, and negative x is handled by the callers through
    // reflection.
    double top = ERF_P[0], bot = ERF_Q[0];
    for (int i = 1; i < 8; ++i) {
        top = top * ax + ERF_P[i];
        bot = bot * ax + ERF_Q[i];
    }
    return top / bot;
}

double erfc_far(double t)
{
    const double top = (((ERF_R[0] * t + ERF_R[1]) * t + ERF_R[2]) * t + ERF_R[3]) * t + ERF_R[4];
    const double bot = (((ERF_S[0] * t + ERF_S[1]) * t + ERF_S[2]) * t + ERF_S[3]) * t + 1;
    return top / bot;
}

// Digamma (Cody's rational approximations), 0 where it is undefined.
double psi(double xx)
{
    const double piov4 = .785398163397448, dx0 = 1.461632144968362341262659542325721325;
    const double p1[7] = {.895385022981970e-02, .477762828042627e+01, .142441585084029e+03, .118645200713425e+04,
                          .363351846806499e+04, .413810161269013e+04, .130560269827897e+04};
    const double q1[6] = {.448452573429826e+02, .520752771467162e+03, .221000799247830e+04,
                          .364127349079381e+04, .190831076596300e+04, .691091682714533e-05};
    const double p2[4] = {-.212940445131011e+01, -.701677227766759e+01, -.448616543918019e+01,
                          -.648157123766197e+00};
    const double q2[4] = {.322703493791143e+02, .892920700481861e+02, .546117738103215e+02,
                          .777788548522962e+01};
    const double xmax1 = 2147483647.0, xsmall = 1e-9;
    double x = xx, aug = 0;
    if (x < 0.5) {
        // Below 0.5 the reflection psi(x) = psi(1 - x) - pi cot(pi x) applies, and aug holds the
        // cotangent part. For |x| up to 1e-9 that part is -1/x to working precision.
        if (std::fabs(x) <= xsmall) {
            if (x == 0) return 0;
            aug = -1 / x;
        } else {
            double w = -x, sgn = piov4;
            if (w <= 0) {
                w = -w;
                sgn = -sgn;
            }
            // This test has to come before the conversion to int, which would be undefined for a
            // larger w. The function then returns 0, as it does at its poles.
            if (w >= xmax1) return 0;
            // Reduces pi cot(pi x) to a sine and cosine of an angle in [0, pi/4], tracking
            // quadrant and sign with integers. For x = 0.25, w becomes 0.25 with a negative sgn,
            // nq is 1, w folds to 1 and z is pi/4, so aug is -pi. Then x becomes 0.75.
            int nq = static_cast<int>(w);
            w -= nq;
            nq = static_cast<int>(w * 4);
            w = (w - nq * 0.25) * 4;
            int n = nq / 2;
            if (n + n != nq) w = 1 - w;
            const double z = piov4 * w;
            int m = n / 2;
            if (m + m != n) sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            m += m;
            if (m == n) {
                // z is exactly 0 here when x is a negative integer, where the cotangent has a
                // pole. For x = -2, w is 2, the fraction and nq are both 0, and the function
                // returns 0 before dividing by sin(0).
                if (z == 0) return 0;
                aug = sgn * (std::cos(z) / std::sin(z) * 4);
            } else {
                aug = sgn * (std::sin(z) / std::cos(z) * 4);
            }
        }
        x = 1 - x;
    }
    if (x <= 3) {
        double den = x, upper = p1[0] * x;
        for (int i = 1; i <= 5; ++i) {
            den = (den + q1[i - 1]) * x;
            upper = (upper + p1[i]) * x;
        }
        den = (upper + p1[6]) / (den + q1[5]);
        // The factor x - dx0 is split off because digamma crosses zero at dx0. That keeps the
        // relative accuracy near 1.46, where a quotient for the whole function would cancel.
        return den * (x - dx0) + aug;
    }
    if (x < xmax1) {
        const double w = 1 / (x * x);
        double den = w, upper = p2[0] * w;
        for (int i = 1; i <= 3; ++i) {
            den = (den + q2[i - 1]) * w;
            upper = (upper + p2[i]) * w;
        }
        aug = upper / (den + q2[3]) - 0.5 / x + aug;
    }
    return aug + std::log(x);
}

// Coefficients of the Stirling remainder of ln Gamma, beginning with 1/12. algdiv and bcorr share
// them, and sf_toms_gamln holds the same values as c0 to c5. The quantities are combined in
// betaln, so the copies should stay equal.
constexpr double BC0 = .833333333333333e-01, BC1 = -.277777777760991e-02, BC2 = .793650666825390e-03,
                 BC3 = -.595202931351870e-03, BC4 = .837308034031215e-03, BC5 = -.165322962780713e-02;

// ln(Gamma(b) / Gamma(a + b)) for b >= 8.
double algdiv(double a, double b)
{
    double h, c, x, d;
    // Both branches give c = a / (a + b) and x = b / (a + b), computed from the ratio that does
    // not exceed 1. d is a + b - 0.5, with 0.5 taken off the smaller number first so that it is
    // not rounded away against the larger.
    if (a > b) {
        h = b / a;
        c = 1 / (h + 1);
        x = h / (h + 1);
        d = a + (b - 0.5);
    } else {
        h = a / b;
        c = h / (h + 1);
        x = 1 / (h + 1);
        d = b + (a - 0.5);
    }
    const double x2 = x * x;
    // Each s is (1 - x^n) / (1 - x) written as a sum; for a = b, x is 0.5 and s3 is 1.75. The
    // remainder at b less that at a + b then has the common factor c / b, which is taken out
    // below. For small a the two remainders are nearly equal and would cancel if they were
    // subtracted directly.
    const double s3 = x + x2 + 1, s5 = x + x2 * s3 + 1, s7 = x + x2 * s5 + 1, s9 = x + x2 * s7 + 1,
                 s11 = x + x2 * s9 + 1;
    double t = 1 / b;
    t *= t;
    double w = ((((BC5 * s11 * t + BC4 * s9) * t + BC3 * s7) * t + BC2 * s5) * t + BC1 * s3) * t + BC0;
    w *= c / b;
    const double u = d * alnrel(a / b), v = a * (std::log(b) - 1);
    // The result is w - u - v either way. The smaller of the two large terms is subtracted first,
    // to limit rounding.
    if (u > v) return w - v - u;
    return w - u - v;
}

// del(a0) + del(b0) - del(a0 + b0), del the Stirling remainder of ln Gamma.
double bcorr(double a0, double b0)
{
    // The callers come here with both arguments at least 8, where this short series is accurate.
    // The part w is the difference of the remainders at b and a + b, formed as in algdiv, and the
    // last line adds the remainder at the smaller argument.
    const double a = std::min(a0, b0), b = std::max(a0, b0);
    const double h = a / b, c = h / (h + 1), x = 1 / (h + 1), x2 = x * x;
    const double s3 = x + x2 + 1, s5 = x + x2 * s3 + 1, s7 = x + x2 * s5 + 1, s9 = x + x2 * s7 + 1,
                 s11 = x + x2 * s9 + 1;
    double t = 1 / b;
    t *= t;
    double w = ((((BC5 * s11 * t + BC4 * s9) * t + BC3 * s7) * t + BC2 * s5) * t + BC1 * s3) * t + BC0;
    w *= c / b;
    t = 1 / a;
    t *= t;
    return (((((BC5 * t + BC4) * t + BC3) * t + BC2) * t + BC1) * t + BC0) / a + w;
}

// ln Gamma(a + b) for 1 <= a, b <= 2.
double gsumln(double a, double b)
{
    // x lies in [0, 2]. The three cases bring Gamma(2 + x) into the range of sf_toms_gamln1, whose
    // argument never passes 1.25 here, by peeling off no factor, 1 + x, or x (x + 1). For a = 1.5
    // and b = 1.75, x is 1.25 and the result is sf_toms_gamln1(1.25) + ln(2.25).
    const double x = a + b - 2;
    if (x <= 0.25) return sf_toms_gamln1(x + 1);
    if (x <= 1.25) return sf_toms_gamln1(x) + alnrel(x);
    return sf_toms_gamln1(x - 1) + std::log(x * (x + 1));
}

// ln Beta(a0, b0).
double betaln(double a0, double b0)
{
    const double e = .918938533204673;
    double a = std::min(a0, b0), b = std::max(a0, b0);
    if (a >= 8) {
        const double w = bcorr(a, b), h = a / b, c = h / (h + 1);
        // The large Stirling terms of the three gammas are combined on paper into u and v, which
        // depend on the ratio a / b. Subtracting three separate ln Gamma values would lose digits
        // as a and b grow.
        const double u = -(a - 0.5) * std::log(c), v = b * alnrel(h);
        if (u > v) return std::log(b) * -0.5 + e + w - v - u;
        return std::log(b) * -0.5 + e + w - u - v;
    }
    if (a < 1) {
        // ln Gamma(b) and ln Gamma(a + b) are large and close together when b is large and a is
        // small. algdiv forms their difference directly instead of subtracting them.
        if (b >= 8) return sf_toms_gamln(a) + algdiv(a, b);
        return sf_toms_gamln(a) + (sf_toms_gamln(b) - sf_toms_gamln(a + b));
    }
    double w;
    if (a <= 2) {
        if (b <= 2) return sf_toms_gamln(a) + sf_toms_gamln(b) - gsumln(a, b);
        w = 0;
        if (b >= 8) return sf_toms_gamln(a) + algdiv(a, b);
    } else {
        // 2 < a < 8: reduce a.
        if (b > 1000) {
            // Steps a down to [1, 2); 7.5 takes six steps to 1.5. Each step contributes a / (a +
            // b), but for large b the factor 1 / b is left out of the product and restored at the
            // end as n * ln(b), so w does not become tiny.
            const int n = static_cast<int>(a - 1);
            w = 1;
            for (int i = 1; i <= n; ++i) {
                a -= 1;
                w *= a / (a / b + 1);
            }
            return std::log(w) - n * std::log(b) + (sf_toms_gamln(a) + algdiv(a, b));
        }
        const int n = static_cast<int>(a - 1);
        w = 1;
        for (int i = 1; i <= n; ++i) {
            a -= 1;
            const double h = a / b;
            w *= h / (h + 1);
        }
        w = std::log(w);
        if (b >= 8) return w + sf_toms_gamln(a) + algdiv(a, b);
    }
    // Reduce b below 8.
    const int n = static_cast<int>(b - 1);
    // Steps b down to [1, 2) so that gsumln may be used; a already lies in [1, 2]. For a = 1.5 and
    // b = 5.5, z is 4.5/6 * 3.5/5 * 2.5/4 * 1.5/3 and b ends at 1.5. w holds the logarithm already
    // collected from reducing a, or 0.
    double z = 1;
    for (int i = 1; i <= n; ++i) {
        b -= 1;
        z *= b / (a + b);
    }
    return w + std::log(z) + (sf_toms_gamln(a) + (sf_toms_gamln(b) - gsumln(a, b)));
}

// ln Gamma(1 + a0) less ln of the product that takes b0 (1 < b0 < 8)
// down into (0, 1], b0 reduced in place: the step the power series and
// the x^a y^b / B(a, b) factor share for a0 < 1.
double gamln1_reduce(double a0, double *b0)
{
    double u = sf_toms_gamln1(a0);
    // The loop leaves *b0 in [1, 2), so 5.5 becomes 1.5 after four steps. Both callers then
    // subtract 1 before using sf_toms_gam1. Each step multiplies c by b0 / (a0 + b0) after the
    // decrement, so the order of those two statements matters.
    const int n = static_cast<int>(*b0 - 1);
    if (n >= 1) {
        double c = 1;
        for (int i = 1; i <= n; ++i) {
            *b0 -= 1;
            c *= *b0 / (a0 + *b0);
        }
        u = std::log(c) + u;
    }
    return u;
}

// 1/Gamma(1 + apb) through gam1 on whichever side of 1 keeps its digits.
double gam1_sum(double apb)
{
    // Above 1 the recurrence 1/Gamma(1 + s) = 1 / (s Gamma(s)) moves the argument back into the
    // range of sf_toms_gam1. For 1.5 that is (sf_toms_gam1(0.5) + 1) / 1.5, about 0.7523.
    if (apb > 1) return (sf_toms_gam1(apb - 1) + 1) / apb;
    return sf_toms_gam1(apb) + 1;
}

// The factor x^a y^b / Beta(a, b) scaled by exp(mu) (brcmp1) or not
// (mu = 0 and plain exponentials: brcomp).
double brcomp_core(int mu, bool scaled, double a, double b, double x, double y)
{
    const double cnst = .398942280401433;
    auto ex = [&](double z) { return scaled ? esum(mu, z) : std::exp(z); };
    if (x == 0 || y == 0) return 0;
    const double a0 = std::min(a, b);
    if (a0 >= 8) {
        double h, x0, y0, lambda;
        if (a <= b) {
            h = a / b;
            x0 = h / (h + 1);
            y0 = 1 / (h + 1);
            lambda = a - (a + b) * x;
        } else {
            h = b / a;
            x0 = 1 / (h + 1);
            y0 = h / (h + 1);
            lambda = (a + b) * y - b;
        }
        // x / x0 is 1 - lambda / a and y / y0 is 1 + lambda / b, so the linear parts of the two
        // logarithms cancel and only the rlog1 parts remain. For a = b = 10 and x = 0.4, lambda is
        // 2, u about 0.0231 and v about 0.0177. z is then exp(-0.408), about 0.665, which is
        // 0.96^10.
        double e = -lambda / a, u, v;
        if (std::fabs(e) > 0.6) u = e - std::log(x / x0);
        else u = rlog1(e);
        e = lambda / b;
        if (std::fabs(e) > 0.6) v = e - std::log(y / y0);
        else v = rlog1(e);
        const double z = ex(-(a * u + b * v));
        return cnst * std::sqrt(b * x0) * z * std::exp(-bcorr(a, b));
    }
    double lnx, lny;
    // Whichever of x and y is at most 0.375 is accurate in its own right, so the logarithm of the
    // other, which is close to 1, is taken through alnrel from the small one.
    if (x <= 0.375) {
        lnx = std::log(x);
        lny = alnrel(-x);
    } else if (y > 0.375) {
        lnx = std::log(x);
        lny = std::log(y);
    } else {
        lnx = alnrel(-y);
        lny = std::log(y);
    }
    double z = a * lnx + b * lny;
    if (a0 >= 1) {
        z -= betaln(a, b);
        return ex(z);
    }
    double b0 = std::max(a, b);
    if (b0 >= 8) {
        const double u = sf_toms_gamln1(a0) + algdiv(a0, b0);
        return a0 * ex(z - u);
    }
    if (b0 > 1) {
        z -= gamln1_reduce(a0, &b0);
        b0 -= 1;
        return a0 * ex(z) * (sf_toms_gam1(b0) + 1) / gam1_sum(a0 + b0);
    }
    const double r = ex(z);
    if (r == 0) return 0;
    // With both parameters at most 1, 1/Beta(a, b) is a b / (a + b) times a ratio of gammas of 1
    // plus each argument. c is that ratio and a0 / (a0 / b0 + 1) is the rational factor, so no
    // logarithms of gammas are needed.
    const double c = (sf_toms_gam1(a) + 1) * (sf_toms_gam1(b) + 1) / gam1_sum(a + b);
    return r * (a0 * c) / (a0 / b0 + 1);
}

double brcomp(double a, double b, double x, double y) { return brcomp_core(0, false, a, b, x, y); }
double brcmp1(int mu, double a, double b, double x, double y) { return brcomp_core(mu, true, a, b, x, y); }

// I_x(a, b) when b < min(eps, eps a) and x <= 0.5.
double fpser(double a, double b, double x, double eps)
{
    double r = 1;
    // For a still smaller a, x^a is 1 to working precision and r stays 1. Otherwise the exponent
    // is compared with the underflow limit first. Because b is tiny, 1/Beta(a, b) is close to b,
    // which gives the factor b / a.
    if (a > eps * 1e-3) {
        const double t = a * std::log(x);
        if (t < exparg(1)) return 0;
        r = std::exp(t);
    }
    r = b / a * r;
    const double tol = eps / a;
    double an = a + 1, t = x, s = t / an, c;
    do {
        an += 1;
        t = x * t;
        c = t / an;
        s += c;
    } while (std::fabs(c) > tol);
    return r * (a * s + 1);
}

// 1 - I_x(a, b) when a < min(eps, eps b), b x <= 1 and x <= 0.5.
double apser(double a, double b, double x, double eps)
{
    const double g = .577215664901533;
    const double bx = b * x;
    double t = x - bx, c;
    // psi(b) approaches ln(b) as b grows. Past b = 2e13, for eps = 1e-15, ln(x) + psi(b) is
    // therefore replaced by the single logarithm of b x.
    if (b * eps <= 2e-2) c = std::log(x) + psi(b) + g + t;
    else c = std::log(bx) + g + t;
    const double tol = eps * 5 * std::fabs(c);
    double j = 1, s = 0, aj;
    do {
        j += 1;
        t *= x - bx / j;
        aj = t / j;
        s += aj;
    } while (std::fabs(aj) > tol);
    return -a * (c + s);
}

// Power series for I_x(a, b) when b <= 1 or b x <= 0.7.
double bpser(double a, double b, double x, double eps)
{
    if (x == 0) return 0;
    double r;
    double a0 = std::min(a, b);
    // All branches set r to x^a / (a Beta(a, b)), the leading term of the series. They differ only
    // in how Beta is obtained for the size of the parameters, as in brcomp_core. The sum below is
    // multiplied by a, so its tolerance is eps / a, and for a tiny a the leading term alone is
    // returned.
    if (a0 >= 1) {
        const double z = a * std::log(x) - betaln(a, b);
        r = std::exp(z) / a;
    } else {
        double b0 = std::max(a, b);
        if (b0 >= 8) {
            const double u = sf_toms_gamln1(a0) + algdiv(a0, b0);
            const double z = a * std::log(x) - u;
            r = a0 / a * std::exp(z);
        } else if (b0 > 1) {
            const double z = a * std::log(x) - gamln1_reduce(a0, &b0);
            b0 -= 1;
            r = std::exp(z) * (a0 / a) * (sf_toms_gam1(b0) + 1) / gam1_sum(a0 + b0);
        } else {
            r = std::pow(x, a);
            if (r == 0) return 0;
            const double c = (sf_toms_gam1(a) + 1) * (sf_toms_gam1(b) + 1) / gam1_sum(a + b);
            r = r * c * (b / (a + b));
        }
    }
    if (r == 0 || a <= eps * 0.1) return r;
    const double tol = eps / a;
    double n = 0, sum = 0, c = 1, w;
    do {
        n += 1;
        // The factor is (1 - b / n) * x, so an integer b ends the series exactly. For b = 1 the
        // first term is already 0 and the result is x^a.
        c *= (0.5 - b / n + 0.5) * x;
        w = c / (a + n);
        sum += w;
    } while (std::fabs(w) > tol);
    return r * (a * sum + 1);
}

// I_x(a, b) - I_x(a + n, b) for a positive integer n.
double bup(double a, double b, double x, double y, int n, double eps)
{
    const double apb = a + b, ap1 = a + 1;
    int mu = 0;
    double d = 1;
    // The leading factor can underflow while the growing sum multiplied by it is large. mu, which
    // comes to 708 here, is therefore put into brcmp1 as exp(mu) and into the starting value of
    // the sum as exp(-mu). The two cancel in r * w, so d and mu must be changed together.
    if (n != 1 && a >= 1 && apb >= ap1 * 1.1) {
        mu = static_cast<int>(std::fabs(exparg(1)));
        const int k = static_cast<int>(exparg(0));
        if (k < mu) mu = k;
        d = std::exp(-static_cast<double>(mu));
    }
    double r = brcmp1(mu, a, b, x, y) / a;
    if (n == 1 || r == 0) return r;
    const int nm1 = n - 1;
    double w = d;
    int k = 0;
    if (b > 1) {
        if (y > 1e-4) {
            // Term i is at least as large as the one before while i <= (b - 1) x / y - a. For a =
            // 2, b = 11 and x = y = 0.5 the limit is 8. The terms up to k are added without a
            // convergence test, since a small early term says nothing about the later ones. For a
            // tiny y the division is avoided and every term counts as increasing.
            const double rr = (b - 1) * x / y - a;
            if (rr >= 1) {
                k = nm1;
                if (rr < nm1) k = static_cast<int>(rr);
            }
        } else {
            k = nm1;
        }
        // The increasing terms of the series.
        for (int i = 1; i <= k; ++i) {
            const double l = i - 1;
            d = (apb + l) / (ap1 + l) * x * d;
            w += d;
        }
    }
    if (k != nm1 || b <= 1) {
        for (int i = k + 1; i <= nm1; ++i) {
            const double l = i - 1;
            d = (apb + l) / (ap1 + l) * x * d;
            w += d;
            // From here on the terms shrink, so stopping once one no longer matters against the
            // sum cuts off only smaller terms.
            if (d <= eps * w) break;
        }
    }
    return r * w;
}

// Continued fraction for I_x(a, b) when a, b > 1; lambda = (a + b) y - b.
double bfrac(double a, double b, double x, double y, double lambda, double eps)
{
    // Supplies the leading factor x^a y^b / Beta(a, b). When it has underflowed the result is 0
    // and the fraction is not evaluated. sf_beta_ratio arranges for lambda to be nonnegative
    // before calling.
    double r = brcomp(a, b, x, y);
    if (r == 0) return 0;
    const double c = lambda + 1, c0 = b / a, c1 = 1 / a + 1, yp1 = y + 1;
    double n = 0, p = 1, s = a + 1, an = 0, bn = 1, anp1 = 1, bnp1 = c / c1, rr = c1 / c;
    for (;;) {
        n += 1;
        double t = n / a, w = n * (b - n) * x, e = a / s;
        const double alpha = p * (p + c0) * e * e * (w * x);
        e = (t + 1) / (c1 + t + t);
        const double beta = n + w / s + e * (c + n * yp1);
        p = t + 1;
        s += 2;
        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;
        const double r0 = rr;
        rr = anp1 / bnp1;
        if (std::fabs(rr - r0) <= eps * rr) break;
        // Dividing both convergents by the newest denominator leaves their ratio unchanged and
        // keeps the recurrence from overflowing. After the step the newest pair is (rr, 1).
        an /= bnp1;
        bn /= bnp1;
        anp1 = rr;
        bnp1 = 1;
    }
    return r * rr;
}

// P(1/2, x) and Q(1/2, x) through erf and erfc.
void half_shape(double x, double *p, double *q)
{
    // P is computed directly for small x and Q otherwise, and the other value is the complement.
    // That way the small one of the pair does not come out of a cancelling subtraction; at x =
    // 0.25, P is about 0.52.
    if (x < 0.25) {
        *p = sf_toms_erf(std::sqrt(x));
        *q = 0.5 - *p + 0.5;
    } else {
        *q = sf_toms_erfc1(0, std::sqrt(x));
        *p = 0.5 - *q + 0.5;
    }
}

// P and Q for a < 1 and x < 1.1 by the Taylor series of P(a, x)/x^a, whose
// terms stop below tol.
void small_shape_series(double a, double x, double tol, double *p, double *q)
{
    // The sum starts at the cubic term of the series, and j adds the linear and quadratic terms in
    // closed form. P is then x^a / Gamma(1 + a) * (1 - j).
    double an = 3, c = x, sum = x / (a + 3), t;
    do {
        an += 1;
        c = -c * (x / an);
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol);
    const double j = a * x * ((sum / 6 - 0.5 / (a + 2)) * x + 1 / (a + 1));
    const double z = a * std::log(x), h = sf_toms_gam1(a), g = h + 1;
    bool direct;
    // When x^a is well below 1, P is formed directly and Q by complement. Otherwise P is close to
    // 1, and Q is built from rexp and sf_toms_gam1, where the leading ones have already cancelled
    // on paper.
    if (x < 0.25) direct = !(z > -.13394);
    else direct = !(a < x / 2.59);
    if (direct) {
        const double w = std::exp(z);
        *p = w * g * (0.5 - j + 0.5);
        *q = 0.5 - *p + 0.5;
        return;
    }
    const double l = rexp(z), w = l + 0.5 + 0.5;
    *q = (w * j - l) * g - h;
    // Rounding can push a very small Q below 0, so it is clamped and P is set to exactly 1.
    if (*q < 0) {
        *p = 1;
        *q = 0;
        return;
    }
    *p = 0.5 - *q + 0.5;
}

// The continued fraction of Q(a, x) / r, r = exp(-x) x^a / Gamma(a),
// to the relative tolerance tol.
double gamma_cf(double a, double x, double tol)
{
    // Each pass advances two convergents, am0 and an0, and stops when they agree to the relative
    // tolerance. The result still needs the factor r, and the caller multiplies by it.
    double a2nm1 = 1, a2n = 1, b2nm1 = x, b2n = x + (1 - a), c = 1, am0, an0;
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        c += 1;
        const double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
    } while (std::fabs(an0 - am0) >= tol * an0);
    return an0;
}

// P(a, x) and Q(a, x) for a <= 1; r = exp(-x) x^a / Gamma(a).
void grat1(double a, double x, double r, double *p, double *q, double eps)
{
    // Also taken when the product underflows. x <= a then gives P = 0, otherwise P = 1. r is used
    // only in the continued fraction at the end, so it does not matter in the earlier cases.
    if (a * x == 0) {
        if (x <= a) {
            *p = 0;
            *q = 1;
        } else {
            *p = 1;
            *q = 0;
        }
        return;
    }
    if (a == 0.5) {
        half_shape(x, p, q);
        return;
    }
    if (x < 1.1) {
        small_shape_series(a, x, eps * 0.1 / (a + 1), p, q);
        return;
    }
    *q = r * gamma_cf(a, x, eps);
    *p = 0.5 - *q + 0.5;
}

// Asymptotic expansion for I_x(a, b) when a is larger than b; adds the
// result to *w. *ierr 0, or 1 when the expansion cannot be computed.
void bgrat(double a, double b, double x, double y, double *w, double eps, int *ierr)
{
    double c[30], d[30];
    // nu shifts a by (b - 1) / 2, and z = -nu ln(x) is the argument of the incomplete gamma
    // function the expansion starts from. ln(x) comes from y when y is small, since x is then too
    // close to 1 for a direct logarithm. Callers pass a larger than 15, having raised it by 20
    // with bup where needed.
    const double bm1 = b - 0.5 - 0.5, nu = a + bm1 * 0.5;
    const double lnx = y > 0.375 ? std::log(x) : alnrel(-y);
    const double z = -nu * lnx;
    if (b * z == 0) {
        *ierr = 1;
        return;
    }
    // exp(-z) z^b / Gamma(b) and the factor of the expansion.
    double r = b * (sf_toms_gam1(b) + 1) * std::exp(b * std::log(z));
    r = r * std::exp(a * lnx) * std::exp(bm1 * 0.5 * lnx);
    double u = algdiv(b, a) + b * std::log(nu);
    u = r * std::exp(-u);
    if (u == 0) {
        *ierr = 1;
        return;
    }
    double p, q;
    grat1(b, z, r, &p, &q, eps);
    // l is the amount already in *w, in the units of the series. The stopping test therefore
    // measures a term against the final total, and *w must hold a valid starting value, possibly
    // 0, on entry.
    const double v = 0.25 * (1 / nu) * (1 / nu), t2 = lnx * 0.25 * lnx, l = *w / u;
    double j = q / r, sum = j, t = 1, cn = 1, n2 = 0;
    for (int n = 1; n <= 30; ++n) {
        const double bp2n = b + n2;
        j = (bp2n * (bp2n + 1) * j + (z + bp2n + 1) * t) * v;
        n2 += 2;
        t *= t2;
        cn /= n2 * (n2 + 1);
        c[n - 1] = cn;
        double s = 0;
        if (n > 1) {
            double coef = b - n;
            for (int i = 1; i <= n - 1; ++i) {
                s += coef * c[i - 1] * d[n - i - 1];
                coef += b;
            }
        }
        d[n - 1] = bm1 * cn + s / n;
        const double dj = d[n - 1] * j;
        sum += dj;
        if (sum <= 0) {
            *ierr = 1;
            return;
        }
        if (std::fabs(dj) <= eps * (sum + l)) break;
    }
    *ierr = 0;
    *w += u * sum;
}

// Asymptotic expansion for I_x(a, b) for large a and b.
double basym(double a, double b, double lambda, double eps)
{
    const int num = 20;
    const double e0 = 1.12837916709551, e1 = .353553390593274;
    double a0[21], b0[21], c[21], d[21];
    double h, r0, r1, w0;
    if (a < b) {
        h = a / b;
        r0 = 1 / (h + 1);
        r1 = (b - a) / b;
        w0 = 1 / std::sqrt(a * (h + 1));
    } else {
        h = b / a;
        r0 = 1 / (h + 1);
        r1 = (b - a) / a;
        w0 = 1 / std::sqrt(b * (h + 1));
    }
    // The exponent is the same combination as in brcomp_core. exp(-f) is split off as t and the
    // scaled erfc is used for j0, so the series itself is free of the underflowing exponential.
    const double f = a * rlog1(-lambda / a) + b * rlog1(lambda / b);
    const double t = std::exp(-f);
    if (t == 0) return 0;
    const double z0 = std::sqrt(f), z = z0 / e1 * 0.5, z2 = f + f;
    a0[1] = r1 * .66666666666666663;
    c[1] = a0[1] * -0.5;
    d[1] = -c[1];
    double j0 = 0.5 / e0 * sf_toms_erfc1(1, z0), j1 = e1;
    double sum = j0 + d[1] * w0 * j1;
    double s = 1, h2 = h * h, hn = 1, w = w0, znm1 = z, zn = z2;
    for (int n = 2; n <= num; n += 2) {
        hn = h2 * hn;
        a0[n] = r0 * 2 * (h * hn + 1) / (n + 2.0);
        const int np1 = n + 1;
        s += hn;
        a0[np1] = r1 * 2 * s / (n + 3.0);
        for (int i = n; i <= np1; ++i) {
            const double r = (i + 1.0) * -0.5;
            b0[1] = r * a0[1];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0;
                for (int jj = 1; jj <= m - 1; ++jj) {
                    const int mmj = m - jj;
                    bsum += (jj * r - mmj) * a0[jj] * b0[mmj];
                }
                b0[m] = r * a0[m] + bsum / m;
            }
            c[i] = b0[i] / (i + 1.0);
            double dsum = 0;
            for (int jj = 1; jj <= i - 1; ++jj) dsum += d[i - jj] * c[jj];
            d[i] = -(dsum + c[i]);
        }
        j0 = e1 * znm1 + (n - 1.0) * j0;
        j1 = e1 * zn + n * j1;
        znm1 = z2 * znm1;
        zn = z2 * zn;
        w = w0 * w;
        const double t0 = d[n] * w * j0;
        w = w0 * w;
        const double t1 = d[np1] * w * j1;
        sum += t0 + t1;
        // Both terms of the pair enter the test. For a = b, r1 is 0 and the odd-numbered
        // coefficients vanish, so a test on one of them alone would stop too early.
        if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
    }
    const double u = std::exp(-bcorr(a, b));
    return e0 * t * u * sum;
}

// Gamma(a) for 1 <= a < 20 by the recurrence from 1/Gamma(1 + t).
double gamma_small(double a)
{
    // Splits a into its integer part and a fraction t, takes Gamma(1 + t), and multiplies by t + 1
    // up to t + m - 1. For a = 3.5 that is 0.886227 * 1.5 * 2.5, about 3.3234.
    const double m = std::floor(a), t = a - m;
    double g = 1 / (sf_toms_gam1(t) + 1);
    for (int k = 1; k < static_cast<int>(m); ++k) g *= t + k;
    return g;
}

}  // namespace

// Chooses among three approximations by |x| and restores the sign at the end, since the middle and
// far ones work on |x|. From 5.8 on, 1 - erf is about 2e-16, and exactly 1 or -1 is returned.
double sf_toms_erf(double x)
{
    const double ax = std::fabs(x);
    if (ax <= 0.5) {
        const double t = x * x;
        return x * erf_small(t);
    }
    if (ax <= 4) {
        const double r = 0.5 - std::exp(-x * x) * erfc_mid(ax) + 0.5;
        return x < 0 ? -r : r;
    }
    if (ax >= 5.8) return x > 0 ? 1 : -1;
    const double x2 = x * x, t = 1 / x2;
    double r = (ERF_C - erfc_far(t) / x2) / ax;
    r = 0.5 - std::exp(-x2) * r + 0.5;
    return x < 0 ? -r : r;
}

// Gives erfc(x) for ind = 0 and exp(x^2) erfc(x) otherwise. The scaled form stays usable for large
// positive x, where erfc itself underflows, and basym and sf_gamma_ratio depend on that.
double sf_toms_erfc1(int ind, double x)
{
    const double ax = std::fabs(x);
    double r;
    if (ax <= 0.5) {
        const double t = x * x;
        r = 0.5 - x * erf_small(t) + 0.5;
        if (ind != 0) r = std::exp(t) * r;
        return r;
    }
    if (ax <= 4) {
        r = erfc_mid(ax);
    } else {
        if (x <= -5.6) {
            r = 2;
            if (ind != 0) r = std::exp(x * x) * 2;
            return r;
        }
        // For ind = 0, exp(-x^2) would underflow beyond x of about 26.6, so 0 is returned. The
        // check against 100 comes first and settles large x without squaring it. The scaled form
        // skips this exit.
        if (ind == 0 && (x > 100 || x * x > -exparg(1))) return 0;
        double t = 1 / x;
        t *= t;
        r = (ERF_C - t * erfc_far(t)) / ax;
    }
    if (ind != 0) {
        // Applies erfc(-x) = 2 - erfc(x), multiplied through by exp(x^2) for the scaled form. r
        // was computed for |x|.
        if (x < 0) r = std::exp(x * x) * 2 - r;
        return r;
    }
    r = std::exp(-(x * x)) * r;
    if (x < 0) r = 2 - r;
    return r;
}

// Returns 1/Gamma(a + 1) - 1 for a in [-0.5, 1.5]. Leaving out the 1 keeps the digits when the
// value is small, so callers add it back only where they need the full reciprocal.
double sf_toms_gam1(double a)
{
    const double p[7] = {.577215664901533e+00, -.409078193005776e+00, -.230975380857675e+00, .597275330452234e-01,
                         .766968181649490e-02, -.514889771323592e-02, .589597428611429e-03};
    const double q[5] = {.100000000000000e+01, .427569613095214e+00, .158451672430138e+00, .261132021441447e-01,
                         .423244297896961e-02};
    const double r[9] = {-.422784335098468e+00, -.771330383816272e+00, -.244757765222226e+00,
                         .118378989872749e+00,  .930357293360349e-03,  -.118290993445146e-01,
                         .223047661158249e-02,  .266505979058923e-03,  -.132674909766242e-03};
    const double s1 = .273076135303957e+00, s2 = .559398236957378e-01;
    double t = a;
    const double d = a - 0.5;
    // Moves the argument to t in [-0.5, 0.5] by taking off 1 when a is above 0.5. The final
    // division by a undoes that shift through Gamma(1 + a) = a Gamma(a). For a = 0 and a = 1, t is
    // 0 and the result is exactly 0.
    if (d > 0) t = d - 0.5;
    if (t < 0) {
        const double top =
            (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) * t +
            r[0];
        const double bot = (s2 * t + s1) * t + 1;
        const double w = top / bot;
        if (d > 0) return t * w / a;
        return a * (w + 0.5 + 0.5);
    }
    if (t == 0) return 0;
    const double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
    const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1;
    const double w = top / bot;
    if (d > 0) return t / a * (w - 0.5 - 0.5);
    return a * w;
}

// Computes ln Gamma(1 + a) for a in [-0.2, 1.25]. The function is zero at a = 0 and a = 1, and
// each branch carries the nearer zero as a factor, so the relative accuracy holds at both.
double sf_toms_gamln1(double a)
{
    const double p0 = .577215664901533, p1 = .844203922187225, p2 = -.168860593646662, p3 = -.780427615533591,
                 p4 = -.402055799310489, p5 = -.673562214325671e-01, p6 = -.271935708322958e-02;
    const double q1 = .288743195473681e+01, q2 = .312755088914843e+01, q3 = .156875193295039e+01,
                 q4 = .361951990101499, q5 = .325038868253937e-01, q6 = .667465618796164e-03;
    const double r0 = .422784335098467, r1 = .848044614534529, r2 = .565221050691933, r3 = .156513060486551,
                 r4 = .170502484022650e-01, r5 = .497958207639485e-03;
    const double s1 = .124313399877507e+01, s2 = .548042109832463, s3 = .101552187439830,
                 s4 = .713309612391000e-02, s5 = .116165475989616e-03;
    if (a < 0.6) {
        const double w = ((((((p6 * a + p5) * a + p4) * a + p3) * a + p2) * a + p1) * a + p0) /
                         ((((((q6 * a + q5) * a + q4) * a + q3) * a + q2) * a + q1) * a + 1);
        return -a * w;
    }
    const double x = a - 0.5 - 0.5;
    const double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
                     (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1);
    return x * w;
}

// ln Gamma(a) for a > 0. Small a uses the shifted function directly, the middle range is stepped
// down first, and from 10 on the Stirling series with its first six coefficients is used.
double sf_toms_gamln(double a)
{
    const double d = .418938533204673;
    const double c0 = .833333333333333e-01, c1 = -.277777777760991e-02, c2 = .793650666825390e-03,
                 c3 = -.595202931351870e-03, c4 = .837308034031215e-03, c5 = -.165322962780713e-02;
    if (a <= 0.8) return sf_toms_gamln1(a) - std::log(a);
    if (a <= 2.25) return sf_toms_gamln1(a - 0.5 - 0.5);
    if (a < 10) {
        // Brings t into [1.25, 2.25) and collects the factors in w. For a = 5.5, n is 4, t ends at
        // 1.5 and w is 4.5 * 3.5 * 2.5 * 1.5 = 59.0625. The result is then sf_toms_gamln1(0.5) +
        // ln(59.0625), about 3.958.
        const int n = static_cast<int>(a - 1.25);
        double t = a, w = 1;
        for (int i = 1; i <= n; ++i) {
            t -= 1;
            w = t * w;
        }
        return sf_toms_gamln1(t - 1) + std::log(w);
    }
    double t = 1 / a;
    t *= t;
    const double w = (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / a;
    return d + w + (a - 0.5) * (std::log(a) - 1);
}

// Writes I_x(a, b) to *w and its complement to *w1. y is passed separately as 1 - x so that a
// caller who knows it accurately loses nothing for x near 1. Codes 1 to 7 in *ierr report invalid
// or undefined arguments, and both results are then 0. After the limiting cases, the code picks a
// route, computes one of the pair and derives the other by complement.
void sf_beta_ratio(double a, double b, double x, double y, double *w, double *w1, int *ierr)
{
    *w = 0;
    *w1 = 0;
    if (a < 0 || b < 0) {
        *ierr = 1;
        return;
    }
    if (a == 0 && b == 0) {
        *ierr = 2;
        return;
    }
    if (x < 0 || x > 1) {
        *ierr = 3;
        return;
    }
    if (y < 0 || y > 1) {
        *ierr = 4;
        return;
    }
    // x and y must add up to 1 within three units of EPS, about 6.7e-16. Passing a rounded y that
    // does not match x gives code 5.
    const double z = x + y - 0.5 - 0.5;
    if (std::fabs(z) > EPS * 3) {
        *ierr = 5;
        return;
    }
    *ierr = 0;
    if (x == 0) {
        if (a == 0) {
            *ierr = 6;
            return;
        }
        *w = 0;
        *w1 = 1;
        return;
    }
    if (y == 0) {
        if (b == 0) {
            *ierr = 7;
            return;
        }
        *w = 1;
        *w1 = 0;
        return;
    }
    if (a == 0) {
        *w = 1;
        *w1 = 0;
        return;
    }
    if (b == 0) {
        *w = 0;
        *w1 = 1;
        return;
    }
    const double eps = std::max(EPS, 1e-15);
    // With both parameters below 1e-18 the x-dependence is lost in rounding, and the two values
    // depend only on the ratio of a and b.
    if (std::max(a, b) < eps * 1e-3) {
        *w = b / (a + b);
        *w1 = a / (a + b);
        return;
    }
    bool ind = false;
    double a0 = a, b0 = b, x0 = x, y0 = y, lambda = 0;
    int n = 0, ierr1 = 0;
    // Which expansion; the labels follow the published routine.
    enum { L_BPSER, L_BPSER_SWAP, L_BFRAC, L_BUP_BGRAT, L_BGRAT, L_BUP_140, L_BASYM, L_FPSER, L_APSER } route;
    // With a parameter of at most 1, the problem is mirrored where needed so that x0 is at most
    // 0.5, which the series depend on. ind records the swap. The order of the tests matters: the
    // special series for a negligible b0 or a0 have to be recognised before the general ones.
    if (std::min(a0, b0) <= 1) {
        if (x > 0.5) {
            ind = true;
            a0 = b;
            b0 = a;
            x0 = y;
            y0 = x;
        }
        if (b0 < std::min(eps, eps * a0)) route = L_FPSER;
        else if (a0 < std::min(eps, eps * b0) && b0 * x0 <= 1) route = L_APSER;
        else if (std::max(a0, b0) > 1) {
            if (b0 <= 1) route = L_BPSER;
            else if (x0 >= 0.3) route = L_BPSER_SWAP;
            else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7) route = L_BPSER;
            else if (b0 > 15) {
                route = L_BGRAT;  // with w1 = 0
            } else {
                n = 20;
                route = L_BUP_BGRAT;
            }
        } else if (a0 >= std::min(0.2, b0)) route = L_BPSER;
        else if (std::pow(x0, a0) <= 0.9) route = L_BPSER;
        else if (x0 >= 0.3) route = L_BPSER_SWAP;
        else {
            n = 20;
            route = L_BUP_BGRAT;
        }
    } else {
        // lambda measures how far x lies below the mean a / (a + b), scaled by a + b. A negative
        // value means x is above it, and the problem is mirrored. For a = 2, b = 6 and x = 0.5,
        // lambda is -2, so a0 = 6, b0 = 2 and lambda = 2.
        if (a > b) lambda = (a + b) * y - b;
        else lambda = a - (a + b) * x;
        if (lambda < 0) {
            ind = true;
            a0 = b;
            b0 = a;
            x0 = y;
            y0 = x;
            lambda = std::fabs(lambda);
        }
        if (b0 < 40 && b0 * x0 <= 0.7) route = L_BPSER;
        else if (b0 < 40) route = L_BUP_140;
        else if (a0 > b0) {
            // The asymptotic expansion is used only when the smaller parameter exceeds 100 and x
            // is within about 3 percent of the mean. Elsewhere the continued fraction is used.
            if (b0 <= 100 || lambda > b0 * 0.03) route = L_BFRAC;
            else route = L_BASYM;
        } else if (a0 <= 100 || lambda > a0 * 0.03) route = L_BFRAC;
        else route = L_BASYM;
    }
    double ww = 0, ww1 = 0;
    switch (route) {
    case L_FPSER:
        ww = fpser(a0, b0, x0, eps);
        ww1 = 0.5 - ww + 0.5;
        break;
    case L_APSER:
        ww1 = apser(a0, b0, x0, eps);
        ww = 0.5 - ww1 + 0.5;
        break;
    case L_BPSER:
        ww = bpser(a0, b0, x0, eps);
        ww1 = 0.5 - ww + 0.5;
        break;
    case L_BPSER_SWAP:
        ww1 = bpser(b0, a0, y0, eps);
        ww = 0.5 - ww1 + 0.5;
        break;
    case L_BFRAC:
        ww = bfrac(a0, b0, x0, y0, lambda, eps * 15);
        ww1 = 0.5 - ww + 0.5;
        break;
    case L_BUP_BGRAT:
        // bup gives the part between b0 and b0 + 20, and bgrat then adds the value at the raised
        // parameter to the same ww1. b0 must therefore be raised after the call to bup and before
        // bgrat runs.
        ww1 = bup(b0, a0, y0, x0, n, eps);
        b0 += n;
        [[fallthrough]];
    case L_BGRAT:
        bgrat(b0, a0, y0, x0, &ww1, eps * 15, &ierr1);
        ww = 0.5 - ww1 + 0.5;
        break;
    case L_BUP_140: {
        // Strips the integer part of b0 and keeps a remainder in (0, 1]. For a0 = 6, b0 = 2 and x0
        // = 0.5, n becomes 1 and b0 becomes 1. bup yields 0.046875, bpser adds 0.5^6 = 0.015625,
        // and ww is 0.0625.
        n = static_cast<int>(b0);
        b0 -= n;
        if (b0 == 0) {
            --n;
            b0 = 1;
        }
        ww = bup(b0, a0, y0, x0, n, eps);
        if (x0 <= 0.7) {
            ww += bpser(a0, b0, x0, eps);
            ww1 = 0.5 - ww + 0.5;
            break;
        }
        if (a0 <= 15) {
            n = 20;
            ww += bup(a0, b0, x0, y0, n, eps);
            a0 += n;
        }
        bgrat(a0, b0, x0, y0, &ww, eps * 15, &ierr1);
        ww1 = 0.5 - ww + 0.5;
        break;
    }
    case L_BASYM:
        ww = basym(a0, b0, lambda, eps * 100);
        ww1 = 0.5 - ww + 0.5;
        break;
    }
    // Undoes the mirroring: the values computed for the swapped problem trade places.
    if (ind) {
        *w = ww1;
        *w1 = ww;
    } else {
        *w = ww;
        *w1 = ww1;
    }
}

// Writes P(a, x) to *ans and Q(a, x) to *qans. ind selects the accuracy: 0 the highest, 1 about
// six digits, anything else about three. A value of 2 in *ans, outside the range of P, marks
// invalid arguments or a point where x / a is too close to 1 for the size of a. Callers have to
// check for it before using the result.
void sf_gamma_ratio(double a, double x, double *ans, double *qans, int ind)
{
    const double alog10 = 2.30258509299405, rt2pin = .398942280401433, rtpi = 1.77245385090552,
                 third = .333333333333333;
    const double acc0[3] = {5e-15, 5e-7, 5e-4};
    const double big[3] = {20, 14, 10};
    const double e00[3] = {.25e-3, .25e-1, .14};
    const double x00[3] = {31, 17, 9.7};
    const double d0[13] = {.833333333333333e-01, -.148148148148148e-01, .115740740740741e-02,
                           .352733686067019e-03, -.178755144032922e-03, .391926317852244e-04,
                           -.218544851067999e-05, -.185406221071516e-05, .829671134095309e-06,
                           -.176659527368261e-06, .670785354340150e-08, .102618097842403e-07,
                           -.438203601845335e-08};
    const double d10 = -.185185185185185e-02;
    const double d1[12] = {-.347222222222222e-02, .264550264550265e-02, -.990226337448560e-03,
                           .205761316872428e-03,  -.401877572016461e-06, -.180985503344900e-04,
                           .764916091608111e-05,  -.161209008945634e-05, .464712780280743e-08,
                           .137863344691572e-06,  -.575254560351770e-07, .119516285997781e-07};
    const double d20 = .413359788359788e-02;
    const double d2[10] = {-.268132716049383e-02, .771604938271605e-03, .200938786008230e-05,
                           -.107366532263652e-03, .529234488291201e-04, -.127606351886187e-04,
                           .342357873409614e-07,  .137219573090629e-05, -.629899213838006e-06,
                           .142806142060642e-06};
    const double d30 = .649434156378601e-03;
    const double d3[8] = {.229472093621399e-03,  -.469189494395256e-03, .267720632062839e-03,
                          -.756180167188398e-04, -.239650511386730e-06, .110826541153473e-04,
                          -.567495282699160e-05, .142309007324359e-05};
    const double d40 = -.861888290916712e-03;
    const double d4[6] = {.784039221720067e-03,  -.299072480303190e-03, -.146384525788434e-05,
                          .664149821546512e-04,  -.396836504717943e-04, .113757269706784e-04};
    const double d50 = -.336798553366358e-03;
    const double d5[4] = {-.697281375836586e-04, .277275324495939e-03, -.199325705161888e-03,
                          .679778047793721e-04};
    const double d60 = .531307936463992e-03;
    const double d6[2] = {-.592166437353694e-03, .270878209671804e-03};
    const double d70 = .344367606892378e-03;
    const double e = EPS;

    *ans = 0;
    *qans = 0;
    if (a < 0 || x < 0 || (a == 0 && x == 0)) {
        *ans = 2;
        return;
    }
    if (a * x == 0) {
        if (x <= a) {
            *ans = 0;
            *qans = 1;
        } else {
            *ans = 1;
            *qans = 0;
        }
        return;
    }
    int iop = ind + 1;
    if (iop != 1 && iop != 2) iop = 3;
    const double acc = std::max(acc0[iop - 1], e);
    const double e0 = e00[iop - 1], x0 = x00[iop - 1];

    // Each path computes P or Q directly, whichever its method yields, and the other follows by
    // complement. set_p and set_q keep the pair consistent.
    auto set_p = [&](double p) {
        *ans = p;
        *qans = 0.5 - p + 0.5;
    };
    auto set_q = [&](double q) {
        *qans = q;
        *ans = 0.5 - q + 0.5;
    };
    auto extremes = [&]() {
        // P is 0 or 1 to working precision.
        if (x <= a) {
            *ans = 0;
            *qans = 1;
        } else {
            *ans = 1;
            *qans = 0;
        }
    };
    auto cont_frac = [&](double r) { set_q(r * gamma_cf(a, x, std::max(e * 5, acc))); };

    if (a < 1) {
        if (a == 0.5) {
            half_shape(x, ans, qans);
            return;
        }
        if (x < 1.1) {
            small_shape_series(a, x, acc * 3 / (a + 1), ans, qans);
            return;
        }
        // u is a x^a exp(-x), and multiplying by 1/Gamma(1 + a) turns it into x^a exp(-x) /
        // Gamma(a), the factor of the continued fraction. When it underflows here, x is large and
        // P is 1.
        const double t1 = a * std::log(x) - x, u = a * std::exp(t1);
        if (u == 0) {
            *ans = 1;
            *qans = 0;
            return;
        }
        cont_frac(u * (sf_toms_gam1(a) + 1));
        return;
    }

    double r;
    if (a < big[iop - 1]) {
        if (a <= x && x < x0) {
            const double twoa = a + a;
            const int m = static_cast<int>(twoa);
            // For integer a the sum starts from exp(-x), for half-integer a from erfc(sqrt(x)).
            // With a = 2 and x = 3, i is 2 and one pass adds 3 exp(-3), so Q is 4 exp(-3), about
            // 0.199.
            if (twoa == m) {
                // Finite sums for Q when 2a is an integer.
                const int i = m / 2;
                double sum, t, c;
                int n;
                if (a == i) {
                    sum = std::exp(-x);
                    t = sum;
                    n = 1;
                    c = 0;
                } else {
                    const double rtx = std::sqrt(x);
                    sum = sf_toms_erfc1(0, rtx);
                    t = std::exp(-x) / (rtpi * rtx);
                    n = 0;
                    c = -0.5;
                }
                while (n != i) {
                    ++n;
                    c += 1;
                    t = x * t / c;
                    sum += t;
                }
                set_q(sum);
                return;
            }
        }
        const double t1 = a * std::log(x) - x;
        r = std::exp(t1) / gamma_small(a);
    } else {
        const double l = x / a;
        if (l == 0) {
            *ans = 0;
            *qans = 1;
            return;
        }
        const double s = 0.5 - l + 0.5;
        double z = rlog(l);
        // y = a * z is the exponent of the decaying factor. From 700 on that factor is negligible,
        // and the result is 0 or 1 depending on the side of a on which x lies.
        if (z >= 700 / a) {
            if (std::fabs(s) <= e * 2) {
                *ans = 2;
                return;
            }
            extremes();
            return;
        }
        const double y = a * z, rta = std::sqrt(a);
        if (std::fabs(s) <= e0 / rta || std::fabs(s) <= 0.4) {
            // Temme's uniform expansion.
            const bool at_one = std::fabs(s) <= e0 / rta;
            double c, w, t;
            if (at_one) {
                if (a * e * e > 3.28e-3) {
                    *ans = 2;
                    return;
                }
                // Very close to x = a, y is tiny, so exp(-y) and the scaled erfc are replaced by
                // their first series terms. The other branch computes the same c and w in full.
                c = 0.5 - y + 0.5;
                w = (0.5 - std::sqrt(y) * (0.5 - y / 3 + 0.5) / rtpi) / c;
            } else {
                if (std::fabs(s) <= e * 2 && a * e * e > 3.28e-3) {
                    *ans = 2;
                    return;
                }
                c = std::exp(-y);
                w = 0.5 * sf_toms_erfc1(1, std::sqrt(y));
            }
            const double u = 1 / a;
            // z becomes the signed square root of 2 rlog(l), negative for x < a. The polynomials
            // in z give the coefficients of a series in 1 / a, and the branches only choose how
            // many terms the requested accuracy and the distance from 1 need.
            z = std::sqrt(z + z);
            if (l < 1) z = -z;
            if (iop < 2 && !at_one && std::fabs(s) > 1e-3) {
                const double c0 = ((((((((((((d0[12] * z + d0[11]) * z + d0[10]) * z + d0[9]) * z + d0[8]) * z +
                                           d0[7]) * z + d0[6]) * z + d0[5]) * z + d0[4]) * z + d0[3]) * z +
                                     d0[2]) * z + d0[1]) * z + d0[0]) * z - third;
                const double c1 = (((((((((((d1[11] * z + d1[10]) * z + d1[9]) * z + d1[8]) * z + d1[7]) * z +
                                          d1[6]) * z + d1[5]) * z + d1[4]) * z + d1[3]) * z + d1[2]) * z +
                                    d1[1]) * z + d1[0]) * z + d10;
                const double c2 = (((((((((d2[9] * z + d2[8]) * z + d2[7]) * z + d2[6]) * z + d2[5]) * z +
                                        d2[4]) * z + d2[3]) * z + d2[2]) * z + d2[1]) * z + d2[0]) * z + d20;
                const double c3 = (((((((d3[7] * z + d3[6]) * z + d3[5]) * z + d3[4]) * z + d3[3]) * z + d3[2]) *
                                        z + d3[1]) * z + d3[0]) * z + d30;
                const double c4 = (((((d4[5] * z + d4[4]) * z + d4[3]) * z + d4[2]) * z + d4[1]) * z + d4[0]) * z +
                                  d40;
                const double c5 = (((d5[3] * z + d5[2]) * z + d5[1]) * z + d5[0]) * z + d50;
                const double c6 = (d6[1] * z + d6[0]) * z + d60;
                t = ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
            } else if (iop < 2) {
                const double c0 = ((((((d0[6] * z + d0[5]) * z + d0[4]) * z + d0[3]) * z + d0[2]) * z + d0[1]) *
                                       z + d0[0]) * z - third;
                const double c1 = (((((d1[5] * z + d1[4]) * z + d1[3]) * z + d1[2]) * z + d1[1]) * z + d1[0]) * z +
                                  d10;
                const double c2 = ((((d2[4] * z + d2[3]) * z + d2[2]) * z + d2[1]) * z + d2[0]) * z + d20;
                const double c3 = (((d3[3] * z + d3[2]) * z + d3[1]) * z + d3[0]) * z + d30;
                const double c4 = (d4[1] * z + d4[0]) * z + d40;
                const double c5 = (d5[1] * z + d5[0]) * z + d50;
                const double c6 = d6[0] * z + d60;
                t = ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
            } else if (iop == 2 && !at_one) {
                const double c0 = (((((d0[5] * z + d0[4]) * z + d0[3]) * z + d0[2]) * z + d0[1]) * z + d0[0]) * z -
                                  third;
                const double c1 = (((d1[3] * z + d1[2]) * z + d1[1]) * z + d1[0]) * z + d10;
                const double c2 = d2[0] * z + d20;
                t = (c2 * u + c1) * u + c0;
            } else if (iop == 2) {
                const double c0 = (d0[1] * z + d0[0]) * z - third;
                const double c1 = d1[0] * z + d10;
                t = (d20 * u + c1) * u + c0;
            } else if (!at_one) {
                t = ((d0[2] * z + d0[1]) * z + d0[0]) * z - third;
            } else {
                t = d0[0] * z - third;
            }
            // The side is chosen so that the value computed directly is the tail x lies in: P
            // below a, Q from a upward. The correction changes sign with the side.
            if (l < 1) set_p(c * (w - rt2pin * t / rta));
            else set_q(c * (w + rt2pin * t / rta));
            return;
        }
        double t = 1 / a;
        t *= t;
        // Stirling series for 1/Gamma(a), with leading term -1 / (12 a). Combined with y it gives
        // r without forming x^a or Gamma(a), which could overflow for large a.
        double t1 = (((t * 0.75 - 1) * t + 3.5) * t - 105) / (a * 1260);
        t1 -= y;
        r = rt2pin * rta * std::exp(t1);
    }
    if (r == 0) {
        extremes();
        return;
    }
    if (x <= std::max(a, alog10)) {
        // Taylor series for P / r.
        double wk[20];
        double apn = a + 1, t = x / apn;
        wk[0] = t;
        int n;
        for (n = 2; n <= 20; ++n) {
            apn += 1;
            t = x / apn * t;
            if (t <= 1e-3) break;
            wk[n - 1] = t;
        }
        // If no term fell to 1e-3, the twentieth is both t and wk[19]. Setting n to 20 makes the
        // sum start from t and add back only wk[18] down to wk[0], so nothing is counted twice.
        // Adding the stored large terms last, smallest first, limits rounding.
        if (n > 20) n = 20;
        double sum = t;
        const double tol = acc * 0.5;
        do {
            apn += 1;
            t = x / apn * t;
            sum += t;
        } while (t > tol);
        while (n > 1) {
            --n;
            sum += wk[n - 1];
        }
        set_p(r / a * (sum + 1));
        return;
    }
    if (x < x0) {
        cont_frac(r);
        return;
    }
    // Asymptotic expansion.
    double wk[20];
    // Terms follow (a - 1) / x, (a - 1)(a - 2) / x^2 and so on, and for integer a they end exactly
    // when a factor reaches 0. The factors can turn negative, so the tests use absolute values.
    // This path is reached only for x of at least x0 and above a, where the early terms decrease.
    double amn = a - 1, t = amn / x;
    wk[0] = t;
    int n;
    for (n = 2; n <= 20; ++n) {
        amn -= 1;
        t = amn / x * t;
        if (std::fabs(t) <= 1e-3) break;
        wk[n - 1] = t;
    }
    if (n > 20) n = 20;
    double sum = t;
    while (std::fabs(t) > acc) {
        amn -= 1;
        t = amn / x * t;
        sum += t;
    }
    while (n > 1) {
        --n;
        sum += wk[n - 1];
    }
    set_q(r / x * (sum + 1));
}
