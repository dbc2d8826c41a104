// Matrix builders and element operators: see the header.
#include "kernel/matrix/matfn/mat_builders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/matrix/eresults/emat.h"
#include "kernel/expr/funcs/uniform_draws.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/mat_operand.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

// ---- operands --------------------------------------------------------------------

bool mat_operand_find(const char *q, mat_operand *op)
{
    // The first character of q picks the class and the rest is the name; an empty q gives class m
    // with an empty name. The class goes into the global matst.matrix_class before the lookup, so
    // this call changes which class later lookups use. Absence is only reported through the return
    // value and present(), with no message, which is what join needs.
    op->q = q;
    op->name = q[0] ? q + 1 : "";
    op->k = mat_kinds_of(q[0] ? q[0] : 'm');
    matst.matrix_class = op->k.matrix;
    return mat_lookup(op->name.c_str(), &op->h) != nullptr;
}

int mat_operand_get(const char *q, mat_operand *op)
{
    // The result is not tested here because present() decides, and an absent or empty operand gets
    // its message and return code from mat_not_found.
    mat_operand_find(q, op);
    if (!op->present()) return mat_not_found(op->name.c_str());
    return 0;
}

void mat_operand_refresh(mat_operand *op)
{
    // matst.matrix_class is one global, so finding a second operand leaves it at that operand's
    // class. After getting X and then Y, X must be refreshed before mat_copy_out reads it by its
    // bare name.
    matst.matrix_class = op->k.matrix;
    mat_lookup(op->name.c_str(), &op->h);
}

int mat_result_store(const char *dst, uint32_t storage, const double *buf, int64_t stride, int32_t rows,
                     int32_t cols)
{
    // Callers must have read everything they need from their operands by now, since dst may be one
    // of them. Only values are stored here; the names are the caller's next step.
    const mat_kinds k = mat_kinds_of(dst[0]);
    matst.matrix_class = k.matrix;
    // The bounds are inclusive, so 3 rows are passed as 0 to 2. On failure dst goes together with
    // its stripes, so no half-made result stays behind.
    if (!mat_store(dst + 1, storage, buf, stride, 0, rows - 1, 0, cols - 1)) {
        mat_drop_with_stripes(dst + 1, k.matrix);
        return 950;
    }
    // A class holds a matrix or a scalar of one name, never both.
    if (k.scalar >= 0) {
        // A negative k.scalar means the class has no scalar kind to clear. The loop repeats the
        // search until no scalar of that name is found.
        void *p;
        while ((p = nobj_find_payload(dst + 1, k.scalar)) != nullptr) nobj_free(p);
    }
    return 0;
}

int64_t mat_int_argument(double x)
{
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2. The limits are tested on the double,
    // before the cast, because converting an out-of-range double to an integer is undefined.
    const double r = std::floor(x + 0.5);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483647.0) return -2147483647;
    return static_cast<int64_t>(r);
}

int mat_size_argument(double x, int32_t *out)
{
    // Missing is tested before the rounding, so it gives 198 and is not taken for a huge size that
    // would give 908.
    if (mat_is_missing(x)) return err_report(198);
    const int64_t v = mat_int_argument(x);
    // The test applies to the rounded value: 0.5 becomes 1 and is accepted, 0.4 becomes 0 and
    // gives 198. *out is set only on success.
    if (v <= 0) return err_report(198);
    if (v > ksettings.matsize) return err_report(908);
    *out = static_cast<int32_t>(v);
    return 0;
}

namespace {

// The 64-bit type makes index products such as i * ms 64-bit as well.
int64_t ms_stride() { return ksettings.matsize; }

// Default names of a result; a failure drops it.
int default_names(const char *dst)
{
    const mat_kinds k = mat_kinds_of(dst[0]);
    int rc = ms_set_default_both(dst + 1, k.matrix);
    // The values are already stored at this point, so a failure to name them must remove the
    // matrix too.
    if (rc) mat_drop_with_stripes(dst + 1, k.matrix);
    return rc;
}

// A new stripe of one element named name for dst's rows (which 1) or
// columns, replacing the old one.
int single_stripe(const char *dst, int which, const char *name)
{
    const mat_kinds k = mat_kinds_of(dst[0]);
    const int kind = which == 1 ? k.rows : k.cols;
    // The old stripe goes before the new one of the same name and kind is created. If that fails,
    // the whole matrix is dropped rather than left without one of its stripes.
    ms_drop(dst + 1, kind, 0);
    ms_stripe *s = ms_create(dst + 1, kind, 1);
    if (!s || ms_append(s, nullptr, 0, "", name)) {
        mat_drop_with_stripes(dst + 1, k.matrix);
        return 950;
    }
    return 0;
}

// The scratch stripes built for dst take its name (its old stripes go).
int scratch_to(const char *dst)
{
    const mat_kinds k = mat_kinds_of(dst[0]);
    // Runs after the values are stored under dst. Rows are renamed first, then columns; a failure
    // at either drops dst entirely, including a row stripe already moved. A scratch stripe not yet
    // renamed is left for the caller's drop_scratch.
    for (int kind : {k.rows, k.cols}) {
        ms_stripe *s = ms_find_stripe(MAT_SCRATCH_NAME, kind);
        if (!s) {
            mat_drop_with_stripes(dst + 1, k.matrix);
            return 950;
        }
        ms_drop(dst + 1, kind, 0);
        if (ms_rename(s, dst + 1)) {
            mat_drop_with_stripes(dst + 1, k.matrix);
            return 950;
        }
    }
    return 0;
}

void drop_scratch(const char *dst)
{
    // dst serves only to choose the row and column kinds; its own stripes are not touched. Callers
    // run this before building, to clear leftovers, and again after a failure.
    const mat_kinds k = mat_kinds_of(dst[0]);
    ms_drop(MAT_SCRATCH_NAME, k.rows, 0);
    ms_drop(MAT_SCRATCH_NAME, k.cols, 0);
}

// X + Y (multiply false) or the element-wise product: the names from Y.
int add_or_product(const char *dst, const char *X, const char *Y, double *work, bool multiply)
{
    mat_operand x, y;
    if (int rc = mat_operand_get(X, &x)) return rc;
    if (int rc = mat_operand_get(Y, &y)) return rc;
    if (x.h.rows != y.h.rows || x.h.cols != y.h.cols) return err_report(503);
    const int64_t ms = ms_stride();
    if (x.h.rows > ms || x.h.cols > ms) return err_report(908);
    // Only when both operands are symmetric is the result known to be symmetric, and then just the
    // lower triangle is computed and stored.
    const bool sym = x.h.storage == MAT_SYMMETRIC && y.h.storage == MAT_SYMMETRIC;
    mat_operand_refresh(&x);
    // X is copied to work and then overwritten element by element with the result, while Y is read
    // through its handle. Nothing is stored until the loop ends, so dst may be X or Y.
    mat_copy_out(x.name.c_str(), work, ms);
    mat_operand_refresh(&y);
    for (int32_t i = 0; i < x.h.rows; ++i) {
        // In the symmetric case row i stops at the diagonal: row 2 handles columns 0, 1 and 2.
        const int32_t jend = sym ? i + 1 : x.h.cols;
        for (int32_t j = 0; j < jend; ++j) {
            double &a = work[i * ms + j];
            const double b = mat_el(&y.h, i, j);
            // Missing operands are caught before the arithmetic, because a missing value is itself
            // held as a double and would otherwise enter the sum or product as a number.
            a = (mat_is_missing(a) || mat_is_missing(b)) ? MAT_MISSING : mat_result(multiply ? a * b : a + b);
        }
    }
    if (int rc = mat_result_store(dst, sym ? MAT_SYMMETRIC : MAT_FULL, work, ms, x.h.rows, x.h.cols)) return rc;
    // When dst is Y the names wanted are its own, so no copy is made.
    if (!mat_same(dst, Y) && ms_copy_both(dst, Y, 1)) return 950;
    return 0;
}

// A , B (cols true) or A \ B.
int join(const char *dst, const char *A, const char *B, double *work, bool cols)
{
    mat_operand a, b;
    // A join accepts one absent or empty operand and then yields a plain copy of the other, so the
    // lookups raise no error. Only when both are absent is there a message, naming B.
    mat_operand_find(A, &a);
    mat_operand_find(B, &b);
    if (!a.present() && !b.present()) return mat_not_found(b.name.c_str());
    if (!a.present()) return mat_copy(dst, B, 0);
    if (!b.present()) return mat_copy(dst, A, 0);
    const int64_t ms = ms_stride();
    int32_t rows, ncols;
    if (cols) {
        if (a.h.rows != b.h.rows) return err_report(503);
        rows = a.h.rows;
        ncols = a.h.cols + b.h.cols;
    } else {
        if (a.h.cols != b.h.cols) return err_report(503);
        rows = a.h.rows + b.h.rows;
        ncols = a.h.cols;
    }
    if (rows > ms || ncols > ms) return err_report(908);
    mat_operand_refresh(&a);
    mat_copy_out(a.name.c_str(), work, ms);
    mat_operand_refresh(&b);
    // B's top left corner in the result. Joining a 2 x 3 A with a 2 x 2 B by columns gives r0 = 0
    // and c0 = 3, so B's element (1, 0) lands at work[ms + 3]; joining by rows shifts r0 by A's
    // row count instead.
    const int32_t r0 = cols ? 0 : a.h.rows, c0 = cols ? a.h.cols : 0;
    for (int32_t i = 0; i < b.h.rows; ++i)
        for (int32_t j = 0; j < b.h.cols; ++j) work[(r0 + i) * ms + c0 + j] = mat_el(&b.h, i, j);
    const mat_kinds k = mat_kinds_of(dst[0]);
    matst.matrix_class = k.matrix;
    if (!mat_store(dst + 1, MAT_FULL, work, ms, 0, rows - 1, 0, ncols - 1)) return 950;
    // The dimension both operands share takes A's names; the extended one is built from the names
    // of A and B, with their sizes along it.
    if (int rc = ms_copy_one(dst, cols ? 1 : 2, A, cols ? 1 : 2, 1)) return rc;
    return cols ? ms_concat_into(dst, 2, A, B, a.h.cols, b.h.cols) : ms_concat_into(dst, 1, A, B, a.h.rows, b.h.rows);
}

}  // namespace

int mat_from_scalar(const char *dst, double s, int placeholder, int replace)
{
    const mat_kinds k = mat_kinds_of(dst[0]);
    if (replace) mat_drop_with_stripes(dst + 1, k.matrix);
    // The parameter s itself serves as the 1 x 1 buffer, hence a stride of 1.
    if (int rc = mat_result_store(dst, MAT_FULL, &s, 1, 1, 1)) return rc;
    if (!placeholder) return default_names(dst);
    if (int rc = single_stripe(dst, 1, "|")) return rc;
    return single_stripe(dst, 2, "|");
}

int bif_I(const char *dst, double n, double *work)
{
    int32_t m;
    if (int rc = mat_size_argument(n, &m)) return rc;
    const int64_t ms = ms_stride();
    // Only the lower triangle is filled, as symmetric storage is used; for m = 3 that is 6
    // elements. The rest of work keeps whatever it held.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j <= i; ++j) work[i * ms + j] = i == j ? 1.0 : 0.0;
    if (int rc = mat_result_store(dst, MAT_SYMMETRIC, work, ms, m, m)) return rc;
    return default_names(dst);
}

int bif_J(const char *dst, double r, double c, double z, double *work)
{
    int32_t nr, nc;
    if (int rc = mat_size_argument(r, &nr)) return rc;
    if (int rc = mat_size_argument(c, &nc)) return rc;
    const int64_t ms = ms_stride();
    for (int32_t i = 0; i < nr; ++i) std::fill(work + i * ms, work + i * ms + nc, z);
    // A constant square matrix equals its transpose, so it can be stored as symmetric.
    if (int rc = mat_result_store(dst, nr == nc ? MAT_SYMMETRIC : MAT_FULL, work, ms, nr, nc)) return rc;
    return default_names(dst);
}

int bif_matuniform(const char *dst, double r, double c, double *work)
{
    int32_t nr, nc;
    // Both sizes are checked before the first draw, so a rejected call does not advance the
    // generator.
    if (int rc = mat_size_argument(r, &nr)) return rc;
    if (int rc = mat_size_argument(c, &nc)) return rc;
    const int64_t ms = ms_stride();
    // Row by row, left to right, from the generator that set rng chooses.
    for (int32_t i = 0; i < nr; ++i)
        for (int32_t j = 0; j < nc; ++j) work[i * ms + j] = rng_uniform(0);
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, nr, nc)) return rc;
    return default_names(dst);
}

int mat_add(const char *dst, const char *X, const char *Y, double *work)
{
    return add_or_product(dst, X, Y, work, false);
}

int bif_hadamard(const char *dst, const char *X, const char *Y, double *work)
{
    return add_or_product(dst, X, Y, work, true);
}

int mat_scale(const char *dst, const char *A, double s, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(A, &a)) return rc;
    const int64_t ms = ms_stride();
    if (a.h.rows > ms || a.h.cols > ms) return err_report(908);
    const uint32_t storage = a.h.storage;
    mat_copy_out(a.name.c_str(), work, ms);
    // A missing factor makes each element missing, and an element already missing stays so. The
    // storage kind is kept, since scaling preserves symmetry.
    const bool miss = mat_is_missing(s);
    for (int32_t i = 0; i < a.h.rows; ++i) {
        const int32_t jend = storage == MAT_SYMMETRIC ? i + 1 : a.h.cols;
        for (int32_t j = 0; j < jend; ++j) {
            double &x = work[i * ms + j];
            if (miss) x = MAT_MISSING;
            else if (!mat_is_missing(x)) x = mat_result(x * s);
        }
    }
    if (int rc = mat_result_store(dst, storage, work, ms, a.h.rows, a.h.cols)) return rc;
    if (!mat_same(dst, A) && ms_copy_both(dst, A, 1)) return 950;
    return 0;
}

int mat_transpose(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(A, &a)) return rc;
    // A symmetric matrix transposed onto itself keeps its values, so only the row and column names
    // change places.
    if (a.h.storage == MAT_SYMMETRIC && mat_same(dst, A)) return ms_copy_transposed(dst, A);
    const int64_t ms = ms_stride();
    if (a.h.rows > ms || a.h.cols > ms) return err_report(908);
    for (int32_t i = 0; i < a.h.rows; ++i)
        for (int32_t j = 0; j < a.h.cols; ++j) work[j * ms + i] = mat_el(&a.h, i, j);
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, a.h.cols, a.h.rows)) return rc;
    return ms_copy_transposed(dst, A);
}

int mat_join_cols(const char *dst, const char *A, const char *B, double *work) { return join(dst, A, B, work, true); }

int mat_join_rows(const char *dst, const char *A, const char *B, double *work) { return join(dst, A, B, work, false); }

int mat_kron(const char *dst, const char *A, const char *B, double *work)
{
    mat_operand a, b;
    if (int rc = mat_operand_get(A, &a)) return rc;
    if (int rc = mat_operand_get(B, &b)) return rc;
    const int64_t ms = ms_stride();
    // The products are formed in 64 bits so that the matsize test sees the true size: 70000 by
    // 70000 would not fit in 32 bits.
    const int64_t rows = static_cast<int64_t>(a.h.rows) * b.h.rows, cols = static_cast<int64_t>(a.h.cols) * b.h.cols;
    if (rows > ms || cols > ms) return err_report(908);
    mat_operand_refresh(&a);
    for (int32_t i = 0; i < a.h.rows; ++i)
        for (int32_t j = 0; j < a.h.cols; ++j) {
            const double x = mat_el(&a.h, i, j);
            // The two operands may be of different classes, so the class is switched to B for the
            // inner block and back to A before its next element is read.
            mat_operand_refresh(&b);
            for (int32_t k = 0; k < b.h.rows; ++k)
                for (int32_t l = 0; l < b.h.cols; ++l) {
                    const double y = mat_el(&b.h, k, l);
                    // Each element of A expands into a block the size of B. With a 2 x 2 B, A's
                    // (1, 0) times B's (0, 1) goes to row 1 * 2 + 0 = 2 and column 0 * 2 + 1 = 1.
                    work[(i * b.h.rows + k) * ms + j * b.h.cols + l] =
                        mat_is_missing(x) || mat_is_missing(y) ? MAT_MISSING : mat_result(x * y);
                }
            mat_operand_refresh(&a);
        }
    // The names come from the operands, one of which dst may be: they are
    // built before the result replaces it.
    const mat_kinds k = mat_kinds_of(dst[0]);
    drop_scratch(dst);
    ms_stripe *rs = ms_create(MAT_SCRATCH_NAME, k.rows, static_cast<int32_t>(rows));
    ms_stripe *cs = ms_create(MAT_SCRATCH_NAME, k.cols, static_cast<int32_t>(cols));
    int rc = (!rs || !cs) ? 950 : ms_product_stripe(rs, A, 1, B, 1);
    if (rc == 0) rc = ms_product_stripe(cs, A, 2, B, 2);
    if (rc == 0) rc = mat_result_store(dst, MAT_FULL, work, ms, static_cast<int32_t>(rows), static_cast<int32_t>(cols));
    if (rc == 0) rc = scratch_to(dst);
    if (rc) drop_scratch(dst);
    return rc;
}

int bif_vec(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(A, &a)) return rc;
    const int64_t ms = ms_stride();
    const int64_t n = static_cast<int64_t>(a.h.rows) * a.h.cols;
    if (ms < 1 || n > ms) return err_report(908);
    // Stacks the columns of A into one column of the buffer. With 3 rows, k = 4 reads row 4 % 3 =
    // 1 and column 4 / 3 = 1.
    for (int64_t k = 0; k < n; ++k)
        work[k * ms] = mat_el(&a.h, static_cast<int32_t>(k % a.h.rows), static_cast<int32_t>(k / a.h.rows));
    const mat_kinds k = mat_kinds_of(dst[0]);
    drop_scratch(dst);
    ms_stripe *rs = ms_create(MAT_SCRATCH_NAME, k.rows, static_cast<int32_t>(n));
    ms_stripe *cs = ms_create(MAT_SCRATCH_NAME, k.cols, 1);
    // The row names pair A's column names with its row names, matching the order in which the
    // elements were stacked.
    int rc = (!rs || !cs) ? 950 : ms_product_stripe(rs, A, 2, A, 1);
    if (rc == 0 && ms_append(cs, nullptr, 0, "", "c1")) rc = 950;
    if (rc) {
        drop_scratch(dst);
        if (!mat_same(dst, A)) mat_drop_with_stripes(dst + 1, k.matrix);
        return rc;
    }
    // The old result can go early only when it is not the operand. If it is, it stays until the
    // store replaces it, so a failure in building the names leaves A as it was.
    if (!mat_same(dst, A)) mat_drop_with_stripes(dst + 1, k.matrix);
    if ((rc = mat_result_store(dst, MAT_FULL, work, ms, static_cast<int32_t>(n), 1)) == 0) rc = scratch_to(dst);
    if (rc) drop_scratch(dst);
    return rc;
}

int bif_diag(const char *dst, const char *v, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(v, &a)) return rc;
    // A 1 x 1 operand counts as a row vector.
    const bool row = a.h.rows == 1;
    if (!row && a.h.cols != 1) return err_report(503);
    const int32_t n = row ? a.h.cols : a.h.rows;
    const int64_t ms = ms_stride();
    if (n > ms) return err_report(908);
    for (int32_t i = 0; i < n; ++i) {
        // Clears row i only up to the diagonal, which is all that symmetric storage needs.
        std::fill(work + i * ms, work + i * ms + i, 0.0);
        work[i * ms + i] = row ? mat_el(&a.h, 0, i) : mat_el(&a.h, i, 0);
    }
    if (int rc = mat_result_store(dst, MAT_SYMMETRIC, work, ms, n, n)) return rc;
    // The vector's long side carries the useful names, columns (2) for a row vector and rows (1)
    // for a column vector; that one stripe labels both sides of the result.
    const int from = row ? 2 : 1;
    // The stripe that is not the source's goes first, so that a diag()
    // written over its own operand still reads the long stripe.
    if (int rc = ms_copy_one(dst, from == 2 ? 1 : 2, v, from, 1)) return rc;
    return ms_copy_one(dst, from, v, from, 1);
}

int bif_vecdiag(const char *dst, const char *A, double *work)
{
    mat_operand a;
    if (int rc = mat_operand_get(A, &a)) return rc;
    if (a.h.rows != a.h.cols) return err_report(503);
    const int64_t ms = ms_stride();
    if (ms < 1 || a.h.rows > ms) return err_report(908);
    // The diagonal goes into the first row of work, ready to be stored as 1 x n.
    for (int32_t i = 0; i < a.h.rows; ++i) work[i] = mat_el(&a.h, i, i);
    if (int rc = mat_result_store(dst, MAT_FULL, work, ms, 1, a.h.rows)) return rc;
    if (int rc = ms_copy_one(dst, 2, A, 2, 1)) return rc;
    return single_stripe(dst, 1, "r1");
}

int bif_get(const char *dst, const char *name, double *work)
{
    const char *scratch = MAT_SCRATCH1;
    const std::string qscratch = std::string("m") + scratch;
    int rc = emat_materialise(name + 1, work);
    // The class is set again after the call, before the scratch matrix is examined or dropped.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (rc) {
        mat_drop_with_stripes(scratch, MAT_CLASS_GLOBAL);
        return rc;
    }
    // The matrix and both its stripes must exist before the move. If one is absent, whatever was
    // made is dropped and the name asked for, without its class letter, is reported as not found.
    if (!nobj_find_payload(scratch, MAT_CLASS_GLOBAL) || !ms_find_stripe(scratch, 10) || !ms_find_stripe(scratch, 11)) {
        mat_drop_with_stripes(scratch, MAT_CLASS_GLOBAL);
        return mat_not_found(name + 1);
    }
    return mat_move(dst, qscratch.c_str(), 1);
}
