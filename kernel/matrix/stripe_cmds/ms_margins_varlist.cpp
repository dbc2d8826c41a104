// The varlist commands of the margins family: the contrast-strip commands
// (a varlist with contrast operators returned without them, names resolved
// against the dataset or the covariates of the last estimation), _unab (a
// varlist expanded against a matrix stripe), _ms_dlg_list_test (element
// lists of the estimation stripe for dialogs) and margin (a short form of
// margins).
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"

namespace {

// The list and the name table are released on every path.
struct list_release {
    // An instance must be declared after the vector that backs name_table. Destructors run in
    // reverse order, so the context lets go of the pointer before the vector frees the memory it
    // points to.
    syntax_ctx *ctx;
    ~list_release()
    {
        fvlist_reset_slot(ctx, 0);
        ctx->name_table = nullptr;
        ctx->name_count = 0;
    }
};

// Where the names in a varlist are resolved: against the dataset, or against the estimation stripe
// with _cons, _at or _predict as the extra name.
enum names_from { NAMES_DATA, NAMES_STRIPE, NAMES_AT, NAMES_PREDICT };

// The distinct names of the estimation stripe in 129-byte slots: all of
// them, or all but "_cons" and one extra name.
int stripe_names(names_from from, std::vector<char> *names, int *count)
{
    const ms_stripe *ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    // A missing stripe and one without elements are treated alike: there are no estimation results
    // to resolve names against, which is error 301.
    if (!ms || ms->nel == 0) return err_report(301);
    const char *extra = from == NAMES_AT ? "_at" : from == NAMES_PREDICT ? "_predict" : nullptr;
    // _cons is handed over as the extra name only if the stripe really has it, so a model without
    // a constant does not accept it.
    if (from == NAMES_STRIPE && ms_find_name(ms, "_cons", 0) >= 0) extra = "_cons";
    if (int rc = ms_name_list(ms, extra, names, count)) return rc == 9999 ? 9999 : 950;
    return 0;
}

// Tells whether a factor's level list survives when its contrast coding is removed. It does for no
// coding and for a, ar and r; for the other codings strip_contrast_run empties the list.
bool keeps_levels(int32_t coding) { return coding == 0 || coding == FVC_a || coding == FVC_ar || coding == FVC_r; }

// Parses a varlist, notes whether it holds contrast operators, clears them in the parsed list and
// writes the list back as text. Editing the parsed form means the text is regenerated by
// fvlist_terms_text and not patched by hand. Results are r(contrast) and, if the text is not
// empty, r(varlist).
int strip_contrast_run(names_from from)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    std::vector<char> names;
    int count = 0;
    if (from != NAMES_DATA)
        if (int rc = stripe_names(from, &names, &count)) return rc;
    list_release release{ctx};
    if (from != NAMES_DATA) {
        // The context holds only a pointer into names, so the vector must not be resized from here
        // until release has run.
        ctx->name_table = names.data();
        ctx->name_count = count;
    }
    ctx->fv_setting = 1;
    ctx->fv_grammar = 1;
    ctx->fv_at = 1;
    ctx->fv_slash = 0;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    bool contrast = opt_switch(pc, ctx, "contrast", 4, 0) == 1;
    const bool notsops = opt_switch(pc, ctx, "notsops", 4, 0) == 1;
    const bool nointeractions = opt_switch(pc, ctx, "nointeractions", 5, 0) == 1;
    char optname[134] = "";
    // The name of the caller's option serves only the error messages: with opt(over) a refusal
    // first prints "invalid over() option;" and then the reason.
    opt_string_arg_raw(pc, ctx, "opt", 3, optname, sizeof optname);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    fvlist *fv = ctx->fvlist;
    auto refuse = [&](const char *what, int code) {
        if (optname[0]) err_print(std::string("invalid ") + optname + "() option;\n");
        err_print(std::string(what) + "\n");
        return code;
    };
    if (fv && notsops && (fv->has_tsop || ctx->tsop_count > 0)) return refuse("time-series operators not allowed", 101);
    if (fv && nointeractions && fv->n_iterms > 0) return refuse("interactions not allowed", 198);
    bool base = false;
    if (fv && !contrast) {
        for (int k = 0; k < fv->n_fvars && !contrast && !base; ++k) {
            if (fv->fvars[k]->coding) contrast = true;
            else if (fv->fvars[k]->base_rule != FVR_NONE_GIVEN) base = true;
        }
        for (int k = 0; k < fv->n_iterms && !contrast; ++k) {
            const fv_iterm *it = fv->iterms[k];
            // An interaction counts as a contrast when at least one of its factors has a nonzero
            // join code or a positive ucn entry.
            for (int j = 0; j < it->nfactor && !contrast; ++j) contrast = it->join[j] != 0 || it->ucn[j] > 0;
        }
    }
    // r() is cleared only now, so a syntax error or a refused operator leaves the earlier results
    // in place.
    ret_clear();
    ret_set_scalar("contrast", contrast ? 1 : 0, RESULT_VISIBLE);
    // With no parsed list there is nothing to strip, but r(contrast) has already been set and
    // still reflects the contrast option.
    if (!fv) return 0;
    if (contrast || base) {
        for (int k = 0; k < fv->n_fvars; ++k) {
            fv_fvar *f = fv->fvars[k];
            // Emptying the list also drops levels_fixed, so that the factor does not claim a fixed
            // set of levels while having none.
            if (contrast && !keeps_levels(f->coding)) {
                f->nlevels = 0;
                f->levels_fixed = 0;
            }
            // A base given by its value marks that level in the level
            // list; once the base is gone the mark would read as an
            // omitted level.
            if (f->base_rule == FVR_VALUE && f->omitted)
                for (int i = 0; i < f->nlevels; ++i)
                    if (f->levels[i] == f->base_arg) f->omitted[i] = 0;
            f->coding = 0;
            f->base_rule = FVR_NONE_GIVEN;
        }
        for (int k = 0; k < fv->n_iterms; ++k) {
            fv_iterm *it = fv->iterms[k];
            // The join codes of all factor positions are zeroed together with the has_join flag,
            // so the flag and the array stay consistent.
            std::memset(it->join, 0, sizeof it->join);
            it->has_join = 0;
        }
    }
    const uint64_t cap = mac_line_capacity();
    workbuf_scope work(cap);
    if (!work.p) {
        err_print("unexpectedly out of memory\n");
        return 9710;
    }
    std::string text;
    if (int rc = fvlist_terms_text(fv, &text, 0, fv->n_terms)) return rc;
    if (!text.empty()) ret_set_macro("varlist", text.c_str(), RESULT_VISIBLE);
    return 0;
}

}  // namespace

// The handlers share one routine and differ only in the source of names they pass.
int cmd_strip_contrast(int) { return strip_contrast_run(NAMES_DATA); }
int cmd_ms_strip_contrast(int) { return strip_contrast_run(NAMES_STRIPE); }
int cmd_at_strip_contrast(int) { return strip_contrast_run(NAMES_AT); }
int cmd_pred_strip_contrast(int) { return strip_contrast_run(NAMES_PREDICT); }

// Expands a varlist against the stripe named in matrix(), or by default against the estimation
// stripe. When neither supplies one, names are resolved against the dataset and only plain
// variables are accepted. The expanded list is returned in r(varlist), which stays unset when it
// is empty.
int cmd_unab_stripe(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ret_clear();
    const uint64_t cap = mac_line_capacity();
    workbuf_scope work(cap);
    if (!work.p) {
        err_print("unexpectedly out of memory\n");
        return 9710;
    }
    // The varlist is cut off first and the options after the comma are parsed on their own,
    // because the options decide which stripe the varlist is then resolved against.
    const std::string varlist = ms_text_before_comma(pc);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool row = opt_switch(pc, ctx, "row", 3, 0) == 1;
    const bool needbase = opt_switch(pc, ctx, "needbase", 8, 0) == 1;
    char matarg[134] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    ms_option_stripe found;
    const ms_stripe *ms = nullptr;
    if (matarg[0]) {
        if (int rc = ms_option_stripe_find(matarg, row, &found)) return rc;
        ms = found.ms;
    } else {
        ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
        // An estimation stripe without elements is treated as absent, which selects the dataset
        // route below.
        if (ms && ms->nel == 0) ms = nullptr;
    }
    std::vector<char> names;
    int count = 0;
    if (ms)
        if (int rc = ms_name_list(ms, ms_find_name(ms, "_cons", 0) >= 0 ? "_cons" : nullptr, &names, &count))
            return rc == 9999 ? 9999 : err_report(950);
    list_release release{ctx};
    if (ms) {
        ctx->name_table = names.data();
        ctx->name_count = count;
    }
    // The parser works on a writable, null-terminated buffer, so the saved varlist is copied into
    // one. It has to stay alive for as long as pc points into it.
    std::vector<char> text(varlist.begin(), varlist.end());
    text.push_back('\0');
    parse_ctx saved;
    parse_ctx_save(pc, &saved);
    parse_ctx_point(pc, text.data());
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_NOT_ALLOWED;
    int rc = syntax_parse(pc, ctx);
    // The context is restored before rc is examined; returning first would leave the interpreter's
    // parse position inside the local buffer after it is gone.
    parse_ctx_restore(pc, &saved);
    if (rc) return rc;
    fvlist *fv = ctx->fvlist;
    std::string out;
    if (!ms) {
        // Without a stripe there are no factor levels to expand against, so factor variables,
        // interactions and time-series operators are refused with 101.
        const bool operators = fv && (fv->n_fvars > 0 || fv->n_iterms > 0 || fv->has_tsop || ctx->tsop_count > 0);
        if (operators) {
            err_print("factor-variable and time-series operators not allowed\n");
            return 101;
        }
    } else if (fv) {
        int balanced = 0;
        // The factors of the list are first matched with those of the stripe, and only then is the
        // list finished and turned into text.
        if ((rc = fvlist_require_factors(ms, fv, true, needbase, &balanced))) return rc;
        fv->state = 4;
        if ((rc = fvlist_finish(fv))) return rc;
    }
    if (fv) {
        if ((rc = fvlist_terms_text(fv, &out, 0, fv->n_terms))) return rc;
    } else {
        for (int k = 0; k < ctx->var_count; ++k) {
            if (!out.empty()) out += ' ';
            // Variable numbers start at 1 while the name slots start at 0: variable 1 is read at
            // offset 0 and variable 3 at twice the slot size.
            out += dsa_sys.mirror.nam + static_cast<size_t>(ctx->varlist[k] - 1) * DSA_NAME_SLOT;
        }
    }
    if (!out.empty()) ret_set_macro("varlist", out.c_str(), RESULT_VISIBLE);
    return 0;
}

int cmd_ms_dlg_list_test(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    const bool f = opt_switch(pc, ctx, "flist", 1, 0) == 1;
    const bool c = opt_switch(pc, ctx, "clist", 1, 0) == 1;
    const bool at = opt_switch(pc, ctx, "atlist", 2, 0) == 1;
    const bool m = opt_switch(pc, ctx, "mlist", 1, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    // At most one of the four list options may be given; each possible pair is covered by this
    // test.
    if ((f && (c || at)) || (c && at) || (m && (f || c || at))) return err_report(198);
    // mlist and no option at all both select 3, so mlist is the default.
    const int which = f ? 0 : c ? 1 : at ? 2 : 3;
    ret_clear();
    strlist list;
    if (int rc = ms_colnames_list(which, &list)) return rc;
    // The names go to numbered macros starting at 1: three names fill r(1), r(2) and r(3), and
    // r(k) is 3. The list is freed only after the last use of its items.
    for (int i = 0; i < list.count; ++i) ret_set_macro(std::to_string(i + 1).c_str(), list.items[i], RESULT_VISIBLE);
    ret_set_scalar("k", list.count, RESULT_VISIBLE);
    strlist_free(list.items, list.count);
    return 0;
}

int cmd_margin(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string rest = pc->position;
    const std::string line = "margins " + rest;
    // The command must fit the command-line buffer it is run from.
    if (line.size() + 1 > mac_line_capacity()) return err_report(1004);
    return cmd_exec_builtin_string(line.c_str());
}
