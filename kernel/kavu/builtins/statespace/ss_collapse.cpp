// The diffuse part of the filter: the collapse of the augmented filter into
// an ordinary one once the data identify the diffuse directions, the switch
// to one state column, and the finishing steps that turn the accumulated
// quantities into the concentrated (method 2) or diffuse (methods 0 and 1)
// log likelihood.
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
inline bool bad(double x) { return !std::isfinite(x) || std::fabs(x) >= MATH_MISSING; }

// Writes x into a real scalar output member (left alone when it is not one).
void set_scalar(KavuValue *v, double x)
{
    if (v && !kv_is_function(v) && v->eltype == KV_REAL && !v->view && v->rows * v->cols >= 1) dat(v)[0] = x;
}

void fill_missing(KavuValue *ll)
{
    double *p = dat(ll);
    for (int64_t i = 0; i < ll->rows * ll->cols; ++i) p[i] = MATH_MISSING;
}

// Reshapes v to a real rows x cols value keeping nothing; false with the
// error word on failure.
bool reshape(KavuValue *v, int64_t rows, int64_t cols)
{
    ss_lock();
    const bool failed = kv_value_reshape(v, KV_REAL, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    ss_unlock();
    return !failed;
}

// Replaces filter member j by a new named real column holding the first
// column of its matrix; false with the error word on failure.
bool named_first_column(const char *name, ss_filter *f, int j)
{
    KavuValue *old = f->mem[j];
    const int64_t rows = old->rows, cols = old->cols;
    ss_lock();
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(rows), 1);
    if (v) {
        for (int64_t i = 0; i < rows; ++i) dat(v)[i] = dat(old)[i * cols];
        v->refcount = 0;
        kv_set_ptr(static_cast<KavuValue **>(f->col->data), j - 1, v);
    }
    ss_unlock();
    if (!v) return false;
    f->mem[j] = v;
    return true;
}

// The diffuse column indexes of member 40 (1-based as stored).
int64_t index_at(const ss_model &mo, int64_t j)
{
    const double x = kbi_real_flat(mo.mem[40], j);
    return x >= -9e18 && x < 9e18 ? static_cast<int64_t>(x) : INT64_MIN;
}

}  // namespace

void ss_gemm(bool ta, bool tb, int64_t r, int64_t c, int64_t n, double alpha, const double *A, int64_t lda,
             const double *B, int64_t ldb, double beta, double *C, int64_t ldc)
{
    if (ta) {
        if (tb) ss_gemm_cols<true, true>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
        else ss_gemm_cols<true, false>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    } else {
        if (tb) ss_gemm_cols<false, true>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
        else ss_gemm_cols<false, false>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    }
}

void ss_lower_inverse(int64_t d, const double *L, double tol, double *Linv)
{
    std::vector<double> I(static_cast<size_t>(d * d), 0.0);
    for (int64_t i = 0; i < d; ++i) I[static_cast<size_t>(i * d + i)] = 1;
    kv_kern_solve_lower(d, d, L, d, I.data(), d, Linv, d, tol);
}

int ss_plain_filter(ss_model *mo, ss_filter *f)
{
    static const struct {
        int j;
        const char *name;
    } cols[] = {{16, "__kf.zt1"}, {15, "__kf.zt"}, {14, "__kf.yt"}, {13, "__kf.vt"}, {17, "__kf.et"}};
    for (const auto &c : cols)
        if (f->mem[c.j]->cols > 1 && !named_first_column(c.name, f, c.j)) return 1;
    const double t = dat(f->mem[2])[0];
    set_scalar(mo->mem[53], t);
    mo->coll_obs = static_cast<int64_t>(t);
    if (mo->ps > 0) {
        KavuValue **dA = static_cast<KavuValue **>(mo->mem[37]->data);
        for (int64_t i = 0; i < mo->ps && i < mo->np; ++i) {
            KavuValue *v = dA[i];
            if (v->cols == 1) continue;
            std::vector<double> first(static_cast<size_t>(v->rows));
            for (int64_t r = 0; r < v->rows; ++r) first[static_cast<size_t>(r)] = dat(v)[r * v->cols];
            if (!reshape(v, v->rows, 1)) return 1;
            std::copy(first.begin(), first.end(), dat(v));
        }
    }
    dat(f->mem[1])[0] = 0;
    f->I = 1;
    return 0;
}

int ss_collapse(ss_model *mo, ss_filter *f, ss_work *w)
{
    const int64_t I = f->I, m = mo->m, d = mo->d;
    const double t = dat(f->mem[2])[0];
    if (I <= 1 || t < static_cast<double>(d)) return 1;
    if (d <= 0) return ss_plain_filter(mo, f);
    std::vector<int64_t> c(static_cast<size_t>(d));
    for (int64_t j = 0; j < d; ++j) {
        c[static_cast<size_t>(j)] = index_at(*mo, j) - 1;
        // A column outside the augmented state cannot be a diffuse one.
        if (c[static_cast<size_t>(j)] < 0 || c[static_cast<size_t>(j)] >= I) return 1;
    }
    std::vector<double> s(static_cast<size_t>(d)), L(static_cast<size_t>(d * d)), wv(static_cast<size_t>(d));
    for (int64_t i = 0; i < d; ++i) {
        s[static_cast<size_t>(i)] = w->Q[static_cast<size_t>(c[static_cast<size_t>(i)] * I)];
        for (int64_t j = 0; j < d; ++j)
            L[static_cast<size_t>(i * d + j)] =
                w->Q[static_cast<size_t>(c[static_cast<size_t>(i)] * I + c[static_cast<size_t>(j)])];
    }
    const int64_t rS = kv_chol_rank(d, L.data(), d, -1);
    if (rS == 0 || (rS < d && mo->ps == 0)) return 1;
    kv_kern_solve_lower(d, 1, L.data(), d, s.data(), 1, wv.data(), 1, mo->tol);
    // Without the diffuse structures members 15 and 33 are the caller's own
    // values: they must be values that can be resized.
    for (int j : {15, 33}) {
        const KavuValue *v = mo->mem[j];
        if (!v || kv_is_function(v) || v->view) {
            if (!ss_lock_used) kv_vm.error_word = !v || kv_is_function(v) ? 3102 : 3103;
            return 1;
        }
    }
    if (!reshape(mo->mem[15], d, 1) || !reshape(mo->mem[33], d, d)) return 1;
    std::copy(wv.begin(), wv.end(), dat(mo->mem[15]));
    std::copy(L.begin(), L.end(), dat(mo->mem[33]));
    if (mo->method <= 2 && mo->alt == 0) {
        const double *an = dat(f->mem[16]);
        // B = L^-1 A_d' (d x m).
        std::vector<double> B(static_cast<size_t>(d * m));
        for (int64_t j = 0; j < d; ++j)
            for (int64_t i = 0; i < m; ++i) B[static_cast<size_t>(j * m + i)] = an[i * I + c[static_cast<size_t>(j)]];
        kv_kern_solve_lower(d, m, L.data(), d, B.data(), m, B.data(), m, mo->tol);
        if (mo->ps > 0) ss_collapse_derivs(*mo, *f, L.data(), s.data(), w);
        // [P^1/2' ; B] by QR: R'R = P + A_d S^-1 A_d'.
        const int64_t rows = m + d;
        double *A = w->qr.a.data();
        const double *P12 = dat(f->mem[5]);
        for (int64_t j = 0; j < m; ++j) {
            for (int64_t i = 0; i < m; ++i) A[j * rows + i] = P12[j * m + i];
            for (int64_t i = 0; i < d; ++i) A[j * rows + m + i] = B[static_cast<size_t>(i * m + j)];
        }
        if (ss_qr_upper(w, rows, m)) return 1;
        double *P5 = dat(f->mem[5]);
        // Member 5 := R' (lower triangular), member 12 := R'R.
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < m; ++j) P5[i * m + j] = j <= i ? A[i * rows + j] : 0.0;
        kv_kern_outer_strided(m, m, P5, m, dat(f->mem[12]), m);
        // The collapsed state a0 - B'w replaces member 16.
        std::vector<double> a(static_cast<size_t>(m));
        for (int64_t i = 0; i < m; ++i) {
            double x = an[i * I];
            for (int64_t j = 0; j < d; ++j) x -= B[static_cast<size_t>(j * m + i)] * wv[static_cast<size_t>(j)];
            a[static_cast<size_t>(i)] = x;
        }
        if (!named_first_column("__kf.zt1", f, 16)) return 1;
        std::copy(a.begin(), a.end(), dat(f->mem[16]));
    }
    if (ss_plain_filter(mo, f)) return 1;
    double *cv = dat(mo->mem[40]);
    for (int64_t j = 0; j < d; ++j) cv[j] -= 1;
    return 0;
}

namespace {

// Members 15 and 33 as the finishing steps (and their scores) read them:
// w (d values) and L (d x d). After a collapse they hold exactly that; a
// run that ended without one leaves the copies of the template of member
// 36, of whatever shape, and a member that is not a real value of the
// collapse's shape then counts as zeros (no diffuse information), so
// nothing is read past what it holds.
void collapse_results(const ss_model &mo, ss_work *w)
{
    const int64_t d = std::max<int64_t>(mo.d, 0);
    w->cw.assign(static_cast<size_t>(d), 0.0);
    w->cL.assign(static_cast<size_t>(d * d), 0.0);
    const auto real = [](const KavuValue *v) { return v && !kv_is_function(v) && v->eltype == KV_REAL; };
    const KavuValue *wv = mo.mem[15], *Lv = mo.mem[33];
    if (real(wv) && wv->rows * wv->cols == d)
        for (int64_t i = 0; i < d; ++i) w->cw[static_cast<size_t>(i)] = kbi_real_flat(wv, i);
    if (real(Lv) && Lv->rows == d && Lv->cols == d)
        for (int64_t i = 0; i < d; ++i)
            for (int64_t j = 0; j < d; ++j) w->cL[static_cast<size_t>(i * d + j)] = kbi_real_at(Lv, i, j);
}

int finish_concentrated(ss_model *mo, KavuValue *ll, int64_t ps, KavuValue *sc, ss_work *w)
{
    set_scalar(mo->mem[55], w->mss);
    set_scalar(mo->mem[54], MATH_MISSING);
    const int64_t d = std::max<int64_t>(mo->d, 0);
    const double N = static_cast<double>(mo->k * mo->n - d);
    double qs = 0;
    for (const double x : w->cw) qs += x * x;
    const double sigma2 = (w->mss - qs) / N;
    double *llp = dat(ll);
    if (bad(sigma2)) {
        llp[0] = MATH_MISSING;
        return 1;
    }
    set_scalar(mo->mem[54], sigma2);
    double v = llp[0];
    if (sigma2 <= 0) v = MATH_MISSING;
    else v -= 0.5 * (static_cast<double>(mo->n) * mo->c0 + N * std::log(sigma2) + N);
    if (d > 0 && !bad(v)) {
        const double sl = kv_sum_log_diag(d, w->cL.data(), d);
        v = kbi_missing(sl) ? MATH_MISSING : v - sl;
    }
    if (bad(v)) {
        llp[0] = MATH_MISSING;
        return 1;
    }
    llp[0] = v;
    if (ps > 0 && sc) ss_scores_finish_concentrated(*mo, ps, sigma2, dat(sc), *w);
    return 0;
}

// Places the d x d S at the state positions of member 40 in the m x m E;
// false when an index lies outside 1..m.
bool embed_sym(const ss_model &mo, int64_t d, const double *S, double *E)
{
    const int64_t m = mo.m;
    std::fill(E, E + m * m, 0.0);
    for (int64_t i = 0; i < d; ++i) {
        const int64_t ci = index_at(mo, i);
        if (ci < 1 || ci > m) return false;
        for (int64_t j = 0; j < d; ++j) {
            const int64_t cj = index_at(mo, j);
            if (cj < 1 || cj > m) return false;
            E[(ci - 1) * m + cj - 1] = S[i * d + j];
        }
    }
    return true;
}

int finish_diffuse(ss_model *mo, KavuValue *ll, int64_t ps, KavuValue *sc, ss_work *w)
{
    const int64_t d = mo->d, m = mo->m, n = mo->n;
    if (d < 1) return 1;
    const double *L = w->cL.data();
    double delta;
    if (mo->method == 1 && mo->alt != 0) {
        std::vector<double> S(static_cast<size_t>(d * d)), E(static_cast<size_t>(m * m)),
            Qm(static_cast<size_t>(m * m)), R(static_cast<size_t>(m * m)), Y(static_cast<size_t>(m * m));
        ss_gemm(false, true, d, d, d, 1, L, d, L, d, 0, S.data(), d);
        if (!embed_sym(*mo, d, S.data(), E.data())) {
            fill_missing(ll);
            return 1;
        }
        const KavuValue *Phi = mo->mem[50];
        if (!Phi || kv_is_function(Phi) || Phi->eltype != KV_REAL || Phi->view || Phi->rows != m || Phi->cols != m) {
            fill_missing(ll);
            kv_vm.error_word = 3200;
            return 1;
        }
        ss_gemm(false, false, m, m, m, 1, dat(const_cast<KavuValue *>(Phi)), m, E.data(), m, 0, Qm.data(), m);
        for (int64_t i = 0; i < m; ++i) Qm[static_cast<size_t>(i * m + i)] += 1;
        double *A = w->qr.a.data();
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < m; ++j) A[j * m + i] = Qm[static_cast<size_t>(i * m + j)];
        if (ss_qr_upper(w, m, m)) {
            fill_missing(ll);
            return 1;
        }
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < m; ++j) R[static_cast<size_t>(i * m + j)] = j >= i ? A[j * m + i] : 0.0;
        // (I + Phi E)^-1 = R^-1 R^-T (I + Phi E)': a forward solve with R'
        // and a backward solve with R.
        std::vector<double> Rt(static_cast<size_t>(m * m)), QmT(static_cast<size_t>(m * m));
        kv_transpose_copy(m, m, R.data(), m, Rt.data(), m);
        kv_transpose_copy(m, m, Qm.data(), m, QmT.data(), m);
        kv_kern_solve_lower(m, m, Rt.data(), m, QmT.data(), m, Y.data(), m, mo->tol);
        kv_backsolve_upper(m, m, R.data(), m, Y.data(), m, w->finv.data(), m, mo->tol);
        const double sl = kv_sum_log_diag(m, R.data(), m);
        delta = kbi_missing(sl) ? MATH_MISSING : -0.5 * sl;
    } else {
        const double sl = kv_sum_log_diag(d, L, d);
        delta = kbi_missing(sl) ? MATH_MISSING : -sl;
    }
    if (bad(delta)) {
        fill_missing(ll);
        return 1;
    }
    double qs = 0;
    for (const double x : w->cw)
        if (x != 0) qs += x * x;
    double *llp = dat(ll);
    const double add = (0.5 * qs + delta) / static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i) llp[i] += add;
    if (ps > 0 && sc && ss_scores_finish_diffuse(*mo, ps, dat(sc), sc->cols, *w)) {
        fill_missing(ll);
        return 1;
    }
    return 0;
}

}  // namespace

int ss_finish(ss_model *mo, KavuValue *ll, int64_t ps, KavuValue *sc, ss_work *w)
{
    try {
        collapse_results(*mo, w);
    } catch (...) {
        kv_vm.error_word = 3900;
        return 1;
    }
    return mo->method == 2 ? finish_concentrated(mo, ll, ps, sc, w) : finish_diffuse(mo, ll, ps, sc, w);
}
