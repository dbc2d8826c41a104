// The summary driver of tabulate, summarize() and of oneway, with its
// options; see sumcell.h.
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/wide_lines.h"

namespace {

// The caller's varlist is rearranged so that the summarized variable stands apart from the one or
// two key variables, and the options are then read against that reduced list. The options and keys
// go into a summary_cells, which sumcell_collect fills and the table printers read. Stored results
// are cleared after collection has succeeded, so an earlier error leaves them alone. The one-key
// table also produces the totals that the analysis of variance needs, so it has to run first.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t NOT_GIVEN = 3;

// A switch read as 0, 1 or NOT_GIVEN.
uint8_t tri_switch(parse_ctx *tok, syntax_ctx *ctx, const char *name, int min)
{
    return static_cast<uint8_t>(opt_switch(tok, ctx, name, min, NOT_GIVEN));
}

int tab_summarize_options(summary_options *o, bool oneway, bool one_row)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx tok{};
    if (one_row) {
        // The default is on for oneway and off otherwise. With two keys this block is skipped and
        // the four fields keep the values the caller's struct came with.
        o->anova = opt_switch(&tok, ctx, "anova", 1, oneway ? 1 : 0) == 1;
        o->bonferroni = opt_switch(&tok, ctx, "bonferroni", 1, 0) == 1;
        o->scheffe = opt_switch(&tok, ctx, "scheffe", 2, 0) == 1;
        o->sidak = opt_switch(&tok, ctx, "sidak", 2, 0) == 1;
    }
    const bool tabulate = opt_switch(&tok, ctx, "tabulate", 1, oneway ? 0 : 1) == 1;
    o->means = tri_switch(&tok, ctx, "means", 2);
    o->standard = tri_switch(&tok, ctx, "standard", 2);
    o->freq = tri_switch(&tok, ctx, "freq", 1);
    o->obs = tri_switch(&tok, ctx, "obs", 1);
    o->wrap = opt_switch(&tok, ctx, "wrap", 1, 0) == 1;
    o->missing = opt_switch(&tok, ctx, "missing", 2, 0) == 1;
    o->label = opt_switch(&tok, ctx, "label", 1, 1) == 1;
    bool scale = true;
    if (ctx->has_weight && ctx->weight_old_style) scale = opt_switch(&tok, ctx, "scale", 3, 1) == 1;

    uint8_t *three[] = {&o->means, &o->standard, &o->freq};
    // With none of the three given, all follow tabulate. Otherwise one switched on turns the
    // unnamed ones off, while switching some off leaves the unnamed ones on: means alone gives 1,
    // 0, 0, and nofreq alone gives 1, 1, 0.
    if (o->means == NOT_GIVEN && o->standard == NOT_GIVEN && o->freq == NOT_GIVEN) {
        for (uint8_t *s : three) *s = tabulate;
    } else {
        const bool any_on = o->means == 1 || o->standard == 1 || o->freq == 1;
        for (uint8_t *s : three)
            if (*s == NOT_GIVEN) *s = any_on ? 0 : 1;
    }
    // Compares obs with 1 because it may still be NOT_GIVEN, which is nonzero and would count as
    // shown. The next line then settles its default from this result.
    o->shown = o->means || o->standard || o->freq || o->obs == 1;
    if (o->obs == NOT_GIVEN) o->obs = ctx->has_weight && o->shown;
    o->any_comparison = o->bonferroni || o->sidak || o->scheffe;
    // Asking for a comparison brings in the analysis of variance even when anova itself is off.
    o->anova_shown = one_row && (o->anova || o->any_comparison);
    if (ctx->has_weight) {
        if (ctx->weight_old_style) {
            ctx->weight_typed = ctx->weight_kind = scale ? WEIGHT_AW : WEIGHT_FW;
            o->analytic = scale;
        } else {
            wgt_note_assumed(ctx, WEIGHT_AW);
            o->analytic = ctx->weight_kind == WEIGHT_AW;
        }
    } else {
        o->analytic = 1;
    }
    return opt_report_leftover(&tok, ctx);
}

summary_key key_of(int var)
{
    summary_key k;
    k.var = var;
    if (!var) return k;
    // Variable numbers start at 1 and the type array at 0; 0 means no key and has returned
    // already.
    const storage_type t = dsa_sys.mirror.typ[var - 1];
    k.is_strl = t == ST_STRL;
    k.is_str = storage_type_is_str(t) || k.is_strl;
    return k;
}

}  // namespace

int tab_summarize_cmd(const char *name, uint8_t *clear, bool markdown)
{
    syntax_ctx *ctx = &syntax_global;
    // The varlist is changed for the summary and put back on every path.
    struct restore {
        syntax_ctx *ctx;
        int32_t v0, v1, count;
        ~restore()
        {
            ctx->varlist[0] = v0;
            ctx->varlist[1] = v1;
            ctx->var_count = count;
        }
    } saved{ctx, ctx->varlist[0], ctx->varlist[1], ctx->var_count};

    const bool oneway = name[0] == '\0';
    int sumvar;
    if (oneway) {
        sumvar = ctx->varlist[0];
        ctx->varlist[0] = ctx->varlist[1];
        ctx->var_count = 1;
    } else {
        sumvar = varname_lookup(name, 1, !interp.varabbrev, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
        // A negative result is a negated return code, so it is turned back before it is returned.
        if (sumvar < 0) return -sumvar;
        if (sumvar > static_cast<int>(dsa_sys.mirror.K)) return 111;
    }
    summary_options o;
    // The count passed here is the reduced one: oneway's two variables have become one key, which
    // admits the comparison options.
    if (int rc = tab_summarize_options(&o, oneway, ctx->var_count == 1)) return rc;

    summary_cells sc;
    sc.sumvar = sumvar;
    sc.row = key_of(ctx->varlist[0]);
    sc.col = key_of(ctx->var_count == 2 ? ctx->varlist[1] : 0);
    sc.keep_missing = o.missing;
    sc.weights = ctx->has_weight;
    sc.analytic = o.analytic;
    if (int rc = sumcell_collect(&sc)) return rc;
    result_clear_all();
    *clear = 0;
    if (sc.cells.empty()) return disp_text_at(LEVEL_TEXT, "no observations\n");

    int rc;
    summary_stats total;
    double ss_within = 0;
    std::vector<summary_stats> cell_stats;
    {
        const wide_lines lines(markdown);
        if (sc.col.var) rc = o.shown ? tab_summarize_table2(sc, o, markdown) : 0;
        else rc = tab_summarize_table(sc, o, &total, &ss_within, &cell_stats, markdown);
    }
    if (rc == 0 && o.anova_shown) rc = oneway_anova_table(sc, o, total, ss_within, cell_stats);
    return rc;
}
