// The _regress command; see regress_cmd.h.
#include "kernel/estimation/regress/regress_cmd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/regress/reg_accum.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/regress/reg_display.h"
#include "kernel/estimation/regress/reg_iv.h"
#include "kernel/estimation/regress/reg_ols.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Takes a regression command from parsing to display. With a varlist it reads the fit options,
// runs an ordinary or an instrument fit and posts the results; without one it goes on to replay
// the results in memory. Both routes then call reg_replay and, where a table is wanted, run a
// command line built from the display options. The steps share the globals syntax_global, interp
// and est, so their order matters: options are claimed first, leftovers are reported next, and the
// fit follows.
parse_ctx *tok() { return &interp.parse; }

// One paragraph "TEXT may not be combined" and 184.
// The packed message "%s not allowed".
constexpr int MSG_NOT_ALLOWED = 25;

int not_combined(const char *what)
{
    // Returning the code from here lets callers print the message and leave in one statement.
    err_print(std::string(what) + " may not be combined\n");
    return 184;
}

// The number of varlist entries (terms of a factor-variable list), the
// dependent variable included.
int entry_count(const syntax_ctx *ctx)
{
    if (ctx->fvlist) return ctx->fvlist->n_terms;
    return ctx->var_count;
}

// The list uses the analysis-of-variance notation: a "/" between terms, or
// "|" or "@" in an interaction.
bool anova_notation(const fvlist *fv)
{
    if (!fv) return false;
    if (fv->has_slash) return true;
    // The kind has to be tested before the cast, since record is read as an fv_iterm for
    // interaction terms alone.
    for (int i = 0; i < fv->n_terms; ++i)
        if (fv->terms[i]->kind == FVT_ITERM && static_cast<const fv_iterm *>(fv->terms[i]->record)->has_join)
            return true;
    return false;
}

// Gives the fit its work arrays, accumulates the cross products into A and q, and calls reg_ols if
// that succeeded. The arrays end with this function, so whatever must outlast the fit has to be
// stored by then.
int ols_run(syntax_ctx *ctx, reg_options *o, vce_work *w)
{
    // The size is widened before it is squared: a matsize of 50000 gives 2500000000 elements,
    // beyond a 32-bit int.
    const size_t ms = static_cast<size_t>(ksettings.matsize);
    std::vector<double> A, q, b;
    try {
        A.assign(ms * ms, 0.0);
        q.assign(ms, 0.0);
        b.assign(ms, 0.0);
    } catch (...) {
        return err_report(909);
    }
    int rc = reg_accum_xtx(ctx, o, w->cluster_var, A.data(), q.data());
    if (rc == 0) rc = reg_ols(ctx, o, w, A.data(), q.data(), b.data());
    return rc;
}

// The dependent-variable text of e(depvar): the operator with its point
// and the name, or the name.
std::string depvar_text(const syntax_ctx *ctx)
{
    // Without variables the text is empty, which also keeps the reads of element 0 below valid.
    if (ctx->var_count < 1) return "";
    const syntax_var_ref &r = ctx->var_refs[0];
    if (r.op && r.var > 0) return std::string(ts_op_text(r.op, true)) + est_var_name(r.var);
    return est_var_name(ctx->varlist[0]);
}

}  // namespace

// Appends one piece per option to the command name and stops at the first that does not fit. The
// default options give "_ereturn_display, level(95.00) fvwrap(1)", because switches that are off
// or not given add nothing.
int reg_table_cmd(const reg_table_opts &o, int64_t limit, std::string *out)
{
    std::string &s = *out;
    s = "_ereturn_display,";
    // The text must stay shorter than limit. The command name has 17 characters and "
    // level(95.00)" has 13, so a limit of 31 accepts the level and a limit of 30 refuses it. A
    // refused piece leaves the text as it was.
    auto piece = [&](const std::string &p) {
        if (static_cast<int64_t>(s.size() + p.size()) >= limit) return false;
        s += p;
        return true;
    };
    char lv[32];
    std::snprintf(lv, sizeof lv, " level(%5.2f)", o.level);
    if (!piece(lv)) return 1000;
    // A switch that is off counts as success, so the chain below goes on.
    auto sw = [&](bool on, const char *name) { return !on || piece(std::string(" ") + name); };
    // For omitted, the value 1 writes " omitted", 0 writes " noomitted" and 2 writes nothing,
    // which leaves the choice to the program that draws the table.
    auto tri = [&](uint8_t v, const char *name) {
        if (v == 2) return true;
        return piece(std::string(" ") + (v == 0 ? "no" : "") + name);
    };
    if (!sw(o.beta, "beta") || !sw(o.vsquish, "vsquish") || !tri(o.baselevels, "baselevels") ||
        !tri(o.allbaselevels, "allbaselevels") || !tri(o.emptycells, "emptycells") || !tri(o.omitted, "omitted") ||
        !tri(o.lstretch, "lstretch") || !sw(o.coeflegend, "coeflegend") || !sw(o.selegend, "selegend") ||
        !sw(o.noci, "noci") || !sw(o.nopvalues, "nopvalues"))
        return 1000;
    if (!o.cformat.empty() && !piece(" cformat(" + o.cformat + ")")) return 1000;
    if (!o.sformat.empty() && !piece(" sformat(" + o.sformat + ")")) return 1000;
    if (!o.pformat.empty() && !piece(" pformat(" + o.pformat + ")")) return 1000;
    if (!tri(o.fvlabel, "fvlabel")) return 1000;
    if (o.fvwrapon != 2 && !piece(o.fvwrapon == 1 ? " fvwrapon(width)" : " fvwrapon(word)")) return 1000;
    char fw[32];
    // The field holds the option's value minus 1, so 1 is added back. A given 0 is held as the
    // largest unsigned value, which the cast turns into -1 and the sum into 0 again.
    std::snprintf(fw, sizeof fw, " fvwrap(%d)", static_cast<int>(o.fvwrap) + 1);
    if (!piece(fw)) return 1000;
    if (!sw(o.plus, "plus")) return 1000;
    if (!o.eform.empty() && !piece(" eform(" + o.eform + ")")) return 1000;
    return 0;
}

// Works in numbered steps: set up the grammar and parse, claim the display options, claim the fit
// options, refuse leftovers, fit and post, then replay and show the table. The int argument is not
// used.
int cmd_regress(int)
{
    syntax_ctx *ctx = &syntax_global;
    // 1.
    result_clear_all();
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->varlist_existing = 1;
    // Factor-variable notation is open from version 1100 on; under an earlier version setting the
    // parser is told to refuse it.
    ctx->fv_setting = interp.version >= 1100 ? 1 : SYNTAX_NOT_ALLOWED;
    // The analysis-of-variance notation parses; without AnovaExtras the
    // fit refuses it.
    ctx->fv_slash = 1;
    ctx->fv_at = 1;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    // The presence of a varlist decides between a fit and a replay for the rest of the function.
    const bool fit = ctx->has_varlist != 0;
    // 2.
    if (fit)
        if (int rc = esample_ensure()) return rc;
    // 3. Display options.
    reg_table_opts t;
    const bool format = opt_switch(tok(), ctx, "format", 1, 1) == 1;
    t.beta = opt_switch(tok(), ctx, "beta", 1, 0) == 1;
    const bool header = opt_switch(tok(), ctx, "header", 2, 1) == 1;
    const bool table = opt_switch(tok(), ctx, "table", 3, 1) == 1;
    diopts d;
    // The tri-state values are copied as they are, so "not given" reaches the table line as 2 and
    // is left out there.
    if (int rc = diopts_parse(ctx, &d, 0, 1)) return rc;
    t.vsquish = d.vsquish;
    t.allbaselevels = d.allbaselevels;
    t.baselevels = d.baselevels;
    t.emptycells = d.emptycells;
    t.omitted = d.omitted;
    t.lstretch = d.lstretch;
    t.coeflegend = d.coeflegend;
    t.selegend = d.selegend;
    t.noci = d.noci;
    t.nopvalues = d.nopvalues;
    t.cformat = d.cformat;
    t.sformat = d.sformat;
    t.pformat = d.pformat;
    t.plus = opt_switch(tok(), ctx, "plus", 4, 0) == 1;
    char buf[400];
    if (!opt_string_arg(tok(), ctx, "level", 1, buf, 81, 1)) return 9710;
    // An empty level() takes the stored confidence level, which replaces the 95 that the struct
    // starts with.
    if (!buf[0]) t.level = perm_settings.cilevel;
    else if (int rc = level_parse(&t.level, buf, true)) return rc;
    // The label may hold blanks ("Odds Ratio"); its words are joined by
    // single blanks, at most 11 characters in all.
    if (!opt_string_arg(tok(), ctx, "eform", 2, buf, 12, 11)) return 9710;
    // The buffer is shared with level() above, so each text has to be used or copied before the
    // next option is read.
    t.eform = buf;
    // 4. The fit options.
    reg_options o;
    // The format switch was claimed with the display options, before o existed, and is handed over
    // here.
    o.format = format;
    vce_work w;
    // The instrument group (with a factor-variable list, from the list).
    const int32_t ngroups = ctx->fvlist ? ctx->fvlist->n_bound_lists : ctx->group_count;
    const int32_t gstart = ctx->fvlist ? ctx->fvlist->bound_list_bounds[0] : ctx->group_start[0];
    const bool iv = ngroups > 0 && gstart > 0;
    if (fit) {
        o.anova_extras = opt_switch(tok(), ctx, "AnovaExtras", 11, 0) == 1;
        if (!o.anova_extras && anova_notation(ctx->fvlist)) return err_report(198);
        double dv[1] = {0};
        if (opt_number_args(tok(), ctx, "dof", 3, dv, 1, false) == 1) {
            // The test is written as a negated range so that a NaN, for which both comparisons are
            // false, is refused as well.
            if (!(dv[0] > 0 && dv[0] < 2147483647.0)) return err_report(198);
            // A value below 1 would leave no residual degrees of freedom.
            if (dv[0] < 1) return err_report(198);
            // The cast drops a fraction: dof(12.9) becomes 12.
            o.dof = static_cast<int64_t>(dv[0]);
        }
        // The bound settings supply the fallback for rssmat and bmat, so these two can differ
        // between sessions without an option on the command line.
        o.rssmat = opt_switch(tok(), ctx, "rssmat", 6, settings_bound.rssmat) == 1;
        o.bmat = opt_switch(tok(), ctx, "bmat", 4, settings_bound.bmat) == 1;
        o.means = opt_switch(tok(), ctx, "means", 1, 0) == 1;
        opt_scale_switch(tok(), ctx, "scale", 1);
        o.constant = opt_switch(tok(), ctx, "constant", 1, 1) == 1;
        o.hascons = opt_switch(tok(), ctx, "hascons", 1, 0) == 1;
        o.mse1 = opt_switch(tok(), ctx, "mse1", 2, 0) == 1;
        o.checkorder = opt_switch(tok(), ctx, "checkorder", 10, 1) == 1;
        o.optsweep = opt_switch(tok(), ctx, "optsweep", 8, 0) == 1;
        o.tsscons = opt_switch(tok(), ctx, "tsscons", 7, 0) == 1;
        // Overrides whatever rssmat was set to above, so it has to follow that line.
        if (o.tsscons) o.rssmat = 1;
        // A fit without regressors needs its constant: there would be no
        // coefficient at all.
        if (entry_count(ctx) < 2 && !o.constant) return err_report(102);
        if (o.hascons) o.constant = 1;
        if (!opt_string_arg(tok(), ctx, "depname", 3, o.depname, 370, 1)) return 9710;
        if (int rc = vce_opts_parse(ctx, &w, 5, "score")) return rc;
        // With instruments or clusters, hc2 and hc3 are not looked up at all, so they stay
        // unclaimed for the leftover check further down.
        if (iv || w.cluster_var) {
            if (w.cluster_var && t.beta) return not_combined("options vce(cluster clustvar) and beta");
        } else {
            w.hc2 = opt_switch(tok(), ctx, "hc2", 3, 0) == 1;
            w.hc3 = opt_switch(tok(), ctx, "hc3", 3, 0) == 1;
            // Both variants count as robust, which later leads to a score variable and to result
            // state 20.
            if (w.hc2 || w.hc3) w.robust = 1;
        }
        std::vector<int32_t> av;
        if (opt_varlist_arg(tok(), ctx, "absorb", 1, &av, 0) > 0) {
            if (av.size() > 1) return err_report(103);
            o.absorb_var = av[0];
            // The fe switch is claimed here and nowhere else, so without absorb() it stays a
            // leftover.
            o.fe = opt_switch(tok(), ctx, "fe", 2, 0) == 1;
            // Since hascons has already set the constant, absorb() with both noconstant and
            // hascons passes this test and is refused by the next one with 101.
            if (!o.constant) return not_combined("options absorb() and noconstant");
            if (o.hascons) return err_msg_arg("option absorb()", MSG_NOT_ALLOWED, 101);
            if (w.hc2) return not_combined("options absorb() and hc2");
            if (w.hc3) return not_combined("options absorb() and hc3");
            if (t.beta) return not_combined("options absorb() and beta");
            // Clusters may be combined with absorb() if both name the same variable.
            if (w.cluster_var && w.cluster_var != o.absorb_var)
                return not_combined("options absorb() and cluster() with different variables");
        }
    }
    // 5.
    fvdispopts fvd;
    if (int rc = diopts_parse_fv(ctx, &fvd, 0, 0)) return rc;
    t.fvlabel = fvd.fvlabel;
    t.fvwrap = fvd.fvwrap;
    t.fvwrapon = fvd.fvwrapon;
    // Runs after the last option lookup, so that whatever is still unclaimed is caught before any
    // fitting. On a replay this includes the fit options, because step 4 was skipped.
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    // 7. The fit.
    if (fit) {
        // Importance weights keep their kind under a robust variance: N is
        // their sum, as without it, in e(N), e(df_r) and the small-sample
        // factor (the sandwich itself does not depend on their scale).
        if (ctx->fvlist)
            if (int rc = fvlist_check_depvars(ctx->fvlist, false, nullptr, 1)) return rc;
        // A robust fit needs a score variable; if the user named none, a new double variable is
        // made. A negative result is minus the return code.
        if (w.robust && !w.score_var) {
            const int v = fv_delete_var_new(ST_DOUBLE);
            if (v < 0) return -v;
            w.score_var = v;
        }
        // The last exit for Break before the fit starts its work.
        if (interp.break_flag) return 1;
        int rc;
        if (iv) {
            // This refusal waits until here, since the checks in step 4 do not look at
            // instruments.
            if (o.absorb_var) return err_msg_arg("option absorb()", MSG_NOT_ALLOWED, 101);
            if (ctx->fvlist)
                if ((rc = syn_vars_from_fvlist_checked(ctx, ctx->fvlist))) return rc;
            rc = reg_iv_fit(ctx, &o, &w);
        } else {
            rc = ols_run(ctx, &o, &w);
            // After a successful ordinary fit the column names are checked, and a failure there
            // counts as a failure of the fit.
            if (rc == 0) rc = ms_fv_validate(ms_find_stripe("colnames", MAT_EST_STRIPE_KIND));
        }
        // Negative codes are folded into 2000, so the test for by-groups below sees them too.
        if (rc < 0) rc = 2000;
        if (rc) {
            // Within a by-run, a group ending in 2000 or 2001 returns 0 with nothing posted or
            // shown here, so its code does not reach the caller as an error.
            if ((rc == 2000 || rc == 2001) && interp.by_phase != 0) return 0;
            return rc;
        }
        const std::string dep = o.depname[0] ? std::string(o.depname) : depvar_text(ctx);
        // Kind 26 is the class of e() macros. The 4 bytes are the three characters of "b V" and
        // the closing NUL.
        if (void *p = nobj_alloc("properties", 26, -1, 4)) std::memcpy(p, "b V", 4);
        if ((rc = eret_fv_design_post(ms_find_stripe("colnames", MAT_EST_STRIPE_KIND)))) return rc;
        est_post_cmd("regress", dep.c_str());
        // Both states are on the list accepted in step 8, so a fresh fit passes straight on to its
        // display.
        est.est_state = w.robust ? 20 : 1;
        est.est_fv_stripe_flag = fv_stripe_flag(dep.c_str());
        // The count of committed variables is raised to take in the score variable and is never
        // lowered here.
        if (w.has_score && w.score_var > interp.committed_vars) interp.committed_vars = w.score_var;
    }
    // 8. Replay and display.
    const int kind = est.est_state;
    // After a fit the state was set a few lines up; on a replay it is that of the results in
    // memory, and kinds not listed give 301.
    if (kind != 1 && kind != 2 && kind != 11 && kind != 20 && kind != 26) return err_report(301);
    if (t.beta && (kind == 2 || kind == 26)) return err_report(198);
    int rc;
    {
        // Version-10 anova results show their coefficients in the replay
        // itself, at the level asked for.
        const est_frame_level_scope at_level(kind == 2 ? t.level : 0);
        rc = reg_replay(ctx, t.beta, header, t.eform.empty() ? nullptr : t.eform.c_str(), nullptr);
    }
    if (rc) return rc;
    // Kind 2 has already shown its coefficients in the replay, so no table line is built.
    if (kind == 2) return interp.break_flag ? 1 : 0;
    // The table is skipped on request or at a quiet level above 2, unless coeftabresults asks for
    // its results anyway.
    if (!table || (interp.quiet_level > 2 && !set_shared.coeftabresults)) return 0;
    std::string line;
    if (int trc = reg_table_cmd(t, creturn_cmdlen(), &line)) return trc;
    // The command run below may change the count of committed variables; it is saved and put back
    // so that the value left by the fit holds.
    const int32_t kept = interp.committed_vars;
    const int erc = cmd_exec_builtin_string(line.c_str());
    interp.committed_vars = kept;
    return erc;
}
