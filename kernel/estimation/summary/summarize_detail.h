// summarize, detail: per row the percentiles 1, 5, 10, 25, 50, 75, 90, 95
// and 99 beside the four smallest and four largest values, and the number
// of observations, sum of weights, mean, standard deviation, variance,
// skewness and kurtosis, all left in r() and the legacy result slots.
// Plain numeric rows without weights or an if condition are computed from
// their values in memory, as many rows at a time as there are processors,
// each row whole on one thread with the same sums in the same order; the
// others sort an index column, one row at a time. Either way the rows are
// shown and posted in order, with the same numbers.
#pragma once
#include <cstdint>

struct syntax_ctx;

// The detail report's process-wide state: the index sort it calls, which
// tests replace to make the sort fail.
struct summ_detail_state {
    int (*sort_index)(syntax_ctx *ctx, int var, int index_var, int64_t from, int64_t to);
};
extern summ_detail_state summ_detail;

// Every row of the parsed context; importance weights are refused ("iweights
// not allowed", 101). A failing row ends the command with its code and
// r() and the legacy slots cleared; otherwise the Break flag.
int summarize_detail_all(syntax_ctx *ctx, bool format);

// One row (row i of the context, its values held in var): 0, 1 (Break),
// 402 or 401 (reported), the code of the index variable's creation, 9710,
// or the code of the sort or the percentile kernel.
int summarize_detail(syntax_ctx *ctx, int i, int var, bool format);
