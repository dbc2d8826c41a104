// Dropping and keeping observations (drop if/in, keep if/in). The
// observations to remove get the value 1 in the scratch byte variable
// "_delete", which is removed again when the command (or, under by, the
// last group) ends. The condition is evaluated for every observation before
// anything is removed, so a failed evaluation ends the command with its code
// and leaves the data as they were; a missing result counts as true.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/vars/obs_drop_keep.h"

#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;

// State of one run: a plain command, or every group of one by run.
struct drop_run_state {
    int marker = 0;               // variable number of "_delete", 0 when none
    uint32_t vars_before = 0;     // variables before the marker was made
    int32_t committed_before = 0; // the interpreter's kept-variable count then
    int64_t kept = 0;             // observations kept so far in this run
    int64_t dropped = 0;          // observations removed so far (N_drop)
    bool active = false;          // the marker exists for this run
};
drop_run_state run;

// Drops the marker and puts the kept-variable count back.
void run_end(dsa_store *s)
{
    if (run.marker > 0 && s->K > run.vars_before) dsa_drop_vars_after(s, run.vars_before, 0);
    interp.committed_vars = run.committed_before;
    if (interp.committed_vars > static_cast<int32_t>(s->K)) interp.committed_vars = static_cast<int32_t>(s->K);
    run = drop_run_state{};
}

}  // namespace

void obs_drop_report(int64_t dropped, int set_r)
{
    const uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_TEXT;
    std::string text = "(" + std::to_string(dropped) + " observation";
    if (dropped != 1) text += "s";
    text += " deleted)";
    disp_text(text.c_str());
    disp_newline();
    interp.output_level = saved;
    if (set_r && interp.version > 1500) {
        ret_clear();
        ret_set_scalar("N_drop", static_cast<double>(dropped), -1);
    }
}

int obs_drop_keep(int mode)
{
    syntax_ctx *ctx = &syntax_global;
    dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    const bool by = interp.by_phase != 0;
    const bool last_group = !by || interp.by_last_group;

    // Every observation goes: no marker needed.
    if (mode == OBS_DROP && !by && N > 0 && !ctx->has_if && ctx->has_in && ctx->first == 1 && ctx->last == N) {
        dsa_truncate_obs(s, 0);
        data_changed_advance();
        obs_drop_report(N, 1);
        return 0;
    }

    if (!by || interp.by_phase == 1) {
        run = drop_run_state{};
        run.vars_before = s->K;
        run.committed_before = interp.committed_vars;
        const int v = varname_error_pending(ST_BYTE, true);
        if (v < 0) {
            run = drop_run_state{};
            return 900;
        }
        run.marker = v;
        run.active = true;
        // Under by the marker must outlive the end of each group's command;
        // a by run that ends early cuts the variables back to before it.
        if (by) {
            interp.committed_vars = static_cast<int32_t>(s->K);
            interp.keep_var_count = static_cast<int32_t>(run.vars_before);
        }
    } else if (!run.active || s->K != static_cast<uint32_t>(run.marker)) {
        // An earlier group of this run ended it and took the marker away:
        // a later group has nothing to mark and removes nothing.
        return 0;
    }
    const int m = run.marker;
    const int8_t in_range = mode == OBS_DROP ? 1 : 0;
    const int64_t lo = ctx->first, hi = ctx->last;

    int64_t removed = 0;
    int64_t considered = hi >= lo ? hi - lo + 1 : 0;
    if (!by) {
        const int8_t outside = mode == OBS_KEEP ? 1 : 0;
        for (int64_t r = 1; r < lo && r <= N; ++r) dsa_put_byte(s, m, static_cast<uint64_t>(r), outside);
        for (int64_t r = hi + 1; r <= N; ++r) dsa_put_byte(s, m, static_cast<uint64_t>(r), outside);
        considered = N;
        if (outside) removed = (lo > 1 ? lo - 1 : 0) + (N > hi ? N - hi : 0);
    }
    for (int64_t r = lo; r <= hi; ++r) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            run_end(s);
            return 1;
        }
        int8_t mark = in_range;
        if (ctx->has_if) {
            double value = 0;
            if (int rc = expr_eval_obs_rc(ctx, ctx->if_expr, r, &value)) {
                run_end(s);
                return expr_stop_error(rc);
            }
            if (value == 0) mark = static_cast<int8_t>(1 - in_range);
        }
        dsa_put_byte(s, m, static_cast<uint64_t>(r), mark);
        removed += mark;
    }
    run.kept += considered - removed;
    run.dropped += removed;

    if (!last_group) return 0;
    if (run.kept != N) {
        dsa_drop_obs_marked(s, m);
        data_changed_advance();
    }
    const int64_t dropped = run.dropped;
    run_end(s);
    obs_drop_report(dropped, 1);
    return 0;
}
