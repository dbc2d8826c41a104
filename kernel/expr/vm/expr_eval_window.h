// The two steps every evaluation entry takes around a run, inline so that
// an entry evaluating one observation per call costs no more calls than
// the run itself: filling a record's observation fields, and turning an
// infinite or NaN number into ".".
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/by_values.h"
#include "kernel/interp/core/missing_values.h"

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

// An infinity, NaN or any value past the doubles' range that is no
// missing code becomes ".".
inline double expr_eval_clean(double x) { return double_result_clean(x); }
