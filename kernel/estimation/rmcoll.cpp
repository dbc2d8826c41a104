// _rmcoll: the internal command that estimation programs run on their
// covariate list before fitting. It marks the estimation sample, drops the
// collinear (and with logit or probit the perfectly predicting) terms by
// the shared estimator set-up, and returns the surviving list in
// r(varlist) with the count of omitted terms in r(k_omitted); with logit
// or probit also the constant-only start r(b0) and the outcome counts
// r(n0), r(n1) and r(rules). Before version 11 the older form also leaves
// the list in the global macro S_1.
//
// Current and pre-version-11 forms.
#include "kernel/estimation/commands.h"

#include <cmath>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/estimation/ologit/ologit_rmcoll.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr double MISSING = 0x1p1023;

enum : int32_t {
    MODEL_NONE = 1, MODEL_MLOGIT = 10, MODEL_OPROBIT = 13, MODEL_OLOGIT = 14,
    MODEL_PROBIT_ASIS = 21, MODEL_LOGIT_ASIS = 22,
};

// The name of varlist entry j with its time-series operator.
std::string entry_name(const syntax_ctx *sc, int j)
{
    std::string s;
    int v = sc->varlist[j];
    if (sc->var_refs && sc->var_refs[j].op) {
        s = std::string(ts_op_text(sc->var_refs[j].op, false)) + ".";
        v = sc->var_refs[j].var;
    }
    if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K))
        s += dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    return s;
}

// The entries from first on, joined by blanks; false when the text would
// not fit a macro.
bool joined(const syntax_ctx *sc, int first, std::string *out)
{
    out->clear();
    for (int j = first; j < sc->var_count; ++j) {
        if (!out->empty()) *out += ' ';
        *out += entry_name(sc, j);
    }
    return out->size() < mac_capacity();
}

// The design columns marked omitted (base levels, o. marks, collinear).
int omitted_columns(const syntax_ctx *sc)
{
    int n = 0;
    for (int j = 1; j < sc->fvlist->n_ivars; ++j) n += sc->fvlist->ivars[j]->omitted ? 1 : 0;
    return n;
}

// The design columns from first on (0: the dependent variable, 1: after
// the sample marker put in its slot), with their base and omitted marks,
// joined by blanks; 1000 when the text would not fit a macro.
int design_joined(const syntax_ctx *sc, int first, std::string *out)
{
    out->clear();
    for (int j = first; j < sc->fvlist->n_ivars; ++j) {
        std::string name;
        if (int rc = fvcol_name(sc->fvlist->ivars[j], &name, mac_capacity(), true, false)) return rc;
        if (!out->empty()) *out += ' ';
        *out += name;
    }
    return out->size() < mac_capacity() ? 0 : 1000;
}

// The rows of the set-up's "rules" record.
int rules_held()
{
    int32_t n = 0;
    return nobj_find("rules", MAT_CLASS_EST, &n) ? n : 0;
}

int by_zero(int rc)
{
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}

// Both forms: an optional plain varlist (time-series operators allowed),
// if, in, any weight and options; allowed under by.
int parse_line(syntax_ctx *sc, parse_ctx *tok, bool fv = false)
{
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->fv_setting = fv ? 1 : 3;
    sc->tsops_setting = 0;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    return syntax_parse(tok, sc);
}

// The form before version 11.
int rmcoll_core()
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    mac_store("S_1", nullptr);
    if (int rc = parse_line(sc, tok)) return rc;
    mlk_context mc{};
    mc.model = MODEL_NONE;
    mc.has_cons = static_cast<uint8_t>(opt_switch(tok, sc, "constant", 3, 1));
    mc.keep_collinear = opt_find(tok, sc, "collinear", 3, false) != 0;
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    if (!sc->has_varlist || sc->var_count == 0) return 0;
    wgt_note_assumed(sc, WEIGHT_AW);
    if (int rc = touse_mark(sc, 0, 3, 0, 0, 0)) return rc < 0 || rc == 2000 || rc == 2001 ? 0 : rc;
    if (sc->var_count + 1 >= setting_maxvar()) {
        disp_text_at(LEVEL_ERROR, "too many variables specified\n");
        return 103;
    }
    if (int rc = syn_add_constant_var(sc)) return rc;
    const int rc = est_check_rules(0, &mc, nullptr, 0);
    if (rc > 0) return rc;
    if (rc < 0) return 0;
    if (sc->var_count > 1) {
        std::string list;
        if (!joined(sc, 1, &list)) {
            disp_text_at(LEVEL_ERROR, "too many variables specified\n");
            return 103;
        }
        if (int r = mac_store("S_1", list.c_str())) return r;
        ret_set_macro("varlist", list.c_str(), RESULT_VISIBLE);
    }
    return 0;
}

int rmcoll_current()
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // 1.
    result_clear_all();
    if (int rc = parse_line(sc, tok, true)) return rc;
    // A list without factor-variable features is taken as a plain varlist.
    const bool fv = syn_has_fv_parts(sc);
    if (!fv) fvlist_reset_slot(sc, 0);
    mlk_context mc{};
    mc.has_cons = static_cast<uint8_t>(opt_switch(tok, sc, "constant", 3, 1));
    mc.keep_collinear = opt_find(tok, sc, "collinear", 3, false) != 0;
    const bool wgtmsg = opt_switch(tok, sc, "wgtmsg", 6, 1) != 0;
    const bool logit = opt_find(tok, sc, "logit", 5, false) != 0;
    const bool probit = opt_find(tok, sc, "probit", 6, false) != 0;
    const bool ologit = opt_find(tok, sc, "ologit", 6, false) != 0;
    const bool oprobit = opt_find(tok, sc, "oprobit", 7, false) != 0;
    const bool mlogit = opt_find(tok, sc, "mlogit", 6, false) != 0;
    double base = MISSING;
    if (mlogit) {
        double v[1];
        if (opt_number_args(tok, sc, "baseoutcome", 1, v, 1, false) == 1) base = v[0];
    }
    const bool asis = (logit || probit) && opt_find(tok, sc, "asis", 4, false) != 0;
    const bool forcedrop = opt_find(tok, sc, "forcedrop", 5, false) != 0;
    const bool expand = opt_find(tok, sc, "expand", 3, false) != 0;
    bool skipline = opt_switch(tok, sc, "skipline", 4, 1) != 0;
    (void)opt_switch(tok, sc, "autobase", 8, 1);  // factor-variable bases: plain lists have none
    mc.offset_var = opt_one_var(tok, sc, "offset", 3);
    const int touse_out = opt_one_var(tok, sc, "touse", 5);
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    // 2.
    const int models = logit + probit + ologit + oprobit + mlogit;
    if (models > 1) return err_report(198);
    // 3.
    if (touse_out > 0 && dsa_sys.cur->typ[touse_out - 1] != ST_BYTE) {
        disp_text_at(LEVEL_ERROR, std::string(dsa_sys.mirror.nam + static_cast<size_t>(touse_out - 1) * DSA_NAME_SLOT) + " not byte\n");
        return 198;
    }
    if (forcedrop && models) return err_report(198);
    if (forcedrop && expand) {
        disp_text_at(LEVEL_ERROR, "only one of force or expand is allowed\n");
        return 198;
    }
    // 4.
    if (!sc->has_varlist || sc->var_count == 0) {
        if (models) {
            disp_text_at(LEVEL_ERROR, "too few variables specified\n");
            return 102;
        }
        ret_set_scalar("k_omitted", 0, RESULT_VISIBLE);
        return 0;
    }
    // 5.
    if (int rc = touse_mark(sc, 0, 3, 0, 0, mc.offset_var)) return by_zero(rc < 0 ? 2000 : rc);
    // 6.
    mc.model = logit ? (asis ? MODEL_LOGIT_ASIS : MODEL_LOGIT)
               : probit ? (asis ? MODEL_PROBIT_ASIS : MODEL_PROBIT)
               : ologit ? MODEL_OLOGIT : oprobit ? MODEL_OPROBIT : mlogit ? MODEL_MLOGIT : MODEL_NONE;
    if (!models) {
        if (int rc = syn_add_constant_var(sc)) return rc;
        skipline = false;
    }
    // Factor variables: the design columns over the sample, base levels and
    // o. marks omitted from the start.
    if (fv)
        if (int rc = syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, false)) return rc;
    // 8.
    if (fv && models)
        if (int rc = fvlist_check_depvars(sc->fvlist, false, nullptr, 1)) return rc;
    const int before = fv ? omitted_columns(sc) : sc->var_count;
    // 9.
    if (wgtmsg) wgt_note_assumed(sc, WEIGHT_AW);
    // 10.
    const int rc = est_check_rules(models ? 1 : 0, &mc, nullptr, skipline ? 1 : 0);
    if (rc > 0) return rc;
    if (rc < 0) return by_zero(2000);
    // 11. Columns dropped by a perfect-prediction rule took observations out
    // of the sample: the design columns' means are taken again over what is
    // left.
    if (fv && (logit || probit) && rules_held() > 0) {
        fvlist *list = sc->fvlist;
        if (list->state < 4) err_report(172);
        else if (list->n_ivars == 0) err_report(171);
        else if (int r = fvlist_means(sc, list, touse.touse_var, touse.touse_weight_var)) return r;
    }
    // 12. From the dependent variable with a model, else after the constant's
    // slot: with expand the design columns, otherwise the terms as written
    // (collinear ones with their omitted marks), or the plain names.
    std::string list;
    const int first = models ? 0 : 1;
    if (fv) {
        const int r = expand ? design_joined(sc, first, &list) : fvlist_terms_text_scratch(sc->fvlist, &list, first, -1);
        if (r) return r;
    } else if (!joined(sc, first, &list)) {
        return 1000;
    }
    ret_set_macro("varlist", list.c_str(), RESULT_VISIBLE);
    // 13.
    const int omitted = fv ? omitted_columns(sc) - before : before - sc->var_count;
    ret_set_scalar("k_omitted", static_cast<double>(omitted), RESULT_VISIBLE);
    // 14.
    if (logit || probit) {
        const double n1 = mc.est_values[EST_DEP_SUM], n0 = mc.est_values[EST_DEP_REST];
        const double p = n1 / (n0 + n1);
        double b0;
        if (logit) {
            const double odds = p / (1 - p);
            b0 = odds > 0 && std::isfinite(odds) ? std::log(odds) : MISSING;
        } else {
            b0 = bif_invnormal(p);
        }
        if (mc.offset_var && !double_is_missing(b0)) {
            double s = 0;
            int64_t n = 0;
            for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
                if (expr_cell_number(touse.touse_var, obs) == 0) continue;
                const double o = expr_cell_number(mc.offset_var, obs);
                if (double_is_missing(o)) {
                    s = MISSING;
                    break;
                }
                s += o;
                ++n;
            }
            b0 = double_is_missing(s) || n == 0 ? MISSING : b0 - s / static_cast<double>(n);
        }
        ret_set_scalar("b0", b0, RESULT_VISIBLE);
        ret_set_scalar("n0", n0, RESULT_VISIBLE);
        ret_set_scalar("n1", n1, RESULT_VISIBLE);
        if (int r = est_rules_to_matrix(0)) return r;
        if (int r = est_means_to_matrix(0)) return r;
    }
    // 15.
    if (ologit || oprobit)
        if (int r = rmcoll_ologit_cuts(oprobit ? 1 : 0)) return r;
    if (mlogit)
        if (int r = rmcoll_mlogit_base(base, mc.has_cons)) return r;
    // 16.
    if (touse_out > 0) {
        dsa_store *s = dsa_sys.cur;
        for (int64_t obs = sc->first; obs <= sc->last; ++obs)
            if (expr_cell_number(touse.touse_var, obs) == 0) dsa_put_number(s, touse_out, static_cast<uint64_t>(obs), ST_BYTE, 0);
    }
    return 0;
}

}  // namespace

int cmd_rmcoll(int)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    const int rc = interp.version >= 1100 ? rmcoll_current() : rmcoll_core();
    if (sc->fvlist) fvlist_reset_slot(sc, 0);
    return rc;
}
