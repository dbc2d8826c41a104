// Scalar functions of matrices: see the header.
#include "kernel/matrix/matfn/mat_exprfn.h"

#include <cmath>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/mat_operand.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/matrix_hooks.h"

namespace {

// Puts the current matrix class back on every path.
struct class_scope {
    // Taken at construction, so the object must be declared before the first step that can switch
    // the class.
    int32_t saved = matst.matrix_class;
    ~class_scope() { matst.matrix_class = saved; }
};

// The operand when it exists, else null.
const matrix_handle *find(const char *q, mat_operand *op)
{
    // The pointer leads into *op, so op must live as long as the result is used.
    return mat_operand_find(q, op) ? &op->h : nullptr;
}

// q[0] selects the kinds and q + 1 is the plain name; which is 0 for the row names and nonzero for
// the column names.
const ms_stripe *side_stripe(int which, const char *q)
{
    const mat_kinds k = mat_kinds_of(q[0]);
    return ms_find_stripe(q + 1, which ? k.cols : k.rows);
}

// An operand of lnmvnormalden() or the Wishart densities: absent or empty
// prints "matrix NAME not found".
bool density_operand(const char *q, mat_operand *op)
{
    mat_operand_find(q, op);
    if (op->present()) return true;
    mat_not_found(op->name.c_str());
    return false;
}

// A copy of the operand's elements (rows x cols, row-major) in a work
// array; null when memory is refused.
double *copy_out(const matrix_handle &h)
{
    // The caller owns the array and gives it back with mem_free. Symmetric or sparse storage is
    // expanded, so the copy always has rows * cols elements.
    double *p = static_cast<double *>(
        mem_alloc(static_cast<size_t>(h.rows) * static_cast<size_t>(h.cols) * sizeof(double)));
    if (!p) return nullptr;
    for (int32_t i = 0; i < h.rows; ++i)
        for (int32_t j = 0; j < h.cols; ++j) p[static_cast<size_t>(i) * h.cols + j] = mat_el(&h, i, j);
    return p;
}

bool symmetric(const mat_operand &op)
{
    return op.h.storage == MAT_SYMMETRIC || mat_is_symmetric(op.name.c_str(), op.k.matrix);
}

// Shared by both densities, with inverse choosing between them. V and X must be symmetric and of
// the same order n, from 1 to matsize; every refusal yields a missing value instead of an error
// code.
double wishart(double df, const char *Vq, const char *Xq, bool inverse)
{
    class_scope cs;
    mat_operand v, x;
    if (!density_operand(Vq, &v)) return MAT_MISSING;
    if (!density_operand(Xq, &x)) return MAT_MISSING;
    const int32_t n = v.h.rows;
    if (n <= 0 || n > ksettings.matsize || v.h.cols != n || x.h.rows != n || x.h.cols != n) return MAT_MISSING;
    if (!symmetric(v) || !symmetric(x)) return MAT_MISSING;
    mat_operand_refresh(&v);
    mat_operand_refresh(&x);
    // The density is the matrix language's; without it there is none.
    if (!matrix_hook.lnwishartden) return MAT_MISSING;
    double *vd = copy_out(v.h);
    // The second copy is tried only when the first succeeded, so on failure vd is the only array
    // that can be held.
    double *xd = vd ? copy_out(x.h) : nullptr;
    if (!vd || !xd) {
        // Whatever was obtained goes back; the refusal is recorded.
        if (matrix_hook.note_error) matrix_hook.note_error(3900);
        mem_free(vd);
        return MAT_MISSING;
    }
    const double r = matrix_hook.lnwishartden(df, n, vd, xd, inverse);
    mem_free(vd);
    mem_free(xd);
    return r;
}

}  // namespace

// An absent matrix and one that is not square both give missing.
double expr_trace(const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h || h->rows != h->cols) return MAT_MISSING;
    return mat_result(nmat_trace(op.name.c_str(), op.k.matrix));
}

// Works by elimination on a copy, so the operand itself is never changed.
double expr_det(const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h || h->rows != h->cols) return MAT_MISSING;
    const int32_t n = h->rows;
    // Missing elements are ruled out before the elimination, and for symmetric storage the lower
    // triangle is enough.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t jend = h->storage == MAT_SYMMETRIC ? i + 1 : n;
        for (int32_t j = 0; j < jend; ++j)
            if (mat_is_missing(mat_el(h, i, j))) return MAT_MISSING;
    }
    // The elimination works on a full copy in the global scratch "<mat1>".
    const matrix_handle src = *h;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle w;
    mat_drop_global(MAT_SCRATCH1);
    // mat_create takes no class argument, so the class is set again after the drop to make sure
    // that the scratch matrix is global.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (n > 0 && !mat_create(&w, MAT_SCRATCH1, MAT_FULL, n, n)) return MAT_MISSING;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) w.data[static_cast<int64_t>(i) * n + j] = mat_el(&src, i, j);
    // An empty matrix never gets a scratch matrix; its determinant is 1, the empty product.
    const double det = n > 0 ? det_eliminate(w.data, n, n) : 1.0;
    // The scratch matrix goes before the return, and cs then puts the caller's class back.
    mat_drop_global(MAT_SCRATCH1);
    return mat_result(det);
}

// Counts exact zeros on the diagonal: the diagonal 0, 2, 0 gives 2.
double expr_diag0cnt(const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h || h->rows != h->cols) return MAT_MISSING;
    int32_t c = 0;
    for (int32_t i = 0; i < h->rows; ++i)
        if (mat_el(h, i, i) == 0) ++c;
    return c;
}

// Stops at the first missing element with 1; an absent matrix gives missing, which callers must
// tell apart from 0.
double expr_matmissing(const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h) return MAT_MISSING;
    for (int32_t i = 0; i < h->rows; ++i)
        for (int32_t j = 0; j < h->cols; ++j)
            if (mat_is_missing(mat_el(h, i, j))) return 1;
    return 0;
}

// Symmetric storage gives 1 without a look at the elements, and a matrix that is not square gives
// 0. Otherwise each element below the diagonal must equal its mirror image exactly, with no
// tolerance.
double expr_issymmetric(const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h) return MAT_MISSING;
    if (h->storage == MAT_SYMMETRIC) return 1;
    if (h->rows != h->cols) return 0;
    for (int32_t i = 1; i < h->rows; ++i)
        for (int32_t j = 0; j < i; ++j) {
            const double a = mat_el(h, i, j), b = mat_el(h, j, i);
            if (!(a == b)) return 0;
        }
    return 1;
}

// The largest |x - y| / (|y| + 1) over all elements. The divisor uses B alone, so the order of the
// arguments matters: x = 3 and y = 1 give 2 / 2 = 1, exchanged they give 2 / 4 = 0.5.
double expr_mreldif(const char *A, const char *B)
{
    class_scope cs;
    mat_operand a, b;
    const matrix_handle *ha = find(A, &a);
    const matrix_handle *hb = find(B, &b);
    if (!ha || !hb || ha->rows != hb->rows || ha->cols != hb->cols) return MAT_MISSING;
    // From version 800 on, equal pairs are passed over before the missing test, so two equal
    // missing values do no harm; under lower versions any missing element makes the result
    // missing.
    const bool skip_equal = interp.version >= 800;
    double r = 0;
    for (int32_t i = 0; i < ha->rows; ++i)
        for (int32_t j = 0; j < ha->cols; ++j) {
            const double x = mat_el(ha, i, j), y = mat_el(hb, i, j);
            if (skip_equal && x == y) continue;
            if (mat_is_missing(x) || mat_is_missing(y)) return MAT_MISSING;
            r = std::fmax(r, std::fabs(x - y) / (std::fabs(y) + 1));
        }
    return mat_result(r);
}

double expr_rowsof(int which, const char *M)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h) return MAT_MISSING;
    return which ? h->cols : h->rows;
}

// Searches the row or column names for text and returns a position counted from 1, or missing when
// there is no stripe or no match.
double expr_rownumb(int which, const char *M, const char *text)
{
    class_scope cs;
    const ms_stripe *ms = side_stripe(which, M);
    if (!ms) return MAT_MISSING;
    ms_eldesc *work = ms_desc_new();
    if (!work) return MAT_MISSING;
    parse_ctx local{};
    // -1 stands for not found, so a result needs both a zero code and a nonnegative index.
    int idx = -1;
    const int rc = ms_find(&local, ms, -1, text, 2, 1, &idx, work);
    // Freed before the outcome is examined, so a failed search releases the descriptor too.
    ms_desc_free(work);
    return rc == 0 && idx >= 0 ? idx + 1 : MAT_MISSING;
}

double expr_roweqnumb(int which, const char *M, const char *text)
{
    class_scope cs;
    const ms_stripe *ms = side_stripe(which, M);
    if (!ms) return MAT_MISSING;
    parse_ctx local{};
    int q = -1;
    // This position already counts from 1, unlike the index in expr_rownumb, so nothing is added.
    return ms_find_eq(&local, ms, text, 1, &q) == 0 && q >= 1 ? q : MAT_MISSING;
}

// A matrix without a stripe gives 0 here, not missing as the name searches do.
double expr_rownfreeparms(int which, const char *M)
{
    class_scope cs;
    const ms_stripe *ms = side_stripe(which, M);
    return ms ? static_cast<double>(ms->nfreeparms) : 0.0;
}

// Subscripts count from 1 and are rounded down: 2.9 means 2, while 0.5 becomes 0 and gives
// missing.
double expr_el(const char *M, double i, double j)
{
    class_scope cs;
    mat_operand op;
    const matrix_handle *h = find(M, &op);
    if (!h || mat_is_missing(i) || mat_is_missing(j)) return MAT_MISSING;
    const double r = std::floor(i), c = std::floor(j);
    // The range is tested on the doubles, before the casts, so a huge subscript cannot overflow
    // int32_t.
    if (r < 1 || r > h->rows || c < 1 || c > h->cols) return MAT_MISSING;
    return mat_el(h, static_cast<int32_t>(r) - 1, static_cast<int32_t>(c) - 1);
}

// The mean and the point may each be a row or a column, independently of each other, as long as
// both have k elements and V is a symmetric k x k matrix.
double expr_lnmvnormalden(const char *Mq, const char *Vq, const char *Xq)
{
    class_scope cs;
    mat_operand m, v, x;
    // Evaluation stops at the first operand that is absent or empty, so only one message is
    // printed.
    if (!density_operand(Mq, &m) || !density_operand(Vq, &v) || !density_operand(Xq, &x)) return MAT_MISSING;
    const int32_t ms = ksettings.matsize;
    for (const mat_operand *p : {&m, &v, &x})
        if (p->h.rows < 1 || p->h.rows > ms || p->h.cols < 1 || p->h.cols > ms) return MAT_MISSING;
    int32_t k;
    // A 1 x 1 mean passes here with k = 1.
    if (m.h.rows == 1) k = m.h.cols;
    else if (m.h.cols == 1) k = m.h.rows;
    else return MAT_MISSING;
    if (v.h.rows != k || v.h.cols != k) return MAT_MISSING;
    if (!((x.h.rows == 1 && x.h.cols == k) || (x.h.cols == 1 && x.h.rows == k))) return MAT_MISSING;
    if (!symmetric(v)) return MAT_MISSING;
    mat_operand_refresh(&m);
    mat_operand_refresh(&v);
    mat_operand_refresh(&x);
    double *md = copy_out(m.h);
    // Each copy is tried only after the one before it succeeded, so xd is non-null only when all
    // three exist.
    double *vd = md ? copy_out(v.h) : nullptr;
    double *xd = vd ? copy_out(x.h) : nullptr;
    // Stays missing when memory is refused and when no density hook is set; only the refusal is
    // recorded as 3900.
    double r = MAT_MISSING;
    if (!md || !vd || !xd) {
        if (matrix_hook.note_error) matrix_hook.note_error(3900);
    } else if (matrix_hook.lnmvnormalden) {
        r = matrix_hook.lnmvnormalden(k, md, vd, xd);
    }
    mem_free(md);
    mem_free(vd);
    mem_free(xd);
    return r;
}

double bif_lnwishartden(double df, const char *V, const char *X) { return wishart(df, V, X, false); }

double bif_lniwishartden(double df, const char *V, const char *X) { return wishart(df, V, X, true); }
