// _reg_to_anova: turns the factor-variable regression that _regress has
// just fitted on an anova term list into the anova model "yanova", posts
// the per-term results and shows the ANOVA table; without buildit it
// replays the table of the anova results in memory.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_repeated.h"
#include "kernel/estimation/anova/anova_stripe_terms.h"
#include "kernel/estimation/anova/anova_table.h"
#include "kernel/estimation/commands.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Turns a fitted regression into a stored anova model, or reloads the stored one, and ends by
// showing its table. run parses the command and checks est.est_state to see whether the requested
// path is allowed. When building, build_from_colnames fills the model from the regression's
// results, the remaining options are parsed, and only then is the model stored and posted. That
// order matters because e(depvar) and e(wtype) are read from the regression before post_results
// replaces its results.
parse_ctx *tok() { return &interp.parse; }

using model_ptr = std::unique_ptr<anova_model, void (*)(anova_model *)>;

// Steps 4 to 7 of the build: the dependent variable, the terms, the cells,
// ybar and "VCE" in full storage.
int build_from_colnames(anova_model *m)
{
    // 4.
    char dep[400] = "";
    if (eret_lookup("depvar") == RESULT_STRING) result_found_text(dep, sizeof dep);
    // A name of 128 bytes passes and one of 129 ends with 322, before the name is copied into the
    // model.
    if (std::strlen(dep) >= 129) {
        err_print("e(depvar) is longer than allowed\n");
        return 322;
    }
    std::snprintf(m->depname, sizeof m->depname, "%s", dep);
    const int dv = varname_find_checked(dep, true);
    if (dv <= 0) {
        err_print("e(depvar) not found in dataset\n");
        return 322;
    }
    m->depvar = dv;
    // 5.
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    if (!cs) return err_report(301);
    // 6. One term per stripe term, one cell per element, in element order.
    if (int rc = anova_terms_from_stripe(m, cs, 0)) return rc;
    // 7.
    if (m->centre) {
        // ybar keeps the 0 set by run when there are no regression results or N is 0, which also
        // avoids a division by zero. A sum of 50 over N = 20 gives 2.5.
        reg_results r{};
        if (reg_results_get(&r) && r.N != 0) m->ybar = r.sum_y / r.N;
    }
    const int64_t ms = ksettings.matsize;
    matrix_handle hV;
    mat_lookup("VCE", &hV);
    if (hV.payload) {
        if (hV.rows > ms || hV.cols > ms) return err_report(908);
        std::vector<double> W;
        try {
            W.assign((size_t)ms * (size_t)ms, 0.0);
        } catch (...) {
            return err_report(909);
        }
        // "VCE" is copied out whole before it is stored again under the same name. W has row
        // stride ms, so with ms = 400 element (2, 3) lies at 803; with six stripe elements, rows
        // and columns 0 to 5 are written back.
        if (mat_copy_out("VCE", W.data(), ms)) return err_report(908);
        const int k = cs->nel;
        if (k > 0 && !mat_store("VCE", MAT_FULL, W.data(), ms, 0, k - 1, 0, k - 1)) return 950;
    }
    return 0;
}

// Step 10: the anova results.
int post_results(const anova_model *m)
{
    if (int rc = esample_ensure()) return rc;
    if (int rc = anova_table(m, 0)) return rc;
    eret_drop("estat_cmd");
    eret_drop("_estimates_name");
    if (int rc = eret_set_macro("estat_cmd", "anova_estat", -1)) return rc;
    if (m->nvars > 0) {
        std::string names;
        for (int32_t i = 0; i < m->nvars; ++i) {
            if (i) names += " ";
            names += est_var_name(m->vars[(size_t)i]);
        }
        if (int rc = eret_set_macro("varnames", names.c_str(), -1)) return rc;
    }
    eret_drop("cmd");
    eret_drop("depvar");
    // The dependent variable's name comes from the model, because e(depvar) has just been dropped.
    if (int rc = est_post_cmd("anova", m->depname)) return rc;
    // The state changes only after the postings above succeeded. A later call without buildit
    // requires this 26.
    est.est_state = 26;
    est.est_fv_stripe_flag = ms_fv_any() ? 1 : 0;
    return 0;
}

int run()
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->using_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), ctx)) return rc;
    // 1, 2.
    const bool buildit = opt_switch(tok(), ctx, "buildit", 7, 0) == 1;
    // Tested before the two paths split, so state 2 is refused with or without buildit.
    if (est.est_state == 2) {
        err_print("_reg_to_anova may not be called with pre Korva 11 anova results\n");
        return 301;
    }
    // m owns the model until run ends, so each early return below frees it; the functions called
    // with m.get() must not free it.
    model_ptr m(nullptr, anova_model_free);
    if (!buildit) {
        if (est.est_state != 26) {
            err_print("buildit option of _reg_to_anova required\n");
            return 198;
        }
        m.reset(anova_model_load(nullptr));
    } else {
        if (est.est_state != 1) {
            err_print("_regress must be called before calling _reg_to_anova\n");
            return 301;
        }
        m.reset(anova_model_new(nullptr));
    }
    if (!m) return err_report(909);
    // 3.
    const bool partial = opt_switch(tok(), ctx, "partial", 1, 0) == 1;
    const bool sequential = opt_switch(tok(), ctx, "sequential", 2, 0) == 1;
    // The value is 2 only for sequential alone; partial wins when both are given, and neither
    // gives 1. A replay sets it too, so the table can be shown with the other type than the stored
    // one.
    m->sstype = partial || !sequential ? 1 : 2;
    if (buildit) {
        m->ybar = 0;
        m->centre = 1;
        m->constant = opt_switch(tok(), ctx, "constant", 4, 1) == 1 ? 1 : 0;
        // Without a constant nothing is centred, so build_from_colnames leaves ybar at 0. This
        // must be settled before that call.
        if (!m->constant) m->centre = 0;
        if (int rc = build_from_colnames(m.get())) return rc;
    }
    // 8. The repeated-measures options, then options nothing read.
    anova_repeated_opts ropts;
    if (buildit) {
        bool aweighted = false;
        if (eret_lookup("wtype") == RESULT_STRING) {
            char wt[32];
            result_found_text(wt, sizeof wt);
            aweighted = std::strcmp(wt, "aweight") == 0;
        }
        if (int rc = anova_parse_repeated(tok(), ctx, m.get(), &ropts, aweighted)) return rc;
        if (int rc = anova_parse_bse(tok(), ctx, m.get(), &ropts)) return rc;
    }
    // Comes after the last option lookup, since an option not yet looked up would count as left
    // over. On a replay this includes constant and the repeated-measures options, which are looked
    // up only when building. It also precedes the store, so a bad option does not replace the
    // stored model.
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (buildit) {
        if (int rc = anova_model_store(m.get())) return rc;
        if (int rc = post_results(m.get())) return rc;
        if (ropts.n > 0)
            if (int rc = anova_repeated(m.get(), &ropts, ctx)) return rc;
    }
    // 11.
    return anova_table(m.get(), 1);
}

}  // namespace

int cmd_reg_to_anova(int)
{
    const int rc = run();
    // Every nonzero code clears the results, a syntax error or a refused replay as much as a
    // failure halfway through post_results, so partly posted results do not stay behind.
    if (rc) eret_clear(0);
    return rc;
}
