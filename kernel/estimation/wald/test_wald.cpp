// The Wald test: see the header.
#include "kernel/estimation/wald/test_wald.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr double MISSING = 8.98846567431158e307;

using row_routine = int (*)(double *, int, int64_t, int64_t, const matrix_handle *, const matrix_handle *, double *,
                            const uint8_t *, int, int);

// Row of element e of a lower triangle numbered row by row.
int64_t triangle_row(int64_t e)
{
    // Row i starts at element i(i+1)/2, and the formula inverts that. For e = 4 it gives (sqrt(33)
    // - 1) / 2 = 2.37, so row 2, which holds elements 3 to 5. The loops correct a result that
    // rounding put a row too high or too low.
    int64_t i = (int64_t)((std::sqrt(8.0 * (double)e + 1.0) - 1.0) / 2.0);
    while (i * (i + 1) / 2 > e) --i;
    while ((i + 1) * (i + 2) / 2 <= e) ++i;
    return i;
}

// The shared row loop; v_lj reads V[l][j].
template <class VReader>
int rvr_rows(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr, VReader v_lj, double *w,
             const uint8_t *keep, int k)
{
    // Computes elements first to end - 1 of the lower triangle of R V R'. For each row i it forms
    // w = V R_i' and then A[i][j] = R_j w. Elements are numbered as in a packed triangle, but A is
    // written as a square with matsize entries per row.
    if (first < 0 || end < 1) return 9000;
    const int64_t stride = ksettings.matsize;
    const int64_t rcols = Rr->cols;
    const double *R = Rr->data;
    const int64_t o = triangle_row(first), u = triangle_row(end - 1);
    for (int64_t i = o; i <= u; ++i) {
        // Pieces other than 0 only read the break flag and leave with 0. Piece 0 polls and returns
        // the code, and test_rvr polls again after the loop.
        if (thread != 0 && interp.break_flag) return 0;
        const double *Ri = R + i * rcols;
        for (int l = 0; l < k; ++l) {
            double s = 0;
            // A coefficient that is not kept gives w[l] = 0 and is also left out of the sums, as
            // if its row and column of V were zero.
            if (keep[l])
                for (int j = 0; j < k; ++j) {
                    if (keep[j]) s += v_lj(l, j) * Ri[j];
                    if (thread == 0) {
                        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
                    }
                }
            w[l] = s;
        }
        // The first and last rows may be partial. For first = 2 and end = 5 the rows are 1 and 2:
        // row 1 starts at column 2 - 1 = 1, row 2 ends at column 4 - 3 = 1, giving (1,1), (2,0)
        // and (2,1).
        const int64_t j0 = i == o ? first - o * (o + 1) / 2 : 0;
        const int64_t j1 = i == u ? end - 1 - u * (u + 1) / 2 : i;
        for (int64_t j = j0; j <= j1; ++j) {
            const double *Rj = R + j * rcols;
            double s = 0;
            for (int l = 0; l < k; ++l) s += Rj[l] * w[l];
            A[i * stride + j] = s;
        }
    }
    return 0;
}

// What the pieces of a parallel run share. The pointers are borrowed from test_rvr; work and rc
// have one entry per piece, so no two pieces write to the same place.
struct rvr_job {
    double *A;
    const matrix_handle *Rr, *V;
    const uint8_t *keep;
    int m, k;
    row_routine rows;
    std::vector<std::vector<double>> work;
    std::vector<int> rc;
};

void rvr_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    rvr_job *j = static_cast<rvr_job *>(data);
    // The piece number is passed as the thread argument, which makes piece 0 the one that polls
    // for a break.
    j->rc[(size_t)piece] = j->rows(j->A, piece, lo, hi, j->Rr, j->V, j->work[(size_t)piece].data(), j->keep, j->m, j->k);
}

// df_r of the results' e(df_r), to the nearest integer and clamped; -1
// when missing.
int64_t e_df_r()
{
    // A negative result makes test_wald_run use the chi-squared form instead of F, so the -1 for a
    // missing value selects that form.
    if (eret_lookup("df_r") != RESULT_NUMERIC) return -1;
    const double x = result_found_value();
    if (double_is_missing(x)) return -1;
    // Halves round up: 12.5 becomes 13.
    const double r = std::floor(x + 0.5);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483647.0) return -2147483647;
    return (int64_t)r;
}

// Writes a value to a numbered legacy slot, to a named r() scalar, or to both. Slot 0 or a null
// name skips that half.
void post(int slot, const char *name, double value)
{
    if (slot) legacy_result_set(slot, value);
    if (name) ret_set_scalar(name, value, RESULT_VISIBLE);
}

std::string number(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }

}  // namespace

int test_rvr_rows_full(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                       const matrix_handle *V, double *work, const uint8_t *keep, int, int k)
{
    const double *d = V->data;
    const int64_t c = V->cols;
    return rvr_rows(A, thread, first, end, Rr, [&](int l, int j) { return d[l * c + j]; }, work, keep, k);
}

int test_rvr_rows_packed(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                         const matrix_handle *V, double *work, const uint8_t *keep, int, int k)
{
    const double *d = V->data;
    // Only the lower triangle is stored, so the larger index is taken as the row. V[1][2] is read
    // as r = 2, c = 1, at position 3 + 1 = 4.
    auto at = [&](int l, int j) {
        const int64_t r = l > j ? l : j, c = l > j ? j : l;
        return d[r * (r + 1) / 2 + c];
    };
    return rvr_rows(A, thread, first, end, Rr, at, work, keep, k);
}

int test_rvr_rows_sparse(double *A, int thread, int64_t first, int64_t end, const matrix_handle *Rr,
                         const matrix_handle *V, double *work, const uint8_t *keep, int, int k)
{
    return rvr_rows(A, thread, first, end, Rr, [&](int l, int j) { return mat_el(V, l, j); }, work, keep, k);
}

// Fills the leading m by m block of A with R V R', choosing the reader of V by its storage. Other
// storage kinds, or an Rr that is not full, give 9000.
int test_rvr(double *A, const matrix_handle *Rr, const matrix_handle *V, const uint8_t *keep, int m, int k)
{
    row_routine rows = V->storage == MAT_FULL        ? test_rvr_rows_full
                       : V->storage == MAT_SYMMETRIC ? test_rvr_rows_packed
                       : V->storage == MAT_SPARSE    ? test_rvr_rows_sparse
                                                     : nullptr;
    if (!rows || Rr->storage != MAT_FULL) return 9000;
    // The work is divided by elements, not rows, because later rows of the triangle are longer and
    // equal numbers of rows would be unequal work.
    const int64_t n = (int64_t)m * (m + 1) / 2;
    const int64_t stride = ksettings.matsize;
    int rc = 0;
    if (n > 0) {
        bool parallel = false;
        int32_t chunk = (int32_t)n;
        if (par_processors() > 1) par_partition32((int32_t)n, (int32_t)par_thresholds.MIN_SVY, &chunk, &parallel);
        if (parallel && par.threads > 1) {
            const int32_t threads = par.threads;
            // Rounded up so that a short last piece is counted: n = 10 with chunks of 4 makes 3
            // pieces.
            const int64_t pieces = (n + chunk - 1) / chunk;
            rvr_job job{A, Rr, V, keep, m, k, rows, {}, {}};
            try {
                job.work.assign((size_t)pieces, std::vector<double>((size_t)k + 1, 0.0));
                job.rc.assign((size_t)pieces, 0);
            } catch (...) {
                return err_report(909);
            }
            par_for_chunks(n, chunk, threads, rvr_piece, &job);
            for (int r : job.rc)
                if (r) return r;
            // Pieces stopped by a break returned 0, so this poll is needed to keep a partly filled
            // A from being used.
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        } else {
            std::vector<double> w((size_t)k + 1, 0.0);
            rc = rows(A, 0, 0, n, Rr, V, w.data(), keep, m, k);
            if (rc) return rc;
        }
    }
    // Only the lower triangle was computed; the copy makes A symmetric for the sweep and for the
    // saved matrix.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < i; ++j) A[(int64_t)j * stride + i] = A[(int64_t)i * stride + j];
    return 0;
}

// Decides which coefficients take part. Without minimum all do. With it, the covariance matrix is
// swept with the columns unused by any constraint as the pivot list, and a coefficient whose
// diagonal is then zero is left out. A is scratch space here, so this must run before test_rvr
// fills it.
int test_keep_mask(uint8_t *keep, int minimum, const matrix_handle *Rr, double *A, int32_t *pivots, int m, int k)
{
    for (int j = 0; j < k; ++j) keep[j] = 1;
    if (!minimum) return 0;
    int np = 0;
    for (int j = 0; j < k; ++j) {
        bool zero = true;
        // Only the k coefficient columns are examined; the right side does not make a column count
        // as used.
        for (int i = 0; i < m && zero; ++i) zero = Rr->data[(int64_t)i * Rr->cols + j] == 0;
        if (zero) pivots[np++] = j;
    }
    // The list ends with -1. All k columns may be listed, so pivots needs room for k + 1 entries.
    pivots[np] = -1;
    if (mat_copy_out("VCE", A, ksettings.matsize)) return err_report(908);
    if (int rc = mat_invsym_sweep(A, 0, k - 1, pivots, -1)) return rc;
    for (int j = 0; j < k; ++j) keep[j] = A[(int64_t)j * ksettings.matsize + j] != 0;
    return 0;
}

// Computes the statistic (r - Rb)' (R V R')^-1 (r - Rb), shows it and posts it to r(). The class
// of the results decides the number of coefficients, the variance scale and whether the form is F
// or chi-squared. The caller's buffers are sized by matsize, so the sizes are checked before they
// are filled.
int test_wald_run(int minimum, const char *matvlc, double *A, double *v, double *b, int32_t *pivots, uint8_t *keep)
{
    const int cls = _check_eclass();
    if (cls < 1 || cls > 11 || cls == 5) return err_report(301);
    const char *record = cls == 1 || cls == 2 || cls == 8 || cls == 10 ? "regress"
                         : cls == 3 || cls == 4                      ? "probit"
                         : cls == 6 || cls == 7                      ? "gamma"
                         : cls == 9                                  ? "manova"
                                                                     : "zmanova";
    int32_t k = 0;
    // The record of the class must be there: results that claim a class
    // without it have nothing to test.
    if (!nobj_find(record, MAT_CLASS_EST, &k)) return err_report(301);
    int64_t df_r = -1;
    // Scale of the covariance matrix: V times d is the covariance of the coefficients. It stays 1
    // unless a residual variance is read below.
    double d = 1;
    if (std::strcmp(record, "regress") == 0) {
        if (!reg_residual_df(&df_r)) return err_report(301);
        if (cls != 8 && !reg_residual_variance(&d)) return err_report(301);
    } else {
        df_r = e_df_r();
    }
    if (cls == 9 || cls == 11) {
        if (eret_lookup("k_eq") != RESULT_NUMERIC || double_is_missing(result_found_value())) return err_report(301);
        // For these classes the record's count is per equation: 4 with k_eq = 3 gives k = 12.
        k *= (int32_t)result_found_value();
    }
    const int ms = ksettings.matsize;
    if (k < 0 || k > ms) return err_report(908);
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle bh, Rr, V;
    if (!mat_lookup("_b", &bh) || bh.storage != MAT_FULL || (int64_t)bh.rows * bh.cols > ms || mat_copy_full("_b", b))
        return err_report(908);
    if (!mat_lookup("Rr", &Rr) || !mat_lookup("VCE", &V)) return err_report(301);
    const int m = Rr.rows;
    if (m > ms) return err_report(908);
    // Rr has one more column than there are coefficients, its right side. V may be larger than k,
    // since only its leading part is read.
    if (Rr.cols != k + 1 || V.rows < k || V.cols < k) return err_report(503);

    if (int rc = test_keep_mask(keep, minimum, &Rr, A, pivots, m, k)) return rc;
    for (int i = 0; i < m; ++i) {
        const double *R = Rr.data + (int64_t)i * Rr.cols;
        double s = 0;
        for (int j = 0; j < k; ++j) s += R[j] * b[j];
        // This is r - Rb; the sign does not matter in a quadratic form.
        v[i] = R[k] - s;
    }
    if (int rc = test_rvr(A, &Rr, &V, keep, m, k)) return rc;

    // Saved now because the sweep below replaces A by its inverse. The scale d is applied so that
    // the caller gets the full covariance of the constraints.
    if (matvlc && matvlc[0]) {
        matrix_handle h;
        if (int rc = mat_create_global(&h, matvlc, MAT_FULL, m, m)) return rc;
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) h.data[(int64_t)i * m + j] = d == 1 ? A[(int64_t)i * ms + j] : d * A[(int64_t)i * ms + j];
        matst.matrix_class = MAT_CLASS_EST;
    }

    const int32_t none[1] = {-1};
    if (m > 0)
        if (int rc = mat_invsym_sweep(A, 0, m - 1, none, -1)) return rc;
    // A zero diagonal after the sweep marks a constraint that depends on the others. It is
    // reported and not counted in q. If the second of three is dropped, r(dropped_1) is 2, r(drop)
    // is 1 and q is 2.
    int q = 0, dropped = 0;
    char text[64];
    for (int i = 0; i < m; ++i) {
        if (A[(int64_t)i * ms + i] == 0) {
            std::snprintf(text, sizeof text, "       Constraint %d dropped\n", i + 1);
            disp_text_at(LEVEL_TEXT, text);
            std::snprintf(text, sizeof text, "dropped_%d", ++dropped);
            ret_set_scalar(text, i + 1, RESULT_VISIBLE);
        } else {
            ++q;
        }
    }
    ret_set_scalar("drop", dropped ? 1 : 0, RESULT_VISIBLE);
    // With no constraint left there is nothing to test: df is 0, the statistic and p are missing,
    // and nothing more is displayed.
    if (q == 0) {
        post(3, "df", 0);
        if (df_r >= 0) {
            post(5, "df_r", (double)df_r);
            post(0, "F", MISSING);
        } else {
            post(0, "chi2", MISSING);
        }
        post(0, "p", MISSING);
        return 0;
    }
    // Uses the symmetry of the inverse: each element right of the diagonal counts twice and the
    // lower half is not read. For m = 2 this is v0*v0*a00 + 2*v0*v1*a01 + v1*v1*a11.
    double W = 0;
    for (int i = 0; i < m; ++i) {
        double cross = 0;
        for (int j = i + 1; j < m; ++j) cross += v[j] * A[(int64_t)i * ms + j];
        W += v[i] * v[i] * A[(int64_t)i * ms + i] + 2 * v[i] * cross;
    }
    // The F form divides by both q and d: W = 12, q = 3, d = 2 gives 2. If the residual variance
    // is zero, the guard avoids the division and the result is missing.
    double s = q * d > 0 ? W / (q * d) : MISSING;
    double p;
    disp_text_at(LEVEL_TEXT, "\n");
    if (df_r < 0) {
        // The chi-squared statistic is not divided by its degrees of freedom, so the division by q
        // is undone. A missing value must not be multiplied.
        if (!double_is_missing(s)) s *= q;
        std::snprintf(text, sizeof text, "           chi2(%3d) =", q);
        disp_text_at(LEVEL_TEXT, text);
        disp_text_at(LEVEL_RESULT, number("%8.2f", s) + "\n");
        p = double_is_missing(s) ? MISSING : bif_chi2tail(s, q);
        disp_text_at(LEVEL_TEXT, "         Prob > chi2 =");
    } else {
        std::snprintf(text, sizeof text, "       F(%3d,%6ld) =", q, (long)df_r);
        disp_text_at(LEVEL_TEXT, text);
        disp_text_at(LEVEL_RESULT, number("%8.2f", s) + "\n");
        p = double_is_missing(s) ? MISSING : bif_Ftail(s, q, (double)df_r);
        disp_text_at(LEVEL_TEXT, "            Prob > F =");
    }
    disp_text_at(LEVEL_RESULT, number("%10.4f", p) + "\n");
    if (df_r < 0) {
        post(0, "chi2", s);
    } else {
        post(5, "df_r", (double)df_r);
        post(0, "F", s);
    }
    post(3, "df", q);
    post(0, "p", p);
    // Legacy slot 6 receives the statistic in either form, F or chi-squared.
    post(6, nullptr, s);
    disp_text_at(LEVEL_TEXT, "\n");
    return 0;
}

// Allocates the work space for test_wald_run by the matsize setting, because m and k are not known
// until the results are read. A alone takes matsize squared doubles, 1.28 million bytes at 400.
// Failure to allocate gives 909 before anything is posted.
int test_wald(int minimum, const char *matvlc)
{
    const int ms = ksettings.matsize;
    std::vector<double> A, v, b;
    std::vector<int32_t> pivots;
    std::vector<uint8_t> keep;
    try {
        A.assign((size_t)ms * (size_t)ms, 0.0);
        v.assign((size_t)ms + 1, 0.0);
        b.assign((size_t)ms + 1, 0.0);
        pivots.assign((size_t)ms + 1, -1);
        keep.assign((size_t)ms + 1, 0);
    } catch (...) {
        return err_report(909);
    }
    return test_wald_run(minimum, matvlc, A.data(), v.data(), b.data(), pivots.data(), keep.data());
}
