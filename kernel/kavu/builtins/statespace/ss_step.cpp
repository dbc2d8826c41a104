// One step of the square-root Kalman filter and the observation loop.
//
// The step forms the pre-array [ (Z P^1/2)' (T P^1/2)' ; W_U' 0 ; 0 W_V' ],
// decomposes it by an unpivoted Householder QR and reads the transposed
// triangular factor [F^1/2 0 ; Kbar P_(t+1)^1/2]: the innovation covariance,
// the next state's covariance and the gain, all as square roots, so P stays
// symmetric and positive semi-definite by construction.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_kernels.h"
#include "kernel/kavu/builtins/statespace/ss_filter.h"
#include "kernel/kavu/vm/kv_kernels.h"

namespace {

inline double *dat(KavuValue *v) { return kv_real(v); }

// Missing or not a finite number.
inline bool bad(double x) { return !std::isfinite(x) || std::fabs(x) >= MATH_MISSING; }

// The unpivoted QR of the rows x cols column-major array in qr.a; false
// with the error word 3930 when LAPACK refused it.
bool qr_factor(ss_qr *qr, int64_t rows, int64_t cols)
{
    const int mm = static_cast<int>(rows), nn = static_cast<int>(cols);
    int info = 0;
    if (std::min(rows, cols) <= qr->nb) {
        qr->fn2(&mm, &nn, qr->a.data(), &mm, qr->tau.data(), qr->work.data(), &info);
        return info == 0;
    }
    const int lwork = static_cast<int>(qr->work.size());
    for (int64_t j = 0; j < cols; ++j) qr->jpvt[static_cast<size_t>(j)] = 1;
    qr->fn(&mm, &nn, qr->a.data(), &mm, qr->jpvt.data(), qr->tau.data(), qr->work.data(), &lwork, &info);
    return info == 0;
}

// C (r x q) = A (r x n) B (n x q), or C += A B with add: for each non-zero
// A(j, l), row l of B times A(j, l) added to row j of C in turn, the order
// of kv_kern_mult_axpy; the step's rows are short, so the additions are
// done here instead of by one BLAS call each.
void step_mult(bool add, int64_t r, int64_t n, const double *A, int64_t lda, int64_t q, const double *B, int64_t ldb,
               double *C, int64_t ldc)
{
    for (int64_t j = 0; j < r; ++j) {
        double *cj = C + j * ldc;
        if (!add) std::fill(cj, cj + q, 0.0);
        for (int64_t l = 0; l < n; ++l) {
            const double x = A[j * lda + l];
            if (x == 0) continue;
            const double *bl = B + l * ldb;
            for (int64_t i = 0; i < q; ++i) cj[i] += x * bl[i];
        }
    }
}

// C (r x q) = A' B with A n x r, in the order of kv_kern_mult_axpy2.
void step_mult_t(int64_t n, int64_t r, const double *A, int64_t lda, int64_t q, const double *B, int64_t ldb,
                 double *C, int64_t ldc)
{
    for (int64_t j = 0; j < r; ++j) {
        double *cj = C + j * ldc;
        std::fill(cj, cj + q, 0.0);
        for (int64_t l = 0; l < n; ++l) {
            const double x = A[l * lda + j];
            if (x == 0) continue;
            const double *bl = B + l * ldb;
            for (int64_t i = 0; i < q; ++i) cj[i] += x * bl[i];
        }
    }
}

}  // namespace

int ss_qr_upper(ss_work *w, int64_t rows, int64_t cols)
{
    if (qr_factor(&w->qr, rows, cols)) return 0;
    if (!ss_lock_used) kv_vm.error_word = 3930;
    return 1;
}

namespace {

// The step with m, k and the state column count I fixed at compile time
// where MM, KK and II are positive (0: as the model and filter give them).
template <int MM, int KK, int II>
int kalman_step_t(const ss_model &mo, ss_filter *f, ss_work *w)
{
    const int64_t m = MM > 0 ? MM : mo.m, k = KK > 0 ? KK : mo.k, I = II > 0 ? II : f->I, ne = mo.ne;
    KavuValue *const *M = mo.mem;
    KavuValue **F = f->mem;
    double *tcell = dat(F[2]);
    tcell[0] = tcell[0] + 1;
    // a_t := a_(t+1), P_t := P_(t+1).
    std::memcpy(dat(F[15]), dat(F[16]), static_cast<size_t>(m * I) * sizeof(double));
    std::memcpy(dat(F[11]), dat(F[12]), static_cast<size_t>(m * m) * sizeof(double));
    const double *T = dat(M[18]), *Z = dat(M[21]), *WU = dat(M[27]), *WV = dat(M[28]);
    const double *Ps = dat(F[5]);
    const int64_t rows = 2 * m + k, cols = m + k;
    double *A = w->qr.a.data();
    std::fill(A, A + rows * cols, 0.0);
    // Column-major: element (r, c) at c * rows + r.
    for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = 0; j < k; ++j) {
            double s = 0;
            for (int64_t l = 0; l < m; ++l) s += Z[j * m + l] * Ps[l * m + i];
            A[j * rows + i] = s;
        }
        for (int64_t j = 0; j < m; ++j) {
            double s = 0;
            for (int64_t l = 0; l < m; ++l) s += T[j * m + l] * Ps[l * m + i];
            A[(k + j) * rows + i] = s;
        }
    }
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < k; ++j) A[j * rows + m + i] = WU[j * k + i];
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < m; ++j) A[(k + j) * rows + m + k + i] = WV[j * m + i];
    if (ss_qr_upper(w, rows, cols)) return 1;
    // The array member holds the post-array, row by row.
    double *arr = dat(F[7]);
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) arr[i * cols + j] = A[j * rows + i];
    // R' (lower triangular): R'(i, j) = R(j, i) for j <= i.
    double *Rt = dat(F[8]);
    for (int64_t i = 0; i < cols; ++i)
        for (int64_t j = 0; j < cols; ++j) Rt[i * cols + j] = j <= i ? A[i * rows + j] : 0.0;
    double *F12 = dat(F[4]), *P12 = dat(F[5]), *Kb = dat(F[6]);
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < k; ++j) F12[i * k + j] = Rt[i * cols + j];
    for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = 0; j < m; ++j) P12[i * m + j] = Rt[(k + i) * cols + k + j];
        for (int64_t j = 0; j < k; ++j) Kb[i * k + j] = Rt[(k + i) * cols + j];
    }
    kv_kern_outer_strided_n<KK>(k, k, F12, k, dat(F[10]), k);
    kv_kern_outer_strided_n<MM>(m, m, P12, m, dat(F[12]), m);
    // F^-1/2 Z and the rank of F^1/2.
    const int64_t rF = kv_kern_solve_lower_n<KK>(k, m, F12, k, Z, m, dat(F[9]), m, mo.tol);
    const double sl = kv_sum_log_diag(rF, F12, k);
    dat(F[3])[0] = kbi_missing(sl) ? MATH_MISSING : 2 * sl;
    // Predicted observations and innovations.
    const double *at = dat(F[15]);
    double *yt = dat(F[14]), *vt = dat(F[17]), *et = dat(F[13]);
    step_mult(false, k, m, Z, m, I, at, I, yt, I);
    const bool useD = ne > 0 && M[22]->rows > 0, useC = ne > 0 && M[19]->rows > 0;
    if (useD) {
        const double *Dm = dat(M[22]);
        for (int64_t i = 0; i < k; ++i) {
            double s = 0;
            for (int64_t j = 0; j < ne; ++j) s += Dm[i * ne + j] * w->xb[static_cast<size_t>(2 * j)];
            yt[i * I] += s;
        }
    }
    for (int64_t i = 0; i < k; ++i) {
        vt[i * I] = w->y[static_cast<size_t>(i)] - yt[i * I];
        for (int64_t j = 1; j < I; ++j) vt[i * I + j] = -yt[i * I + j];
    }
    kv_kern_solve_lower_n<KK>(k, I, F12, k, vt, I, et, I, mo.tol);
    // Next state: T a_t + Kbar e_t (+ C x_(t+1)).
    double *an = dat(F[16]);
    step_mult(false, m, m, T, m, I, at, I, an, I);
    step_mult(true, m, k, Kb, k, I, et, I, an, I);
    if (useC) {
        const double *Cm = dat(M[19]);
        for (int64_t i = 0; i < m; ++i) {
            double s = 0;
            for (int64_t j = 0; j < ne; ++j) s += Cm[i * ne + j] * w->xb[static_cast<size_t>(2 * j + 1)];
            an[i * I] += s;
        }
    }
    // The gain K = Kbar F^-1/2: solve F^1/2' K' = Kbar'.
    double *U = w->tmp.data(), *Kt = U + k * k;
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < k; ++j) U[i * k + j] = F12[j * k + i];
    kv_transpose_copy(m, k, Kb, k, Kt, m);
    kv_backsolve_upper(k, m, U, k, Kt, m, Kt, m, mo.tol);
    kv_transpose_copy(k, m, Kt, m, Kb, k);
    const double gtol = dat(F[18])[0];
    for (int64_t i = 0; i < m * k; ++i)
        if (!std::isfinite(Kb[i]) || std::fabs(Kb[i]) <= gtol) Kb[i] = 0;
    return 0;
}

}  // namespace

int ss_kalman_step(const ss_model &mo, ss_filter *f, ss_work *w)
{
    // The common small sizes get their own unrolled step.
    if (f->I == 1) {
        switch (mo.m * 8 + mo.k) {
        case 1 * 8 + 1: return kalman_step_t<1, 1, 1>(mo, f, w);
        case 2 * 8 + 1: return kalman_step_t<2, 1, 1>(mo, f, w);
        case 3 * 8 + 1: return kalman_step_t<3, 1, 1>(mo, f, w);
        case 4 * 8 + 1: return kalman_step_t<4, 1, 1>(mo, f, w);
        case 1 * 8 + 2: return kalman_step_t<1, 2, 1>(mo, f, w);
        case 2 * 8 + 2: return kalman_step_t<2, 2, 1>(mo, f, w);
        case 3 * 8 + 2: return kalman_step_t<3, 2, 1>(mo, f, w);
        case 4 * 8 + 2: return kalman_step_t<4, 2, 1>(mo, f, w);
        default: break;
        }
    }
    return kalman_step_t<0, 0, 0>(mo, f, w);
}

namespace {

// Fills the exogenous pairs for observation t (0-based).
void exog_advance(const ss_model &mo, int64_t t, ss_work *w)
{
    const KavuValue *X = mo.mem[35];
    for (int64_t i = 0; i < mo.ne; ++i) {
        double *p = &w->xb[static_cast<size_t>(2 * i)];
        if (t == 0) {
            p[0] = kbi_real_at(X, 0, i);
            p[1] = mo.n > 1 ? kbi_real_at(X, 1, i) : 0;
        } else {
            p[0] = p[1];
            p[1] = t + 1 < mo.n ? kbi_real_at(X, t + 1, i) : 0;
        }
    }
}

void fill_missing(KavuValue *ll)
{
    double *p = dat(ll);
    for (int64_t i = 0; i < ll->rows * ll->cols; ++i) p[i] = MATH_MISSING;
}

}  // namespace

int ss_filter_run(ss_model *mo, ss_filter *f, bool scores, KavuValue *ll, KavuValue *sc, ss_work *w)
{
    if (!scores) mo->ps = 0;
    const double eps_i = bif_pow(2.0, 20.0) * 0x1p-52;
    double *llp = dat(ll);
    if (mo->method == 2) llp[0] = 0;
    w->mss = 0;
    w->info = 0;
    std::fill(w->Q.begin(), w->Q.end(), 0.0);
    const int64_t k = mo->k;
    const KavuValue *Y = mo->mem[34];
    double *scp = sc ? dat(sc) : nullptr;
    const int64_t np = sc ? sc->cols : 0;
    while (true) {
        const int64_t t = static_cast<int64_t>(dat(f->mem[2])[0]);
        if (!(t < mo->n)) break;
        const int64_t I = f->I;
        for (int64_t j = 0; j < k; ++j) w->y[static_cast<size_t>(j)] = kbi_real_at(Y, t, j);
        if (mo->ne > 0) exog_advance(*mo, t, w);
        if (ss_kalman_step(*mo, f, w)) return 1;
        const double *e = dat(f->mem[13]);
        step_mult_t(k, I, e, I, I, e, I, w->E.data(), I);
        const double E11 = w->E[0];
        const double ldf = dat(f->mem[3])[0];
        if (mo->method == 2) {
            const double v = kbi_missing(ldf) ? MATH_MISSING : llp[0] - 0.5 * ldf;
            if (bad(v)) {
                llp[0] = MATH_MISSING;
                return 1;
            }
            llp[0] = v;
        } else {
            const double v = -0.5 * (mo->c0 + ldf + E11);
            if (kbi_missing(ldf) || bad(v)) {
                llp[t] = MATH_MISSING;
                return 1;
            }
            llp[t] = v;
        }
        if (mo->ps > 0) {
            if (w->rec.on)
                ss_scores_record(*mo, *f, t, w);
            else
                ss_scores_step(*mo, *f, w, scp + (mo->method == 2 ? 0 : t * np));
        }
        if (I > 1) {
            double v = 0;
            for (int64_t i = 1; i < I; ++i)
                for (int64_t j = 1; j < I; ++j) v = std::max(v, std::fabs(w->E[static_cast<size_t>(i * I + j)]));
            if (v > eps_i) ++w->info;
            for (size_t i = 0; i < w->Q.size(); ++i) w->Q[i] += w->E[i];
            if (w->info >= mo->d) {
                w->mss = w->Q[0];
                if (ss_collapse(mo, f, w)) return 1;
                f->I = f->mem[16]->cols;
            }
        } else if (mo->method == 2) {
            w->mss += E11;
        }
    }
    const int64_t t = static_cast<int64_t>(dat(f->mem[2])[0]);
    if (mo->coll_obs > t) {
        fill_missing(ll);
        return 1;
    }
    return 0;
}
