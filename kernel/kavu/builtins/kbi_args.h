// Argument checks and element access shared by Kavu built-in handlers.
// Each check returns 0 or the run-time error code of the failed test, so a
// handler can make its checks in the order it documents and stop at the
// first code: `if (int rc = ...) return kbi_fail(rc);`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

// Sets the error word; for `return kbi_fail(code);` in a void handler.
inline void kbi_fail(int32_t code) { kv_vm.error_word = code; }

inline bool kbi_missing(double x) { return !(x < MATH_MISSING); }

// 3102 when the entry is a compiled function rather than a value.
inline int kbi_need_value(const KavuValue *v) { return kv_is_function(v) ? 3102 : 0; }
// 3103 for a view where an array is required.
inline int kbi_need_array(const KavuValue *v) { return v->view ? 3103 : 0; }
// 3204 unless 1 x 1.
inline int kbi_need_scalar(const KavuValue *v) { return v->rows == 1 && v->cols == 1 ? 0 : 3204; }
// 3253 unless real.
inline int kbi_need_real(const KavuValue *v) { return v->eltype == KV_REAL ? 0 : 3253; }
// 3251 unless real or complex.
inline int kbi_need_numeric(const KavuValue *v)
{
    return v->eltype == KV_REAL || v->eltype == KV_COMPLEX ? 0 : 3251;
}
// 3254 unless string.
inline int kbi_need_string(const KavuValue *v) { return v->eltype == KV_STRING ? 0 : 3254; }
// 3206 for a view holding time-series-operated variables (kinds 3 and 4).
inline int kbi_need_plain_view(const KavuValue *v) { return v->view == 3 || v->view == 4 ? 3206 : 0; }

// Prepares a view of time-series-operated variables before numeric
// reads (its time-series settings reloaded): 0, or 3598 when they cannot
// be loaded. Arrays and other views need nothing.
inline int kbi_prepare(KavuValue *v) { return v->view && kv_view_prepare(v) ? 3598 : 0; }

// Real element (i, j) of a real array or numeric view.
inline double kbi_real_at(const KavuValue *v, int64_t i, int64_t j)
{
    return v->view ? kv_view_get(v, i, j) : static_cast<const double *>(v->data)[i * v->cols + j];
}
// Flat element k (row-major) of a real array or numeric view.
inline double kbi_real_flat(const KavuValue *v, int64_t k)
{
    return v->view ? kv_view_get(v, k / v->cols, k % v->cols) : static_cast<const double *>(v->data)[k];
}

// Largest size a size argument may give: 2^40 - 1.
constexpr double KBI_MAX_SIZE = 1099511627775.0;

// A size argument: 3102, 3103, 3253, 3204 in that order, then 3300 unless
// 0 <= x < . and x <= 2^40 - 1; the size truncated toward zero.
int kbi_size_arg(const KavuValue *v, int64_t *size);
// The value of a 1 x 1 real (array, or a plain view read at (0, 0)).
double kbi_scalar_value(const KavuValue *v);
// Polls the window layer for Break; true (error word 1) when one is
// pending.
bool kbi_break_pending();
// The success exits that push a new result: a real scalar, the empty real
// 0 x 0 of a built-in without a result, a string scalar.
void kbi_return_real(int32_t n, double x);
void kbi_return_empty(int32_t n);
void kbi_return_text(int32_t n, const char *bytes, size_t length);
inline void kbi_return_text(int32_t n, const char *text) { kbi_return_text(n, text, std::strlen(text)); }

// The optional missing flag of the reductions at argument k of n: on when
// given and not 0 (a missing value turns it on). Checks 3102, 3204, 3253,
// 3206 in that order.
int kbi_missing_flag(int32_t n, int32_t k, bool *on);
