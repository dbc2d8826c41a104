// Shared pieces of the dynamic-panel GMM built-ins: argument checks in the
// order the built-ins make them, element access of real arrays by 1-based
// or 0-based position, result resizing and the block product they share.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtins.h"

// 3102, 3103, 3253: a real array.
inline int xtd_need_matrix(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}
// 3102, 3103, 3204, 3253: a real 1 x 1 array.
inline int xtd_need_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}
// 3102, 3103: a value that is not a view (any type; a result argument).
inline int xtd_need_result(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_array(v);
}
// 3201 unless one row or one column.
inline int xtd_need_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1 ? 0 : 3201; }
// 3203 unless one column.
inline int xtd_need_column(const KavuValue *v) { return v->cols == 1 ? 0 : 3203; }

// 3002 when a result argument is the very value of another argument of
// the call (one variable passed twice): resizing or writing it would change,
// or free, what the call still reads. Inputs may share a value (Z1 and Z2 of
// the score sums). The results are the 1-based positions given.
inline int xtd_distinct_results(int32_t n, int32_t nargs, std::initializer_list<int32_t> results)
{
    for (const int32_t r : results)
        for (int32_t k = 1; k <= nargs; ++k)
            if (k != r && kv_arg(n, k) == kv_arg(n, r)) return 3002;
    return 0;
}

// Element (i, j), 0-based, of a real array.
inline double xtd_at(const KavuValue *v, int64_t i, int64_t j)
{
    return static_cast<const double *>(v->data)[i * v->cols + j];
}
inline double &xtd_ref(KavuValue *v, int64_t i, int64_t j) { return kv_real(v)[i * v->cols + j]; }
// Element k of a real vector (row or column).
inline double xtd_el(const KavuValue *v, int64_t k) { return static_cast<const double *>(v->data)[k]; }

// A real number truncated to a whole number; missing and out-of-range
// values give a number no size or position can reach.
inline int64_t xtd_whole(double x)
{
    if (!(std::fabs(x) < 9.0e15)) return x < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return static_cast<int64_t>(x);
}
inline int64_t xtd_arg_whole(int32_t n, int k) { return xtd_whole(xtd_el(kv_arg(n, k), 0)); }

// Makes v a zero-filled real array of r x c; true (error word 3900) when
// it cannot.
inline bool xtd_resize(KavuValue *v, int64_t r, int64_t c)
{
    if (r < 0 || c < 0) {
        kv_vm.error_word = 3900;
        return true;
    }
    if (kv_value_reshape(v, KV_REAL, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(c))) return true;
    if (r * c > 0) std::memset(v->data, 0, static_cast<size_t>(r * c) * sizeof(double));
    return false;
}

// A rectangle of a matrix: rows [r0, r0 + nr), columns [c0, c0 + nc),
// 0-based.
struct xtd_block {
    const KavuValue *m;
    int64_t r0, nr, c0, nc;
};

// C[cr0 + p, cc0 + q] += (op(A-block) * op(B-block))[p, q], op the
// transpose when the flag is set. Zero elements of A are skipped (their
// products are not formed; a NaN is not skipped). The caller has checked
// the shapes.
void xtdpd_block_mult(const xtd_block &a, bool ta, const xtd_block &b, bool tb, KavuValue *c, int64_t cr0,
                      int64_t cc0);
// The row e_i' * Z_i over the stacked rows [first, first + count) (0-based)
// added into w at [at, at + cols(Z)); nothing for a count of 0 or less.
// With skip_zero the zero elements of Z form no product (Z_i' * e_i of the
// built-ins that skip them).
void xtdpd_score_row(const KavuValue *z, const KavuValue *e, int64_t first, int64_t count, double *w, int64_t at,
                     bool skip_zero = false);
