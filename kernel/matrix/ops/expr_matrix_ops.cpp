// Matrix instructions of the evaluator: the M stack carries class-qualified
// names of matrices in the named-matrix store, never matrices; every
// intermediate result is a temporary matrix "1<n>" of the global class.
//
// Result placement: a unary operation writes over a temporary operand and
// otherwise makes a new temporary that takes the operand's slot; a binary
// one writes over its left operand when that is a temporary (dropping a
// temporary right operand), else over its right operand when that is one,
// else into a new temporary; constructors always make a new temporary;
// functions that leave a number drop their temporary operands. A failing
// operation stops the run with its code, and expr_eval_matrix drops every
// temporary.
#include "kernel/matrix/ops/expr_matrix_ops.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_eval_window.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/store/mat_submatrix.h"
#include "kernel/matrix/matfn/mat_builders.h"
#include "kernel/matrix/matfn/mat_decomp.h"
#include "kernel/matrix/matfn/mat_exprfn.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/stripe/ms_parse.h"

expr_matrix_state expr_matrix;

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint64_t PAGE_THRESHOLD = 0x400000;  // 4 MiB, header included

void work_release()
{
    if (!expr_matrix.work) return;
    if (expr_matrix.work_from_pages)
        munmap(expr_matrix.work, expr_matrix.work_bytes);
    else
        std::free(expr_matrix.work);
    expr_matrix.work = nullptr;
    expr_matrix.work_bytes = 0;
}

// matsize^2 doubles; blocks under 4 MiB from the heap, larger ones from
// the page allocator.  0 or 909.
int work_alloc()
{
    uint64_t ms = static_cast<uint64_t>(ksettings.matsize);
    uint64_t bytes = ms * ms * sizeof(double);
    if (bytes == 0) bytes = 1;
    if (bytes + 1 < PAGE_THRESHOLD) {
        expr_matrix.work = static_cast<double *>(std::malloc(bytes));
        expr_matrix.work_from_pages = 0;
    } else {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        expr_matrix.work = p == MAP_FAILED ? nullptr : static_cast<double *>(p);
        expr_matrix.work_from_pages = 1;
        // Filled at once by the operations' copies, page by page otherwise.
        if (expr_matrix.work) mem_large_pages(p, bytes);
    }
    if (!expr_matrix.work) return 909;
    expr_matrix.work_bytes = bytes;
    return 0;
}

using slot_t = char[EXPR_M_SLOT];

bool is_temp(const char *slot) { return slot[0] == 'm' && slot[1] == '1'; }

void new_temp(char *slot)
{
    ++expr_matrix.temp_counter;
    std::snprintf(slot, EXPR_M_SLOT, "m1%d", expr_matrix.temp_counter);
}

void drop_if_temp(const char *slot)
{
    if (is_temp(slot)) mat_drop_with_stripes(slot + 1, MAT_CLASS_GLOBAL);
}

double *work() { return expr_matrix.work; }

// A unary operation on the top slot.
template <typename Op>
int unary(expr_frame *f, Op op)
{
    char *a = *f->m;
    char dst[EXPR_M_SLOT];
    if (is_temp(a)) std::strcpy(dst, a);
    else new_temp(dst);
    if (int rc = op(dst, a)) return rc;
    std::strcpy(a, dst);
    return 0;
}

// A binary operation on the second (A) and top (B) slots.
template <typename Op>
int binary(expr_frame *f, Op op)
{
    char *a = f->m[-1], *b = f->m[0];
    char dst[EXPR_M_SLOT];
    if (is_temp(a)) std::strcpy(dst, a);
    else if (is_temp(b)) std::strcpy(dst, b);
    else new_temp(dst);
    if (int rc = op(dst, a, b)) return rc;
    if (std::strcmp(dst, a) == 0 && std::strcmp(b, a) != 0) drop_if_temp(b);
    std::strcpy(a, dst);
    --f->m;
    return 0;
}

// A constructor: a new temporary pushed.
template <typename Op>
int construct(expr_frame *f, Op op)
{
    char dst[EXPR_M_SLOT];
    new_temp(dst);
    if (int rc = op(dst)) return rc;
    ++f->m;
    std::strcpy(*f->m, dst);
    return 0;
}

// A function of k matrix slots that leaves a number: the temporaries go.
void consume(expr_frame *f, int k)
{
    for (int i = 0; i < k; ++i) {
        drop_if_temp(*f->m);
        --f->m;
    }
}

// The string on top of S as text (released).
void pop_text(expr_frame *f, char *buf)
{
    strval v = *f->s--;
    strval_copy_n(buf, v, EXPR_TEXT_BUF);
    strval_free(f->e->pool_id, v);
}

// ---- operators -------------------------------------------------------------------

int h_madd(expr_frame *f, const int32_t *)
{
    return binary(f, [](const char *d, const char *a, const char *b) { return mat_add(d, a, b, work()); });
}

int h_madd_scalar(expr_frame *f, const int32_t *)
{
    const double s = *f->n--;
    char tmp[EXPR_M_SLOT];
    new_temp(tmp);
    if (int rc = mat_from_scalar(tmp, s, 0, 1)) return rc;
    ++f->m;
    std::strcpy(*f->m, tmp);
    return h_madd(f, nullptr);
}

int h_m1x1(expr_frame *f, const int32_t *)
{
    const double s = *f->n--;
    expr_matrix.scalar_made_matrix = 1;
    return construct(f, [s](const char *d) { return mat_from_scalar(d, s, 1, 1); });
}

int h_mneg(expr_frame *f, const int32_t *)
{
    return unary(f, [](const char *d, const char *a) { return mat_scale(d, a, -1, work()); });
}

int h_mscale(expr_frame *f, const int32_t *)
{
    const double s = *f->n--;
    return unary(f, [s](const char *d, const char *a) { return mat_scale(d, a, s, work()); });
}

int h_mdivs(expr_frame *f, const int32_t *)
{
    const double s = *f->n--;
    if (s == 0 || mat_is_missing(s)) return err_report(504);
    return unary(f, [s](const char *d, const char *a) { return mat_scale(d, a, 1 / s, work()); });
}

int h_mmul(expr_frame *f, const int32_t *)
{
    return binary(f, [](const char *d, const char *a, const char *b) { return mat_mul(d, a, b, work()); });
}

int h_mtrans(expr_frame *f, const int32_t *)
{
    return unary(f, [](const char *d, const char *a) { return mat_transpose(d, a, work()); });
}

int h_mcoljoin(expr_frame *f, const int32_t *)
{
    return binary(f, [](const char *d, const char *a, const char *b) { return mat_join_cols(d, a, b, work()); });
}

int h_mrowjoin(expr_frame *f, const int32_t *)
{
    return binary(f, [](const char *d, const char *a, const char *b) { return mat_join_rows(d, a, b, work()); });
}

int h_mkron(expr_frame *f, const int32_t *)
{
    return binary(f, [](const char *d, const char *a, const char *b) { return mat_kron(d, a, b, work()); });
}

// ---- matrix-valued built-ins -------------------------------------------------------

int h_I(expr_frame *f, const int32_t *)
{
    const double n = *f->n--;
    return construct(f, [n](const char *d) { return bif_I(d, n, work()); });
}

int h_J(expr_frame *f, const int32_t *)
{
    const double r = f->n[0], c = f->n[-1], z = f->n[-2];
    f->n -= 3;
    return construct(f, [=](const char *d) { return bif_J(d, r, c, z, work()); });
}

int h_matuniform(expr_frame *f, const int32_t *)
{
    const double r = f->n[0], c = f->n[-1];
    f->n -= 2;
    return construct(f, [=](const char *d) { return bif_matuniform(d, r, c, work()); });
}

template <int (*Fn)(const char *, const char *, double *)>
int h_unary_fn(expr_frame *f, const int32_t *)
{
    return unary(f, [](const char *d, const char *a) { return Fn(d, a, work()); });
}

int h_hadamard(expr_frame *f, const int32_t *)
{
    // The arguments are pushed last to first: the second slot holds B, the
    // top slot A, and the names come from A.
    return binary(f, [](const char *d, const char *x, const char *y) { return bif_hadamard(d, x, y, work()); });
}

int h_sweep(expr_frame *f, const int32_t *)
{
    const double k = *f->n--;
    return unary(f, [k](const char *d, const char *a) { return bif_sweep(d, a, k, work()); });
}

int h_get(expr_frame *f, const int32_t *)
{
    char *a = *f->m;
    char dst[EXPR_M_SLOT];
    new_temp(dst);
    if (int rc = bif_get(dst, a, work())) return rc;
    std::strcpy(a, dst);
    return 0;
}

// ---- subscripts ------------------------------------------------------------------

int h_msub(expr_frame *f, const int32_t *)
{
    const double r1 = f->n[0], r2 = f->n[-1], c1 = f->n[-2], c2 = f->n[-3];
    f->n -= 4;
    char *a = *f->m;
    char dst[EXPR_M_SLOT];
    new_temp(dst);
    if (int rc = mat_subscript_bounds(dst, a, r1, r2, c1, c2)) return rc;
    std::strcpy(a, dst);
    return 0;
}

template <bool Range>
int h_mstripe(expr_frame *f, const int32_t *operands)
{
    char text[EXPR_TEXT_BUF];
    pop_text(f, text);
    char slot[EXPR_M_SLOT];
    std::strcpy(slot, *f->m);
    --f->m;
    double first = 0, last = 0;
    int rc = mat_stripe_index(&first, Range ? &last : nullptr, slot, operands[0], text);
    drop_if_temp(slot);
    if (rc) return rc;
    if (Range) *++f->n = last;
    *++f->n = first;
    return 0;
}

// ---- functions that leave a number --------------------------------------------------

template <double (*Fn)(const char *)>
int h_scalar1(expr_frame *f, const int32_t *)
{
    const double x = Fn(*f->m);
    consume(f, 1);
    *++f->n = x;
    return 0;
}

template <int Which>
int h_dims(expr_frame *f, const int32_t *)
{
    const double x = expr_rowsof(Which, *f->m);
    consume(f, 1);
    *++f->n = x;
    return 0;
}

template <int Which, double (*Fn)(int, const char *, const char *)>
int h_stripe_text(expr_frame *f, const int32_t *)
{
    char text[EXPR_TEXT_BUF];
    pop_text(f, text);
    const double x = Fn(Which, *f->m, text);
    consume(f, 1);
    *++f->n = x;
    return 0;
}

template <int Which>
int h_freeparms(expr_frame *f, const int32_t *)
{
    const double x = expr_rownfreeparms(Which, *f->m);
    consume(f, 1);
    *++f->n = x;
    return 0;
}

int h_mreldif(expr_frame *f, const int32_t *)
{
    // mreldif(A, B): A, the first argument, is on top.
    const double x = expr_mreldif(f->m[0], f->m[-1]);
    consume(f, 2);
    *++f->n = x;
    return 0;
}

int h_el(expr_frame *f, const int32_t *)
{
    const double i = f->n[0], j = f->n[-1];
    const double x = expr_el(*f->m, i, j);
    consume(f, 1);
    --f->n;
    *f->n = x;
    return 0;
}

template <double (*Fn)(double, const char *, const char *)>
int h_wishart(expr_frame *f, const int32_t *)
{
    // V is on top, X below it; df on N.
    const double x = Fn(*f->n, f->m[0], f->m[-1]);
    consume(f, 2);
    *f->n = x;
    return 0;
}

int h_lnmvnormalden(expr_frame *f, const int32_t *)
{
    const double x = expr_lnmvnormalden(f->m[0], f->m[-1], f->m[-2]);
    consume(f, 3);
    *++f->n = x;
    return 0;
}

int h_element(expr_frame *f, const int32_t *)
{
    // r-first on top, then r-last, c-first, c-last; the first ones are used.
    double r = f->n[0], c = f->n[-2];
    const char *slot = *f->m;
    f->n -= 3;
    double x = missing_double(0);
    int cls = mat_class_of_letter(slot[0]);
    if (cls > 0 && !double_is_missing(r) && !double_is_missing(c)) {
        int32_t saved = matst.matrix_class;
        matst.matrix_class = cls;
        matrix_handle h;
        double *data = mat_lookup(slot + 1, &h);
        matst.matrix_class = saved;
        r = std::floor(r);
        c = std::floor(c);
        if (data && r >= 1 && r <= h.rows && c >= 1 && c <= h.cols)
            x = mat_el(&h, static_cast<int32_t>(r) - 1, static_cast<int32_t>(c) - 1);
    }
    *f->n = x;
    --f->m;
    return 0;
}

}  // namespace

void expr_matrix_fn_install()
{
    expr_builtin_register(EOP_MEL, h_element);
    expr_builtin_register(EOP_MADD, h_madd);
    expr_builtin_register(EOP_MADD_SCALAR, h_madd_scalar);
    expr_builtin_register(EOP_M1X1, h_m1x1);
    expr_builtin_register(EOP_MNEG, h_mneg);
    expr_builtin_register(EOP_MSCALE, h_mscale);
    expr_builtin_register(EOP_MDIVS, h_mdivs);
    expr_builtin_register(EOP_MMUL, h_mmul);
    expr_builtin_register(EOP_MTRANS, h_mtrans);
    expr_builtin_register(EOP_MCOLJOIN, h_mcoljoin);
    expr_builtin_register(EOP_MROWJOIN, h_mrowjoin);
    expr_builtin_register(EOP_MKRON, h_mkron);
    expr_builtin_register(OP_I, h_I);
    expr_builtin_register(OP_J, h_J);
    expr_builtin_register(OP_matuniform, h_matuniform);
    expr_builtin_register(OP_invsym, h_unary_fn<bif_invsym>);
    expr_builtin_register(OP_corr, h_unary_fn<bif_corr>);
    expr_builtin_register(OP_diag, h_unary_fn<bif_diag>);
    expr_builtin_register(OP_vecdiag, h_unary_fn<bif_vecdiag>);
    expr_builtin_register(OP_cholesky, h_unary_fn<bif_cholesky>);
    expr_builtin_register(OP_inv, h_unary_fn<bif_inv>);
    expr_builtin_register(OP_vec, h_unary_fn<bif_vec>);
    expr_builtin_register(OP_hadamard, h_hadamard);
    expr_builtin_register(OP_sweep, h_sweep);
    expr_builtin_register(OP_get, h_get);
    expr_builtin_register(EOP_MSUB, h_msub);
    expr_builtin_register(EOP_MSTRIPE_IDX, h_mstripe<false>);
    expr_builtin_register(EOP_MSTRIPE_RANGE, h_mstripe<true>);
    expr_builtin_register(OP_trace, h_scalar1<expr_trace>);
    expr_builtin_register(OP_det, h_scalar1<expr_det>);
    expr_builtin_register(OP_diag0cnt, h_scalar1<expr_diag0cnt>);
    expr_builtin_register(OP_matmissing, h_scalar1<expr_matmissing>);
    expr_builtin_register(OP_issym, h_scalar1<expr_issymmetric>);
    expr_builtin_register(OP_mreldif, h_mreldif);
    expr_builtin_register(OP_rowsof, h_dims<0>);
    expr_builtin_register(OP_colsof, h_dims<1>);
    expr_builtin_register(OP_rownumb, h_stripe_text<0, expr_rownumb>);
    expr_builtin_register(OP_colnumb, h_stripe_text<1, expr_rownumb>);
    expr_builtin_register(OP_roweqnumb, h_stripe_text<0, expr_roweqnumb>);
    expr_builtin_register(OP_coleqnumb, h_stripe_text<1, expr_roweqnumb>);
    expr_builtin_register(OP_rownfreeparms, h_freeparms<0>);
    expr_builtin_register(OP_colnfreeparms, h_freeparms<1>);
    expr_builtin_register(OP_el, h_el);
    expr_builtin_register(OP_lnwishartden, h_wishart<bif_lnwishartden>);
    expr_builtin_register(OP_lniwishartden, h_wishart<bif_lniwishartden>);
    expr_builtin_register(OP_lnmvnormalden, h_lnmvnormalden);
}

bool expr_matrix_element_now(const char *matrix, double r, double c, double *out)
{
    int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    double *data = mat_lookup(matrix, &h);
    matst.matrix_class = saved;
    r = std::floor(r);
    c = std::floor(c);
    if (!data || !(r >= 1 && r <= h.rows && c >= 1 && c <= h.cols)) return false;
    *out = mat_el(&h, static_cast<int32_t>(r) - 1, static_cast<int32_t>(c) - 1);
    return true;
}

void expr_drop_temp_matrices()
{
    // Temporaries are global matrices named "1" and a counter.
    for (int32_t i = 1; i <= expr_matrix.temp_counter; ++i)
        mat_drop_with_stripes(("1" + std::to_string(i)).c_str(), MAT_CLASS_GLOBAL);
    expr_matrix.temp_counter = 0;
}

int expr_eval_matrix(compiled_expr *e, const char *target, double *number_out)
{
    expr_matrix.temp_counter = 0;
    if (e->needs_matrix_work) {
        if (work_alloc()) return err_report(909);
    }
    expr_matrix.scalar_made_matrix = 0;
    expr_eval_fill_window(e, false, 0, 0);
    strval v = nullptr;
    double x = MISS;
    expr_run(e, 1, &x, &v);
    work_release();
    if (e->stop_code) {
        // A failing matrix instruction (already reported) or a failure of
        // the loop itself: drop what was made and pass the code on.
        int rc = expr_stop_error(static_cast<int>(e->stop_code));
        strval_free(e->pool_id, v);
        expr_drop_temp_matrices();
        e->stop_code = 0;
        return rc;
    }
    if (e->result_kind != 4) {
        *number_out = expr_eval_clean(x);
        strval_free(e->pool_id, v);
        return 0;
    }
    // A matrix result names a class-qualified matrix ("m", "e", "r" or "R"
    // and the name). A temporary result (class m, a name beginning with
    // "1") is moved to the target, a named operand copied, both with their
    // row and column names.
    std::string name = strval_data(v);
    strval_free(e->pool_id, v);
    const std::string dst = std::string("m") + target;
    const bool temporary = name.size() > 1 && name[0] == 'm' && name[1] == '1';
    int rc = temporary ? mat_move(dst.c_str(), name.c_str(), 1) : mat_copy(dst.c_str(), name.c_str(), 1);
    if (rc == 0 && expr_matrix.scalar_made_matrix) {
        // Scalars turned into 1 x 1 matrices were named "|": they are
        // named by their position in the result.
        ms_eldesc *desc = ms_desc_new();
        if (!desc) {
            rc = err_report(950);
        } else {
            rc = ms_name_placeholders(target, 10, 'r', desc);
            if (rc == 0) rc = ms_name_placeholders(target, 11, 'c', desc);
            ms_desc_free(desc);
        }
    }
    expr_drop_temp_matrices();
    return rc;
}
