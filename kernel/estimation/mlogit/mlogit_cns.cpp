// Linear constraints R b = r of _mlogit turned into an unconstrained
// problem in fewer parameters.
//
// The rows of [R | r] are orthonormalised (modified Gram-Schmidt on R,
// carrying r); each row then takes as its pivot the first parameter not yet
// a pivot whose coefficient exceeds 0.0001 in absolute value. With P the
// pivot block, F the free block and s the right-hand side, P b_d + F b_f = s,
// so b_d = P^-1 s - P^-1 F b_f. A second orthonormalisation (a row
// operation L with L P = Q orthonormal) gives P^-1 = Q' L, so with kk = L s
// the pivot row of constraint w maps theta = (kk, b_f) to (Q' kk)_w -
// (Q' L F b_f)_w. T collects these rows and the identity rows of the free
// parameters: b = T theta for every theta, and every b that satisfies the
// constraints has exactly one theta.
#include <cmath>
#include <new>
#include <vector>

#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

constexpr double PIVOT_MIN = 0.0001;

// A row left with at most this part of its length once the earlier rows
// are taken out of it depends on them: only rounding keeps it from being
// exactly zero (a constraint typed twice leaves some 1e-16), and
// normalising it would turn that rounding into a constraint of its own.
constexpr double DEPENDENT_REL = 1e-12;

// Modified Gram-Schmidt over the rows of A (n x a), applying the same row
// operations to C (n x c): false when a row is zero, or zero but for
// rounding, after the earlier rows are taken out.
bool orthonormalise(std::vector<double> &A, int n, int a, std::vector<double> &C, int c)
{
    std::vector<double> d0(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < a; ++j) d0[static_cast<size_t>(i)] += A[static_cast<size_t>(i) * a + j] * A[static_cast<size_t>(i) * a + j];
    for (int i = 0; i < n; ++i) {
        double *ai = &A[static_cast<size_t>(i) * a];
        double *ci = &C[static_cast<size_t>(i) * c];
        double d = 0;
        for (int j = 0; j < a; ++j) d += ai[j] * ai[j];
        if (d == 0 || d <= d0[static_cast<size_t>(i)] * DEPENDENT_REL * DEPENDENT_REL) return false;
        const double s = std::sqrt(d);
        for (int j = 0; j < a; ++j) ai[j] /= s;
        for (int j = 0; j < c; ++j) ci[j] /= s;
        for (int m = i + 1; m < n; ++m) {
            double *am = &A[static_cast<size_t>(m) * a];
            double *cm = &C[static_cast<size_t>(m) * c];
            double g = 0;
            for (int j = 0; j < a; ++j) g += am[j] * ai[j];
            for (int j = 0; j < a; ++j) am[j] -= g * ai[j];
            for (int j = 0; j < c; ++j) cm[j] -= g * ci[j];
        }
    }
    return true;
}

}  // namespace

int mlogit_cns_reduce(mlk_context *ctx, mlogit_cns *cns, double *b, const mlk_basis *basis)
{
    const int K = ctx->k;
    if (basis && basis->centred()) {
        // The start: the raw start values as the raw reduction meets the
        // constraints, in the basis (so the fit starts where it does raw).
        std::vector<double> full;
        try {
            full.assign(b, b + K);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        mlogit_cns raw;
        if (int rc = mlogit_cns_reduce(ctx, &raw, full.data(), nullptr)) return rc;
        const int k = ctx->k;
        ctx->k = K;
        if (raw.c > 0) mlogit_cns_expand(&raw, k, full.data());
        basis->to_basis(full.data(), b, K);
    }
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    if (!mat_lookup("Cns", &h)) return 0;
    const int c = h.rows;
    if (h.cols != K + 1) return err_report(412);
    const int ms = setting_matsize();
    if (c > ms || h.cols > ms) return err_report(908);
    std::vector<double> R, r, P, F;
    try {
        R.assign(static_cast<size_t>(c) * K, 0.0);
        r.assign(static_cast<size_t>(c), 0.0);
        cns->map.assign(static_cast<size_t>(K), -1);
        cns->T.assign(static_cast<size_t>(K) * K, 0.0);
        cns->kk.assign(static_cast<size_t>(c), 0.0);
        cns->work.assign(static_cast<size_t>(K), 0.0);
        cns->hwork.assign(static_cast<size_t>(K) * K, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    for (int i = 0; i < c; ++i) {
        for (int j = 0; j < K; ++j) R[static_cast<size_t>(i) * K + j] = mat_el(&h, i, j);
        r[static_cast<size_t>(i)] = mat_el(&h, i, K);
    }
    cns->c = c;
    cns->K = K;
    cns->raw_q.clear();
    cns->raw_r.clear();
    if (basis && basis->centred()) {
        // b = A theta: R b = r reads (R A) theta = r. A row with a constant
        // keeps its raw form for mlogit_cns_settle.
        bool on_constant = false;
        for (const mlk_basis::term &t : basis->terms)
            for (int i = 0; i < c; ++i)
                if (R[static_cast<size_t>(i) * K + t.to] != 0.0) on_constant = true;
        if (on_constant) {
            try {
                cns->raw_q = R;
                cns->raw_r = r;
            } catch (const std::bad_alloc &) {
                return err_report(909);
            }
            if (!orthonormalise(cns->raw_q, c, K, cns->raw_r, 1)) return err_report(412);
        }
        std::vector<double> raw(R);
        for (const mlk_basis::term &t : basis->terms)
            for (int i = 0; i < c; ++i)
                R[static_cast<size_t>(i) * K + t.from] += t.by * raw[static_cast<size_t>(i) * K + t.to];
    }
    if (!orthonormalise(R, c, K, r, 1)) return err_report(412);
    // Pivots, then the free parameters in ascending order.
    std::vector<int> pivot_of(static_cast<size_t>(c), -1);
    int k = K;
    for (int j = 0; j < c; ++j)
        for (int p = 0; p < K; ++p) {
            if (cns->map[static_cast<size_t>(p)] >= 0) continue;
            if (std::fabs(R[static_cast<size_t>(j) * K + p]) > PIVOT_MIN) {
                cns->map[static_cast<size_t>(p)] = j;
                pivot_of[static_cast<size_t>(j)] = p;
                --k;
                break;
            }
        }
    // A row without a pivot leaves more than K - c free parameters: the
    // constraints are dependent.
    if (k != K - c) return err_report(412);
    const int nf = K - c;
    std::vector<double> start(b, b + K);
    int f = 0;
    for (int p = 0; p < K; ++p) {
        if (cns->map[static_cast<size_t>(p)] >= 0) continue;
        cns->map[static_cast<size_t>(p)] = -(f + 1);
        b[f] = start[static_cast<size_t>(p)];
        ++f;
    }
    // The pivot block and the free block with the right-hand side.
    P.assign(static_cast<size_t>(c) * c, 0.0);
    F.assign(static_cast<size_t>(c) * (nf + 1), 0.0);
    for (int j = 0; j < c; ++j) {
        for (int p = 0; p < K; ++p) {
            const int m = cns->map[static_cast<size_t>(p)];
            const double v = R[static_cast<size_t>(j) * K + p];
            if (m >= 0) P[static_cast<size_t>(j) * c + m] = v;
            else F[static_cast<size_t>(j) * (nf + 1) + (-m - 1)] = v;
        }
        F[static_cast<size_t>(j) * (nf + 1) + nf] = r[static_cast<size_t>(j)];
    }
    if (!orthonormalise(P, c, c, F, nf + 1)) return err_report(412);
    for (int j = 0; j < c; ++j) cns->kk[static_cast<size_t>(j)] = F[static_cast<size_t>(j) * (nf + 1) + nf];
    // Q' (L F): row w, free column f.
    std::vector<double> QF(static_cast<size_t>(c) * (nf > 0 ? nf : 1), 0.0);
    for (int w = 0; w < c; ++w)
        for (int q = 0; q < nf; ++q) {
            double s = 0;
            for (int l = 0; l < c; ++l) s += P[static_cast<size_t>(l) * c + w] * F[static_cast<size_t>(l) * (nf + 1) + q];
            QF[static_cast<size_t>(w) * nf + q] = s;
        }
    for (int p = 0; p < K; ++p) {
        const int m = cns->map[static_cast<size_t>(p)];
        double *row = &cns->T[static_cast<size_t>(p) * K];
        if (m >= 0) {
            for (int l = 0; l < c; ++l) row[l] = P[static_cast<size_t>(l) * c + m];
            for (int q = 0; q < nf; ++q) row[c + q] = -QF[static_cast<size_t>(m) * nf + q];
        } else {
            row[c + (-m - 1)] = 1.0;
        }
    }
    ctx->k = k;
    return interp.break_flag;
}

void mlogit_cns_expand(const mlogit_cns *cns, int k, double *b)
{
    const int K = cns->K, c = cns->c;
    std::vector<double> theta(static_cast<size_t>(K));
    for (int l = 0; l < c; ++l) theta[static_cast<size_t>(l)] = cns->kk[static_cast<size_t>(l)];
    for (int q = 0; q < k; ++q) theta[static_cast<size_t>(c + q)] = b[q];
    for (int p = 0; p < K; ++p) {
        const double *row = &cns->T[static_cast<size_t>(p) * K];
        double s = 0;
        for (int l = 0; l < K; ++l) s += row[l] * theta[static_cast<size_t>(l)];
        b[p] = s;
    }
}

void mlogit_cns_derivs(mlogit_cns *cns, int k, double *g, double *H, int64_t hs)
{
    const int K = cns->K, c = cns->c;
    const double *T = cns->T.data();
    double *gw = cns->work.data();
    double *HT = cns->hwork.data();  // H T_f, K x k
    for (int q = 0; q < k; ++q) {
        double s = 0;
        for (int p = 0; p < K; ++p) s += g[p] * T[static_cast<size_t>(p) * K + c + q];
        gw[q] = s;
    }
    for (int i = 0; i < K; ++i)
        for (int q = 0; q < k; ++q) {
            double s = 0;
            for (int p = 0; p < K; ++p) s += H[i * hs + p] * T[static_cast<size_t>(p) * K + c + q];
            HT[static_cast<size_t>(i) * k + q] = s;
        }
    for (int a = 0; a < k; ++a)
        for (int q = 0; q < k; ++q) {
            double s = 0;
            for (int p = 0; p < K; ++p) s += T[static_cast<size_t>(p) * K + c + a] * HT[static_cast<size_t>(p) * k + q];
            H[a * hs + q] = s;
        }
    for (int q = 0; q < k; ++q) g[q] = gw[q];
}

void mlogit_cns_variance(mlogit_cns *cns, int k, double *H, int64_t hs)
{
    const int K = cns->K, c = cns->c;
    const double *T = cns->T.data();
    double *TV = cns->hwork.data();  // T_f V_f, K x k
    for (int p = 0; p < K; ++p)
        for (int q = 0; q < k; ++q) {
            double s = 0;
            for (int a = 0; a < k; ++a) s += T[static_cast<size_t>(p) * K + c + a] * H[a * hs + q];
            TV[static_cast<size_t>(p) * k + q] = s;
        }
    for (int p = 0; p < K; ++p)
        for (int m = 0; m < K; ++m) {
            double s = 0;
            for (int q = 0; q < k; ++q) s += TV[static_cast<size_t>(p) * k + q] * T[static_cast<size_t>(m) * K + c + q];
            H[p * hs + m] = s;
        }
}

void mlogit_cns_settle(const mlogit_cns *cns, double *b, double *V, int64_t hs)
{
    if (cns->raw_q.empty()) return;
    const int K = cns->K, c = cns->c;
    const double *Q = cns->raw_q.data();
    auto q = [&](int i, int j) { return Q[static_cast<size_t>(i) * K + j]; };
    if (b) {
        // b - Q' (Q b - r): the rows are orthonormal.
        std::vector<double> d(static_cast<size_t>(c), 0.0);
        for (int i = 0; i < c; ++i) {
            double s = 0;
            for (int j = 0; j < K; ++j) s += q(i, j) * b[j];
            d[static_cast<size_t>(i)] = s - cns->raw_r[static_cast<size_t>(i)];
        }
        for (int j = 0; j < K; ++j) {
            double s = 0;
            for (int i = 0; i < c; ++i) s += q(i, j) * d[static_cast<size_t>(i)];
            b[j] -= s;
        }
    }
    if (!V) return;
    // (I - Q'Q) V (I - Q'Q): rows, then columns.
    std::vector<double> QV(static_cast<size_t>(c) * K, 0.0);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < K; ++j) {
            double s = 0;
            for (int l = 0; l < K; ++l) s += q(i, l) * V[l * hs + j];
            QV[static_cast<size_t>(i) * K + j] = s;
        }
    for (int l = 0; l < K; ++l)
        for (int j = 0; j < K; ++j) {
            double s = 0;
            for (int i = 0; i < c; ++i) s += q(i, l) * QV[static_cast<size_t>(i) * K + j];
            V[l * hs + j] -= s;
        }
    for (int l = 0; l < K; ++l) {
        std::vector<double> vq(static_cast<size_t>(c), 0.0);
        for (int i = 0; i < c; ++i) {
            double s = 0;
            for (int j = 0; j < K; ++j) s += V[l * hs + j] * q(i, j);
            vq[static_cast<size_t>(i)] = s;
        }
        for (int j = 0; j < K; ++j) {
            double s = 0;
            for (int i = 0; i < c; ++i) s += vq[static_cast<size_t>(i)] * q(i, j);
            V[l * hs + j] -= s;
        }
    }
}
