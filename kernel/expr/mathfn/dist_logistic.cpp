// The logistic distribution's kernels: see the header.
#include "kernel/expr/mathfn/dist_logistic.h"

#include <cmath>

#include "kernel/expr/funcs/math_elem.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double MAXD = MATH_MAXDOUBLE;
constexpr double MIND = -MATH_MAXDOUBLE;
constexpr double TINY = 0x1p-1022;

// The negated comparison also catches NaN, for which x < M is false; the isfinite test adds minus
// infinity, which does lie below M.
inline bool bad(double x) { return !(x < M) || !std::isfinite(x); }
inline double guard(double x) { return std::isfinite(x) && x < M ? x : M; }
inline bool outside(double x) { return x < MIND || x > MAXD; }

// P(X <= x) (upper false) or P(X > x) (upper true).
template <bool UPPER>
double logistic_prob_ms(double m, double s, double x)
{
    if (bad(m) || bad(s) || bad(x)) return M;
    if (outside(x) || outside(m) || s <= 0) return M;
    // Swapping the operands flips the sign of z, so both probabilities come from 1 / (1 + exp(z))
    // and the upper tail is never formed as one minus the other. With m = 0, s = 1, x = 40 the
    // tail is about 4e-18, which that subtraction would lose.
    const double z = UPPER ? (x - m) / s : (m - x) / s;
    if (z > 709) return 0;
    // Below -709 e stays zero and the result is exactly 1.
    double e = 0;
    if (z >= -709) {
        e = std::exp(z);
        if (!std::isfinite(e)) return M;
    }
    return guard(1 / (1 + e));
}

// The x with P(X <= x) = p (UPPER false) or P(X > x) = p.
template <bool UPPER>
double inverse_ms(double m, double s, double p)
{
    if (bad(m) || bad(s) || bad(p)) return M;
    if (p <= 0 || p >= 1 || outside(m) || s <= 0 || p < TINY) return M;
    const double l = sf_logit(p);
    if (!std::isfinite(l) || !(l < M)) return M;
    // The logit of 1 - p is minus the logit of p, so the tail inverse only changes sign and a
    // small p keeps its digits.
    return guard(UPPER ? m - l * s : m + l * s);
}

}  // namespace

double logistic_cdf_ms(double m, double s, double x) { return logistic_prob_ms<false>(m, s, x); }

double logistic_tail_ms(double m, double s, double x) { return logistic_prob_ms<true>(m, s, x); }

double logistic_den_ms(double m, double s, double x)
{
    if (bad(m) || bad(s) || bad(x)) return M;
    if (outside(x) || outside(m) || s <= 0) return M;
    // Tests whether the division by s would overflow; the product cannot, since s is below 1.
    if (s < 1 && std::fabs(x - m) > MAXD * s) return 0;
    // The density is symmetric about m, so the exponent is taken as negative or zero; e is then at
    // most 1 and its square cannot overflow.
    const double g = -std::fabs(x - m) / s;
    if (!std::isfinite(g)) return M;
    if (g < -709) {
        // Here 1 + e rounds to 1, leaving exp(g) / s. Taking log(s) into the exponent keeps
        // results that a small s lifts back into range: g = -720 with s = 1e-10 gives g2 of about
        // -697, which is not zero.
        const double g2 = g - std::log(s);
        if (g2 > 709 || g2 < -709) return 0;
        const double r = std::exp(g2);
        return std::isfinite(r) ? r : M;
    }
    const double e = std::exp(g);
    if (!std::isfinite(e)) return M;
    return guard(e / ((1 + e) * s * (1 + e)));
}

double invlogistic_ms(double m, double s, double p) { return inverse_ms<false>(m, s, p); }

double invlogistictail_ms(double m, double s, double q) { return inverse_ms<true>(m, s, q); }
