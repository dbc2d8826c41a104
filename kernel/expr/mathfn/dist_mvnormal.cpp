// Bivariate and trivariate normal probabilities.
#include "kernel/expr/mathfn/dist_mvnormal.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/sf_common.h"
#include "kernel/interp/core/mem_block.h"

using namespace sf;

namespace {

// The Gauss-Legendre rules of trivariate_normal_prob, kept per thread: a
// rule of N points costs about N^2 / 2 recurrence steps to compute, more
// than the N-point sum it serves, and callers evaluate row after row with
// the same N. Fresh blocks from the kernel allocator on every call also
// made the threads of a parallel loop queue on it. A rule that cannot be
// computed is not kept (null each time).
struct gl_cache_entry {
    // Zero marks an empty slot; the caller's sizes start at 2, so it matches no request.
    int n = 0;
    std::vector<double> rule;  // n nodes, then n weights
};

// The pointer belongs to the calling thread's slot and holds until that slot is refilled. Slots
// are replaced in turn, whichever was used last, so a fifth size evicts the oldest.
const double *cached_legendre(int n)
{
    constexpr int SLOTS = 4;
    static thread_local gl_cache_entry slot[SLOTS];
    static thread_local int next = 0;
    for (gl_cache_entry &e : slot)
        if (e.n == n) return e.rule.data();
    double *q = quad_gauss_legendre(n);
    if (!q) return nullptr;
    gl_cache_entry &e = slot[next];
    try {
        e.rule.assign(q, q + 2 * static_cast<size_t>(n));
    } catch (...) {
        mem_free(q);
        // The vector may no longer hold the rule its old n named, so the slot is marked empty;
        // next stays put and the slot is tried again.
        e.n = 0;
        return nullptr;
    }
    mem_free(q);
    e.n = n;
    next = (next + 1) % SLOTS;
    return e.rule.data();
}

}  // namespace

// Sums (1 - E * s) * a^(2j+1) / (2j+1) with alternating signs, where E * s is the Poisson
// probability of at most j events with mean d = h * h / 2. sf_owen_v keeps a within 0 to 1, so the
// powers do not grow.
double sf_owen_series(double h, double a, double c)
{
    const double d = h * h / 2, E = gexp(-d);
    // Least number of terms before the stopping test counts, capped at 100: h = 2 gives d = 2 and
    // n0 = 16.
    const double n0 = 8 * d >= 2147483647.0 ? 100 : std::fmin(std::floor(8 * d), 100);
    double sum = (1 - E) * a;
    double s = 1, t = 1, power = a, sign = 1, divisor = 1;
    const double a2 = a * a;
    for (int j = 1;; ++j) {
        if (j > 30000) return DOT;
        // Once E has underflowed to zero the bracket is 1 whatever s is; growing t further could
        // reach infinity, and zero times infinity is NaN.
        if (E > 0) {
            t = t * d / j;
            s += t;
        }
        divisor += 2;
        power *= a2;
        sign = -sign;
        const double A = (1 - E * s) * sign * power / divisor;
        sum += A;
        // c is the size of the quantity the caller adds this sum to, so terms negligible beside it
        // end the loop even when the sum itself is tiny.
        if (std::fabs(A) < std::fmax(sum, c) * 1e-15 && j > n0) break;
    }
    return sum / (2 * PI);
}

// The function is odd in h and in a, so the sign is set aside and absolute values are used. Its
// values at (h, a) and (a, h) add up to the product of the two centred normal probabilities, which
// lets the series always run with a ratio of at most 1.
double sf_owen_v(double h, double a, double c)
{
    if (h == 0 || a == 0) return 0;
    const double sgn = ((h > 0) == (a > 0)) ? 1 : -1;
    h = std::fabs(h);
    a = std::fabs(a);
    double r;
    if (a <= h) {
        r = sf_owen_series(h, a / h, c);
    } else {
        r = sf_owen_series(a, h / a, c);
        if (!missing(r)) r = (normal_cdf(h) - 0.5) * (normal_cdf(a) - 0.5) - r;
    }
    if (missing(r)) return (h < 1e-6 || a < 1e-6) ? 0 : DOT;
    return sgn * r;
}

// Adds two sf_owen_v corrections to a base term l. For h = k = 0 and rho = 0.5 both corrections
// vanish and l = 1/2 - 1/6 = 1/3 is the answer.
double binormal_cdf(double h, double k, double rho)
{
    if (missing(rho) || missing(h) || missing(k) || std::isnan(rho) || std::isnan(h) || std::isnan(k)) return DOT;
    const double q = 1 - rho * rho;
    if (q < 0) return DOT;
    const double s = std::sqrt(q);
    if (h < -8 || k < -8) return 0;
    auto floor0 = [](double r) { return r < 1e-15 ? 0 : r; };
    // A limit above 8 hardly constrains its variable, so the smaller limit decides. The cases rho
    // = 1 and rho = -1 must leave before the divisions by s, which is zero there.
    if (h > 8 || k > 8 || rho == 1) return floor0(normal_cdf(std::fmin(h, k)));
    if (rho == -1) {
        if (h + k <= 0) return 0;
        return floor0(normal_cdf(h) + normal_cdf(k) - 1);
    }
    const double l = (normal_cdf(h) + normal_cdf(k)) / 2 - bif_acos(rho) / (2 * PI);
    const double t1 = sf_owen_v(h, (k - h * rho) / s, std::fabs(l));
    const double t2 = sf_owen_v(k, (h - k * rho) / s, std::fabs(l));
    if (missing(t1) || missing(t2)) return DOT;
    return floor0(l + (t1 + t2));
}

// Starts from the first variable being independent of the other two and integrates the change in
// probability as r12 and r13 grow together from zero to full size, with r23 held fixed.
double trivariate_normal_prob(double x1, double x2, double x3, double r12, double r13, double r23, double n)
{
    for (const double v : {x1, x2, x3, r12, r13, r23})
        if (!valid(v)) return DOT;
    if (std::fabs(r12) > 1 || std::fabs(r13) > 1 || std::fabs(r23) > 1) return DOT;
    if (missing(n) || std::isnan(n) || n <= 2 || n > 5000) return DOT;
    const int N = static_cast<int>(std::trunc(n));
    const double *rule = cached_legendre(N);
    if (!rule) return DOT;
    // Rotate until |r23| is the largest correlation.
    for (int i = 0; i < 3 && !(std::fabs(r23) >= std::fabs(r12) && std::fabs(r23) >= std::fabs(r13)); ++i) {
        // Limits and correlations must turn together. From r12, r13, r23 = 0.9, 0.2, 0.1 one turn
        // gives 0.1, 0.9, 0.2 and the next 0.2, 0.1, 0.9. The largest then stays off the path,
        // which keeps F and H further from zero.
        const double t = x1;
        x1 = x2;
        x2 = x3;
        x3 = t;
        const double o12 = r12, o13 = r13, o23 = r23;
        r12 = o23;
        r13 = o12;
        r23 = o13;
    }
    double P = 0;
    for (int j = 0; j < N; ++j) {
        // Maps the node from (-1, 1) to (0, 1); the halved weight and the 1 / (2 * PI) of the
        // bivariate density make up the 4 * PI.
        const double sj = (rule[j] + 1) / 2, wj = rule[N + j] / (4 * PI);
        const double e = sj * r12, f = sj * r13;
        const double F = 1 - e * e;
        // Determinant of the correlation matrix at this point of the path. With all three
        // correlations 1 it is zero, and the return comes before the division by its root.
        const double G = 1 - e * e - f * f - r23 * r23 + 2 * e * f * r23;
        if (G <= 0) return DOT;
        const double H = 1 - f * f, sG = std::sqrt(G), sF = std::sqrt(F), sH = std::sqrt(H);
        // Each term is the bivariate density of one pair at its limits, times the probability of
        // the remaining variable given that pair, times the rate at which the pair's correlation
        // grows.
        const double term1 = normal_cdf((F * x3 - (f - e * r23) * x1 - (r23 - f * e) * x2) / (sG * sF)) * wj *
                             gexp((e * x1 * x2 - (x1 * x1 + x2 * x2) / 2) / F) / sF * r12;
        const double term2 = normal_cdf((H * x2 - (e - f * r23) * x1 - (r23 - f * e) * x3) / (sG * sH)) * wj *
                             gexp((f * x1 * x3 - (x3 * x3 + x1 * x1) / 2) / H) / sH * r13;
        P = P + term1 + term2;
    }
    P += binormal_cdf(x2, x3, r23) * normal_cdf(x1);
    return P;
}
