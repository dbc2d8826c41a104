// Inversions, decompositions and the product: see the header.
#include "kernel/matrix/matfn/mat_decomp.h"

#include <cmath>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/chol_kernel.h"
#include "kernel/matrix/matfn/mat_builders.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/mat_operand.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// Computes inverses, a Cholesky factor, a sweep, a correlation matrix and products for matrix
// expressions, working in a caller-supplied buffer whose rows lie matsize doubles apart. Each
// routine resolves and checks its operands, does the arithmetic in the buffer, and stores the
// result under the destination name only once the numbers are ready; inv() instead builds its
// result in a scratch matrix that is then renamed. Row and column names are settled after the
// matrix itself. Several steps depend on whether the destination is also an operand, and the first
// nonzero code ends the routine.
int64_t ms_stride() { return ksettings.matsize; }

// Operand, squareness and (when asked) symmetry.
int common_checks(const char *A, mat_operand *a, bool symmetric)
{
    if (int rc = mat_operand_get(A, a)) return rc;
    // Squareness comes before symmetry, so a rectangular operand gives 503 even when symmetry was
    // asked for, and the symmetry test never meets one.
    if (a->h.rows != a->h.cols) return err_report(503);
    // Symmetric storage answers the question by itself; other storage needs the test on the
    // elements.
    if (symmetric && a->h.storage != MAT_SYMMETRIC && !mat_is_symmetric(a->name.c_str(), a->k.matrix))
        return err_report(505);
    // Callers go on to read elements through a->h, so the refresh comes last, after the symmetry
    // test has looked the matrix up by name.
    mat_operand_refresh(a);
    return 0;
}

// The missing-value test (the lower triangle, or every element), then the
// Break flag.
int missing_test(const mat_operand &a, bool lower, const char *fn)
{
    // Symmetric storage has each off-diagonal pair once, so the lower triangle covers it: 6 tests
    // instead of 9 for a 3 x 3 matrix.
    const bool tri = lower || a.h.storage == MAT_SYMMETRIC;
    for (int32_t i = 0; i < a.h.rows; ++i) {
        const int32_t jend = tri ? i + 1 : a.h.cols;
        for (int32_t j = 0; j < jend; ++j)
            if (mat_is_missing(mat_el(&a.h, i, j))) return err_report_with_prefix(fn, 504, true);
    }
    // Zero when no Break is pending; otherwise the flag becomes the return code, and the caller
    // stops before the costly part.
    return interp.break_flag;
}

// The same test on the expanded copy in the work buffer.
int missing_test_work(const double *w, int64_t ms, int32_t n, bool lower, const char *fn)
{
    // Row i starts at w + i * ms, not i * n: the buffer keeps its rows matsize apart whatever the
    // size of the operand.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t jend = lower ? i + 1 : n;
        for (int32_t j = 0; j < jend; ++j)
            if (mat_is_missing(w[i * ms + j])) return err_report_with_prefix(fn, 504, true);
    }
    return interp.break_flag;
}

// The stored-in-full data of an operand, or a full copy of it.
const double *full_data(const mat_operand &a, std::vector<double> *copy)
{
    // Full storage hands out the operand's own memory, so the pointer is good only while that
    // matrix stays in place. Otherwise it leads into *copy, which must outlive the use. Either way
    // the row stride is a.h.cols.
    if (a.h.storage == MAT_FULL) return a.h.data;
    copy->resize(static_cast<size_t>(a.h.rows) * static_cast<size_t>(a.h.cols));
    for (int32_t i = 0; i < a.h.rows; ++i)
        for (int32_t j = 0; j < a.h.cols; ++j) (*copy)[static_cast<size_t>(i) * a.h.cols + j] = mat_el(&a.h, i, j);
    return copy->data();
}

// A square symmetric operand expanded into the work buffer, its lower
// triangle tested for missing values (invsym(), corr()).
int expand_symmetric(const char *A, mat_operand *a, double *work, const char *fn)
{
    if (int rc = common_checks(A, a, true)) return rc;
    const int64_t ms = ms_stride();
    // The size test has to precede the copy: work holds matsize rows of matsize doubles, and a
    // larger operand would run past its end.
    if (a->h.rows > ms) return err_report(908);
    mat_copy_out(a->name.c_str(), work, ms);
    // Symmetry is established by now, so a missing value above the diagonal has its twin below it.
    return missing_test_work(work, ms, a->h.rows, true, fn);
}

// The arguments of one product, shared read-only by the chunks of a parallel run. C, A and B are
// row-major with their own strides; n is the inner dimension and cb the number of columns of B.
struct mul_job {
    double *C;
    int64_t ldc;
    const double *A;
    int64_t lda;
    const double *B;
    int64_t ldb;
    int64_t n;
    int32_t cb;
    // One flag per column of B, filled together with bmax before the first row is computed.
    const uint8_t *colmiss;
    double bmax;
};

// Callback of par_for_chunks: computes rows lo up to but not including hi of C. Chunks cover
// different rows of C, so they need no locking among themselves.
void mul_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const mul_job *j = static_cast<const mul_job *>(data);
    mm_product_rows(j->C, j->ldc, j->A, j->lda, j->B, j->ldb, static_cast<int32_t>(lo), static_cast<int32_t>(hi),
                    j->n, j->cb, j->colmiss, j->bmax);
}

}  // namespace

// Sweeps the pivots 0 to n - 1 in place, which turns the copy in work into the inverse. The result
// is stored symmetric, and its row names come from the operand's columns and the reverse.
int bif_invsym(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = expand_symmetric(A, &a, work, "invsym()")) return rc;
    const int64_t ms = ms_stride();
    const int32_t n = a.h.rows;
    if (int rc = mat_invsym_sweep_stride(work, ms, 0, n - 1, nullptr, -1)) return rc;
    const mat_kinds k = mat_kinds_of(dst[0]);
    // A separate destination goes together with its names before the store. When dst is A it must
    // stay, because the last call still reads the names of A.
    if (!mat_same(dst, A)) mat_drop_with_stripes(dst + 1, k.matrix);
    if (int rc = mat_result_store(dst, MAT_SYMMETRIC, work, ms, n, n)) return rc;
    return ms_copy_transposed(dst, A);
}

// The caller must have created the scratch matrix, whose row count supplies n. The source is
// factored in work, and the inverse goes straight into the scratch data with stride n. On return
// matst.matrix_class is dst_kind on the path past the allocations, so a caller that needs another
// class must set it again.
int mat_inv_lu(int dst_kind, const char *src, double *work)
{
    const int64_t ms = ms_stride();
    const size_t bytes = static_cast<size_t>(ms) * (sizeof(int32_t) + sizeof(double));
    char *block = static_cast<char *>(mem_alloc(bytes));
    double *vec = static_cast<double *>(mem_alloc(static_cast<size_t>(ms) * sizeof(double)));
    if (!block || !vec) {
        mem_free(block);
        mem_free(vec);
        return err_report(909);
    }
    int32_t *pivot = reinterpret_cast<int32_t *>(block);
    const mat_kinds sk = mat_kinds_of(src[0]);
    // The copy and the lookup take no class argument; the current class is switched to the
    // source's kind for the one and to the destination's for the other.
    matst.matrix_class = sk.matrix;
    mat_copy_out(src + 1, work, ms);
    matst.matrix_class = dst_kind;
    matrix_handle out;
    mat_lookup(MAT_SCRATCH_NAME, &out);
    const int32_t n = out.rows;
    int rc = 0;
    if (n > 0) {
        // The inverse is formed only from a completed factorization. A failure is reported here,
        // and the scratch matrix is left for the caller to free.
        rc = lu_decompose(work, ms, n, pivot, vec);
        if (rc) err_report(rc);
        else lu_inverse(work, ms, n, pivot, out.data, n, vec);
    }
    mem_free(block);
    mem_free(vec);
    return rc;
}

// Works under the scratch name until the inversion has succeeded, so A stays whole on a singular
// matrix even when dst is A.
int bif_inv(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = common_checks(A, &a, false)) return rc;
    if (int rc = missing_test(a, false, "inv()")) return rc;
    const int32_t n = a.h.rows;
    if (n > ms_stride()) return err_report(908);
    const mat_kinds k = mat_kinds_of(dst[0]);
    matst.matrix_class = k.matrix;
    matrix_handle scratch;
    if (!mat_create(&scratch, MAT_SCRATCH_NAME, MAT_FULL, n, n)) return 950;
    // On failure the scratch matrix is freed and dst keeps its old content.
    if (int rc = mat_inv_lu(k.matrix, A, work)) {
        matst.matrix_class = k.matrix;
        nobj_free(nobj_find_payload(MAT_SCRATCH_NAME, k.matrix));
        return rc;
    }
    matst.matrix_class = k.matrix;
    // Only the matrix object of A goes here; its name stripes stay behind for the transposed copy
    // at the end.
    if (mat_same(dst, A)) nobj_free(nobj_find_payload(dst + 1, k.matrix));
    void *m = nobj_find_payload(MAT_SCRATCH_NAME, k.matrix);
    if (!m) {
        mat_drop_with_stripes(dst + 1, k.matrix);
        return 950;
    }
    // The old result goes; the inverse takes its name and the exchanged
    // names of the operand.
    if (!mat_same(dst, A)) nobj_free(nobj_find_payload(dst + 1, k.matrix));
    // The rename needs the name dst + 1 to be free in this kind, hence the frees above.
    nobj_rename(m, dst + 1);
    if (k.scalar >= 0) nobj_free(nobj_find_payload(dst + 1, k.scalar));
    return ms_copy_transposed(dst, A);
}

// Factors A = L L' with L lower triangular, so the result is stored in full although A is
// symmetric. For rows (4, 2) and (2, 5) the factor has rows (2, 0) and (1, 2). The names of A
// carry over; when dst is A they are already in place.
int bif_cholesky(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = common_checks(A, &a, true)) return rc;
    if (int rc = missing_test(a, true, "cholesky()")) return rc;
    const int64_t ms = ms_stride();
    const int32_t n = a.h.rows;
    if (n > ms) return err_report(908);
    // The lower triangle into the work buffer, factored there (the kernel
    // clears the upper triangle).
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) work[i * ms + j] = mat_el(&a.h, i, j);
    if (chol_factor(work, ms, n, chol_rule_matexpr)) return err_report(506);
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, n, n)) return rc;
    if (!mat_same(dst, A) && ms_copy_both(dst, A, 1)) return 950;
    return 0;
}

// Sweeps the square matrix on its diagonal element number kx, counted from 1. For rows (2, 4) and
// (6, 10) with kx = 1 the pivot is 2 and the result has rows (0.5, 2) and (-3, -2), the last
// element being 10 - 4 * 6 / 2.
int bif_sweep(const char *dst, const char *A, double kx, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(A, &a)) return rc;
    if (a.h.rows != a.h.cols || mat_is_missing(kx)) return err_report(503);
    const int64_t kk = mat_int_argument(kx);
    const int32_t n = a.h.rows;
    if (kk <= 0 || kk > n) return err_report(503);
    const int64_t ms = ms_stride();
    if (n > ms) return err_report(908);
    mat_copy_out(a.name.c_str(), work, ms);
    if (int rc = missing_test_work(work, ms, n, a.h.storage == MAT_SYMMETRIC, "sweep()")) return rc;
    const int32_t r = static_cast<int32_t>(kk - 1);
    const double p = work[r * ms + r];
    // Tested before any division and before dst is touched, so a zero pivot leaves the destination
    // as it was.
    if (p == 0) return err_report_with_prefix("sweep()", 508, true);
    // Row r and column r as they were, then every element from them.
    std::vector<double> row(static_cast<size_t>(n)), col(static_cast<size_t>(n));
    // The update overwrites work in place, row r and column r included, while every other element
    // still needs their old values.
    for (int32_t j = 0; j < n; ++j) {
        row[static_cast<size_t>(j)] = work[r * ms + j];
        col[static_cast<size_t>(j)] = work[j * ms + r];
    }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double &x = work[i * ms + j];
            if (i == r && j == r) x = 1 / p;
            else if (i == r) x = row[static_cast<size_t>(j)] / p;
            else if (j == r) x = -(col[static_cast<size_t>(i)] / p);
            else x = x - (row[static_cast<size_t>(j)] * col[static_cast<size_t>(i)]) / p;
            x = mat_result(x);
        }
    // The names as they were, with row r's and column r's exchanged: built
    // before the result may replace the operand.
    const mat_kinds dk = mat_kinds_of(dst[0]);
    const ms_stripe *srows = ms_find_stripe(a.name.c_str(), a.k.rows);
    const ms_stripe *scols = ms_find_stripe(a.name.c_str(), a.k.cols);
    ms_drop(MAT_SCRATCH_NAME, dk.rows, 0);
    ms_drop(MAT_SCRATCH_NAME, dk.cols, 0);
    ms_stripe *nr = srows && scols ? ms_create(MAT_SCRATCH_NAME, dk.rows, n) : nullptr;
    ms_stripe *nc = nr ? ms_create(MAT_SCRATCH_NAME, dk.cols, n) : nullptr;
    bool names = nr && nc;
    if (names) {
        // The ranges are half-open. For n = 3 and r = 1 the new row names are row 1, column 2, row
        // 3, and the new column names are column 1, row 2, column 3.
        names = ms_copy_range(nr, srows, 0, r, 0) == 0 && ms_copy_range(nr, scols, r, r + 1, 0) == 0 &&
                ms_copy_range(nr, srows, r + 1, n, 0) == 0 && ms_copy_range(nc, scols, 0, r, 0) == 0 &&
                ms_copy_range(nc, srows, r, r + 1, 0) == 0 && ms_copy_range(nc, scols, r + 1, n, 0) == 0;
    }
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, n, n)) {
        ms_drop(MAT_SCRATCH_NAME, dk.rows, 0);
        ms_drop(MAT_SCRATCH_NAME, dk.cols, 0);
        return rc;
    }
    if (!names) {
        ms_drop(MAT_SCRATCH_NAME, dk.rows, 0);
        ms_drop(MAT_SCRATCH_NAME, dk.cols, 0);
        return 950;
    }
    // The names now attached to dst make way, so that the prepared stripes can take over its name.
    ms_drop(dst + 1, dk.rows, 0);
    ms_drop(dst + 1, dk.cols, 0);
    if (ms_rename(nr, dst + 1) || ms_rename(nc, dst + 1)) return 950;
    return 0;
}

// Divides each covariance by the two standard deviations. Rows (4, 2) and (2, 9) give deviations 2
// and 3 and the correlation 2 / (3 * 2) = 1/3.
int bif_corr(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = expand_symmetric(A, &a, work, "corr()")) return rc;
    const int64_t ms = ms_stride();
    const int32_t n = a.h.rows;
    for (int32_t i = 0; i < n; ++i) {
        const double aii = work[i * ms + i];
        if (aii <= 0) {
            err_print("corr(): matrix has zero or negative values on diagonal\n");
            return 504;
        }
        const double di = std::sqrt(aii);
        work[i * ms + i] = di;
        // Reads the untouched upper triangle and writes the lower one. The diagonal elements
        // before row i already hold square roots, which is why the rows must be taken in
        // increasing order.
        for (int32_t j = 0; j < i; ++j) work[i * ms + j] = mat_result(work[j * ms + i] / (di * work[j * ms + j]));
    }
    // The diagonal held the standard deviations during the loop, so it becomes 1 only after the
    // last row has used them.
    for (int32_t i = 0; i < n; ++i) work[i * ms + i] = 1;
    if (int rc = mat_result_store(dst, MAT_SYMMETRIC, work, ms, n, n)) return rc;
    if (!mat_same(dst, A) && ms_copy_both(dst, A, 1)) return 950;
    return 0;
}

// The scalar reading applies only when the shapes do not conform: 1 x 1 times 1 x 3 is an ordinary
// product, while 1 x 1 times 2 x 3 scales the second factor.
int mat_mul(const char *dst, const char *A, const char *B, double *work)
{
    mat_operand a, b;
    if (int rc = mat_operand_get(A, &a)) return rc;
    if (int rc = mat_operand_get(B, &b)) return rc;
    if (a.h.cols != b.h.rows) {
        if (a.h.rows == 1 && a.h.cols == 1) {
            mat_operand_refresh(&a);
            return mat_scale(dst, B, mat_el(&a.h, 0, 0), work);
        }
        if (b.h.rows == 1 && b.h.cols == 1) {
            mat_operand_refresh(&b);
            return mat_scale(dst, A, mat_el(&b.h, 0, 0), work);
        }
        return err_report(503);
    }
    const int64_t ms = ms_stride();
    // Only the outer dimensions are limited, because only the result lives in work; the factors
    // are read from their own storage or from copies.
    if (a.h.rows > ms || b.h.cols > ms) return err_report(908);
    mat_operand_refresh(&a);
    mat_operand_refresh(&b);
    const bool sparse = a.h.storage == MAT_SPARSE || b.h.storage == MAT_SPARSE;
    std::vector<double> acopy, bcopy;
    std::vector<uint8_t> colmiss;
    try {
        const double *ad = full_data(a, &acopy);
        const double *bd = full_data(b, &bcopy);
        colmiss.resize(static_cast<size_t>(b.h.cols));
        const double bmax = mm_column_missing(bd, b.h.cols, b.h.rows, b.h.cols, colmiss.data());
        mul_job job{work, ms, ad, a.h.cols, bd, b.h.cols, a.h.cols, b.h.cols, colmiss.data(), bmax};
        int32_t chunk = a.h.rows;
        bool parallel = false;
        // With one processor or a sparse factor the product stays serial; otherwise the row count
        // and the threshold decide the chunk size and whether threads are used.
        if (par_processors() != 1 && !sparse)
            par_partition32(a.h.rows, static_cast<int32_t>(par_thresholds.MIN_UMATMULT), &chunk, &parallel);
        if (parallel && par.threads > 1)
            par_for_chunks(a.h.rows, chunk, par.threads, mul_piece, &job);
        else
            mm_product_rows(work, ms, ad, a.h.cols, bd, b.h.cols, 0, a.h.rows, a.h.cols, b.h.cols, colmiss.data(), bmax);
    } catch (const std::bad_alloc &) {
        // Either full copy or the flag vector can run out of memory; dst has not been touched at
        // that point.
        return err_report(909);
    }
    const int32_t rows = a.h.rows, cols = b.h.cols;
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, rows, cols)) return rc;
    // Row names come from A and column names from B. A factor that is also the destination is
    // skipped, since its side is not copied onto itself.
    if (!mat_same(dst, A) && ms_copy_one(dst, 1, A, 1, 1)) return 950;
    if (!mat_same(dst, B) && ms_copy_one(dst, 2, B, 2, 1)) return 950;
    return 0;
}
