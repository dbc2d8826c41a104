// Hypothesis and error matrices of the multivariate tests.
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/estimation/manova/manova_par.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/estimation/manova/manova_factor.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double EIG_POSITIVE = 1e-10;
constexpr double EIG_LARGEST = 1e13;

// A matrix of another class: its handle, the current class kept.
void lookup_in(const char *name, int cls, matrix_handle *h)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = cls;
    mat_lookup(name, h);
    matst.matrix_class = saved;
}

bool copy_out_in(const char *name, int cls, double *dst, int64_t lda)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = cls;
    const bool bad = mat_copy_out(name, dst, lda);
    matst.matrix_class = saved;
    return bad;
}

// Copies the estimation-class matrix `from` into class cls as `to` with
// its rows and columns named by labels (when their count is its order).
int store_result(const char *from, const char *to, int cls, int32_t order, const std::vector<std::string> &labels)
{
    // A matrix already built under its own name in the estimation class
    // stays where it is.
    if (!(cls == MAT_CLASS_EST && std::strcmp(from, to) == 0))
        if (!nobj_copy(to, cls, from, MAT_CLASS_EST, 0)) return 950;
    if ((int32_t)labels.size() != order) return 0;
    for (int which = 1; which >= 0; --which) {
        ms_stripe *ms = ms_create_for_matrix(to, cls, which, order);
        if (!ms) return 950;
        for (const std::string &l : labels)
            if (ms_append(ms, nullptr, 0, "", l.c_str())) return 950;
    }
    matst.matrix_class = MAT_CLASS_EST;
    return 0;
}

// The number of leading values above the positive threshold.
int32_t leading_positive(const double *v, int32_t n)
{
    int32_t c = 0;
    while (c < n && v[c] > EIG_POSITIVE) ++c;
    return c;
}

} // namespace

namespace {

// Per-thread work rows of `len` doubles: slot 0 is the caller's row, the
// others are made here (none when memory fails: the loop then runs on the
// caller's thread alone).
struct work_rows {
    std::vector<std::vector<double>> rows;
    double *first;
    bool ok = true;
    work_rows(double *w, int32_t len) : first(w)
    {
        const int32_t slots = 2 * manova_par_slots() + 1;
        try {
            rows.resize((size_t)slots);
            for (int32_t i = 1; i < slots; ++i) rows[(size_t)i].assign((size_t)(len > 0 ? len : 1), 0.0);
        } catch (...) {
            ok = false;
        }
    }
    double *at(int32_t slot) { return slot == 0 ? first : rows[(size_t)slot].data(); }
};

// The threshold of the build products, or a size no loop reaches when the
// work rows could not be had.
int64_t extra_threshold(const work_rows &w) { return w.ok ? par_thresholds.MIN_MANOEXTRABLD : INT32_MAX; }

}  // namespace

void manova_lxl_product(const matrix_handle *Z, const double *L, int64_t lda, const matrix_handle *X, int32_t r,
                        int32_t k, double *w)
{
    work_rows rows(w, k);
    // X read row by row: its own rows when full, else a full copy (the
    // element reader otherwise); the sums are the same either way.
    std::vector<double> copy;
    const double *Xd = X->storage == MAT_FULL ? X->data : nullptr;
    if (!Xd && X->storage == MAT_SYMMETRIC) {
        try {
            copy.resize((size_t)k * (size_t)k);
            for (int32_t j = 0; j < k; ++j)
                for (int32_t m = 0; m < k; ++m) copy[(size_t)j * k + m] = mat_el(X, j, m);
            Xd = copy.data();
        } catch (...) {
            Xd = nullptr;
        }
    }
    const int64_t ldx = X->storage == MAT_FULL ? X->cols : k;
    manova_par_rows(r, extra_threshold(rows), true, [&](int32_t lo, int32_t hi, int32_t slot) {
        double *wr = rows.at(slot);
        for (int32_t i = lo; i < hi; ++i) {
            const double *Li = L + (int64_t)i * lda;
            for (int32_t j = 0; j < k; ++j) {
                double s = 0.0;
                if (Xd) {
                    const double *x = Xd + (int64_t)j * ldx;
                    for (int32_t m = 0; m < k; ++m) s += x[m] * Li[m];
                } else {
                    for (int32_t m = 0; m < k; ++m) s += mat_el(X, j, m) * Li[m];
                }
                wr[j] = s;
            }
            for (int32_t j = 0; j <= i; ++j) {
                const double *Lj = L + (int64_t)j * lda;
                double s = 0.0;
                for (int32_t m = 0; m < k; ++m) s += Lj[m] * wr[m];
                mat_put_el(Z, i, j, s);
            }
        }
    });
}

namespace {

// out (n x n, lower triangle) = C S C' where row i of C is row i of M, or
// column i of M when by_columns; S has q columns used, row stride lda.
template <bool by_columns>
void sandwich_product(const matrix_handle *out, const matrix_handle *M, const double *S, int64_t lda, int32_t n,
                      int32_t q, double *w)
{
    auto c = [M](int32_t i, int32_t m) { return by_columns ? mat_el(M, m, i) : mat_el(M, i, m); };
    work_rows rows(w, q);
    manova_par_rows(n, extra_threshold(rows), true, [&](int32_t lo, int32_t hi, int32_t slot) {
        double *wr = rows.at(slot);
        for (int32_t i = lo; i < hi; ++i) {
            for (int32_t j = 0; j < q; ++j) {
                double s = 0.0;
                for (int32_t m = 0; m < q; ++m) s += c(i, m) * S[(int64_t)m * lda + j];
                wr[j] = s;
            }
            for (int32_t j = 0; j <= i; ++j) {
                double s = 0.0;
                for (int32_t m = 0; m < q; ++m) s += c(j, m) * wr[m];
                mat_put_el(out, i, j, s);
            }
        }
    });
}

}  // namespace

void manova_rzr_product(const matrix_handle *H, const matrix_handle *R, const double *S, int64_t lda, int32_t p,
                        int32_t r, double *w)
{
    sandwich_product<true>(H, R, S, lda, p, r, w);
}

void manova_axa_product(const matrix_handle *out, const matrix_handle *A, const double *S, int64_t lda, int32_t g,
                        int32_t p, double *w)
{
    sandwich_product<false>(out, A, S, lda, g, p, w);
}

int manova_sym_transform(const matrix_handle *out, const matrix_handle *A, const matrix_handle *S, int32_t g,
                         int32_t p)
{
    std::vector<double> full, w;
    try {
        full.resize((size_t)p * (size_t)p);
        w.resize((size_t)(p > 0 ? p : 1));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    for (int32_t i = 0; i < p; ++i)
        for (int32_t j = 0; j < p; ++j) full[(size_t)i * p + j] = mat_el(S, i, j);
    manova_axa_product(out, A, full.data(), p, g, p, w.data());
    return 0;
}

namespace {

// Out (r x p) = L B with L in work (row stride lda): plain chunks of rows;
// the interpreter's thread polls for Break and every thread stops at a row
// once it is set.
void lb_product(const matrix_handle *out, const double *L, int64_t lda, const matrix_handle *B, int32_t r, int32_t k,
                int32_t p)
{
    manova_par_rows(r, par_thresholds.MIN_MANOEXTRABLD, false, [&](int32_t lo, int32_t hi, int32_t slot) {
        for (int32_t i = lo; i < hi; ++i) {
            if (slot == 0) win_poll(1000);
            if (interp.break_flag) return;
            for (int32_t c = 0; c < p; ++c) {
                double s = 0.0;
                for (int32_t j = 0; j < k; ++j) s += L[(int64_t)i * lda + j] * mat_el(B, j, c);
                mat_put_el(out, i, c, s);
            }
        }
    });
}

// Hypothesis work of one constraint matrix (Lname, r x k) against the
// fit's B and X: "RB" = L B, "Z" = L X L' and its generalized inverse,
// Hname = (L B)' Z- (L B), and with a transformation "AH" = A H A'.
// *independent receives the number of independent constraints (0: nothing
// else is made). 0, 908, 909, 950 or the Break code.
int hyp_from_constraints(double *work, int32_t ms, const char *Lname, const char *Hname, bool transform, int32_t g,
                         bool note, int32_t *independent)
{
    *independent = 0;
    matrix_handle hL, hB, hX, hA, hRB, hZ, hH, hAH;
    mat_lookup(Lname, &hL);
    lookup_in("B", MAT_CLASS_E, &hB);
    const int32_t r = hL.rows, k = hL.cols, p = hB.cols;
    if (r > ms || k > ms || mat_copy_out(Lname, work, ms)) return err_report(908);
    if (!mat_create(&hRB, "RB", MAT_FULL, r, p) || !mat_create(&hZ, "Z", MAT_SYMMETRIC, r, r) ||
        !mat_create(&hH, Hname, MAT_SYMMETRIC, p, p))
        return 950;
    if (transform && !mat_create(&hAH, "AH", MAT_SYMMETRIC, g, g)) return 950;
    // Creating matrices may move the others: take every handle afresh.
    mat_lookup("RB", &hRB);
    mat_lookup("Z", &hZ);
    mat_lookup(Hname, &hH);
    if (transform) {
        mat_lookup("ytransform", &hA);
        mat_lookup("AH", &hAH);
    }
    lookup_in("xpxinv", MAT_CLASS_E, &hX);
    lookup_in("B", MAT_CLASS_E, &hB);
    if (!hX.payload || hX.rows != k || hX.cols != k) return 9322;
    std::vector<double> w;
    try {
        w.resize((size_t)(k > p ? (k > r ? k : r) : (p > r ? p : r)) + 1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    manova_lxl_product(&hZ, work, ms, &hX, r, k, w.data());
    lb_product(&hRB, work, ms, &hB, r, k, p);
    if (interp.break_flag) return interp.break_flag;
    // The generalized inverse of L X L'; its zero diagonal marks the
    // dependent constraints.
    if (mat_copy_out("Z", work, ms)) return err_report(908);
    if (int rc = mat_invsym_sweep_stride(work, ms, 0, r - 1, nullptr, -1)) return rc;
    int32_t n = 0;
    for (int32_t i = 0; i < r; ++i) {
        if (work[(int64_t)i * ms + i] != 0.0) {
            ++n;
        } else if (note) {
            char line[48];
            std::snprintf(line, sizeof line, " Constraint %d dropped\n", (int)(i + 1));
            disp_text(line);
        }
    }
    if (n == 0) return interp.break_flag;
    manova_rzr_product(&hH, &hRB, work, ms, p, r, w.data());
    if (transform)
        if (int rc = manova_sym_transform(&hAH, &hA, &hH, g, p)) return rc;
    *independent = n;
    return interp.break_flag;
}

// With the error matrix in work (order n), adds H and takes the rank of
// E + H; reloads the error matrix through load and gives the eigenvalues
// of E^-1 H. 0, 506, 909, the eigen codes or the Break code.
template <typename Load>
int eigen_steps(double *work, int32_t ms, const char *hwork, int32_t n, double *eig, int32_t *rank, int code_eigen,
                Load &&load)
{
    matrix_handle hHw;
    mat_lookup(hwork, &hHw);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) work[(int64_t)i * ms + j] += mat_el(&hHw, i, j);
    if (int rc = mat_symeigen_stride(n, work, ms, eig)) return interp.break_flag || rc == 909 ? rc : 9329;
    *rank = leading_positive(eig, n);
    if (int rc = load()) return rc;
    if (int rc = manova_cholesky(work, ms, 0, n - 1)) return rc;
    if (int rc = manova_tri_inverse(work, ms, n)) return rc;
    std::vector<double> diag((size_t)n + 1);
    if (int rc = manova_whiten(work, ms, &hHw, n, diag.data())) return rc;
    if (int rc = mat_symeigen_stride(n, work, ms, eig)) return interp.break_flag || rc == 909 ? rc : code_eigen;
    if (eig[0] > EIG_LARGEST) return err_report(506);
    return 0;
}

// The work-matrix names of a generation: the constraints of the tested
// and of the error terms, and the hypothesis work matrix (null: the
// caller's H name, kept in the estimation class).
struct hyp_names {
    const char *L, *L2, *H;
};
constexpr hyp_names CURRENT{"L", "L2", "H__tmp"};
constexpr hyp_names VERSION10{"mH", "mH2", nullptr};

int hyp_build_as(const hyp_names &nm, double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *count,
                 int32_t *rank, const char *hname, int hcls, bool test, bool note,
                 const std::vector<std::string> &labels)
{
    *nu_h = *count = *rank = 0;
    matrix_handle hA, hL, hB, hE;
    mat_lookup("ytransform", &hA);
    const int32_t g = hA.payload ? hA.rows : 0, f = hA.payload ? hA.cols : 0;
    const bool transform = g >= 1 && f >= 1;
    mat_lookup(nm.L, &hL);
    if (!hL.payload || hL.rows == 0) return interp.break_flag;
    lookup_in("B", MAT_CLASS_E, &hB);
    lookup_in("E", MAT_CLASS_E, &hE);
    const int32_t p = hB.cols;
    if (!hB.payload || !hE.payload || hE.rows != p || hE.cols != p || hB.rows != hL.cols || (transform && f != p))
        return 9322;
    if (p > ms || g > ms) return err_report(908);
    if (transform) {
        matrix_handle hAE;
        if (!mat_create(&hAE, "AE", MAT_SYMMETRIC, g, g)) return 950;
    }
    int32_t independent = 0;
    const char *hbuild = nm.H ? nm.H : hname;
    if (int rc = hyp_from_constraints(work, ms, nm.L, hbuild, transform, g, note, &independent)) return rc;
    if (independent == 0) return interp.break_flag;
    const char *hwork = transform ? "AH" : hbuild;
    const int32_t n = transform ? g : p;
    if (int rc = store_result(hwork, hname, hcls, n, labels)) return rc;
    matst.matrix_class = MAT_CLASS_EST;
    if (!test) {
        *nu_h = independent;
        return interp.break_flag;
    }
    // E, or A E A', into the work array.
    std::vector<double> w((size_t)p + 1);
    auto load_error = [&]() -> int {
        if (copy_out_in("E", MAT_CLASS_E, work, ms)) return err_report(908);
        if (transform) {
            matrix_handle hAE, hAt;
            mat_lookup("AE", &hAE);
            mat_lookup("ytransform", &hAt);
            manova_axa_product(&hAE, &hAt, work, ms, g, p, w.data());
            if (mat_copy_out("AE", work, ms)) return err_report(908);
        }
        return 0;
    };
    if (int rc = load_error()) return rc;
    if (int rc = eigen_steps(work, ms, hwork, n, eig, rank, 9323, load_error)) return rc;
    const int32_t pos = leading_positive(eig, n);
    *count = independent < pos ? independent : pos;
    *nu_h = independent;
    return interp_poll_break(100);
}

int hyp_build_errterm_as(const hyp_names &nm, double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *nu_e,
                         int32_t *count, int32_t *rank, const char *hname, const char *ename, int cls,
                         const std::vector<std::string> &labels)
{
    *nu_h = *nu_e = *count = *rank = 0;
    matrix_handle hA, hL, hL2, hB;
    mat_lookup("ytransform", &hA);
    const int32_t g = hA.payload ? hA.rows : 0, f = hA.payload ? hA.cols : 0;
    const bool transform = g >= 1 && f >= 1;
    mat_lookup(nm.L2, &hL2);
    mat_lookup(nm.L, &hL);
    lookup_in("B", MAT_CLASS_E, &hB);
    const int32_t r2 = hL2.payload ? hL2.rows : 0, k2 = hL2.cols, r = hL.payload ? hL.rows : 0, k = hL.cols;
    const int32_t p = hB.cols;
    if (r == 0) return interp.break_flag;
    if (transform && f != p) return 9330;
    if (r2 < (transform ? g : p)) return err_report(506);
    if (!hB.payload || hB.rows != k2 || k != k2) return 9320;
    if (p > ms || g > ms) return err_report(908);
    const int32_t z2 = p > r2 ? p : r2;
    matrix_handle hm;
    if (transform && (!mat_create(&hm, "AH2", MAT_SYMMETRIC, g, g) || !mat_create(&hm, "AH", MAT_SYMMETRIC, g, g)))
        return 950;
    if (!mat_create(&hm, "R2B", MAT_FULL, r2, p)) return 950;
    if (p < r2 && !transform && !mat_create(&hm, "AH2", MAT_SYMMETRIC, p, p)) return 950;
    if (!mat_create(&hm, "Z2", MAT_SYMMETRIC, z2, z2)) return 950;

    // The error term: Z2 = L2 X L2', R2B = L2 B, E2 = R2B' Z2- R2B.
    matrix_handle hX, hR2B, hZ2, hAH2;
    if (r2 > ms || k2 > ms || mat_copy_out(nm.L2, work, ms)) return err_report(908);
    mat_lookup("R2B", &hR2B);
    mat_lookup("Z2", &hZ2);
    lookup_in("xpxinv", MAT_CLASS_E, &hX);
    lookup_in("B", MAT_CLASS_E, &hB);
    if (!hX.payload || hX.rows != k || hX.cols != k) return 9320;
    std::vector<double> w;
    try {
        w.resize((size_t)(k > z2 ? k : z2) + 1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    manova_lxl_product(&hZ2, work, ms, &hX, r2, k2, w.data());
    lb_product(&hR2B, work, ms, &hB, r2, k2, p);
    if (interp.break_flag) return interp.break_flag;
    if (z2 > ms || mat_copy_out("Z2", work, ms)) return err_report(908);
    if (int rc = mat_invsym_sweep_stride(work, ms, 0, r2 - 1, nullptr, -1)) return rc;
    int32_t ve = 0;
    for (int32_t i = 0; i < r2; ++i)
        if (work[(int64_t)i * ms + i] != 0.0) ++ve;
    if (r2 < 1 || ve == 0) return 506;
    manova_rzr_product(&hZ2, &hR2B, work, ms, p, r2, w.data());
    if (transform) {
        mat_lookup("AH2", &hAH2);
        mat_lookup("ytransform", &hA);
        if (int rc = manova_sym_transform(&hAH2, &hA, &hZ2, g, p)) return rc;
    } else if (r2 > p) {
        mat_lookup("AH2", &hAH2);
        for (int32_t i = 0; i < p; ++i)
            for (int32_t j = 0; j <= i; ++j) mat_put_el(&hAH2, i, j, mat_el(&hZ2, i, j));
    }
    const char *e2 = transform || r2 > p ? "AH2" : "Z2";
    const int32_t n = transform ? g : p;
    if (ename)
        if (int rc = store_result(e2, ename, cls, n, labels)) return rc;
    matst.matrix_class = MAT_CLASS_EST;

    // The tested term.
    int32_t independent = 0;
    const char *hbuild = nm.H ? nm.H : hname;
    if (int rc = hyp_from_constraints(work, ms, nm.L, hbuild, transform, g, false, &independent)) return rc;
    if (independent == 0) return interp.break_flag;
    const char *hwork = transform ? "AH" : hbuild;
    if (int rc = store_result(hwork, hname, cls, n, labels)) return rc;
    matst.matrix_class = MAT_CLASS_EST;

    auto load_error = [&]() -> int {
        if (mat_copy_out(e2, work, ms)) return err_report(908);
        return 0;
    };
    if (int rc = load_error()) return rc;
    if (int rc = eigen_steps(work, ms, hwork, n, eig, rank, 9324, load_error)) return rc;
    const int32_t pos = leading_positive(eig, n);
    *count = independent < pos ? independent : pos;
    *nu_h = independent;
    *nu_e = ve;
    return interp_poll_break(100);
}

} // namespace

int manova_hyp_build(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *count, int32_t *rank,
                     const char *hname, int hcls, bool test, bool note, const std::vector<std::string> &labels)
{
    return hyp_build_as(CURRENT, eig, work, ms, nu_h, count, rank, hname, hcls, test, note, labels);
}

int manova_hyp_build_errterm(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *nu_e, int32_t *count,
                             int32_t *rank, const char *hname, const char *ename, int cls,
                             const std::vector<std::string> &labels)
{
    return hyp_build_errterm_as(CURRENT, eig, work, ms, nu_h, nu_e, count, rank, hname, ename, cls, labels);
}

int manova10_hyp_build(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *count, int32_t *rank,
                       const char *hname, int hcls, bool test, bool note, const std::vector<std::string> &labels)
{
    return hyp_build_as(VERSION10, eig, work, ms, nu_h, count, rank, hname, hcls, test, note, labels);
}

int manova10_hyp_build_errterm(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *nu_e, int32_t *count,
                               int32_t *rank, const char *hname, const char *ename, int cls,
                               const std::vector<std::string> &labels)
{
    return hyp_build_errterm_as(VERSION10, eig, work, ms, nu_h, nu_e, count, rank, hname, ename, cls, labels);
}
