// The entry of tabulate and oneway; see tabulate_cmd.h.
#include "kernel/estimation/tabulate/tabulate_cmd.h"

#include <memory>
#include <new>

#include "kernel/estimation/commands.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/estimation/tabulate/tab_oneway.h"
#include "kernel/estimation/tabulate/tab_twoway.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/wide_lines.h"

namespace {
// Parses a command line and picks the table by what it finds: a nonzero oneway flag or a non-empty
// summarize() leads to the summary form, two variables to the two-way table and one to the one-way
// table. The option checks run in that order, so summarize() wins over the variable count.
// cmd_tabulate wraps the entry and clears the stored results unless the route taken lowered the
// flag.
constexpr int SUMMARIZE_ARG = 129;   // 128 bytes and the NUL
}

int tabulate(int oneway, uint8_t *clear)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    ctx->by_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    // Under by the command runs again for every group.
    if (interp.by_phase == 2)
        for (int i = 0; i < ctx->option_count; ++i) ctx->option_flags[i] = 0;
    if (ctx->var_count == 0 || (oneway && ctx->var_count < 2)) return err_report(102);
    if (ctx->var_count > 2) return err_report(103);

    parse_ctx tok{};
    const bool markdown = opt_switch(&tok, ctx, "markdown", 8, 0) == 1;
    if (oneway) return tab_summarize_cmd("", clear, markdown);
    char summarized[SUMMARIZE_ARG] = "";
    opt_string_arg(&tok, ctx, "summarize", 1, summarized, SUMMARIZE_ARG, 1);
    if (summarized[0]) return tab_summarize_cmd(summarized, clear, markdown);

    // Reached after the summary routes have returned, so turning an old-style weight into a
    // frequency weight affects the one-way and two-way tables alone.
    if (ctx->has_weight && ctx->weight_old_style) ctx->weight_typed = ctx->weight_kind = WEIGHT_FW;
    wgt_note_assumed(ctx, WEIGHT_FW);
    if (ctx->var_count == 2) return tab2_entry(clear, markdown);

    // The work arrays are allocated without exceptions, so that a shortage ends as 909; their
    // owners free them on either return.
    std::unique_ptr<double[]> freq(new (std::nothrow) double[TAB1_FREQ_SIZE]);
    std::unique_ptr<int64_t[]> first(new (std::nothrow) int64_t[TAB1_FIRST_SIZE]);
    std::unique_ptr<int32_t[]> order(new (std::nothrow) int32_t[TAB1_ORDER_SIZE]);
    if (!freq || !first || !order) return err_report(909);
    const wide_lines lines(markdown);
    return tabulate_one_way(clear, freq.get(), first.get(), order.get(), markdown);
}

int cmd_tabulate(int arg)
{
    uint8_t clear = 1;
    const int rc = tabulate(arg, &clear);
    // The flag starts at 1, so a syntax error or an early return also clears the results.
    if (clear) result_clear_all();
    return rc;
}
