// The binomial and negative binomial families through the incomplete beta
// functions; the hypergeometric family by products, log-gamma sums and
// compensated sums of point probabilities.
#include "kernel/expr/mathfn/dist_binomial.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/expr/mathfn/sf_search.h"

using namespace sf;

namespace {

constexpr double TWO53 = 9007199254740992.0;
// Above this share of the whole, 1 - sum would lose digits: the other
// side is summed instead. A constant, not a value cached on first use.
constexpr double HYPER_SIDE_LIMIT = 1 - 0x1p-8;

// exp(ln(b) * e), guarded; "." for a non-positive b.
double power_of(double b, double e)
{
    if (!(b > 0)) return DOT;
    return gexp(std::log(b) * e);
}

bool prob_ok(double p) { return valid(p) && p >= 0 && p <= 1; }

// P(X = k) by the log-gamma formula.
double hyper_lngamma(double N, double K, double n, double k)
{
    const double l = bif_lngamma(N - n + 1) + bif_lngamma(n + 1) + bif_lngamma(N - K + 1) + bif_lngamma(K + 1) -
                     bif_lngamma(N - K - n + k + 1) - bif_lngamma(n - k + 1) - bif_lngamma(K - k + 1) -
                     bif_lngamma(k + 1) - bif_lngamma(N + 1);
    if (std::isnan(l)) return DOT;
    return gexp(l);
}

// P(X = k) for X hypergeometric (N objects, K successes, n draws), with
// 0 <= K, n <= N and k in its support: the product of the k + (n - k)
// ratios up to N = 10000, else the binomial point probabilities at the
// sampling fraction, pbin(k; K) pbin(n - k; N - K)/pbin(n; N), whose
// saddle-point forms keep the digits that the log-gamma sum (nine
// logarithms of size N ln N) loses. The log-gamma sum is left for a
// product of point probabilities that underflows.
double hyper_point(double N, double K, double n, double k)
{
    if (N <= 10000) {
        double P = 1;
        bool abandoned = false;
        for (double j = 0; j < k && !abandoned; ++j) {
            P *= (K - j) * (n - j) / ((N - j) * (k - j));
            if (P == 0 || !is_finite(P)) abandoned = true;
        }
        for (double i = k; i < n && !abandoned; ++i) {
            P *= (N - K + k - i) / (N - i);
            if (P == 0 || !is_finite(P)) abandoned = true;
        }
        if (!abandoned && P > 0) return P;
    }
    const double p = n / N, q = (N - n) / N;
    const double top = sf_dbinom_raw(k, K, p, q) * sf_dbinom_raw(n - k, N - K, p, q);
    const double bottom = sf_dbinom_raw(n, N, p, q);
    if (top > 0 && bottom > 0 && is_finite(top)) return clean(top / bottom);
    return hyper_lngamma(N, K, n, k);
}

bool hyper_args_ok(double N, double K, double n, double k)
{
    return K >= 1 && K <= N - 1 && n >= 1 && n <= N - 1 && k >= std::fmax(0, n - N + K) && k <= std::fmin(K, n);
}

}  // namespace

double bif_binomial(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !prob_ok(p) || n < 0 || n > 1e17) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (k < 0) return 0;
    if (k >= n) return 1;
    return bif_ibetatail(k + 1, n - k, p);
}

double bif_binomialtail(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !prob_ok(p) || n < 0 || n > 1e17) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (k <= 0) return 1;
    if (k > n) return 0;
    return bif_ibeta(k, n - k + 1, p);
}

// The point probability by the saddle-point expansion: the difference of
// two tails cancels near the mean, where both are near 1/2. At k = 0 the
// power (1 - p)^n is e^(n ln(1 - p)) with ln(1 - p) by log1p.
double bif_binomialp(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !prob_ok(p)) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (n < 1 || n > 1e6 || k < 0 || k > n) return DOT;
    if (p == 0) return k == 0 ? 1 : 0;
    if (p == 1) return k == n ? 1 : 0;
    if (k == 0) return gexp(n * std::log1p(-p));
    if (k == n) return power_of(p, k);
    return clean(sf_dbinom_raw(k, n, p, 1 - p));
}

double bif_invbinomial(double n, double k, double P)
{
    if (!valid(n) || !valid(k) || !valid(P) || !(P > 0) || !(P < 1)) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (n < 1 || n > 1e17 || k < 0 || k >= n) return DOT;
    if (k > 0) return bif_invibetatail(k + 1, n - k, P);
    // 1 - P^(1/n) as -expm1(ln(P)/n): P^(1/n) is near 1 for a large n.
    return clean(-std::expm1(std::log(P) / n));
}

double bif_invbinomialtail(double n, double k, double P)
{
    if (!valid(n) || !valid(k) || !valid(P) || !(P > 0) || !(P < 1)) return DOT;
    n = std::floor(n);
    k = std::floor(k);
    if (n < 1 || n > 1e17 || k < 1 || k > n) return DOT;
    if (k < n) return bif_invibeta(k, n - k + 1, P);
    return gexp(std::log(P) / n);
}

double bif_nbinomial(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !valid(p) || n < 1e-10 || n > 1e17 || !(p > 0) || p > 1) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    if (p == 1) return 1;
    return bif_ibeta(n, k + 1, p);
}

double bif_nbinomialtail(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !valid(p) || n < 1e-10 || n > 1e17 || !(p > 0) || p > 1) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    if (k == 0) return 1;
    if (p == 1) return 0;
    return bif_ibetatail(n, k, p);
}

// The point probability n/(n + k) pbin(n; n + k, p) by the saddle-point
// expansion (the difference of two tails cancels near the mean).
double bif_nbinomialp(double n, double k, double p)
{
    if (!valid(n) || !valid(k) || !valid(p) || n < 1e-10 || n > 1e6 || !(p > 0) || p > 1) return DOT;
    k = std::floor(k);
    if (k < 0 || k > 1e10) return DOT;
    if (p == 1) return k == 0 ? 1 : 0;
    if (k == 0) return power_of(p, n);
    return clean(n / (n + k) * sf_dbinom_raw(n, n + k, p, 1 - p));
}

double bif_invnbinomial(double n, double k, double q)
{
    if (!valid(n) || !valid(k) || !valid(q) || n < 1e-10 || n > 1e17 || !(q > 0) || !(q < 1)) return DOT;
    k = std::floor(k);
    if (k < 0 || k >= TWO53) return DOT;
    if (k > 0) return bif_invibeta(n, k + 1, q);
    return gexp(std::log(q) / n);
}

double bif_invnbinomialtail(double n, double k, double q)
{
    if (!valid(n) || !valid(k) || !valid(q) || n < 1e-10 || n > 1e17 || !(q > 0) || !(q < 1)) return DOT;
    k = std::floor(k);
    if (k < 1 || k >= TWO53) return DOT;
    return bif_invibetatail(n, k, q);
}

double bif_hypergeometricp(double N, double K, double n, double k)
{
    if (!valid(N) || !valid(K) || !valid(n) || !valid(k)) return DOT;
    N = std::floor(N);
    K = std::floor(K);
    n = std::floor(n);
    k = std::floor(k);
    if (N >= TWO53 || !hyper_args_ok(N, K, n, k)) return DOT;
    return hyper_point(N, K, n, k);
}

double bif_hypergeometric(double N, double K, double n, double k)
{
    if (!valid(N) || !valid(K) || !valid(n) || !valid(k)) return DOT;
    N = std::floor(N);
    K = std::floor(K);
    n = std::floor(n);
    k = std::floor(k);
    if (N > 100000 || !hyper_args_ok(N, K, n, k)) return DOT;
    const double K0 = K, n0 = n, k0 = k;
    // Symmetries that leave the probability unchanged.
    if (std::fmin(n, N - n) > std::fmin(K, N - K)) std::swap(K, n);
    bool flipped = false;
    if (n > N - n) {
        n = N - n;
        k = K - k;
        flipped = true;
    }
    const double f = bif_hypergeometricp(N, K, n, k);
    if (missing(f)) return f;
    if (f == 0) return k0 > std::floor((K0 + 1) * (n0 + 1) / (N + 2)) ? 1 : 0;
    auto sum_side = [&](bool down, double *out) {
        twosum s;
        double t = f * 1e300;
        if (down) {
            for (double j = k; j >= 1; --j) {
                t *= j * (N - K - n + j) / ((K - j + 1) * (n - j + 1));
                if (!is_finite(t)) return false;
                if (t == 0) break;
                s.add(t);
            }
        } else {
            for (double j = k; j <= n - 1; ++j) {
                t *= (K - j) * (n - j) / ((j + 1) * (N - K - n + j + 1));
                if (!is_finite(t)) return false;
                if (t == 0) break;
                s.add(t);
            }
        }
        *out = s.value() / 1e300;
        return true;
    };
    const bool down = k <= n - k;
    double sum;
    if (!sum_side(down, &sum)) return DOT;
    // Downward sums are P(X < k) of the reduced problem: the lower side of
    // the question unless the draws were complemented.
    const bool lower_side = down != flipped;
    double r;
    if (lower_side) {
        r = std::fmin(1, f + sum);
    } else if (sum > HYPER_SIDE_LIMIT) {
        if (!sum_side(!down, &sum)) return DOT;
        r = std::fmin(1, f + sum);
    } else {
        r = 1 - sum;
    }
    return r < TINY_NORMAL ? 0 : r;
}

namespace {

bool is_int(double v) { return valid(v) && v == std::round(v); }

}  // namespace

double bif_E1overkBin(double N, double K, double n)
{
    if (!is_int(N) || !is_int(K) || !is_int(n) || K < 1 || K > N || n < 1 || n > N) return DOT;
    if (N == 1 || n == 1) return 1;
    if (K == N) return 1 / n;
    const double q = K / N, q1 = (N - K) / N;
    double S = 0;
    for (double i = 1; i <= n - 1; ++i) {
        if (sf_break_poll()) return DOT;
        const double t = clean(sf_dbinom_raw(i, n, q, q1));
        if (missing(t)) return DOT;
        S += t / i;
    }
    const double qn = gexp(n * std::log(q));
    if (missing(qn)) return DOT;
    S += qn / n;
    // P(X >= 1) = 1 - (1 - q)^n, as -expm1(n ln(1 - q)): (1 - q)^n is near
    // 1 when n q is small.
    return S / -std::expm1(n * std::log1p(-q));
}

double bif_E1overkHyp(double N, double K, double n)
{
    if (!is_int(N) || !is_int(K) || !is_int(n) || K < 1 || K > N || n < 1 || n > N) return DOT;
    if (N == 1 || K == 1 || n == 1) return 1;
    if (n == N) return 1 / K;
    double S = 0, positive = 0;
    for (double i = std::fmax(1, K + n - N); i <= std::fmin(n, K); ++i) {
        if (sf_break_poll()) return DOT;
        const double h = hyper_point(N, K, n, i);
        if (missing(h)) return DOT;
        S += h / i;
        positive += h;
    }
    if (K + n - N >= 1) return S;
    // P(X >= 1): 1 - P(X = 0), or the sum of its terms when P(X = 0) is
    // near 1 and the subtraction would lose them.
    const double h0 = hyper_point(N, K, n, 0);
    if (missing(h0)) return DOT;
    return S / (h0 > 0.5 ? positive : 1 - h0);
}
