// Small value edits the decomposition and series built-ins share.
#pragma once
#include <cstdint>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"

// Every element "." (both planes of a complex matrix).
inline void kbi_fill_missing(KavuValue *v)
{
    const int64_t m = v->rows * v->cols * (v->eltype == KV_COMPLEX ? 2 : 1);
    double *d = kv_real(v);
    for (int64_t k = 0; k < m; ++k) d[k] = MATH_MISSING;
}

// Makes the output argument v a real rows x cols array of ".", releasing the
// strings or pointers it held. True with the error word set on failure.
inline bool kbi_make_output(KavuValue *v, int64_t rows, int64_t cols)
{
    if (!v->view) {
        if (v->eltype == KV_STRING) kv_free_strings(v);
        if (v->eltype == KV_POINTER)
            for (int64_t i = 0, c = v->rows * v->cols; i < c; ++i)
                kv_set_ptr(static_cast<KavuValue **>(v->data), i, nullptr);
    }
    if (kv_value_reshape(v, KV_REAL, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) return true;
    kbi_fill_missing(v);
    return false;
}
