// Argument checks shared by the _dvech_* built-ins: matrices are real
// arrays (3102, 3103, 3253), scalars in addition 1 x 1 (3204), vectors one
// row or one column (3201); index scalars are truncated toward zero.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtins.h"

inline int dvech_mat(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

inline int dvech_scal(const KavuValue *v)
{
    if (int rc = dvech_mat(v)) return rc;
    return kbi_need_scalar(v);
}

inline int dvech_vector(const KavuValue *v)
{
    if (int rc = dvech_mat(v)) return rc;
    return v->rows == 1 || v->cols == 1 ? 0 : 3201;
}

// Checks the arguments named by kinds ('m' matrix, 's' scalar, 'v' vector)
// in the order given (1-based argument numbers; null: 1, 2, ...). False
// with the error word set at the first failure.
inline bool dvech_checked(int32_t n, const char *kinds, const int *order = nullptr)
{
    const int count = static_cast<int>(std::strlen(kinds));
    for (int k = 0; k < count; ++k) {
        const int a = order ? order[k] : k + 1;
        const KavuValue *v = kv_arg(n, a);
        const char kind = kinds[a - 1];
        const int rc = kind == 'm' ? dvech_mat(v) : kind == 'v' ? dvech_vector(v) : dvech_scal(v);
        if (rc) {
            kbi_fail(rc);
            return false;
        }
    }
    return true;
}

// Scalar argument k as a whole number, truncated toward zero; missing and
// huge values become +-1e15 (beyond every index, so checks refuse them
// without overflow).
inline int64_t dvech_whole(int32_t n, int k)
{
    const double x = std::trunc(static_cast<const double *>(kv_arg(n, k)->data)[0]);
    if (!(x < 1e15)) return static_cast<int64_t>(1e15);
    if (x < -1e15) return static_cast<int64_t>(-1e15);
    return static_cast<int64_t>(x);
}

// The 1-based block first .. first + k - 1 lies inside 1..limit.
inline bool dvech_inside(int64_t first, int64_t k, int64_t limit) { return first >= 1 && first + k - 1 <= limit; }
