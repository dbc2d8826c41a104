// assert; see assert_cmd.h.
#include "kernel/data/checks/assert_cmd.h"

#include <atomic>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

// Totals kept between calls, because under by the command runs once per group and reports only
// after the last one.
assert_state assert_run;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int64_t BLOCK = 4096;   // observations evaluated at a time by the block evaluator

struct counts {
    int64_t tested = 0;
    int64_t contradictions = 0;
};

// Observations lo..hi of the range on the expressions given (the command's
// own or a thread's copies). Polls through poll() before each observation
// or block; stops at a Break, and with fast at the first contradiction.
template <class Poll>
counts assert_range(syntax_ctx *ctx, compiled_expr *ife, compiled_expr *exe, int64_t lo, int64_t hi, bool fast,
                    Poll poll)
{
    counts c;
    // Blocks are used only when every observation counts: an if condition would have to skip some,
    // and fast must stop at the first contradiction.
    if (!ife && !fast && expr_block_depth(exe) > 0) {
        // Every observation is tested: the expression a block at a time.
        std::vector<double> v(static_cast<size_t>(BLOCK));
        for (int64_t a = lo; a <= hi; a += BLOCK) {
            // The last block is cut to the range: 1 to 5000 runs as 1 to 4096, then 4097 to 5000.
            const int64_t b = hi - a + 1 < BLOCK ? hi : a + BLOCK - 1;
            poll(static_cast<int32_t>(b - a + 1));
            // The counts are partial after a Break; callers test the flag themselves and drop
            // them.
            if (interp.break_flag) return c;
            expr_eval_obs_range(ctx, exe, a, b, v.data(), 1);
            c.tested += b - a + 1;
            // Only an exact 0 is a contradiction; any other value passes as true.
            for (int64_t i = 0; i <= b - a; ++i) c.contradictions += v[static_cast<size_t>(i)] == 0;
        }
        return c;
    }
    for (int64_t o = lo; o <= hi; ++o) {
        poll(1);
        if (interp.break_flag) return c;
        // An observation the if condition excludes is not counted as tested, so a condition that
        // excludes all of them ends as a null assertion.
        if (ife && expr_eval_obs(ctx, ife, o) == 0) continue;
        ++c.tested;
        if (expr_eval_obs(ctx, exe, o) == 0) {
            ++c.contradictions;
            if (fast) break;
        }
    }
    return c;
}

// The range on several threads: each evaluates its chunk on private
// copies of the expressions; only thread 0 polls, every thread skips the
// rest of its chunk once a Break is pending. 0, 1 or 909.
int assert_parallel(syntax_ctx *ctx, int64_t first, int64_t n, int64_t chunk, int32_t threads, counts *total)
{
    // Shared by all threads: the totals and the failure code are atomic, while counter can be
    // plain because only thread 0 touches it.
    struct job_t {
        syntax_ctx *ctx;
        int64_t first;
        std::atomic<int64_t> tested{0}, contradictions{0};
        std::atomic<int> failed{0};
        int32_t counter = 0;
    } job;
    job.ctx = ctx;
    job.first = first;
    par_for_chunks(
        n, chunk, threads,
        [](int64_t lo, int64_t hi, int32_t k, void *data) {
            auto &j = *static_cast<job_t *>(data);
            compiled_expr *ife = j.ctx->has_if ? expr_thread_copy(j.ctx->if_expr) : nullptr;
            compiled_expr *exe = expr_thread_copy(j.ctx->exp_expr);
            // A missing copy of either expression fails the whole command, since this chunk would
            // otherwise go untested unnoticed.
            if (!exe || (j.ctx->has_if && !ife)) {
                j.failed = 909;
            } else {
                auto poll = [&](int32_t m) {
                    if (k != 0) return;
                    j.counter += m - 1;
                    win_poll_counter(&j.counter, winpoll.pollrate[0]);
                };
                // Chunk bounds count from 0 with hi excluded: with first 11, a chunk 0 to 100
                // covers observations 11 to 110.
                const counts c = assert_range(j.ctx, ife, exe, j.first + lo, j.first + hi - 1, false, poll);
                j.tested += c.tested;
                j.contradictions += c.contradictions;
            }
            expr_thread_copy_free(ife);
            expr_thread_copy_free(exe);
        },
        &job);
    // A Break takes precedence over a failed copy, and total is written only when neither
    // happened.
    if (interp.break_flag) return 1;
    if (job.failed) return err_report(job.failed);
    total->tested = job.tested;
    total->contradictions = job.contradictions;
    return 0;
}

}  // namespace

int cmd_assert(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_REQUIRED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    const bool first_call = interp.by_phase != 2;
    if (first_call) tok_peek_continues();
    if (int rc = syntax_parse(pc, ctx)) return rc;
    // The switches are looked up again for each later group, so their flags are zeroed first.
    if (!first_call)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    parse_ctx tok{};
    const bool rc0 = opt_switch(&tok, ctx, "rc0", 1, 0) == 1;
    const bool null = opt_switch(&tok, ctx, "null", 1, 0) == 1;
    const bool fast = opt_switch(&tok, ctx, "fast", 1, 0) == 1;
    if (int rc = opt_report_leftover(&tok, ctx)) return rc;

    assert_state &st = assert_run;
    if (first_call) {
        st = assert_state{};
        // The shortcut needs both expressions to qualify; an if condition that does not qualify
        // forces the test of every observation.
        st.obs_independent = syntax_has_fv_ops(ctx->exp_expr) && (!ctx->has_if || syntax_has_fv_ops(ctx->if_expr));
        if (interp.debug && st.obs_independent) disp_text_at(LEVEL_TEXT, "*");
    }
    const int64_t first = ctx->first;
    // One observation then stands for the group: 21 to 30 is tested at 21 only. An empty window is
    // left as it is, so n stays 0.
    const int64_t last = st.obs_independent && ctx->last >= first ? first : ctx->last;
    const int64_t n = last >= first ? last - first + 1 : 0;

    counts c;
    int64_t chunk = n;
    bool parallel = false;
    // Threads are ruled out under by and with fast, and both expressions must be marked
    // parallel-safe. The parallel path relies on this, as it always passes fast as false.
    if (par_processors() > 1 && !fast && interp.by_phase == 0 && n > 0 && ctx->exp_expr->parallel_safe &&
        (!ctx->has_if || ctx->if_expr->parallel_safe)) {
        par_partition(n, par_thresholds.MIN_KRASSERT, &chunk, &parallel);
        parallel = parallel && par.threads > 1;
    }
    if (parallel) {
        if (int rc = assert_parallel(ctx, first, n, chunk, par.threads, &c)) return rc;
    } else if (n > 0) {
        c = assert_range(ctx, ctx->has_if ? ctx->if_expr : nullptr, ctx->exp_expr, first, last, fast,
                         [](int32_t m) { win_poll_n(winpoll.pollrate[0], m); });
        if (interp.break_flag) return 1;
    }
    st.tested += c.tested;
    st.contradictions += c.contradictions;
    // Earlier groups return 0 even when they hold contradictions, so by goes on and the verdict
    // covers all groups together.
    if (interp.by_phase != 0 && !interp.by_last_group) return 0;

    if (interp.quiet_level < 3) {
        if (st.tested == 0) {
            // The count line is left out for a single tested observation, and with fast, where
            // testing stopped early and the count would be incomplete.
            disp_text_at(LEVEL_TEXT, "(null assertion)\n");
        } else if (st.contradictions > 0 && st.tested > 1 && !fast) {
            std::string line = std::to_string(st.contradictions) + " contradiction" +
                               (st.contradictions == 1 ? "" : "s") + " in " + std::to_string(st.tested) +
                               (st.obs_independent ? " by-groups" : " observations") + "\n";
            disp_text_at(LEVEL_TEXT, line);
        }
        if (st.contradictions > 0) disp_text_at(LEVEL_ERROR, "assertion is false\n");
    }
    // rc0 changes only the return code; the messages above have already been shown. Without
    // contradictions, null turns an assertion that tested nothing into 8 instead of 0.
    if (st.contradictions > 0) return rc0 ? 0 : 9;
    return st.tested == 0 && null ? 8 : 0;
}
