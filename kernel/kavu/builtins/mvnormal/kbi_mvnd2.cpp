// Second derivatives of one standard multivariate normal probability
// F(u; R) = P(X <= u): mvnormal_df2dlimit() (two limits),
// mvnormal_df2dlimitcorr() (a correlation and a limit), mvnormal_df2dcorr()
// (a correlation and every correlation) and mvnormal_dfdcorr2() (a
// correlation and every limit and correlation). A first derivative is a
// density times a conditional probability of lower dimension; the product
// is differentiated analytically, the conditional probability and its
// gradient coming from the probability kernels on the grid of the call.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/mvnormal/kbi_mvn_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

constexpr double MISS = MATH_MISSING;

// The probability of the problem conditioned on a pair, and its gradient
// with respect to the conditional limits q and correlations C.
struct pair_cond {
    int n = 0, m = 0, a = 0, c = 0;
    double rho = 0, del = 0;
    std::vector<int> idx;                  // remaining variables
    std::vector<double> al, be, g, s, q;   // per remaining variable
    std::vector<double> cv, C;             // m x m conditional covariance, correlation
    double P = 0, phi2 = 0;
    std::vector<double> Pq, PC;            // dP/dq_t; dP/dC_tw (m x m, symmetric)
};

// Builds the conditioning on (a, c), a < c, the conditional probability and
// its derivatives with respect to the conditional limits and, with corr,
// the conditional correlations. False when a conditional variance is not
// above 0 or a value is missing.
bool pair_condition(int n, const double *u, const double *R, const mvn_grid *grid, double big, int a, int c,
                    bool corr, pair_cond *pc)
{
    const int m = n - 2;
    pc->n = n;
    pc->m = m;
    pc->a = a;
    pc->c = c;
    const double rho = R[a * n + c], del = 1 - rho * rho;
    pc->rho = rho;
    pc->del = del;
    pc->idx.clear();
    for (int t = 0; t < n; ++t)
        if (t != a && t != c) pc->idx.push_back(t);
    pc->al.assign(m, 0);
    pc->be.assign(m, 0);
    pc->g.assign(m, 0);
    pc->s.assign(m, 0);
    pc->q.assign(m, 0);
    pc->cv.assign(static_cast<size_t>(m * m), 0);
    pc->C.assign(static_cast<size_t>(m * m), 0);
    for (int p = 0; p < m; ++p) {
        const int t = pc->idx[p];
        pc->al[p] = R[a * n + t] - rho * R[c * n + t];
        pc->be[p] = R[c * n + t] - rho * R[a * n + t];
        pc->g[p] = u[t] - (pc->al[p] * u[a] + pc->be[p] * u[c]) / del;
    }
    for (int p = 0; p < m; ++p)
        for (int w = 0; w < m; ++w) {
            const int t = pc->idx[w];
            pc->cv[p * m + w] = R[pc->idx[p] * n + t] - (pc->al[p] * R[a * n + t] + pc->be[p] * R[c * n + t]) / del;
        }
    for (int p = 0; p < m; ++p) {
        if (!(pc->cv[p * m + p] > 0)) return false;
        pc->s[p] = std::sqrt(pc->cv[p * m + p]);
        pc->q[p] = pc->g[p] / pc->s[p];
    }
    for (int p = 0; p < m; ++p)
        for (int w = 0; w < m; ++w) pc->C[p * m + w] = p == w ? 1 : pc->cv[p * m + w] / (pc->s[p] * pc->s[w]);
    pc->phi2 = mvn_phi2(u[a], u[c], rho);
    std::vector<double> qq(pc->q);
    pc->P = mvn_upper_prob(m, qq.data(), pc->C.data(), big, grid);
    pc->Pq.assign(m, 0);
    pc->PC.assign(static_cast<size_t>(m * m), 0);
    for (int p = 0; p < m; ++p) pc->Pq[p] = mvn_upper_dlimit(m, pc->q.data(), pc->C.data(), grid, big, p);
    if (corr)
        for (int p = 0; p < m; ++p)
            for (int w = p + 1; w < m; ++w)
                pc->PC[p * m + w] = pc->PC[w * m + p] =
                    mvn_upper_dcorr(m, pc->q.data(), pc->C.data(), grid, big, p, w);
    bool ok = !mvn_is_missing(pc->P) && !mvn_is_missing(pc->phi2);
    for (double x : pc->Pq) ok = ok && !mvn_is_missing(x);
    for (double x : pc->PC) ok = ok && !mvn_is_missing(x);
    return ok;
}

// dG/dtheta, G = phi2 P, for every limit (du, n entries) and, when dr is
// given, every correlation pair k < l in pair order.
void pair_derivs(const pair_cond &pc, const double *u, const double *R, double *du, double *dr)
{
    const int n = pc.n, m = pc.m, a = pc.a, c = pc.c;
    const double rho = pc.rho, del = pc.del, ua = u[a], uc = u[c];
    // Every derivative of G carries the factor phi2. Where the density is
    // 0 (a limit of the pair far out, at or beyond the bound) they are 0:
    // the polynomials of the limits it is multiplied by can overflow (the
    // square of 1e300) and would give 0 times infinity.
    if (pc.phi2 == 0) {
        std::fill(du, du + n, 0.0);
        if (dr) std::fill(dr, dr + n * (n - 1) / 2, 0.0);
        return;
    }
    // dP/dtheta = sum_p A_p dg_p + sum_p B_pp dc_pp + sum_{p<w} B_pw dc_pw.
    std::vector<double> A(m), B(static_cast<size_t>(m * m), 0);
    for (int p = 0; p < m; ++p) {
        A[p] = pc.Pq[p] / pc.s[p];
        double bpp = -pc.Pq[p] * pc.q[p] / (2 * pc.cv[p * m + p]);
        for (int w = 0; w < m; ++w)
            if (w != p) bpp -= pc.PC[p * m + w] * pc.C[p * m + w] / (2 * pc.cv[p * m + p]);
        B[p * m + p] = bpp;
        for (int w = p + 1; w < m; ++w) B[p * m + w] = pc.PC[p * m + w] / (pc.s[p] * pc.s[w]);
    }
    const double phi2 = pc.phi2, P = pc.P;
    // Limits.
    for (int p = 0; p < m; ++p) du[pc.idx[p]] = phi2 * A[p];
    double sa = 0, sc = 0;
    for (int p = 0; p < m; ++p) {
        sa += A[p] * (-pc.al[p] / del);
        sc += A[p] * (-pc.be[p] / del);
    }
    du[a] = phi2 * (rho * uc - ua) / del * P + phi2 * sa;
    du[c] = phi2 * (rho * ua - uc) / del * P + phi2 * sc;
    if (!dr) return;
    std::vector<int> pos(n, -1);
    for (int p = 0; p < m; ++p) pos[pc.idx[p]] = p;
    // A correlation of the pair's member e (a: use al, c: use be) with the
    // remaining variable at p.
    const auto member = [&](int p, bool is_a) {
        const std::vector<double> &co = is_a ? pc.al : pc.be;
        const double dg = -(is_a ? ua - rho * uc : uc - rho * ua) / del;
        double v = A[p] * dg + B[p * m + p] * (-2 * co[p] / del);
        for (int w = 0; w < m; ++w) {
            if (w == p) continue;
            const double bw = p < w ? B[p * m + w] : B[w * m + p];
            v += bw * (-co[w] / del);
        }
        return phi2 * v;
    };
    int k = 0;
    for (int x = 0; x < n; ++x)
        for (int y = x + 1; y < n; ++y, ++k) {
            double v;
            if (x == a && y == c) {
                // rho enters phi2 and every g and c.
                const double Q = ua * ua - 2 * rho * ua * uc + uc * uc;
                const double dphi = phi2 * (rho / del + ua * uc / del - rho * Q / (del * del));
                double sum = 0;
                for (int p = 0; p < m; ++p) {
                    const int t = pc.idx[p];
                    const double N = pc.al[p] * ua + pc.be[p] * uc;
                    const double dN = -R[c * n + t] * ua - R[a * n + t] * uc;
                    sum += A[p] * (-dN / del - 2 * rho * N / (del * del));
                    for (int w = p; w < m; ++w) {
                        const int l = pc.idx[w];
                        const double M = pc.al[p] * R[a * n + l] + pc.be[p] * R[c * n + l];
                        const double dM = -R[c * n + t] * R[a * n + l] - R[a * n + t] * R[c * n + l];
                        sum += B[p * m + w] * (-dM / del - 2 * rho * M / (del * del));
                    }
                }
                v = dphi * P + phi2 * sum;
            } else if (x == a || y == a) {
                v = member(pos[x == a ? y : x], true);
            } else if (x == c || y == c) {
                v = member(pos[x == c ? y : x], false);
            } else {
                const int p = pos[x], w = pos[y];
                v = phi2 * (p < w ? B[p * m + w] : B[w * m + p]);
            }
            dr[k] = v;
        }
}

// The second derivative with respect to u_i and u_j.
double d2_limits(int n, const double *u, const double *R, const mvn_grid *grid, double big, int i, int j)
{
    if (n == 1) return MISS;
    const int a = i < j ? i : j, c = i < j ? j : i, m = n - 1;
    std::vector<int> idx;
    for (int t = 0; t < n; ++t)
        if (t != a) idx.push_back(t);
    std::vector<double> q(m), s(m), C(static_cast<size_t>(m * m));
    for (int p = 0; p < m; ++p) {
        const int t = idx[p];
        const double ctt = 1 - R[a * n + t] * R[a * n + t];
        if (!(ctt > 0)) return MISS;
        s[p] = std::sqrt(ctt);
        q[p] = (u[t] - R[a * n + t] * u[a]) / s[p];
    }
    for (int p = 0; p < m; ++p)
        for (int w = 0; w < m; ++w) {
            const int t = idx[p], l = idx[w];
            C[p * m + w] = p == w ? 1 : (R[t * n + l] - R[a * n + t] * R[a * n + l]) / (s[p] * s[w]);
        }
    const double f = mvn_phi(u[a]);
    if (i == j) {
        std::vector<double> qq(q);
        const double P = mvn_upper_prob(m, qq.data(), C.data(), big, grid);
        if (mvn_is_missing(P)) return MISS;
        double sum = 0;
        for (int p = 0; p < m; ++p) {
            const double d = mvn_upper_dlimit(m, q.data(), C.data(), grid, big, p);
            if (mvn_is_missing(d)) return MISS;
            sum += d * (-R[a * n + idx[p]] / s[p]);
        }
        return -u[a] * f * P + f * sum;
    }
    const double d = mvn_upper_dlimit(m, q.data(), C.data(), grid, big, c - 1);
    if (mvn_is_missing(d)) return MISS;
    return f * d / std::sqrt(1 - R[a * n + c] * R[a * n + c]);
}

enum d2_kind { LIMIT, LIMITCORR, CORR, CORRGRAD };

int index_arg(KavuValue *v, int n, int *out)
{
    const double x = std::trunc(kbi_scalar_value(v));
    if (mvn_is_missing(x) || x < 0 || x > n - 1) return 3300;
    *out = static_cast<int>(x);
    return 0;
}

void d2_builtin(int32_t nargs, int kind)
{
    const int nidx = kind == LIMITCORR ? 3 : 2;
    const bool vec = kind == CORR || kind == CORRGRAD;
    const int fixed = 2 + nidx + (vec ? 1 : 0);
    const int lo = fixed, hi = fixed + 2;
    if (nargs < lo || nargs > hi) return kbi_fail(3001);
    double q = 128, big = MVN_BIG;
    if (nargs > fixed) {
        KavuValue *Q = kv_arg(nargs, fixed + 1);
        if (int rc = kbi_need_value(Q)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(Q)) return kbi_fail(rc);
        if (int rc = kbi_need_real(Q)) return kbi_fail(rc);
        if (int rc = kbi_prepare(Q)) return kbi_fail(rc);
        q = std::trunc(kbi_scalar_value(Q));
        if (mvn_is_missing(q) || q < 3 || q > 5000) return kbi_fail(3300);
    }
    if (nargs > fixed + 1) {
        KavuValue *B = kv_arg(nargs, fixed + 2);
        if (int rc = kbi_need_value(B)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(B)) return kbi_fail(rc);
        if (int rc = kbi_need_real(B)) return kbi_fail(rc);
        if (int rc = kbi_prepare(B)) return kbi_fail(rc);
        big = kbi_scalar_value(B);
    }
    KavuValue *U = kv_arg(nargs, 1), *R = kv_arg(nargs, 2), *D = vec ? kv_arg(nargs, 2 + nidx + 1) : nullptr;
    KavuValue *I[3];
    for (int k = 0; k < nidx; ++k) I[k] = kv_arg(nargs, 3 + k);
    const auto is_vector = [](const KavuValue *v) { return v->rows == 1 || v->cols == 1; };
    if (int rc = kbi_need_value(U)) return kbi_fail(rc);
    if (!is_vector(U)) return kbi_fail(3201);
    if (int rc = kbi_need_real(U)) return kbi_fail(rc);
    for (int k = 0; k < nidx; ++k) {
        if (int rc = kbi_need_value(I[k])) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(I[k])) return kbi_fail(rc);
        if (int rc = kbi_need_real(I[k])) return kbi_fail(rc);
    }
    if (vec) {
        if (int rc = kbi_need_value(D)) return kbi_fail(rc);
        if (!is_vector(D)) return kbi_fail(3201);
        if (int rc = kbi_need_real(D)) return kbi_fail(rc);
        // D is written in place: it must be the caller's own array.
        if (int rc = kbi_need_array(D)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_value(R)) return kbi_fail(rc);
    if (int rc = kbi_need_real(R)) return kbi_fail(rc);
    if (R->rows != R->cols) return kbi_fail(3205);
    const int64_t n64 = U->rows * U->cols;
    if (n64 <= 0 || R->rows != n64) return kbi_fail(3200);
    if (kind == CORR && D->rows * D->cols != n64 * (n64 - 1) / 2) return kbi_fail(3200);
    if (kind == CORRGRAD && D->rows * D->cols != n64 * (n64 + 1) / 2) return kbi_fail(3200);
    if (n64 > MVN_MAXD || (kind == CORRGRAD && n64 > 13)) return kbi_fail(3300);
    const int n = static_cast<int>(n64);
    for (KavuValue *v : {U, R}) {
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    }
    for (int k = 0; k < nidx; ++k)
        if (int rc = kbi_prepare(I[k])) return kbi_fail(rc);
    int ix[3] = {0, 0, 0};
    for (int k = 0; k < nidx; ++k)
        if (int rc = index_arg(I[k], n, &ix[k])) return kbi_fail(rc);
    // A private symmetric copy from the lower triangle: the caller's R is
    // left as it is.
    std::vector<double> u(n), Rs(static_cast<size_t>(n * n));
    bool missing = false;
    // A limit beyond both the bound and 1000 is taken at the larger of the
    // two, where it is infinite already: limits far out (maxdouble()) would
    // overflow the conditional limits to infinity, whose density is ".".
    const double cap = big > MVN_BIG ? big : MVN_BIG;
    for (int t = 0; t < n; ++t) {
        u[t] = kbi_real_flat(U, t);
        missing = missing || mvn_is_missing(u[t]);
        if (!missing) u[t] = u[t] > cap ? cap : u[t] < -cap ? -cap : u[t];
        for (int w = 0; w <= t; ++w) {
            const double x = kbi_real_at(R, t, w);
            missing = missing || mvn_is_missing(x);
            Rs[t * n + w] = Rs[w * n + t] = x;
        }
    }
    double result = MISS;
    if (!missing) {
        std::unique_ptr<mvn_grid> grid(mvn_grid_new(static_cast<int32_t>(q)));
        if (!grid) return;
        const mvn_grid *gp = grid.get();
        if (kind == LIMIT) {
            result = d2_limits(n, u.data(), Rs.data(), gp, big, ix[0], ix[1]);
        } else if (kind == LIMITCORR) {
            // The pair (j, k) and the limit i; j = k is no pair.
            const int j = ix[0], k = ix[1], i = ix[2];
            if (n > 2 && j != k) {
                pair_cond pc;
                std::vector<double> du(n);
                if (pair_condition(n, u.data(), Rs.data(), gp, big, j < k ? j : k, j < k ? k : j, false, &pc)) {
                    pair_derivs(pc, u.data(), Rs.data(), du.data(), nullptr);
                    result = du[i];
                }
            }
        } else if (n >= 4 && ix[0] != ix[1]) {
            const int i = ix[0], j = ix[1], np = n * (n - 1) / 2;
            double *d = kv_real(D);
            pair_cond pc;
            std::vector<double> du(n), dr(np);
            if (pair_condition(n, u.data(), Rs.data(), gp, big, i < j ? i : j, i < j ? j : i, true, &pc)) {
                pair_derivs(pc, u.data(), Rs.data(), du.data(), dr.data());
            } else {
                std::fill(du.begin(), du.end(), MISS);
                std::fill(dr.begin(), dr.end(), MISS);
            }
            // A Break stops the probability kernels, whose values are then
            // ".": D keeps what it held.
            if (interp.break_flag) return kbi_fail(1);
            const auto put = [](double x) { return std::isfinite(x) && !mvn_is_missing(x) ? x : MISS; };
            int o = 0;
            if (kind == CORRGRAD)
                for (int t = 0; t < n; ++t) d[o++] = put(du[t]);
            for (int k = 0; k < np; ++k) d[o++] = put(dr[k]);
        }
    }
    if (interp.break_flag) return kbi_fail(1);
    if (vec) return kbi_return_empty(nargs);
    if (!std::isfinite(result)) result = MISS;
    kbi_return_real(nargs, result);
}

void kbi_df2dlimit(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormal_df2dlimit()";
    d2_builtin(n, LIMIT);
}

void kbi_df2dlimitcorr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormal_df2dlimitcorr()";
    d2_builtin(n, LIMITCORR);
}

void kbi_df2dcorr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormal_df2dcorr()";
    d2_builtin(n, CORR);
}

void kbi_dfdcorr2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mvnormal_dfdcorr2()";
    d2_builtin(n, CORRGRAD);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mvnd2[] = {
    {"mvnormal_df2dlimit", kbi_df2dlimit},
    {"mvnormal_df2dlimitcorr", kbi_df2dlimitcorr},
    {"mvnormal_df2dcorr", kbi_df2dcorr},
    {"mvnormal_dfdcorr2", kbi_dfdcorr2},
    {nullptr, nullptr},
};
