// The built-in commands through which ado-file programs parse
// factor-variable varlists: _fvparse, _lvset, _lvlist, _lvparse,
// _anovaparse, unopvarlist, _fv_check_depvar, fvexpand and _fvisclear.
// Each sets up the global standard-syntax context, parses the rest of the
// command line, reads the list and leaves its results in r(); the list's
// objects are released on every path, so that _fvisclear finds nothing
// left.
#include "kernel/matrix/commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

// Runs commands that read the rest of the line through the shared parse state and syntax_global.
// The list commands put their settings into the context, parse, take out the options they know,
// reject what is left and only then work on the list. Those that return results build their text
// before calling ret_clear, so an error before that point leaves the earlier r() in place. Latent
// names live apart from the list in latent_names: cmd_lvset fills it and cmd_lvlist reads it back.
// cmd_fvisclear walks the object tables to show what the others left behind.
const char *name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// Releases the context's list on the way out.
struct list_release {
    syntax_ctx *ctx;
    ~list_release() { fvlist_reset_slot(ctx, 0); }
};

// The settings of the factor-variable commands: an optional list parsed
// with time-series operators allowed, options, no weights, no by.
void fv_settings(syntax_ctx *ctx)
{
    // The context is global, so these are assigned anew for each command. Callers add their own
    // restrictions afterwards, before syntax_parse reads them.
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
}

// A result text under noisily or debug: a raw paragraph.
void show_paragraph(const std::string &text)
{
    interp.output_level = 0;
    disp_set_style();
    disp_text_mode("{res}{p 2 2 2}\n", 1);
    disp_text_mode(text.c_str(), 1);
    disp_text_mode("{p_end}\n", 1);
}

void debug_listing(const fvlist *fv)
{
    fvlist_dump_all(fv);
    interp.output_level = 1;
    disp_text("\n");
}

int count_iterm_terms(const fvlist *fv)
{
    int n = 0;
    for (int i = 0; i < fv->n_terms; ++i)
        if (fv->terms[i]->kind == FVT_ITERM) ++n;
    return n;
}

struct parse_opts {
    bool noisily = false, debug = false;
};

// _fvparse, _lvparse and _anovaparse: the terms of the list as text.
int terms_command(int kind)
{
    // kind is 0 for _fvparse, 1 for _lvparse and 2 for _anovaparse. It selects the grammar here
    // and, further down, which results are stored.
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    fv_settings(ctx);
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->fv_slash = 1;
    if (kind == 1) ctx->fv_latent = 1;
    if (kind == 2) ctx->fv_grammar = 1;
    // Declared before the parse so that a list left by a failed parse is released as well.
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    parse_opts o;
    o.noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    o.debug = opt_switch(pc, ctx, "debug", 5, 0) == 1;
    // The known options have to be asked for before this call, which treats the remaining ones as
    // errors.
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    bool features = false;
    if (kind != 2) {
        // Kinds 0 and 1 cannot go on without a list, and the counts below read fv without testing
        // it again. Kind 2 may have none: it then returns an empty varlist and leaves before the
        // counts.
        if (!fv || fv->state < 2) return err_report(171);
        features = fvlist_has_fv_features(fv);
        ctx->virtual_columns = features ? 1 : 0;
    }
    if (o.debug) debug_listing(fv);
    std::string text;
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return 9710;
    if (fv)
        if (int rc = fvlist_terms_text(fv, &text, 0, -1)) return rc;
    ret_clear();
    ret_set_macro("varlist", text.c_str(), -1);
    if (o.noisily || o.debug) show_paragraph(text);
    if (kind == 2) return 0;
    if (kind == 1) {
        ret_set_scalar("k_terms", fv->n_terms, -1);
        // Without factor-variable features these counts are stored as 0, whatever the list holds:
        // for three such terms _lvparse gives k_terms 3 but k_sterms 0.
        ret_set_scalar("k_sterms", features ? fv->n_variable_terms : 0, -1);
    }
    ret_set_scalar("k_fterms", features ? fv->n_factor_terms : 0, -1);
    ret_set_scalar("k_iterms", features ? count_iterm_terms(fv) : 0, -1);
    if (kind == 1) ret_set_scalar("k_Lterms", features ? fv->n_latent_terms : 0, -1);
    // Stored only when an operator was seen. As ret_clear has already run, a missing r(tsops)
    // means there was none.
    if (ctx->tsop_count > 0) ret_set_macro("tsops", "true", -1);
    return 0;
}

}  // namespace

int cmd_fvparse(int) { return terms_command(0); }
int cmd_lvparse(int) { return terms_command(1); }
int cmd_anovaparse(int) { return terms_command(2); }

int cmd_lvset(int)
{
    parse_ctx *pc = &interp.parse;
    std::string tok = tok_next(pc, " ");
    latent_names.count = 0;
    // The first word is read ahead of the loop because mode depends on whether there is one: 1 for
    // a bare command, 0 when names follow.
    latent_names.mode = tok.empty() ? 1 : 0;
    if (!latent_names.allocated || latent_names.capacity != ksettings.maxvar) {
        // The table is set up again when maxvar has changed since it was made. The mode just
        // chosen is saved around the reset, which would otherwise decide it.
        const uint8_t mode = latent_names.mode;
        if (int rc = latent_names_reset()) return rc;
        latent_names.mode = mode;
    }
    latent_names.names.clear();
    latent_names.level_counts.clear();
    latent_names.long_message = 1;
    // Stops at the first name that latent_name_add refuses; names added before it are not taken
    // back here.
    for (; !tok.empty(); tok = tok_next(pc, " "))
        if (int rc = latent_name_add(tok.c_str(), 0)) return rc;
    return 0;
}

int cmd_lvlist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return 9710;
    const uint64_t cap = mac_line_capacity();
    std::string text;
    const char *table = latent_names_table();
    // A null table skips the loop, so varlist comes out empty while k and max are still stored.
    for (int i = 0; i < latent_names.count && table; ++i) {
        const char *n = table + static_cast<size_t>(i) * FV_LATENT_NAME_SLOT;
        const size_t add = std::strlen(n) + (text.empty() ? 0 : 1);
        // The length is tested before the name is added, counting the separating blank: a
        // 2-character name after a 2-character text needs 5. Reaching cap is already too long, and
        // r() is then still untouched.
        if (text.size() + add >= cap) return 1000;
        if (!text.empty()) text += ' ';
        text += n;
    }
    ret_clear();
    ret_set_macro("varlist", text.c_str(), -1);
    ret_set_scalar("k", latent_names.count, -1);
    ret_set_scalar("max", latent_names.capacity, -1);
    if (noisily) show_paragraph(text);
    return 0;
}

int cmd_unopvarlist(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    fv_settings(ctx);
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool keepts = opt_switch(pc, ctx, "keepts", 6, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return 9710;
    const uint64_t cap = mac_line_capacity();
    std::string text;
    // Tested before the loop so that var_refs and varlist are not read when the parse produced no
    // terms.
    const bool empty = !ctx->has_varlist || !ctx->fvlist || ctx->fvlist->n_terms == 0;
    for (int i = 0; !empty && i < ctx->var_count; ++i) {
        std::string piece = text.empty() ? "" : " ";
        const ts_operator *op = ctx->var_refs[i].op;
        // The operator goes in front of the name only under keepts; otherwise the bare variable
        // name is added. Names follow the order of ctx->varlist, and repeats are not removed here.
        if (keepts && op && ts_op_is_active(op)) piece += ts_op_text(op, true);
        piece += name_of(ctx->varlist[i]);
        if (text.size() + piece.size() >= cap) return 1000;
        text += piece;
    }
    ret_clear();
    ret_set_macro("varlist", text.c_str(), -1);
    return 0;
}

int cmd_fv_check_depvar(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    fv_settings(ctx);
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const int k = opt_int_arg(pc, ctx, "k", 1, 0);
    char depname[130] = "";
    // The limit of 129 leaves the last byte of depname for the closing zero.
    opt_string_arg(pc, ctx, "depname", 4, depname, 129, 1);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    // The check's code is the command's whole result, and nothing goes into r(). The list is
    // released only after the check has returned.
    return fvlist_check_depvars(ctx->fvlist, true, depname, k);
}

int cmd_fvexpand(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    fv_settings(ctx);
    list_release release{ctx};
    if (int rc = syntax_parse(pc, ctx)) return rc;
    const bool noisily = opt_switch(pc, ctx, "noisily", 3, 0) == 1;
    const bool debug = opt_switch(pc, ctx, "debug", 5, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    if (fv) {
        if (fv->state < 2) return err_report(172);
        // The levels have to be in place before fvlist_finish settles the list, and ctx goes along
        // because they depend on the parsed command. An empty command line has no list and skips
        // both steps.
        if (int rc = fvlist_build_levels(ctx, fv, true)) return rc;
    }
    ctx->virtual_columns = 1;
    if (fv)
        if (int rc = fvlist_finish(fv)) return rc;
    if (debug) debug_listing(fv);
    workbuf_scope work(mac_line_capacity());
    if (!work.p) return 9710;
    std::string text;
    const int rc = fv ? fvlist_text_range(fv, &text, 0, -1) : 0;
    ret_clear();
    // A failure to make the text does not end the command at once: varlist is left out, but fvops
    // and tsops are still set before rc is returned.
    if (rc == 0) {
        ret_set_macro("varlist", text.c_str(), -1);
        if (noisily || debug) show_paragraph(text);
    }
    if (fvlist_has_fv_features(fv)) ret_set_macro("fvops", "true", -1);
    if (ctx->tsop_count > 0) ret_set_macro("tsops", "true", -1);
    return rc;
}

int cmd_fvisclear(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, " ");
    const std::string rest = tok_next(pc, " ");
    // Accepts nothing or the single word zero, which limits the search to slot 0, the working slot
    // of the commands above.
    if ((!word.empty() && word != "zero") || !rest.empty()) return err_report(198);
    const bool zero = word == "zero";
    interp.output_level = 1;
    disp_text("checking no FV elements are left in memory:  ");
    // The names must stay in the order of the object kinds, since f picks the name here and also
    // takes part in the kind number below.
    static const char *const families[FV_FAMILY_COUNT] = {"toc",   "parts", "svar",     "fvar",  "Lvar", "iterm",
                                                          "term",  "level", "cells",    "omark", "olist", "ivar"};
    int count = 0;
    for (int slot = 0; slot < (zero ? 1 : FV_SLOT_COUNT); ++slot)
        for (int f = 0; f < FV_FAMILY_COUNT; ++f) {
            // Each family has its own stretch of kind numbers with one for each slot: family 3 in
            // slot 2 is FVK_TOC + 3 * FV_FAMILY_STEP + 2.
            const int kind = FVK_TOC + FV_FAMILY_STEP * f + slot;
            nobj_rec *r = nobj_tables.kind_heads[kind];
            if (!r) continue;
            interp.output_level = 1;
            disp_text("\n");
            // Starts again for each family and slot, while count runs over the whole search.
            int64_t total = 0;
            bool first = true;
            // Follows the chain of objects of one kind. They are listed and counted but not freed,
            // so running the command again finds them again.
            for (; r; r = r->kind_next, first = false) {
                fvlist_dump(families[f], nobj_payload(r), first, true, &total);
                ++count;
            }
        }
    if (count > 0) {
        char line[64];
        std::snprintf(line, sizeof line, "FAILED: found %d\n", count);
        err_print(line);
        // The nonzero code lets a calling program stop on leftovers without reading the output.
        return 9;
    }
    interp.output_level = 1;
    disp_text("passed\n");
    return 0;
}
