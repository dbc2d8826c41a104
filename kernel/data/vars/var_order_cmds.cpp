// drop, keep, _order and move. The dataset store does the moving and
// dropping (dsa_vars.h); observations go through obs_drop_keep.
#include "kernel/data/vars/var_order_cmds.h"

#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/vars/obs_drop_keep.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Empties the dataset for drop _all and sets r(k_drop) to the count.
int drop_all(int keep)
{
    dsa_store *s = dsa_sys.cur;
    const uint32_t count = keep ? 0 : s->K;
    if (!keep) dataset_clear(0);
    if (interp.version >= 1510) {
        ret_clear();
        ret_set_scalar("k_drop", count, -1);
    }
    return 0;
}

// Element settings of _order and move: a required varlist, nothing else.
void varlist_only(syntax_ctx *ctx)
{
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_NOT_ALLOWED;
}

}  // namespace

// ---- drop and keep ---------------------------------------------------------------

int cmd_drop_keep(int keep)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;

    parse_save start;
    parse_ctx_save(pc, &start);
    const std::string first = tok_next(pc, SYNTAX_SEP_STD);
    const bool first_all = first == "_all";
    if (first_all) {
        const std::string rest = tok_next(pc, SYNTAX_SEP_STD);
        if (rest.empty()) {
            // Emptying the dataset inside a by run would pull the groups
            // away from under the prefix.
            if (interp.by_phase != 0) return err_report(190);
            return drop_all(keep);
        }
    }
    parse_ctx_restore(pc, &start);

    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;

    // Under by the parser marks an in range (the group) as given.
    if (!ctx->has_varlist) {
        if (ctx->has_if || ctx->has_in) return obs_drop_keep(keep ? OBS_KEEP : OBS_DROP);
        return err_report(198);
    }
    if (interp.by_phase != 0) return err_report(190);
    if (ctx->has_if || ctx->has_in) return err_report(198);
    if (keep) return dsa_drop_or_keep_vars(ctx->varlist, ctx->var_count, 1, 1);
    if (first_all) return drop_all(0);
    return dsa_drop_or_keep_vars(ctx->varlist, ctx->var_count, 0, 1);
}

// ---- _order and move -------------------------------------------------------------

int order_vars_front(syntax_ctx *ctx)
{
    dsa_store *s = dsa_sys.cur;
    std::vector<uint8_t> seen(s->K + 1, 0);
    int32_t w = 0;
    for (int32_t i = 0; i < ctx->var_count; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const int32_t v = ctx->varlist[i];
        if (seen[v]) continue;
        seen[v] = 1;
        ctx->varlist[w] = v;
        if (ctx->var_refs) ctx->var_refs[w] = ctx->var_refs[i];
        ++w;
    }
    ctx->var_count = w;
    for (int32_t j = 1; j <= w; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        dsa_move_var(ctx->varlist[j - 1], j, ctx->varlist, ctx->var_count);
    }
    return 0;
}

int cmd_order(int)
{
    syntax_ctx *ctx = &syntax_global;
    varlist_only(ctx);
    if (int rc = syntax_parse(&interp.parse, ctx)) return rc;
    return order_vars_front(ctx);
}

int cmd_move(int)
{
    syntax_ctx *ctx = &syntax_global;
    varlist_only(ctx);
    if (int rc = syntax_parse(&interp.parse, ctx)) return rc;
    if (ctx->var_count < 2) return err_report(102);
    if (ctx->var_count > 2) return err_report(103);
    dsa_move_var(ctx->varlist[0], ctx->varlist[1], nullptr, 0);
    return 0;
}

