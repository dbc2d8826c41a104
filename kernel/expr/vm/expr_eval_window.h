// The two steps every evaluation entry takes around a run, inline so that
// an entry evaluating one observation per call costs no more calls than
// the run itself: filling a record's observation fields, and turning an
// infinite or NaN number into ".".
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/by_values.h"

// The observation fields of e: range_first and range_last from the
// command's in range first..last when `command` is set, else from the
// by-group window; group_first and group_last from the by-group window.
inline void expr_eval_fill_window(compiled_expr *e, bool command, int64_t first, int64_t last)
{
    int64_t gf, gl;
    by_obs_window(&gf, &gl);
    e->range_first = command ? first : gf;
    e->range_last = command ? last : gl;
    e->group_first = gf;
    e->group_last = gl;
}

// An infinity or NaN (all exponent bits set) becomes ".".
inline double expr_eval_clean(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 0x1p1023 : x;
}
