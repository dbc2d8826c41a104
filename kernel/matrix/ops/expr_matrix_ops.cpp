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

#include <cstdio>
#include <cstring>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/store/mat_submatrix.h"
#include "kernel/matrix/matfn/mat_builders.h"
#include "kernel/matrix/matfn/mat_decomp.h"
#include "kernel/matrix/matfn/mat_exprfn.h"
#include "kernel/matrix/matfn/mat_kernels.h"

namespace {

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

}  // namespace

void expr_matrix_fn_install()
{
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
