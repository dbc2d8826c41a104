// Cox regression: the exact methods for tied failures.
//
// Exact partial likelihood: m tied failures contribute the probability that
// exactly they fail among all m-subsets of the risk set, the product of
// their risks over the sum B_m, over every m-subset, of the subset's risk
// product. B_m and its first and second derivatives come from one walk of
// the risk set (the record list) each: after member i,
//   B(j) = B(j) + r_i B(j-1)            (B(0) = 1),
//   D1a(j) = D1a(j) + r_i (D1a(j-1) + x_ia B(j-1)),
//   D2(j) = D2(j) + r_i (D2(j-1) + x_ia D1c(j-1) + x_ic D1a(j-1) + x_ia x_ic B(j-1)),
// each from the values before member i, elements taken downwards. Element j
// is only kept while it can still reach m with the members to come.
//
// Exact marginal likelihood: the probability that every tied failure
// precedes every survivor, L = int_0^inf e^-t prod_j (1 - exp(-t r_j / S))^w_j dt
// with S the survivors' risk sum, by the 15-point Gauss-Laguerre rule, with
// the exact derivatives of the 15-point sum.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The nodes and weights of the 15-point Gauss-Laguerre rule as tabled; the
// rule is computed in full precision and taken when it matches the table.
constexpr double LAGUERRE15_TABLE[15][2] = {
    {0.093307812017, 0.21823488594},       {0.492691740302, 0.342210177923},
    {1.215595412071, 0.263027577942},      {2.269949526204, 0.126425818106},
    {3.667622721751, 0.040206864921},      {5.425336627414, 0.00856387780361},
    {7.565916226613, 0.00121243614721},    {10.120228568019, 0.000111674392344},
    {13.130282482176, 6.45992676202e-06},  {16.65440770833, 2.2263169071e-07},
    {20.776478899449, 4.22743038498e-09},  {25.623894226729, 3.92189726704e-11},
    {31.407519169754, 1.45651526407e-13},  {38.530683306486, 1.48302705111e-16},
    {48.026085572686, 1.60059490621e-20},
};

struct laguerre_rule {
    double t[15], w[15];
    laguerre_rule()
    {
        for (int q = 0; q < 15; ++q) {
            t[q] = LAGUERRE15_TABLE[q][0];
            w[q] = LAGUERRE15_TABLE[q][1];
        }
        double *r = quad_gauss_laguerre(15, 0.0);
        if (!r) return;
        bool ok = true;
        for (int q = 0; q < 15 && ok; ++q)
            for (int c = 0; c < 2; ++c) {
                const double v = r[q + 15 * c], tab = LAGUERRE15_TABLE[q][c];
                if (!(std::fabs(v - tab) <= 1e-11 * std::fabs(tab))) ok = false;
            }
        if (ok)
            for (int q = 0; q < 15; ++q) {
                t[q] = r[q];
                w[q] = r[q + 15];
            }
        mem_free(r);
    }
};

const laguerre_rule &cox_laguerre()
{
    static const laguerre_rule rule;
    return rule;
}

void cox_poll_inner() { win_poll(winpoll.pollrate[0] * 10); }

// F^w, F itself for a weight of 1.
double cox_pow(double F, double w) { return w == 1 ? F : std::pow(F, w); }

// One walk of the record list for the subset sums of size m over its first
// n members: the arrays B (and D1a, or D1a, D1c and D2 by `arrays`, 1 to 3)
// of the state's scratch, the top element of the last array into *out
// ("." when a member's risk overflows). 0, 1 after a Break, or `code` when
// the list ends before n members.
int cox_subset_walk(cox_state *st, int64_t n, int64_t m, const double *b, double *x, int arrays, int a, int c,
                    double *out, int code)
{
    const size_t len = static_cast<size_t>(m) + 1;
    std::vector<double> &work = st->exact_work;
    work.assign(4 * len, 0.0);
    double *B = work.data(), *Da = B + len, *Dc = Da + len, *D2 = Dc + len;
    B[0] = 1;
    int64_t cur = st->list_head;
    for (int64_t i = 1; i <= n; ++i) {
        if (i > 1) {
            cox_poll_inner();
            if (interp.break_flag) return 1;
            cur = st->list_next[static_cast<size_t>(cur)];
        }
        if (cur == 0) return code;
        double r = 0;
        if (!cox_risk(1.0, cox_obs_x(st, cur - 1, 0, b, x), &r)) {
            *out = COX_MISSING_VALUE;
            return interp.break_flag;
        }
        const double xa = arrays >= 2 ? x[a] : 0, xc = arrays >= 3 ? x[c] : 0;
        const int64_t hi = std::min(i, m), lo = std::max<int64_t>(1, m + i - n);
        for (int64_t j = hi; j >= lo; --j) {
            const size_t u = static_cast<size_t>(j), v = u - 1;
            if (arrays >= 3) {
                D2[u] += r * (D2[v] + xa * Dc[v] + xc * Da[v] + xa * xc * B[v]);
                Dc[u] += r * (Dc[v] + xc * B[v]);
            }
            if (arrays >= 2) Da[u] += r * (Da[v] + xa * B[v]);
            B[u] += r * B[v];
        }
    }
    const size_t top = static_cast<size_t>(m);
    *out = arrays >= 3 ? D2[top] : (arrays == 2 ? Da[top] : B[top]);
    return interp.break_flag;
}

// One pass of the 15-point rule over the failures at positions first ..
// next-1 against the survivors' sum S: the value (what 0), the derivative
// in coefficient a (what 1) or the second derivative in a and c (what 2).
// The failures' risks, weights and covariates a and c are read once; a node
// whose product P is 0 adds nothing, and its terms are not formed. *out is
// "." when a failure's risk overflows. 0 or 1 after a Break.
int cox_marginal_pass(cox_state *st, int64_t first, int64_t next, const double *b, double *x, int what, int a,
                      int c, double s1a, double s1c, double s2ac, double S, double *out)
{
    const laguerre_rule &rule = cox_laguerre();
    const size_t m = static_cast<size_t>(next - first);
    std::vector<double> &fw = st->exact_work;
    fw.resize(4 * m);
    double *rr = fw.data(), *ww = rr + m, *xa = ww + m, *xc = xa + m;
    for (size_t j = 0; j < m; ++j) {
        cox_poll_inner();
        if (interp.break_flag) return 1;
        const cox_rec rec = cox_rec_at(st, first + static_cast<int64_t>(j));
        ww[j] = st->w.empty() ? 1.0 : st->w[static_cast<size_t>(rec.i)];
        if (!cox_risk(1.0, cox_obs_x(st, rec.i, 0, b, x), &rr[j])) {
            *out = COX_MISSING_VALUE;
            return interp.break_flag;
        }
        xa[j] = what >= 1 ? x[a] : 0;
        xc[j] = what >= 2 ? x[c] : 0;
    }
    const double ma = s1a / S, mc = s1c / S, m2 = s2ac / S;
    double result = 0;
    for (int q = 0; q < 15; ++q) {
        double P = 1, A = 0, C = 0, M = 0;
        for (size_t j = 0; j < m; ++j) {
            const double w = ww[j];
            const double E = rr[j] / S * rule.t[q];
            const double F = -std::expm1(-E);   // 1 - exp(-E) without the cancellation
            if (!(F > 0)) {
                P = 0;
                break;
            }
            P *= cox_pow(F, w);
            if (what == 0) continue;
            const double e = std::exp(-E);
            const double G = e * E;
            const double I = xa[j] - ma;
            const double K = G / F * I;
            C += K * w;
            if (what == 1) continue;
            const double Q = xc[j] - mc;
            const double J = Q * G / F;
            A += J * w;
            M += ((ma * mc + (Q * I - m2) - I * E * Q) * G / F - J * K) * w;
        }
        if (!(P > 0)) continue;
        const double term = what == 0 ? 1.0 : (what == 1 ? C : A * C + M);
        result += term * (P * rule.w[q]);
    }
    *out = result;
    return interp.break_flag;
}

bool cox_is_missing(double v) { return !(v < COX_MISSING_VALUE); }

}  // namespace

const double *cox_laguerre15_nodes() { return cox_laguerre().t; }
const double *cox_laguerre15_weights() { return cox_laguerre().w; }

int cox_subset_sum(cox_state *st, int64_t n, int64_t m, const double *b, double *x, double *out)
{
    return cox_subset_walk(st, n, m, b, x, 1, 0, 0, out, 9377);
}

int cox_subset_sum_d1(cox_state *st, int64_t n, int64_t m, const double *b, double *x, int a, double *out)
{
    return cox_subset_walk(st, n, m, b, x, 2, a, 0, out, 9378);
}

int cox_subset_sum_d2(cox_state *st, int64_t n, int64_t m, const double *b, double *x, int a, int c, double *out)
{
    return cox_subset_walk(st, n, m, b, x, 3, a, c, out, 9379);
}

int cox_ties_exactp(cox_state *st, int64_t m, const double *b, int deriv, double etasum, const double *xsum,
                    neumaier_sum *loglik, double *g, double *hl, bool *missing)
{
    int64_t n = 0;
    for (int64_t cur = st->list_head; cur; cur = st->list_next[static_cast<size_t>(cur)]) ++n;
    // Every member fails: the probability is 1.
    if (n <= m) return 0;
    const int k = st->k();
    std::vector<double> x(static_cast<size_t>(k) + 1), phi(static_cast<size_t>(k) + 1);
    double B = 0;
    if (int rc = cox_subset_sum(st, n, m, b, x.data(), &B)) return rc;
    if (cox_is_missing(B) || !(B > 0) || !std::isfinite(B)) {
        *missing = true;
        return 0;
    }
    loglik->add(etasum);
    loglik->add(-std::log(B));
    if (interp.break_flag) return 1;
    if (!deriv) return 0;
    for (int i = 0; i < k; ++i) {
        double d1 = 0, d2 = 0;
        if (int rc = cox_subset_sum_d1(st, n, m, b, x.data(), i, &d1)) return rc;
        if (int rc = cox_subset_sum_d2(st, n, m, b, x.data(), i, i, &d2)) return rc;
        if (cox_is_missing(d1) || cox_is_missing(d2)) {
            *missing = true;
            return 0;
        }
        phi[static_cast<size_t>(i)] = d1 / B;
        g[i] -= xsum[i] - phi[static_cast<size_t>(i)];
        const size_t row = static_cast<size_t>(i) * (i + 1) / 2;
        for (int l = 0; l < i; ++l) {
            double d2il = 0;
            if (int rc = cox_subset_sum_d2(st, n, m, b, x.data(), l, i, &d2il)) return rc;
            if (cox_is_missing(d2il)) {
                *missing = true;
                return 0;
            }
            hl[row + static_cast<size_t>(l)] += d2il / B - phi[static_cast<size_t>(i)] * phi[static_cast<size_t>(l)];
        }
        hl[row + static_cast<size_t>(i)] += d2 / B - phi[static_cast<size_t>(i)] * phi[static_cast<size_t>(i)];
    }
    return 0;
}

int cox_marginal_integral(cox_state *st, int64_t first, int64_t next, const double *b, double *x, double S,
                          double *out)
{
    return cox_marginal_pass(st, first, next, b, x, 0, 0, 0, 0, 0, 0, S, out);
}

int cox_marginal_integral_d1(cox_state *st, int64_t first, int64_t next, const double *b, double *x, int a,
                             double s1a, double S, double *out)
{
    return cox_marginal_pass(st, first, next, b, x, 1, a, 0, s1a, 0, 0, S, out);
}

int cox_marginal_integral_d2(cox_state *st, int64_t first, int64_t next, const double *b, double *x, int a, int c,
                             double s1a, double s1c, double s2ac, double S, double *out)
{
    return cox_marginal_pass(st, first, next, b, x, 2, a, c, s1a, s1c, s2ac, S, out);
}

int cox_ties_exactm(cox_state *st, int64_t first, int64_t next, const double *b, int deriv, double S,
                    const double *s1, const double *s2, neumaier_sum *loglik, double *g, double *hl, bool *missing)
{
    // No survivor: every failure precedes nobody, the probability is 1.
    if (!(S > 0)) return 0;
    const int k = st->k();
    std::vector<double> x(static_cast<size_t>(k) + 1), phi(static_cast<size_t>(k) + 1);
    double L = 0;
    if (int rc = cox_marginal_integral(st, first, next, b, x.data(), S, &L)) return rc;
    // An integral that underflowed to 0 against survivors is an improbable
    // set, not a certain one: its log is missing.
    if (cox_is_missing(L) || !(L > 0) || !std::isfinite(L)) {
        *missing = true;
        return 0;
    }
    loglik->add(std::log(L));
    if (!deriv) return interp.break_flag;
    for (int i = 0; i < k; ++i) {
        const size_t row = static_cast<size_t>(i) * (i + 1) / 2;
        double d1 = 0, d2 = 0;
        if (int rc = cox_marginal_integral_d1(st, first, next, b, x.data(), i, s1[i], S, &d1)) return rc;
        if (int rc = cox_marginal_integral_d2(st, first, next, b, x.data(), i, i, s1[i], s1[i],
                                              s2[row + static_cast<size_t>(i)], S, &d2))
            return rc;
        if (cox_is_missing(d1) || cox_is_missing(d2)) {
            *missing = true;
            return 0;
        }
        phi[static_cast<size_t>(i)] = d1 / L;
        g[i] -= phi[static_cast<size_t>(i)];
        hl[row + static_cast<size_t>(i)] -= d2 / L - phi[static_cast<size_t>(i)] * phi[static_cast<size_t>(i)];
        for (int l = 0; l < i; ++l) {
            double d2il = 0;
            if (int rc = cox_marginal_integral_d2(st, first, next, b, x.data(), i, l, s1[i], s1[l],
                                                  s2[row + static_cast<size_t>(l)], S, &d2il))
                return rc;
            if (cox_is_missing(d2il)) {
                *missing = true;
                return 0;
            }
            hl[row + static_cast<size_t>(l)] -= d2il / L - phi[static_cast<size_t>(i)] * phi[static_cast<size_t>(l)];
        }
    }
    return interp.break_flag;
}
