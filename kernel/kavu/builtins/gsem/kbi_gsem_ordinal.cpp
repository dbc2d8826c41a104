// Ordinal outcomes under a cumulative link (cloglog, logit, probit): each
// observation's log likelihood ln P(y = j), P = F(kappa_j - eta) -
// F(kappa_(j-1) - eta), with derivatives with respect to eta and the
// cutpoints (__gsem_eval_ordinal(), only the entries of eta and the one or
// two cutpoints bounding the observed category are written) or to eta alone
// (__gsem_Aeval_ordinal()). A probability that is not positive (equal or
// unordered cutpoints, an underflowed tail), or an exponential that
// overflows, ends the slice with ll "." at that observation.
#include <cmath>

#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

bool gsem_ord_cdf(int code, double t, gsem_ord_end *e)
{
    if (code == 24) {
        const double E = gsem_exp(-t);
        if (gsem_is_missing(E)) return false;
        const double G = gsem_exp(-E);
        e->F = G, e->f = G * E, e->fp = e->f * (E - 1);
    } else if (code == 25) {
        const double x = gsem_exp(-t);
        if (gsem_is_missing(x)) return false;
        const double F = 1 / (1 + x);
        e->F = F, e->f = F * (x * F), e->fp = e->f * (1 - 2 * F);
    } else {
        const double F = normal_cdf(t);
        if (gsem_is_missing(F)) return false;
        const double ph = gsem_exp(-t * t / 2);
        if (gsem_is_missing(ph)) return false;
        e->F = F, e->f = ph / 2.5066282746310007, e->fp = -t * e->f;
    }
    return true;
}

bool gsem_ord_upper(int code, double t, double *S)
{
    if (code == 24) {
        const double E = gsem_exp(-t);
        if (gsem_is_missing(E)) return false;
        *S = -std::expm1(-E);
    } else if (code == 25) {
        const double x = gsem_exp(t);
        if (gsem_is_missing(x)) return false;
        *S = 1 / (1 + x);
    } else {
        *S = normal_cdf(-t);
        if (gsem_is_missing(*S)) return false;
    }
    return true;
}

double gsem_ord_prob(int code, const double *c, int64_t K, int64_t k, double eta)
{
    if (K == 0) return 1;
    gsem_ord_end lo, hi;
    double S, T;
    if (k == 0) return gsem_ord_cdf(code, c[0] - eta, &hi) ? hi.F : gsem_missing;
    if (k == K) return gsem_ord_upper(code, c[K - 1] - eta, &S) ? S : gsem_missing;
    if (!gsem_ord_cdf(code, c[k] - eta, &hi) || !gsem_ord_cdf(code, c[k - 1] - eta, &lo)) return gsem_missing;
    // Near 1 the two upper tails keep the digits the two F lose.
    if (lo.F > 0.5) {
        if (!gsem_ord_upper(code, c[k - 1] - eta, &S) || !gsem_ord_upper(code, c[k] - eta, &T)) return gsem_missing;
        const double P = S - T;
        return P < 0 ? gsem_missing : P;
    }
    const double P = hi.F - lo.F;
    return P < 0 ? gsem_missing : P;
}

namespace {

struct gsem_ord_job {
    int code, order;
    bool full;
    const double *sel, *y, *a, *b, *kap;
    int64_t w;
    double *ll, *g, *H;
};

// The upper tail 1 - F(t) at an end whose F(t) could be formed; a logit
// tail below the smallest double, whose exponential overflows, is 0.
double ord_tail(int code, double t)
{
    double S;
    return gsem_ord_upper(code, t, &S) ? S : 0.0;
}

int gsem_ord_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_ord_job &J = *static_cast<const gsem_ord_job *>(p);
    const int64_t w = J.w, m = w + 1, hv = m * (m + 1) / 2;
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        J.ll[i] = gsem_missing;
        if (J.sel[i] == 0) {
            J.ll[i] = gsem_zero;
            if (!J.full) {
                if (J.order >= 1) J.g[i] = gsem_zero;
                if (J.order >= 2) J.H[i] = gsem_zero;
            }
            continue;
        }
        const double yj = J.y[i];
        const double jt = std::isnan(yj) ? 0 : std::trunc(yj);
        const double eta = J.b[i] + J.a[i];
        if (!(jt >= 1 && jt <= static_cast<double>(m))) continue;
        const int64_t j = static_cast<int64_t>(jt);
        const bool has_lo = j > 1, has_hi = j <= w;
        gsem_ord_end lo, hi;
        if (has_lo && !gsem_ord_cdf(J.code, J.kap[j - 2] - eta, &lo)) return 0;
        if (has_hi && !gsem_ord_cdf(J.code, J.kap[j - 1] - eta, &hi)) return 0;
        // A category far left of eta has both F near 1: its probability is
        // the difference of the two upper tails, which keep the digits the
        // two F lose. Q = 1 - P from the two outer tails gives ln P near 1.
        double P, Q;
        if (!has_lo) {
            P = hi.F, Q = ord_tail(J.code, J.kap[0] - eta);
        } else if (!has_hi) {
            if (!gsem_ord_upper(J.code, J.kap[w - 1] - eta, &P)) return 0;
            Q = lo.F;
        } else {
            const double SL = ord_tail(J.code, J.kap[j - 2] - eta), SU = ord_tail(J.code, J.kap[j - 1] - eta);
            P = lo.F > 0.5 ? SL - SU : hi.F - lo.F;
            Q = lo.F + SU;
        }
        // No probability: the observation cannot be evaluated.
        if (!(P > 0)) return 0;
        J.ll[i] = J.code == 24 && !has_lo ? -gsem_exp(eta - J.kap[0]) : gsem_log_prob(P, Q);
        if (J.order < 1) continue;
        const double aU = has_hi ? hi.f / P : 0, aL = has_lo ? lo.f / P : 0;
        const double cU = has_hi ? hi.fp / P : 0, cL = has_lo ? lo.fp / P : 0;
        const double de = aL - aU, dee = cU - cL - de * de;
        if (!J.full) {
            J.g[i] = de;
            if (J.order >= 2) J.H[i] = dee;
            continue;
        }
        double *g = J.g + i * m, *H = J.H + i * hv;
        // Position of (r, c), r >= c, in the vech order of an m x m matrix.
        auto at = [m](int64_t r, int64_t c) { return c * m - c * (c - 1) / 2 + (r - c); };
        g[0] = de;
        if (has_hi) g[j] = aU;
        if (has_lo) g[j - 1] = -aL;
        if (J.order < 2) continue;
        H[0] = dee;
        if (has_hi) H[at(j, 0)] = -cU - aU * de, H[at(j, j)] = cU - aU * aU;
        if (has_lo) H[at(j - 1, 0)] = cL + aL * de, H[at(j - 1, j - 1)] = -cL - aL * aL;
        if (has_hi && has_lo) H[at(j, j - 1)] = aU * aL;
    }
    return 0;
}

void ord_builtin(int32_t n, bool full)
{
    KavuValue *idv = kv_arg(n, 1), *kv = kv_arg(n, 2), *sel = kv_arg(n, 3), *y = kv_arg(n, 4);
    KavuValue *a = kv_arg(n, 5), *b = kv_arg(n, 6), *kap = kv_arg(n, 7), *ll = kv_arg(n, 8);
    KavuValue *g = kv_arg(n, 9), *H = kv_arg(n, 10);
    if (int rc = gsem_need_real_scalar(idv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(y)) return kbi_fail(rc);
    const int64_t N = y->rows;
    for (KavuValue *c : {sel, a, b}) {
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (int rc = gsem_need_real_row(kap)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(ll)) return kbi_fail(rc);
    if (ll->rows != N) return kbi_fail(3200);
    const int code = gsem_code_arg(gsem_scalar(idv));
    // The order as an unsigned byte: a negative order asks for both.
    const double kx = gsem_scalar(kv);
    const uint8_t ob = static_cast<uint8_t>(static_cast<int64_t>(std::isnan(kx) || gsem_is_missing(kx) ? 0 : std::trunc(kx)));
    const int order = ob >= 2 ? 2 : ob;
    const int64_t w = kap->cols, m = w + 1;
    const int64_t want[2] = {full ? m : 1, full ? m * (m + 1) / 2 : 1};
    KavuValue *outs[2] = {g, H};
    for (int q = 0; q < order; ++q) {
        KavuValue *v = outs[q];
        if (full) {
            if (int rc = gsem_need_real(v)) return kbi_fail(rc);
            if (v->rows != N || v->cols != want[q]) return kbi_fail(3200);
        } else {
            if (int rc = gsem_need_real_col(v)) return kbi_fail(rc);
            if (v->rows != N) return kbi_fail(3200);
        }
    }
    kv_vm.error_word = 0;
    if (code < 24 || code > 26) return kbi_fail(3300);
    gsem_ord_job job{code,       order,      full,       kv_real(sel),
                     kv_real(y), kv_real(a), kv_real(b), kv_real(kap),
                     w,          kv_real(ll), order >= 1 ? kv_real(g) : nullptr, order >= 2 ? kv_real(H) : nullptr};
    gsem_parallel_rows(N, gsem_ord_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_eval_ordinal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_ordinal()";
    ord_builtin(n, true);
}

void kbi_gsem_Aeval_ordinal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_Aeval_ordinal()";
    ord_builtin(n, false);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_ordinal[] = {
    {"__gsem_eval_ordinal", kbi_gsem_eval_ordinal, 10, 10},
    {"__gsem_Aeval_ordinal", kbi_gsem_Aeval_ordinal, 10, 10},
    {nullptr, nullptr},
};
