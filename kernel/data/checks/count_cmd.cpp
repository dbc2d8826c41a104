// The count command; see count_cmd.h.
#include "kernel/data/checks/count_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

// Each thread's share: observations first + t*c .. first + (t+1)*c - 1
// (at most last), counted with a private copy of the condition.
int64_t count_parallel(syntax_ctx *sc, compiled_expr *cond, int64_t first, int64_t last, int64_t c, int32_t T,
                       bool *no_memory)
{
    // Each share writes only its own slot in both vectors, so the threads need no lock; the slots
    // are read after the parallel region has ended.
    std::vector<int64_t> counts(static_cast<size_t>(T), 0);
    std::vector<uint8_t> failed(static_cast<size_t>(T), 0);
    int32_t poll_counter = 0;
    auto share = [&](int t) {
        compiled_expr *mine = nullptr;
        if (cond) {
            mine = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
            if (!mine) {
                failed[static_cast<size_t>(t)] = 1;
                return;
            }
            // The copy is shallow: whatever the structure reaches through pointers stays shared
            // between the threads. Private are its direct fields, such as pool_id, which is set
            // next.
            std::memcpy(mine, cond, sizeof(compiled_expr));
            int pool = 0;
#if KORVA_PARALLEL
            pool = omp_get_thread_num();
#endif
            // Gives the copy the string pool of the thread that runs it, or -1 when the thread
            // number is beyond the pools or its pool is not active.
            mine->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
        }
        // With first 1, last 10 and c 4, shares 0, 1 and 2 cover 1..4, 5..8 and 9..10. A share
        // that starts past last gets hi below lo and counts nothing.
        const int64_t lo = first + t * c;
        const int64_t hi = lo + c - 1 < last ? lo + c - 1 : last;
        int64_t n = 0;
        for (int64_t i = lo; i <= hi; ++i) {
            // Share 0 alone polls, as poll_counter is captured by reference and has no lock. The
            // other shares notice a Break through interp.break_flag and stop with a partial count,
            // which count_observations throws away.
            if (t == 0) win_poll_counter(&poll_counter, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            if (!mine || expr_eval_obs(sc, mine, i) != 0.0) ++n;
        }
        counts[static_cast<size_t>(t)] = n;
        std::free(mine);
    };
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
    {
        const int nt = omp_get_num_threads();
        // The runtime may grant fewer threads than T, so each thread strides by the real team
        // size. With T 4 and two threads, one runs shares 0 and 2, the other 1 and 3.
        for (int t = omp_get_thread_num(); t < T; t += nt) share(t);
    }
    omp_set_num_threads(par_processors());
#else
    for (int t = 0; t < T; ++t) share(t);
#endif
    par.threads = par_processors();
    int64_t total = 0;
    for (int t = 0; t < T; ++t) {
        total += counts[static_cast<size_t>(t)];
        if (failed[static_cast<size_t>(t)]) *no_memory = true;
    }
    return total;
}

}  // namespace

int count_observations(int64_t first, int64_t last, bool allow_parallel, int64_t *count)
{
    syntax_ctx *sc = &syntax_global;
    compiled_expr *cond = sc->has_if ? sc->if_expr : nullptr;
    const int64_t n = last >= first ? last - first + 1 : 0;
    if (allow_parallel && n > 0 && (!cond || cond->parallel_safe) && par_processors() != 1) {
        int64_t c = 0;
        bool parallel = false;
        par_partition(n, par_thresholds.MIN_COUNT, &c, &parallel);
        // The thread count is taken from par.threads after the partition call. Both ways on from
        // here put par.threads back to par_processors(): count_parallel does it at its end, the
        // serial way just before its loop.
        const int32_t T = par.threads;
        if (parallel && T > 1) {
            bool no_memory = false;
            const int64_t total = count_parallel(sc, cond, first, last, c, T, &no_memory);
            // Break is tested before the memory failure and before *count is written, because the
            // total is incomplete after either.
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            if (no_memory) return err_report(909);
            *count = total;
            return 0;
        }
        par.threads = par_processors();
    }
    int64_t total = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (!cond || expr_eval_obs(sc, cond, i) != 0.0) ++total;
    }
    *count = total;
    return 0;
}

int cmd_count(int)
{
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc)) return rc;
    int64_t count = 0;
    // Threads are allowed only outside by, where by_phase is 0. The old stored results are still
    // in place while the condition is evaluated; they are cleared afterwards, on failure as well.
    if (int rc = count_observations(sc->first, sc->last, interp.by_phase == 0, &count)) {
        result_clear_all();
        return rc;
    }
    result_clear_all();
    ret_set_scalar("N", static_cast<double>(count), RESULT_VISIBLE);
    legacy_result_set(1, static_cast<double>(count));
    char line[40];
    std::snprintf(line, sizeof line, "  %lld%s", static_cast<long long>(count), interp.by_phase ? "" : "\n");
    interp.output_level = 0;
    disp_set_style();
    disp_text(line);
    return 0;
}
