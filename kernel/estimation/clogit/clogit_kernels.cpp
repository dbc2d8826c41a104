// The per-group kernels of the conditional logit likelihood; see
// clogit_kernels.h. Every sum is formed in member order and every product
// in the order written (the folder is compiled without fused
// multiply-adds), so an evaluation gives the same bits wherever the group
// lies and however the groups are shared among threads.
#include "kernel/estimation/clogit/clogit_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Works out one group's part of the likelihood, gradient, information and scores, using only the
// arrays the caller passes: nothing is allocated and no state lasts between calls. The group means
// feed the relative odds, and the odds feed every later kernel. With one positive member,
// clogit_group_grad1 must run before clogit_group_hess1, which subtracts the expected values it
// leaves. With several, the subset kernels share one recursion: member 1 fills the cells, members
// 2 to N - 1 update them, and the last member is folded in outside the loop. After CLOGIT_OVERFLOW
// the cells are half updated and hold no usable result.
constexpr double MISSING = 0x1p1023;
// exp(709) is about 8.2e307, still below MISSING at about 9.0e307, so an exponent within the limit
// cannot turn into the missing value.
constexpr double EXP_LIMIT = 709;

// The finiteness test also catches NaN, which the comparison alone would let through.
inline bool overflowed(double v) { return !std::isfinite(v) || v >= MISSING; }

inline double centred_eta(const clogit_group_view *g, int64_t m, const double *beta, const double *means,
                          double offset_mean)
{
    const double *x = g->x + m * g->K;
    double eta = 0.0;
    for (int j = 0; j < g->K; ++j) eta += (x[j] - means[j]) * beta[j];
    if (g->off) eta += g->off[m] - offset_mean;
    return eta;
}

// The cells of sizes max(2, k - (N - n)) .. min(n - 1, k), descending: the
// cells below can no longer reach size k with the N - n members to come.
inline int64_t inner_top(int64_t n, int64_t k) { return std::min(n - 1, k); }
// With N = 5 and k = 4, step n = 4 updates cell 3 only: a subset of size 2 could grow to 3 at most
// with the one member left.
inline int64_t inner_bottom(int64_t n, int64_t N, int64_t k) { return std::max<int64_t>(2, k - (N - n)); }

}  // namespace

void clogit_group_means(const clogit_group_view *g, double *means, double *offset_mean)
{
    const int K = g->K;
    for (int j = 0; j < K; ++j) means[j] = g->x[j];
    double om = g->off ? g->off[0] : 0.0;
    for (int64_t m = 1; m < g->n; ++m) {
        const double *x = g->x + m * K;
        for (int j = 0; j < K; ++j) means[j] += x[j];
        if (g->off) om += g->off[m];
    }
    const double n = static_cast<double>(g->n);
    for (int j = 0; j < K; ++j) means[j] /= n;
    if (g->off) om /= n;
    *offset_mean = om;
}

// Two passes, because the largest predictor is known only after the first; until then odds holds
// the raw predictors. For predictors -1, 1, 1 the odds become exp(-2), 1, 1 and w_sum is 1.135:
// the first largest is left out, while its tie counts.
void clogit_group_odds(const clogit_group_view *g, const double *beta, const double *means, double offset_mean,
                       double *odds, int64_t *positives, double *s_pos, double *w_sum)
{
    double eta = centred_eta(g, 0, beta, means, offset_mean);
    odds[0] = eta;
    double eta_max = eta, S = 0.0;
    int64_t at_max = 0, pos = 0;
    // Outcome 0 sorts first and kept groups vary in outcome, so member 0 is never positive and its
    // y needs no test.
    for (int64_t m = 1; m < g->n; ++m) {
        eta = centred_eta(g, m, beta, means, offset_mean);
        if (g->y[m]) {
            S += eta;
            ++pos;
        }
        // The strict comparison keeps the first of several equal maxima, so the member left out of
        // w_sum does not depend on ties.
        if (eta > eta_max) {
            eta_max = eta;
            at_max = m;
        }
        odds[m] = eta;
    }
    double W = 0.0;
    for (int64_t m = 0; m < g->n; ++m) {
        if (m == at_max) {
            odds[m] = 1.0;
            continue;
        }
        const double d = odds[m] - eta_max;
        const double r = d > EXP_LIMIT ? MISSING : d < -EXP_LIMIT ? 0.0 : std::exp(d);
        odds[m] = r;
        W += r;
    }
    *positives = pos;
    *s_pos = S - static_cast<double>(pos) * eta_max;
    *w_sum = W;
}

void clogit_group_grad1(const clogit_group_view *g, const double *odds, double weight, double w_sum,
                        const double *means, double *expected, double *grad, double *scores)
{
    const int K = g->K;
    const int64_t last = g->n - 1;
    // The largest member's odds of exactly 1 are missing from w_sum and are put back here.
    const double S = 1 + w_sum;
    // expected accumulates sum r_m z_m over the members before the last.
    for (int j = 0; j < K; ++j) expected[j] = (g->x[j] - means[j]) * odds[0];
    if (scores) scores[0] = -odds[0] / S;
    for (int64_t m = 1; m < last; ++m) {
        const double *x = g->x + m * K;
        const double r = odds[m];
        for (int j = 0; j < K; ++j) expected[j] += (x[j] - means[j]) * r;
        if (scores) scores[m] = -r / S;
    }
    const double rN = odds[last];
    const double *x = g->x + last * K;
    if (scores) scores[last] = (S - rN) / S;
    for (int j = 0; j < K; ++j) {
        const double z = x[j] - means[j];
        const double A = expected[j];
        // w_sum + (1 - rN) is the odds of all members but the last. When the last is the largest,
        // rN is 1 and the bracket vanishes exactly: with w_sum = 1e-20 the factor stays 1e-20,
        // where S - rN would round to 0.
        grad[j] -= weight * (A - z * (w_sum + (1 - rN))) / S;
        // Must follow the gradient line, which needs the sum A without the last member; only now
        // does expected become the probability-weighted mean.
        expected[j] = (z * rN + A) / S;
    }
}

// Two tables of n rows, each row rounded up to a multiple of four: n = 3 and K = 5 give 2 * 3 * 8
// = 48 doubles.
int64_t clogit_hess1_scratch(int64_t n, int K) { return 2 * n * ((K + 3) & ~3); }

void clogit_group_hess1(const clogit_group_view *g, const double *odds, double weight, double s_total,
                        const double *means, const double *expected, double *deviation, double *diag, double *H,
                        int64_t hs)
{
    typedef double v2 __attribute__((vector_size(16)));
    const int K = g->K;
    const int Kp = (K + 3) & ~3;  // a row of the scratch: K values, then zeros
    const int64_t n = g->n;
    // The members' deviations u and weighted deviations u r, a row each.
    double *D = deviation, *R = deviation + n * Kp;
    for (int64_t m = 0; m < n; ++m) {
        const double *x = g->x + m * K;
        const double r = odds[m];
        double *d = D + m * Kp, *w = R + m * Kp;
        for (int i = 0; i < K; ++i) {
            const double u = x[i] - means[i] - expected[i];
            d[i] = u;
            w[i] = u * r;
        }
        // The blocks below read four columns and two rows at a time, so with K = 5 they touch
        // columns 5 to 7; the zeros keep those reads defined.
        for (int i = K; i < Kp; ++i) d[i] = w[i] = 0.0;
    }
    // The sums over the members, in member order, of (u_i r) u_j for
    // j <= i, in blocks of two rows j and four columns i held in registers;
    // the diagonal goes to diag, the rest to the scratch at row j, column
    // i of H. A block's terms outside the triangle are not kept.
    for (int j0 = 0; j0 < K; j0 += 2) {
        // Starts at the multiple of four at or below j0, so for j0 = 2 columns 0 and 1 are summed
        // as well and then discarded.
        for (int i0 = j0 & ~3; i0 < Kp; i0 += 4) {
            v2 w0, w1;
            // Member 0 starts the sums, which is why the loop below begins at 1. memcpy loads the
            // pairs without asking for 16-byte alignment.
            std::memcpy(&w0, R + i0, sizeof w0);
            std::memcpy(&w1, R + i0 + 2, sizeof w1);
            v2 a00 = w0 * D[j0], a01 = w1 * D[j0], a10 = w0 * D[j0 + 1], a11 = w1 * D[j0 + 1];
            for (int64_t m = 1; m < n; ++m) {
                const double *w = R + m * Kp + i0;
                std::memcpy(&w0, w, sizeof w0);
                std::memcpy(&w1, w + 2, sizeof w1);
                const double e0 = D[m * Kp + j0], e1 = D[m * Kp + j0 + 1];
                a00 += w0 * e0;
                a01 += w1 * e0;
                a10 += w0 * e1;
                a11 += w1 * e1;
            }
            const double row0[4] = {a00[0], a00[1], a01[0], a01[1]}, row1[4] = {a10[0], a10[1], a11[0], a11[1]};
            for (int c = 0; c < 4 && i0 + c < K; ++c) {
                const int i = i0 + c;
                if (i == j0) diag[i] = row0[c];
                else if (i > j0) H[j0 * hs + i] = row0[c];
                if (j0 + 1 == K) continue;
                if (i == j0 + 1) diag[i] = row1[c];
                else if (i > j0 + 1) H[(j0 + 1) * hs + i] = row1[c];
            }
        }
    }
    for (int i = 0; i < K; ++i) {
        H[i * hs + i] += weight * diag[i] / s_total;
        // The strict upper triangle was overwritten with this group's sums alone, while the lower
        // one accumulates over groups; hence the upper is assigned and the lower added to.
        for (int j = 0; j < i; ++j) H[i * hs + j] += weight * H[j * hs + i] / s_total;
    }
}

// On return B[s] is the sum over the s-member subsets of the first n members, for the sizes that
// can still reach k. A subset either omits member n (old B[s]) or contains it (old B[s - 1] times
// w).
int clogit_denom_step(double *B, int64_t n, int64_t N, int64_t k, double w)
{
    // The only subset of size n holds every member so far. This must come before the loop, which
    // changes B[n - 1].
    if (n <= k) B[n] = B[n - 1] * w;
    // Descending order keeps B[s - 1] at its value before this member; ascending would use the
    // member twice in one subset.
    for (int64_t s = inner_top(n, k), lo = inner_bottom(n, N, k); s >= lo; --s) {
        const double v = B[s - 1] * w + B[s];
        if (overflowed(v)) return CLOGIT_OVERFLOW;
        B[s] = v;
    }
    // Cell 1 goes last because cell 2 needed its old value, and stops once fewer than k - 1
    // members remain.
    if (n <= N - k + 1) B[1] = B[1] + w;
    return 0;
}

int clogit_subset_denom(const double *odds, int64_t N, int64_t k, int64_t excluded, double *B, double *den)
{
    // Odds of 0 remove every subset containing the member while N and the cell ranges stay
    // unchanged.
    auto w_of = [&](int64_t m) { return m == excluded ? 0.0 : odds[m]; };
    B[0] = 1.0;
    B[1] = w_of(0);
    for (int64_t n = 2; n <= N - 1; ++n)
        if (int rc = clogit_denom_step(B, n, N, k, w_of(n - 1))) return rc;
    *den = w_of(N - 1) * B[k - 1] + B[k];
    return 0;
}

// D[s] carries, over the same subsets as B[s], the product of odds times the sum of z, so D / B at
// size k is the expected sum. For z = -1, 0, 1 with equal odds and k = 2, the pair sums -1, 0, 1
// average to E = 0.
int clogit_subset_grad(const clogit_group_view *g, int p, const double *odds, int64_t k, double mean,
                       clogit_cells *c, double *expected_mean, double *den, double *element)
{
    const int K = g->K;
    const int64_t N = g->n;
    double *B = c->B, *D = c->Di;
    B[0] = 1.0;
    D[0] = 0.0;
    const double z1 = g->x[p] - mean;
    B[1] = odds[0];
    D[1] = z1 * odds[0];
    double T = 0.0;
    for (int64_t n = 2; n <= N - 1; ++n) {
        const int64_t m = n - 1;
        const double w = odds[m];
        const double z = g->x[m * K + p] - mean;
        if (g->y[m]) T += z;
        if (n <= k) {
            B[n] = B[n - 1] * w;
            // B[n] is already the new value here and contains w, so it is multiplied by z alone.
            D[n] = D[n - 1] * w + B[n] * z;
        }
        for (int64_t s = inner_top(n, k), lo = inner_bottom(n, N, k); s >= lo; --s) {
            const double d = D[s] + D[s - 1] * w + B[s - 1] * w * z;
            if (overflowed(d)) return CLOGIT_OVERFLOW;
            D[s] = d;
            B[s] = B[s] + B[s - 1] * w;
        }
        if (n <= N - k + 1) {
            B[1] = B[1] + w;
            D[1] = D[1] + z * w;
        }
    }
    const double wN = odds[N - 1];
    const double zN = g->x[(N - 1) * K + p] - mean;
    const double Den = B[k] + B[k - 1] * wN;
    // Adds the subsets that contain the last member. That member is positive by the sort order, so
    // its z joins T without a test of y.
    const double E = (D[k] + D[k - 1] * wN + B[k - 1] * wN * zN) / Den;
    *element = E - (T + zN);
    *expected_mean = E / static_cast<double>(k);
    *den = Den;
    return 0;
}

// Dij carries the product of both deviation sums. With expected_i and expected_j equal to the
// expected_mean values of clogit_subset_grad, the chosen set's deviations sum to zero on average,
// so the plain second moment is already the covariance.
int clogit_hess_pair(const clogit_group_view *g, int i, int j, const double *odds, int64_t k, double mean_i,
                     double mean_j, double expected_i, double expected_j, clogit_cells *c, double *result)
{
    const int K = g->K;
    const int64_t N = g->n;
    double *B = c->B, *Di = c->Di, *Dj = c->Dj, *Dij = c->Dij;
    B[0] = 1.0;
    Di[0] = Dj[0] = Dij[0] = 0.0;
    auto uv = [&](int64_t m, double *u, double *v) {
        *u = g->x[m * K + i] - mean_i - expected_i;
        *v = g->x[m * K + j] - mean_j - expected_j;
    };
    double u, v;
    uv(0, &u, &v);
    double w = odds[0];
    B[1] = w;
    Di[1] = u * w;
    Dj[1] = v * w;
    Dij[1] = (u * w) * v;
    for (int64_t n = 2; n <= N - 1; ++n) {
        w = odds[n - 1];
        uv(n - 1, &u, &v);
        if (n <= k) {
            const double b = B[n - 1];
            B[n] = b * w;
            Di[n] = (b * u + Di[n - 1]) * w;
            Dj[n] = (b * v + Dj[n - 1]) * w;
            // Adding a member expands (U + u)(V + v) into uv + uV + vU + UV, one term for each
            // cell array.
            Dij[n] = (u * v * b + u * Dj[n - 1] + v * Di[n - 1] + Dij[n - 1]) * w;
        }
        for (int64_t s = inner_top(n, k), lo = inner_bottom(n, N, k); s >= lo; --s) {
            const double b = B[s - 1];
            B[s] = B[s] + w * b;
            Dij[s] = Dij[s] + w * (u * v * b + u * Dj[s - 1] + v * Di[s - 1] + Dij[s - 1]);
            Di[s] = Di[s] + w * (b * u + Di[s - 1]);
            Dj[s] = Dj[s] + w * (b * v + Dj[s - 1]);
            if (overflowed(Dij[s])) return CLOGIT_OVERFLOW;
        }
        if (n <= N - k + 1) {
            B[1] += w;
            Di[1] += u * w;
            Dj[1] += v * w;
            Dij[1] += (u * w) * v;
        }
    }
    w = odds[N - 1];
    uv(N - 1, &u, &v);
    *result = ((u * v * B[k - 1] + u * Dj[k - 1] + v * Di[k - 1] + Dij[k - 1]) * w + Dij[k]) / (B[k - 1] * w + B[k]);
    return 0;
}

// Reruns the whole denominator recursion once per member, overwriting B each time. On overflow the
// scores before the failing member are already written.
int clogit_subset_scores(const clogit_group_view *g, const double *odds, int64_t k, double den, double *B,
                         double *scores)
{
    for (int64_t m = 0; m < g->n; ++m) {
        double den_m = 0;
        if (int rc = clogit_subset_denom(odds, g->n, k, m, B, &den_m)) return rc;
        // The share of subsets without m is 1 - P, which is the score of a positive member; for
        // the others subtracting 1 gives -P. With odds 1, 0.5, 0.25 and k = 2, member 0 has 0.125
        // / 0.875 = 1/7, so its score is -6/7.
        double c = den_m / den;
        if (!g->y[m]) c = c - 1;
        scores[m] = c;
    }
    return 0;
}

double clogit_ln_choose(int64_t n, int64_t k)
{
    auto ln = [](double a) { return a > 0 ? std::log(a) : MISSING; };
    if (k == 1 || k == n - 1) return ln(static_cast<double>(n));
    // Uses the shorter of the two equivalent products. For n = 5, k = 2 the ratios are 4/2 and
    // 5/1, whose logs add to ln 10; summing logs avoids large factorials.
    const int64_t m = std::min(k, n - k);
    double s = 0.0;
    for (int64_t i = 0; i < m; ++i) s += ln(static_cast<double>(n - m + 1 + i) / static_cast<double>(m - i));
    return s;
}
