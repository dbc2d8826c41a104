// The analytic scores of the state-space likelihood: the derivative
// recursions of the filter, carried next to it for every score parameter
// (derivatives of the state, its covariance, the innovations, their
// covariance and the gain), the derivatives of the system matrices named by
// the parameter table, and the score parts of the collapse and of the two
// finishing steps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_kernels.h"
#include "kernel/kavu/builtins/statespace/ss_filter.h"
#include "kernel/kavu/builtins/statespace/ss_gemm.h"
#include "kernel/kavu/vm/kv_kernels.h"

namespace {

inline double *dat(KavuValue *v) { return kv_real(v); }


ss_param param_at(const ss_model &mo, int64_t i)
{
    const KavuValue *tab = mo.mem[31];
    auto at = [&](int64_t row) {
        const double x = kbi_real_at(tab, row, i);
        return x >= -9e18 && x < 9e18 ? static_cast<int64_t>(x) : INT64_MIN;
    };
    ss_param p;
    p.code = at(0);
    p.r = at(1) - 1;
    p.c = at(2) - 1;
    p.b = tab->rows >= 4 ? at(3) : 0;
    return p;
}

double vec_at(const KavuValue *v, int64_t j)
{
    return v && !kv_is_function(v) && v->eltype == KV_REAL && j >= 0 && j < v->rows * v->cols ? kbi_real_flat(v, j)
                                                                                               : 0;
}

// One unit element at (r, c) of a rows x cols zero matrix, when inside.
void unit(double *X, int64_t rows, int64_t cols, int64_t r, int64_t c)
{
    std::fill(X, X + rows * cols, 0.0);
    if (r >= 0 && r < rows && c >= 0 && c < cols) X[r * cols + c] = 1;
}

// The covariance rule for one matrix of size a: current value Mv, lower
// Cholesky factor Lf, structure e, log-scale flag g.
void cov_param_deriv(int64_t a, const KavuValue *Mv, const KavuValue *Lf, double e, double g, int64_t r, int64_t c,
                     double *dM, int64_t ld, int64_t off)
{
    auto put = [&](int64_t i, int64_t j, double x) {
        if (i >= 0 && i < a && j >= 0 && j < a) dM[(off + i) * ld + off + j] += x;
    };
    auto mval = [&](int64_t i, int64_t j) { return Mv && i >= 0 && j >= 0 && i < Mv->rows && j < Mv->cols ? kbi_real_at(Mv, i, j) : 0; };
    auto lval = [&](int64_t i, int64_t j) { return Lf && i >= 0 && j >= 0 && i < Lf->rows && j < Lf->cols ? kbi_real_at(Lf, i, j) : 0; };
    if (a == 1) {
        put(0, 0, g > 0 ? 2 * mval(0, 0) : 1);
    } else if (e == 1) {
        const double x = g != 0 ? 2 * mval(0, 0) : 1;
        for (int64_t i = 0; i < a; ++i) put(i, i, x);
    } else if (e == 2) {
        put(r, r, g != 0 ? 2 * mval(r, r) : 1);
    } else if (g == 0) {
        put(r, c, 1);
        if (r != c) put(c, r, 1);
    } else {
        // d(L L')/d L_rc = E_rc L' + L E_cr, times L_rr on the log scale.
        const double s = r == c ? lval(r, r) : 1;
        for (int64_t j = 0; j < a; ++j) put(r, j, s * lval(j, c));
        for (int64_t i = 0; i < a; ++i) put(i, r, s * lval(i, c));
    }
}

void system_derivs(const ss_model &mo, const ss_param &p, ss_dmat *dm)
{
    const int64_t m = mo.m, k = mo.k, ne = mo.ne;
    KavuValue *const *M = mo.mem;
    const int64_t rr = M[20] && M[20]->rows == mo.m ? M[20]->cols : 0, qq = M[23] && M[23]->rows == mo.k ? M[23]->cols : 0;
    dm->hasT = dm->hasZ = dm->hasD = dm->hasC = dm->hasR = dm->hasG = dm->hasQ = dm->hasU = false;
    const double flag = vec_at(M[16], p.code - 1), strc = vec_at(M[17], p.code - 1);
    switch (p.code) {
    case 1:
        dm->T.assign(static_cast<size_t>(m * m), 0.0);
        unit(dm->T.data(), m, m, p.r, p.c);
        dm->hasT = true;
        break;
    case 2:
        dm->C.assign(static_cast<size_t>(m * ne), 0.0);
        unit(dm->C.data(), m, ne, p.r, p.c);
        dm->hasC = ne > 0;
        break;
    case 3:
        dm->R.assign(static_cast<size_t>(m * rr), 0.0);
        unit(dm->R.data(), m, rr, p.r, p.c);
        dm->hasR = rr > 0;
        break;
    case 4:
        dm->Z.assign(static_cast<size_t>(k * m), 0.0);
        unit(dm->Z.data(), k, m, p.r, p.c);
        dm->hasZ = true;
        break;
    case 5:
        dm->D.assign(static_cast<size_t>(k * ne), 0.0);
        unit(dm->D.data(), k, ne, p.r, p.c);
        dm->hasD = ne > 0;
        break;
    case 6:
        dm->G.assign(static_cast<size_t>(k * qq), 0.0);
        unit(dm->G.data(), k, qq, p.r, p.c);
        dm->hasG = qq > 0;
        break;
    case 7:
    case 8: {
        const int64_t rq = M[24] ? M[24]->rows : 0;
        const bool blocks = vec_at(M[41], 0) == 1;
        if (p.code == 7 || blocks) {
            dm->Q.assign(static_cast<size_t>(rq * rq), 0.0);
            if (blocks) {
                const int64_t ba = static_cast<int64_t>(vec_at(M[44], 0)), bb = static_cast<int64_t>(vec_at(M[45], 0));
                if (p.code == 7) cov_param_deriv(ba, M[42], M[48], strc, flag, p.r, p.c, dm->Q.data(), rq, 0);
                else cov_param_deriv(std::min(bb, rq - ba), M[43], M[49], strc, flag, p.r, p.c, dm->Q.data(), rq, ba);
            } else {
                cov_param_deriv(rq, M[24], M[48], strc, flag, p.r, p.c, dm->Q.data(), rq, 0);
                if (p.b > 0 && p.r >= 0 && p.r < rq)
                    for (int64_t j = 1; j < p.b && p.r + j < rq; ++j)
                        dm->Q[static_cast<size_t>((p.r + j) * rq + p.r + j)] = dm->Q[static_cast<size_t>(p.r * rq + p.r)];
            }
            dm->hasQ = rq > 0 && rr == rq;
        }
        if (p.code == 8) {
            const int64_t hq = M[25] ? M[25]->rows : 0;
            thread_local std::vector<double> dH;
            dH.assign(static_cast<size_t>(hq * hq), 0.0);
            cov_param_deriv(hq, M[25], M[49], strc, flag, p.r, p.c, dH.data(), hq, 0);
            dm->U.assign(static_cast<size_t>(k * k), 0.0);
            if (M[23] && M[23]->rows > 0 && qq == hq) {
                thread_local std::vector<double> GdH;
                GdH.resize(static_cast<size_t>(k * hq));
                ss_gemm(false, false, k, hq, hq, 1, dat(M[23]), qq, dH.data(), hq, 0, GdH.data(), hq);
                ss_gemm(false, true, k, k, hq, 1, GdH.data(), hq, dat(M[23]), qq, 0, dm->U.data(), k);
                dm->hasU = true;
            } else if (hq == k) {
                dm->U = dH;
                dm->hasU = true;
            }
        }
        break;
    }
    case 9:
    case 10: {
        dm->T.assign(static_cast<size_t>(m * m), 0.0);
        const double lam = M[42] ? (p.r >= 0 && p.c >= 0 && p.r < M[42]->rows && p.c < M[42]->cols ? kbi_real_at(M[42], p.r, p.c) : 0) : 0;
        const double rho = M[43] ? (p.r >= 0 && p.c >= 0 && p.r < M[43]->rows && p.c < M[43]->cols ? kbi_real_at(M[43], p.r, p.c) : 0) : 0;
        const bool big = std::fabs(lam) > 1e18;
        const double cl = big ? MATH_MISSING : std::cos(lam), sl = big ? MATH_MISSING : std::sin(lam);
        double b00, b01, b10, b11;
        if (p.code == 9) {
            const double f = flag != 0 ? rho * lam * (1 - lam / M_PI) : rho;
            b00 = -f * sl, b01 = f * cl, b10 = -f * cl, b11 = -f * sl;
        } else {
            const double h = flag != 0 ? rho * (1 - rho) : 1;
            b00 = h * cl, b01 = h * sl, b10 = -h * sl, b11 = h * cl;
        }
        for (int64_t j = 0; j < std::max<int64_t>(p.b, 1); ++j) {
            const int64_t r0 = p.r + 2 * j, c0 = p.c + 2 * j;
            if (r0 < 0 || c0 < 0 || r0 + 1 >= m || c0 + 1 >= m) break;
            dm->T[static_cast<size_t>(r0 * m + c0)] = b00;
            dm->T[static_cast<size_t>(r0 * m + c0 + 1)] = b01;
            dm->T[static_cast<size_t>((r0 + 1) * m + c0)] = b10;
            dm->T[static_cast<size_t>((r0 + 1) * m + c0 + 1)] = b11;
        }
        dm->hasT = true;
        break;
    }
    default:
        break;
    }
}

// (A + A') / 2 in place, as kv_symmetrize forms it, for a size fixed at
// compile time (N > 0) or given.
template <int N = 0>
inline void symmetrize_into(int64_t ndyn, double *A)
{
    const int64_t n = N > 0 ? N : ndyn;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) A[i * n + j] = A[j * n + i] = (A[i * n + j] + A[j * n + i]) / 2;
}

double trace_prod(int64_t n, const double *A, const double *B)
{
    // tr(A B) for n x n row-major matrices.
    double s = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t l = 0; l < n; ++l) s += A[i * n + l] * B[l * n + i];
    return s;
}

// The score step with m, k and the state column count I fixed at compile
// time where MM, KK and II are positive (0: as the model and filter give
// them), for parameters p0 to p1 - 1: score[i - p0] is parameter i's score.
// w's parameter entries and derivative matrices are formed and only read;
// S is the step's scratch. The derivatives of the state and its covariance
// are the stores of model members 37 and 38, or with ds given, held there
// for each parameter in turn (dA m x I, then dP m x m).
template <int MM, int KK, int II>
void scores_step_t(const ss_model &mo, const ss_step_in &in, const ss_work &w, std::vector<double> &S, double *score,
                   int64_t p0, int64_t p1, double *ds)
{
    const int64_t m = MM > 0 ? MM : mo.m, k = KK > 0 ? KK : mo.k, I = II > 0 ? II : in.I, ne = mo.ne;
    KavuValue *const *M = mo.mem;
    const double *T = dat(M[18]), *Z = dat(M[21]);
    const double *P = in.P, *a = in.a, *v = in.v, *K = in.K, *Fv = in.F;
    const bool last = in.last;
    const int64_t rr = M[20] && M[20]->rows == mo.m ? M[20]->cols : 0, qq = M[23] && M[23]->rows == mo.k ? M[23]->cols : 0;
    // Common quantities: F^-1, F^-1 v_1 and B = I - F^-1 v v'.
    size_t at = 0;
    auto take = [&](int64_t n) {
        if (at + static_cast<size_t>(n) > S.size()) S.resize(at + static_cast<size_t>(n) + 64);
        double *p = S.data() + at;
        at += static_cast<size_t>(n);
        return p;
    };
    // Sizes first (take may grow the block, so pointers are set afterwards).
    const int64_t sizes[] = {k * k, k * k, k, k * k, m * k, k * m, m * m,           k * I, k * k, m * k,
                             m * k, m * I, m * m, m * (m + k), I * I, m * std::max<int64_t>(rr, 1), k * k, m * m, k * I, m * k};
    int64_t total = 0;
    for (int64_t s : sizes) total += s;
    take(total);
    // The block now holds them all: hand out its parts.
    at = 0;
    auto part = [&](int64_t n) {
        double *p = S.data() + at;
        at += static_cast<size_t>(n);
        return p;
    };
    double *Li = part(k * k), *Finv = part(k * k), *Fv1 = part(k), *B = part(k * k), *PZt = part(m * k),
           *ZP = part(k * m), *TP = part(m * m), *dv = part(k * I), *dF = part(k * k), *dK = part(m * k),
           *X1 = part(m * k), *dAn = part(m * I), *dPn = part(m * m), *X2 = part(m * (m + k)), *dE = part(I * I), *X4 = part(m * std::max<int64_t>(rr, 1)), *FdF = part(k * k), *X5 = part(m * m),
           *FW = part(k * I), *TPZ = part(m * k);
    std::memcpy(Li, in.F12, static_cast<size_t>(k * k) * sizeof(double));
    kv_invert_lower(k, Li, nullptr, k, 0, false, 0, 0);
    ss_gemm_t<true, false, KK, KK, KK>(k, k, k, 1, Li, k, Li, k, 0, Finv, k);
    for (int64_t i = 0; i < k; ++i) {
        double s = 0;
        for (int64_t j = 0; j < k; ++j) s += Finv[i * k + j] * v[j * I];
        Fv1[i] = s;
    }
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < k; ++j) B[i * k + j] = (i == j ? 1.0 : 0.0) - Fv1[i] * v[j * I];
    ss_gemm_t<false, true, MM, KK, MM>(m, k, m, 1, P, m, Z, m, 0, PZt, k);  // P Z'
    ss_gemm_t<false, false, KK, MM, MM>(k, m, m, 1, Z, m, P, m, 0, ZP, m);  // Z P
    ss_gemm_t<false, false, MM, MM, MM>(m, m, m, 1, T, m, P, m, 0, TP, m);  // T P
    ss_gemm_t<false, true, MM, KK, MM>(m, k, m, 1, TP, m, Z, m, 0, TPZ, k);  // T P Z'
    // F^-1 W for every column of the raw innovations (diffuse terms).
    const bool diffuse = I > 1 && mo.d > 0;
    if (diffuse) ss_gemm_t<false, false, KK, II, KK>(k, I, k, 1, Finv, k, v, I, 0, FW, I);
    KavuValue **dAl = static_cast<KavuValue **>(M[37]->data), **dPl = static_cast<KavuValue **>(M[38]->data);
    const double *xb = in.xb;
    for (int64_t i = p0; i < p1; ++i) {
        const ss_dmat &dm = w.dm[static_cast<size_t>(i)];
        double *dA, *dP;
        if (ds) {
            dA = ds + (i - p0) * (m * I + m * m);
            dP = dA + m * I;
        } else {
            dA = dat(dAl[i]);
            dP = dat(dPl[i]);
            const bool dA_ok = dAl[i]->rows == m && dAl[i]->cols == I;
            if (!dA_ok) continue;
        }
        // dv = -(Z dA + dZ a) (- dD x_t in column 1).
        ss_gemm_t<false, false, KK, II, MM>(k, I, m, -1, Z, m, dA, I, 0, dv, I);
        if (dm.hasZ) ss_gemm_t<false, false, KK, II, MM, true>(k, I, m, -1, dm.Z.data(), m, a, I, 1, dv, I);
        if (dm.hasD && M[22]->rows > 0)
            for (int64_t r = 0; r < k; ++r) {
                double s = 0;
                for (int64_t j = 0; j < ne; ++j) s += dm.D[static_cast<size_t>(r * ne + j)] * xb[2 * j];
                dv[r * I] -= s;
            }
        // dF = dZ P Z' + Z P dZ' + Z dP Z' + dU + dG H G' + G H dG'.
        ss_gemm_t<false, false, KK, MM, MM>(k, m, m, 1, Z, m, dP, m, 0, X1, m);  // Z dP (k x m) in X1
        ss_gemm_t<false, true, KK, KK, MM>(k, k, m, 1, X1, m, Z, m, 0, dF, k);
        if (dm.hasZ) {
            ss_gemm_t<false, false, KK, KK, MM, true>(k, k, m, 1, dm.Z.data(), m, PZt, k, 1, dF, k);
            ss_gemm_t<false, true, KK, KK, MM>(k, k, m, 1, ZP, m, dm.Z.data(), m, 1, dF, k);
        }
        if (dm.hasU)
            for (int64_t j = 0; j < k * k; ++j) dF[j] += dm.U[static_cast<size_t>(j)];
        if (dm.hasG && M[25] && M[25]->rows == qq) {
            thread_local std::vector<double> GH;
            GH.resize(static_cast<size_t>(k * qq));
            ss_gemm_t<false, false, KK, 0, 0>(k, qq, qq, 1, dm.G.data(), qq, dat(M[25]), qq, 0, GH.data(), qq);
            ss_gemm_t<false, true, KK, KK, 0>(k, k, qq, 1, GH.data(), qq, dat(M[23]), qq, 1, dF, k);
            ss_gemm_t<false, false, KK, 0, 0>(k, qq, qq, 1, dat(M[23]), qq, dat(M[25]), qq, 0, GH.data(), qq);
            ss_gemm_t<false, true, KK, KK, 0>(k, k, qq, 1, GH.data(), qq, dm.G.data(), qq, 1, dF, k);
        }
        symmetrize_into<KK>(k, dF);
        ss_gemm_t<false, false, KK, KK, KK>(k, k, k, 1, Finv, k, dF, k, 0, FdF, k);  // F^-1 dF
        // dK = (dT P Z' + T dP Z' + T P dZ') F^-1 - T P Z' F^-1 dF F^-1.
        ss_gemm_t<false, true, MM, KK, MM>(m, k, m, 1, dP, m, Z, m, 0, X2, k);        // dP Z'
        ss_gemm_t<false, false, MM, KK, MM>(m, k, m, 1, T, m, X2, k, 0, X1, k);       // T dP Z'
        if (dm.hasT) ss_gemm_t<false, false, MM, KK, MM, true>(m, k, m, 1, dm.T.data(), m, PZt, k, 1, X1, k);
        if (dm.hasZ) ss_gemm_t<false, true, MM, KK, MM>(m, k, m, 1, TP, m, dm.Z.data(), m, 1, X1, k);
        ss_gemm_t<false, false, MM, KK, KK>(m, k, k, -1, TPZ, k, FdF, k, 1, X1, k);   // - T P Z' F^-1 dF
        ss_gemm_t<false, false, MM, KK, KK>(m, k, k, 1, X1, k, Finv, k, 0, dK, k);
        // The score of this observation.
        double dvFv = 0;
        for (int64_t r = 0; r < k; ++r) dvFv += dv[r * I] * Fv1[r];
        if (mo.method == 2) {
            double tr = 0;
            for (int64_t r = 0; r < k; ++r) tr += FdF[r * k + r];
            score[i - p0] -= 0.5 * tr;
            double q = 0;
            for (int64_t r = 0; r < k; ++r)
                for (int64_t c = 0; c < k; ++c) q += Fv1[r] * dF[r * k + c] * Fv1[c];
            double *m56 = dat(M[56]);
            m56[i] += dvFv - 0.5 * q;
        } else {
            score[i - p0] += -0.5 * trace_prod(k, FdF, B) - dvFv;
        }
        // The diffuse cross products' derivatives.
        if (diffuse) {
            // dE = dW' F^-1 W + W' F^-1 dW - (F^-1 W)' dF (F^-1 W).
            ss_gemm_t<true, false, II, II, KK>(I, I, k, 1, dv, I, FW, I, 0, dE, I);
            ss_gemm_t<true, false, II, II, KK>(I, I, k, 1, FW, I, dv, I, 1, dE, I);
            thread_local std::vector<double> dFFW;
            dFFW.resize(static_cast<size_t>(k * I));
            ss_gemm_t<false, false, KK, II, KK>(k, I, k, 1, dF, k, FW, I, 0, dFFW.data(), I);
            ss_gemm_t<true, false, II, II, KK>(I, I, k, -1, FW, I, dFFW.data(), I, 1, dE, I);
            const int64_t d = mo.d;
            KavuValue **dSl = static_cast<KavuValue **>(M[39]->data);
            double *ds = dat(M[32]), *dS = dat(dSl[i]);
            for (int64_t j = 0; j < d; ++j) {
                const int64_t cj = static_cast<int64_t>(kbi_real_flat(M[40], j)) - 1;
                if (cj < 0 || cj >= I) continue;
                ds[j * mo.np + i] += dE[cj * I];
                for (int64_t l = 0; l < d; ++l) {
                    const int64_t cl = static_cast<int64_t>(kbi_real_flat(M[40], l)) - 1;
                    if (cl < 0 || cl >= I) continue;
                    dS[j * d + l] += dE[cj * I + cl];
                }
            }
        }
        if (last) {
            std::fill(dA, dA + m * I, 0.0);
            std::fill(dP, dP + m * m, 0.0);
            continue;
        }
        // dA_(t+1) = T dA + dT a + dK v + K dv (+ dC x_(t+1)).
        ss_gemm_t<false, false, MM, II, MM>(m, I, m, 1, T, m, dA, I, 0, dAn, I);
        if (dm.hasT) ss_gemm_t<false, false, MM, II, MM, true>(m, I, m, 1, dm.T.data(), m, a, I, 1, dAn, I);
        ss_gemm_t<false, false, MM, II, KK>(m, I, k, 1, dK, k, v, I, 1, dAn, I);
        ss_gemm_t<false, false, MM, II, KK>(m, I, k, 1, K, k, dv, I, 1, dAn, I);
        if (dm.hasC && M[19]->rows > 0)
            for (int64_t r = 0; r < m; ++r) {
                double s = 0;
                for (int64_t j = 0; j < ne; ++j) s += dm.C[static_cast<size_t>(r * ne + j)] * xb[2 * j + 1];
                dAn[r * I] += s;
            }
        // dP_(t+1) = T dP T' + dT P T' + T P dT' + dV - dK F K' - K F dK' - K dF K'.
        ss_gemm_t<false, false, MM, MM, MM>(m, m, m, 1, T, m, dP, m, 0, X5, m);
        ss_gemm_t<false, true, MM, MM, MM>(m, m, m, 1, X5, m, T, m, 0, dPn, m);
        if (dm.hasT) {
            // dT P T' and its transpose T P dT' (P symmetric).
            ss_gemm_t<false, false, MM, MM, MM, true>(m, m, m, 1, dm.T.data(), m, P, m, 0, X5, m);
            ss_gemm_t<false, true, MM, MM, MM, true>(m, m, m, 1, X5, m, T, m, 0, X2, m);
            for (int64_t r = 0; r < m; ++r)
                for (int64_t c = 0; c < m; ++c) dPn[r * m + c] += X2[r * m + c] + X2[c * m + r];
        }
        if ((dm.hasQ || dm.hasR) && rr > 0 && M[24] && M[24]->rows == rr) {
            const double *R = dat(M[20]), *Qv = dat(M[24]);
            if (dm.hasQ) {
                ss_gemm_t<false, false, MM, 0, 0>(m, rr, rr, 1, R, rr, dm.Q.data(), rr, 0, X4, rr);
                ss_gemm_t<false, true, MM, MM, 0>(m, m, rr, 1, X4, rr, R, rr, 1, dPn, m);
            }
            if (dm.hasR) {
                ss_gemm_t<false, false, MM, 0, 0>(m, rr, rr, 1, dm.R.data(), rr, Qv, rr, 0, X4, rr);
                ss_gemm_t<false, true, MM, MM, 0>(m, m, rr, 1, X4, rr, R, rr, 1, dPn, m);
                ss_gemm_t<false, false, MM, 0, 0>(m, rr, rr, 1, R, rr, Qv, rr, 0, X4, rr);
                ss_gemm_t<false, true, MM, MM, 0>(m, m, rr, 1, X4, rr, dm.R.data(), rr, 1, dPn, m);
            }
        }
        // dK F K' and its transpose K F dK'.
        ss_gemm_t<false, false, MM, KK, KK>(m, k, k, 1, dK, k, Fv, k, 0, X2, k);      // dK F
        ss_gemm_t<false, true, MM, MM, KK>(m, m, k, 1, X2, k, K, k, 0, X5, m);
        for (int64_t r = 0; r < m; ++r)
            for (int64_t c = 0; c < m; ++c) dPn[r * m + c] -= X5[r * m + c] + X5[c * m + r];
        ss_gemm_t<false, false, MM, KK, KK>(m, k, k, 1, K, k, dF, k, 0, X2, k);       // K dF
        ss_gemm_t<false, true, MM, MM, KK>(m, m, k, -1, X2, k, K, k, 1, dPn, m);
        symmetrize_into<MM>(m, dPn);
        std::memcpy(dA, dAn, static_cast<size_t>(m * I) * sizeof(double));
        std::memcpy(dP, dPn, static_cast<size_t>(m * m) * sizeof(double));
    }
}

// The score step for parameters p0 to p1 - 1, with the unrolled step of the
// common small sizes.
void scores_step(const ss_model &mo, const ss_step_in &in, const ss_work &w, std::vector<double> &S, double *score,
                 int64_t p0, int64_t p1, double *ds)
{
    // Methods 0 and 1 give each observation its own score row, whatever the
    // row held before; method 2 sums into its one row.
    if (mo.method != 2) std::fill(score, score + (p1 - p0), 0.0);
    if (in.I == 1) {
        switch (mo.m * 8 + mo.k) {
        case 1 * 8 + 1: return scores_step_t<1, 1, 1>(mo, in, w, S, score, p0, p1, ds);
        case 2 * 8 + 1: return scores_step_t<2, 1, 1>(mo, in, w, S, score, p0, p1, ds);
        case 3 * 8 + 1: return scores_step_t<3, 1, 1>(mo, in, w, S, score, p0, p1, ds);
        case 4 * 8 + 1: return scores_step_t<4, 1, 1>(mo, in, w, S, score, p0, p1, ds);
        case 1 * 8 + 2: return scores_step_t<1, 2, 1>(mo, in, w, S, score, p0, p1, ds);
        case 2 * 8 + 2: return scores_step_t<2, 2, 1>(mo, in, w, S, score, p0, p1, ds);
        case 3 * 8 + 2: return scores_step_t<3, 2, 1>(mo, in, w, S, score, p0, p1, ds);
        case 4 * 8 + 2: return scores_step_t<4, 2, 1>(mo, in, w, S, score, p0, p1, ds);
        default: break;
        }
    }
    scores_step_t<0, 0, 0>(mo, in, w, S, score, p0, p1, ds);
}

// The parameter count of the score steps.
int64_t score_params(const ss_model &mo) { return std::max<int64_t>(0, std::min(mo.ps, mo.np)); }

}  // namespace

void ss_scores_prepare(const ss_model &mo, ss_work *w)
{
    const size_t npar = static_cast<size_t>(score_params(mo));
    if (w->dm.size() == npar) return;
    w->par.resize(npar);
    w->dm.resize(npar);
    for (size_t i = 0; i < npar; ++i) {
        w->par[i] = param_at(mo, static_cast<int64_t>(i));
        system_derivs(mo, w->par[i], &w->dm[i]);
    }
}

void ss_scores_step(const ss_model &mo, const ss_filter &f, ss_work *w, double *score)
{
    // The derivative matrices, formed at the first step of the run.
    ss_scores_prepare(mo, w);
    KavuValue *const *Fm = f.mem;
    ss_step_in in;
    in.P = dat(Fm[11]);
    in.a = dat(Fm[15]);
    in.v = dat(Fm[17]);
    in.K = dat(Fm[6]);
    in.F = dat(Fm[10]);
    in.F12 = dat(Fm[4]);
    in.xb = w->xb.data();
    in.I = f.I;
    in.last = dat(Fm[2])[0] >= static_cast<double>(mo.n);
    scores_step(mo, in, *w, w->sc, score, 0, score_params(mo), nullptr);
}

namespace {

// The record's layout of one step: offsets of P, a, v, K, F, F^1/2 and the
// exogenous pairs, and the step's length.
struct record_layout {
    int64_t P, a, v, K, F, F12, xb, len;
    explicit record_layout(const ss_model &mo)
    {
        const int64_t m = mo.m, k = mo.k;
        P = 0;
        a = P + m * m;
        v = a + m;
        K = v + k;
        F = K + m * k;
        F12 = F + k * k;
        xb = F12 + k * k;
        len = xb + 2 * mo.ne;
    }
};

}  // namespace

int64_t ss_record_stride(const ss_model &mo) { return record_layout(mo).len; }

void ss_record_release(ss_work *w)
{
    w->rec.data.reset();
    w->rec.t.clear();
    w->rec.cap = w->rec.steps = 0;
    w->rec.on = false;
}

int ss_record_alloc(const ss_model &mo, ss_work *w)
{
    const record_layout L(mo);
    const int64_t n = std::max<int64_t>(mo.n, 0);
    try {
        if (w->rec.cap < n) {
            w->rec.data.reset(new double[static_cast<size_t>(n * L.len)]);
            w->rec.cap = n;
        }
        w->rec.t.resize(static_cast<size_t>(n));
    } catch (...) {
        return 3900;
    }
    w->rec.stride = L.len;
    w->rec.steps = 0;
    w->rec.on = true;
    return 0;
}

void ss_scores_record(const ss_model &mo, const ss_filter &f, int64_t t, ss_work *w)
{
    ss_record &r = w->rec;
    if (r.steps >= r.cap) return;
    const record_layout L(mo);
    const int64_t m = mo.m, k = mo.k;
    double *d = r.data.get() + r.steps * r.stride;
    KavuValue *const *Fm = f.mem;
    auto put = [&](int64_t off, const double *src, int64_t len) {
        std::memcpy(d + off, src, static_cast<size_t>(len) * sizeof(double));
    };
    put(L.P, dat(Fm[11]), m * m);
    put(L.a, dat(Fm[15]), m);
    put(L.v, dat(Fm[17]), k);
    put(L.K, dat(Fm[6]), m * k);
    put(L.F, dat(Fm[10]), k * k);
    put(L.F12, dat(Fm[4]), k * k);
    if (mo.ne > 0) put(L.xb, w->xb.data(), 2 * mo.ne);
    r.t[static_cast<size_t>(r.steps)] = t;
    ++r.steps;
}

void ss_scores_replay(const ss_model &mo, const ss_work &w, int64_t p0, int64_t p1, double *score,
                      std::vector<double> *S)
{
    const record_layout L(mo);
    const ss_record &r = w.rec;
    const int64_t gs = p1 - p0, m = mo.m, per = m + m * m;
    // The group's derivative stores are held in one block of its own while
    // the steps run: the stores of neighbouring parameters, another group's,
    // may share their cache lines.
    std::vector<double> ds(static_cast<size_t>(gs * per));
    KavuValue **dAl = static_cast<KavuValue **>(mo.mem[37]->data), **dPl = static_cast<KavuValue **>(mo.mem[38]->data);
    for (int64_t i = p0; i < p1; ++i) {
        std::memcpy(ds.data() + (i - p0) * per, dat(dAl[i]), static_cast<size_t>(m) * sizeof(double));
        std::memcpy(ds.data() + (i - p0) * per + m, dat(dPl[i]), static_cast<size_t>(m * m) * sizeof(double));
    }
    for (int64_t s = 0; s < r.steps; ++s) {
        const double *d = r.data.get() + s * r.stride;
        ss_step_in in;
        in.P = d + L.P;
        in.a = d + L.a;
        in.v = d + L.v;
        in.K = d + L.K;
        in.F = d + L.F;
        in.F12 = d + L.F12;
        in.xb = d + L.xb;
        in.I = 1;
        in.last = r.t[static_cast<size_t>(s)] + 1 >= mo.n;
        scores_step(mo, in, w, *S, score + s * gs, p0, p1, ds.data());
    }
    for (int64_t i = p0; i < p1; ++i) {
        std::memcpy(dat(dAl[i]), ds.data() + (i - p0) * per, static_cast<size_t>(m) * sizeof(double));
        std::memcpy(dat(dPl[i]), ds.data() + (i - p0) * per + m, static_cast<size_t>(m * m) * sizeof(double));
    }
}

void ss_collapse_derivs(const ss_model &mo, const ss_filter &f, const double *L, const double *s, ss_work *w)
{
    (void)w;
    const int64_t m = mo.m, d = mo.d, I = f.I;
    KavuValue *const *M = mo.mem;
    const double *an = dat(f.mem[16]);
    std::vector<double> Linv(static_cast<size_t>(d * d)), Sinv(static_cast<size_t>(d * d)),
        Ad(static_cast<size_t>(m * d)), u(static_cast<size_t>(d)), dAd(static_cast<size_t>(m * d)),
        X(static_cast<size_t>(m * d)), Y(static_cast<size_t>(m * d)), g(static_cast<size_t>(d)),
        h(static_cast<size_t>(d));
    ss_lower_inverse(d, L, mo.tol, Linv.data());
    ss_gemm(true, false, d, d, d, 1, Linv.data(), d, Linv.data(), d, 0, Sinv.data(), d);
    std::vector<int64_t> c(static_cast<size_t>(d));
    for (int64_t j = 0; j < d; ++j) c[static_cast<size_t>(j)] = static_cast<int64_t>(kbi_real_flat(M[40], j)) - 1;
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < d; ++j) Ad[static_cast<size_t>(i * d + j)] = an[i * I + c[static_cast<size_t>(j)]];
    // u = S^-1 s.
    for (int64_t i = 0; i < d; ++i) {
        double x = 0;
        for (int64_t j = 0; j < d; ++j) x += Sinv[static_cast<size_t>(i * d + j)] * s[j];
        u[static_cast<size_t>(i)] = x;
    }
    KavuValue **dAl = static_cast<KavuValue **>(M[37]->data), **dPl = static_cast<KavuValue **>(M[38]->data),
              **dSl = static_cast<KavuValue **>(M[39]->data);
    const double *dsm = dat(M[32]);
    // Ad S^-1 (m x d) is common.
    std::vector<double> AdSi(static_cast<size_t>(m * d));
    ss_gemm(false, false, m, d, d, 1, Ad.data(), d, Sinv.data(), d, 0, AdSi.data(), d);
    for (int64_t i = 0; i < mo.ps && i < mo.np; ++i) {
        double *dA = dat(dAl[i]), *dP = dat(dPl[i]);
        const double *dS = dat(dSl[i]);
        if (dAl[i]->rows != m || dAl[i]->cols != I) continue;
        for (int64_t r = 0; r < m; ++r)
            for (int64_t j = 0; j < d; ++j) dAd[static_cast<size_t>(r * d + j)] = dA[r * I + c[static_cast<size_t>(j)]];
        for (int64_t j = 0; j < d; ++j) g[static_cast<size_t>(j)] = dsm[j * mo.np + i];
        // h = S^-1 ds - S^-1 dS S^-1 s.
        std::vector<double> dSu(static_cast<size_t>(d));
        for (int64_t a = 0; a < d; ++a) {
            double x = 0;
            for (int64_t b = 0; b < d; ++b) x += dS[a * d + b] * u[static_cast<size_t>(b)];
            dSu[static_cast<size_t>(a)] = g[static_cast<size_t>(a)] - x;
        }
        for (int64_t a = 0; a < d; ++a) {
            double x = 0;
            for (int64_t b = 0; b < d; ++b) x += Sinv[static_cast<size_t>(a * d + b)] * dSu[static_cast<size_t>(b)];
            h[static_cast<size_t>(a)] = x;
        }
        // da* = dA_0 - dA_d u - A_d h.
        for (int64_t r = 0; r < m; ++r) {
            double x = dA[r * I];
            for (int64_t j = 0; j < d; ++j)
                x -= dAd[static_cast<size_t>(r * d + j)] * u[static_cast<size_t>(j)] +
                     Ad[static_cast<size_t>(r * d + j)] * h[static_cast<size_t>(j)];
            dA[r * I] = x;
        }
        // dP* = dP + dA_d S^-1 A_d' + A_d S^-1 dA_d' - A_d S^-1 dS S^-1 A_d'.
        ss_gemm(false, false, m, d, d, 1, dAd.data(), d, Sinv.data(), d, 0, X.data(), d);
        ss_gemm(false, true, m, m, d, 1, X.data(), d, Ad.data(), d, 1, dP, m);
        ss_gemm(false, true, m, m, d, 1, AdSi.data(), d, dAd.data(), d, 1, dP, m);
        ss_gemm(false, false, m, d, d, 1, AdSi.data(), d, dS, d, 0, Y.data(), d);
        ss_gemm(false, true, m, m, d, -1, Y.data(), d, AdSi.data(), d, 1, dP, m);
    }
}

namespace {

// S^-1 (d x d) and u = S^-1 s from the collapse results as the finishing
// step read them: L (member 33) and w = L^-1 s (member 15).
void collapse_inverse(const ss_model &mo, const ss_work &w, std::vector<double> *Sinv, std::vector<double> *u)
{
    const int64_t d = mo.d;
    std::vector<double> Linv(static_cast<size_t>(d * d));
    ss_lower_inverse(d, w.cL.data(), mo.tol, Linv.data());
    Sinv->assign(static_cast<size_t>(d * d), 0.0);
    ss_gemm(true, false, d, d, d, 1, Linv.data(), d, Linv.data(), d, 0, Sinv->data(), d);
    u->assign(static_cast<size_t>(d), 0.0);
    for (int64_t i = 0; i < d; ++i) {
        double x = 0;
        for (int64_t j = 0; j < d; ++j) x += Linv[static_cast<size_t>(j * d + i)] * w.cw[static_cast<size_t>(j)];
        (*u)[static_cast<size_t>(i)] = x;
    }
}

// s'S^-1 ds - 0.5 s'S^-1 dS S^-1 s and tr(S^-1 dS) of parameter i.
void diffuse_terms(const ss_model &mo, int64_t i, const std::vector<double> &Sinv, const std::vector<double> &u,
                   double *quad, double *tr)
{
    const int64_t d = mo.d;
    const double *ds = dat(mo.mem[32]);
    const double *dS = dat(static_cast<KavuValue **>(mo.mem[39]->data)[i]);
    double a = 0, b = 0, t = 0;
    for (int64_t j = 0; j < d; ++j) {
        a += u[static_cast<size_t>(j)] * ds[j * mo.np + i];
        for (int64_t l = 0; l < d; ++l) {
            b += u[static_cast<size_t>(j)] * dS[j * d + l] * u[static_cast<size_t>(l)];
            t += Sinv[static_cast<size_t>(j * d + l)] * dS[l * d + j];
        }
    }
    *quad = a - 0.5 * b;
    *tr = t;
}

}  // namespace

void ss_scores_finish_concentrated(const ss_model &mo, int64_t ps, double sigma2, double *score, const ss_work &w)
{
    const int64_t d = std::max<int64_t>(mo.d, 0);
    std::vector<double> Sinv, u;
    if (d > 0) collapse_inverse(mo, w, &Sinv, &u);
    const double *m56 = dat(mo.mem[56]);
    for (int64_t i = 0; i < ps && i < mo.np; ++i) {
        double quad = 0, tr = 0;
        if (d > 0) diffuse_terms(mo, i, Sinv, u, &quad, &tr);
        score[i] -= 0.5 * tr + (m56[i] - quad) / sigma2;
    }
}

int ss_scores_finish_diffuse(const ss_model &mo, int64_t ps, double *scores, int64_t stride, const ss_work &w)
{
    const int64_t d = mo.d, m = mo.m, n = mo.n;
    std::vector<double> Sinv, u;
    collapse_inverse(mo, w, &Sinv, &u);
    const bool alt = mo.method == 1 && mo.alt != 0;
    std::vector<double> E, dE, X, Y;
    std::vector<int64_t> c(static_cast<size_t>(d));
    if (alt) {
        E.assign(static_cast<size_t>(m * m), 0.0);
        dE.assign(static_cast<size_t>(m * m), 0.0);
        X.assign(static_cast<size_t>(m * m), 0.0);
        Y.assign(static_cast<size_t>(m * m), 0.0);
        for (int64_t j = 0; j < d; ++j) c[static_cast<size_t>(j)] = static_cast<int64_t>(kbi_real_flat(mo.mem[40], j)) - 1;
        const double *L = w.cL.data();
        for (int64_t a = 0; a < d; ++a)
            for (int64_t b = 0; b < d; ++b) {
                double x = 0;
                for (int64_t l = 0; l < d; ++l) x += L[a * d + l] * L[b * d + l];
                E[static_cast<size_t>(c[static_cast<size_t>(a)] * m + c[static_cast<size_t>(b)])] = x;
            }
    }
    for (int64_t i = 0; i < ps && i < mo.np; ++i) {
        double quad = 0, tr = 0;
        diffuse_terms(mo, i, Sinv, u, &quad, &tr);
        double delta = -0.5 * tr;
        if (alt) {
            const double *dS = dat(static_cast<KavuValue **>(mo.mem[39]->data)[i]);
            std::fill(dE.begin(), dE.end(), 0.0);
            for (int64_t a = 0; a < d; ++a)
                for (int64_t b = 0; b < d; ++b)
                    dE[static_cast<size_t>(c[static_cast<size_t>(a)] * m + c[static_cast<size_t>(b)])] = dS[a * d + b];
            const double *Phi = dat(mo.mem[50]);
            const double *dPhi = dat(static_cast<KavuValue **>(mo.mem[52]->data)[i]);
            ss_gemm(false, false, m, m, m, 1, dPhi, m, E.data(), m, 0, X.data(), m);
            ss_gemm(false, false, m, m, m, 1, Phi, m, dE.data(), m, 1, X.data(), m);
            delta = -0.5 * trace_prod(m, w.finv.data(), X.data());
        }
        if (!std::isfinite(delta) || std::fabs(delta) >= MATH_MISSING) return 1;
        const double add = (quad + delta) / static_cast<double>(n);
        for (int64_t t = 0; t < n; ++t) scores[t * stride + i] += add;
    }
    return 0;
}
