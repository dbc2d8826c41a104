// The loop body a worker of the prediction engines runs over its list
// positions, shared by the single- and multi-equation engines: fill the
// observation's row with the thread's own row state, let the engine
// compute and store the value, count the missing results.
#pragma once

#include <cstdint>

#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// step(obs) computes and stores the observation's value and answers
// whether it is missing. Thread 0 polls; Break ends the loop with 1.
template <class Step>
int predict_chunk_loop(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                       int32_t thread, predict_row_state *rs, int64_t *missing, const Step &step)
{
    int32_t counter = 0;
    int64_t miss = 0;
    const bool fv = ctx->fv != nullptr;
    for (int64_t k = lo; k < hi; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) {
            *missing = miss;
            return 1;
        }
        const int64_t obs = list[k];
        if (fv) predict_fill_row_fv_mt(ctx, obs, map, rs);
        else predict_fill_row_mt(ctx, obs, map, rs);
        if (step(obs)) ++miss;
    }
    *missing = miss;
    return 0;
}
