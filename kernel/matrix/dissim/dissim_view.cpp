// Blocks of measure values: see the header.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/dissim/dissim_view.h"

#include <algorithm>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Doubles held by one block of values at most (32 MiB).
constexpr int64_t BLOCK_BUDGET = int64_t{1} << 22;

}  // namespace

// Prepares the sizes, the observation list and an empty value buffer; no values are read until
// dissim_view_load. On failure it releases what it got, so a dissim_view_scope is needed only
// after a return of 0.
int dissim_view_open(dissim_view *v, int obsmap, int64_t n, bool obsmode, bool by_position)
{
    const syntax_ctx &sc = syntax_global;
    v->obsmode = obsmode;
    v->by_position = by_position;
    v->vars = sc.varlist;
    v->m = obsmode ? n : sc.var_count;
    v->p = obsmode ? sc.var_count : n;
    // As many positions as fit the budget, but at least one and no more than exist: 1000 items
    // allow 4194 positions, cut to 50 when p is 50.
    v->block = v->m > 0 ? std::clamp<int64_t>(BLOCK_BUDGET / v->m, 1, std::max<int64_t>(v->p, 1)) : 1;
    v->obs = static_cast<int64_t *>(mem_alloc(static_cast<size_t>(std::max<int64_t>(n, 1)) * sizeof(int64_t)));
    v->x = static_cast<double *>(mem_alloc(static_cast<size_t>(std::max<int64_t>(v->m * v->block, 1)) * sizeof(double)));
    if (!v->obs || !v->x) {
        dissim_view_close(v);
        return err_report(909);
    }
    const dsa_store *s = dsa_sys.cur;
    for (int64_t k = 1; k <= n; ++k) v->obs[k - 1] = dsa_get_double_as_int(s, obsmap, static_cast<uint64_t>(k));
    return 0;
}

void dissim_view_close(dissim_view *v)
{
    mem_free(v->obs);
    mem_free(v->x);
    v->obs = nullptr;
    v->x = nullptr;
}

double dissim_value(const dissim_view *v, int64_t i, int64_t t)
{
    return v->obsmode ? expr_cell_number(v->vars[t], v->obs[i]) : expr_cell_number(v->vars[i], v->obs[t]);
}

// The range b1 - b0 may not exceed v->block, or the writes run past the buffer.
void dissim_view_load(dissim_view *v, int64_t b0, int64_t b1)
{
    v->b0 = b0;
    v->b1 = b1;
    // Item i at position t goes to x[i * block + t - b0], or by position to
    // x[(t - b0) * m + i].
    const int64_t B = v->by_position ? 1 : v->block;
    // For m = 3 and block = 4, item 2 at the block's second position goes to x[9], or to x[5] by
    // position.
    const int64_t T = v->by_position ? v->m : 1;
    if (v->obsmode) {
        // One observation's record at a time.
        for (int64_t i = 0; i < v->m; ++i)
            for (int64_t t = b0; t < b1; ++t) v->x[i * B + (t - b0) * T] = expr_cell_number(v->vars[t], v->obs[i]);
    } else {
        // Positions are observations here, so the outer loop again stays on one record.
        for (int64_t t = b0; t < b1; ++t)
            for (int64_t i = 0; i < v->m; ++i) v->x[i * B + (t - b0) * T] = expr_cell_number(v->vars[i], v->obs[t]);
    }
}

bool dissim_poll(int64_t polls)
{
    // A count of 0 polls nothing but still reports a Break already flagged. Counts beyond
    // INT32_MAX are clipped, not wrapped.
    if (polls == 1) win_poll(winpoll.pollrate[0]);
    else if (polls > 1) win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(std::min<int64_t>(polls, INT32_MAX)));
    return interp.break_flag != 0;
}
