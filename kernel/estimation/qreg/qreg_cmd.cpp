// _qreg depvar [indepvars] [if] [in] [weight] [, quantile(#) accuracy(#)
// level(#) noconstant iterate(#) trace nolog]: the kernel of quantile
// regression. It leaves r() (N, sum_w, df_m, sum_adev, f_r, q, q_v,
// sum_rdev, convcode, tolerance, ic, j1_r, j2_r and the macro basis), e(b)
// through "_b" and "colnames", the sums "mns" and the "regress" record.
//
// The _qreg command and the fit driver that owns the work arrays; see
// qreg.h.
#include "kernel/estimation/commands.h"

#include <new>
#include <vector>

#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/qreg/qreg.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Under by, "no observations" and "insufficient observations" end a group
// quietly.
int by_quiet(int rc)
{
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}

int body(mlk_context *mc, bool *fit)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx *tok = &interp.parse;
    *fit = false;
    // 1.
    result_clear_all();
    if (int rc = esample_ensure()) return rc;
    // 2.
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->fv_setting = interp.version >= 1200 ? 1 : 3;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW | WEIGHT_PW;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    mc->log = 1;
    if (int rc = mlopt_parse(tok, ctx, mc, 0)) return rc;
    double arg[1] = {1e-10};
    mc->est_values[QREG_ACCURACY] = opt_number_args(tok, ctx, "accuracy", 2, arg, 1, false) == 1 ? arg[0] : 1e-10;
    arg[0] = 0.5;
    mc->est_values[QREG_Q] = opt_number_args(tok, ctx, "quantile", 2, arg, 1, false) == 1 ? arg[0] : 0.5;
    char level_text[64] = {};
    opt_string_arg(tok, ctx, "level", 1, level_text, sizeof level_text, 1);
    if (level_text[0]) {
        double level = 0;
        if (int rc = level_parse(&level, level_text, true)) return rc;
    }
    // 3.
    const bool have_varlist = ctx->has_varlist && ctx->var_count > 0;
    if (have_varlist) {
        if (ctx->fvlist) {
            if (int rc = fvlist_check_depvars(ctx->fvlist, true, nullptr, 1)) return rc;
        }
        mc->has_cons = static_cast<uint8_t>(opt_switch(tok, ctx, "constant", 1, 1));
        mc->model = MODEL_QREG;
        if (ctx->var_count < 2 && !mc->has_cons) return err_report(102);
    }
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    if (!have_varlist) return 0;
    const double q = mc->est_values[QREG_Q];
    if (!(q > 0 && q < 1)) {
        err_print("quantile() must be between 0 and 1\n");
        return 198;
    }
    if (int rc = touse_mark(ctx, 1, 3, 0, 0, 0)) return by_quiet(rc < 0 ? 2000 : rc);
    // Factor variables become design columns over the sample, their base
    // levels marked; the set-up sweeps them in the list's order.
    std::vector<int32_t> order;
    if (ctx->fvlist && fvlist_has_fv_features(ctx->fvlist)) {
        if (int rc = syn_fv_expand(ctx, touse.touse_var, touse.touse_weight_var, false)) return by_quiet(rc);
        if (ctx->virtual_columns) {
            fvlist *fv = ctx->fvlist;
            std::vector<int32_t> idx;
            try {
                idx.assign(static_cast<size_t>(fv->n_ivars) + 2, -1);
                order.reserve(idx.size());
            } catch (const std::bad_alloc &) {
                return err_report(950);
            }
            if (int rc = fvlist_column_order_list(fv, mc->has_cons != 0, false, 1, idx.data())) return rc;
            // Matrix positions (design column j at j + 1, the covariates from
            // 2) become covariate numbers from 0, the constant last.
            for (size_t i = 0; i < idx.size() && idx[i] >= 0; ++i)
                if (idx[i] >= 2) order.push_back(idx[i] - 2);
            order.push_back(-1);
        }
    }
    if (int rc = est_check_rules(1, mc, order.empty() ? nullptr : order.data(), 1)) return by_quiet(rc < 0 ? 2000 : rc);
    // 4.
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_AW);
    *fit = true;
    return qreg_fit(mc);
}

}  // namespace

int qreg_fit(mlk_context *ctx)
{
    qreg_fit_state f;
    f.ctx = ctx;
    f.syn = &syntax_global;
    f.ms = setting_matsize();
    f.m = xpx_column_count(f.syn) - 1;
    f.cons = ctx->has_cons != 0;
    f.k = f.m + (f.cons ? 1 : 0);
    f.kb = f.k;
    f.weighted = f.syn->has_weight != 0;
    f.q = ctx->est_values[QREG_Q];
    f.accuracy = ctx->est_values[QREG_ACCURACY];
    if (f.m + 1 > f.ms) return err_report(908);
    // Base and omitted design columns take no part in the basis.
    const fvlist *fv = f.syn->virtual_columns ? f.syn->fvlist : nullptr;
    try {
        f.omitted.assign(static_cast<size_t>(f.k) + 1, 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (fv)
        for (int j = 1; j <= f.m; ++j)
            if (fv->ivars[j]->omitted) f.omitted[static_cast<size_t>(j)] = 1, --f.kb;
    const size_t n1 = static_cast<size_t>(f.ms) + 1;
    try {
        f.B.assign(static_cast<size_t>(f.ms) * static_cast<size_t>(f.ms), 0.0);
        f.work.assign(n1, 0.0);
        f.b.assign(n1, 0.0);
        f.g.assign(n1, 0.0);
        f.bobs.assign(n1, 0);
        f.order.assign(n1, 0);
        f.dual.assign(n1, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (int rc = qreg_initial(f)) return rc;
    if (int rc = qreg_lp_iterate(f)) return rc;
    return qreg_post(f);
}

int cmd_qreg(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    mlk_context mc{};
    bool fit = false;
    const int rc = body(&mc, &fit);
    if (rc > 0) return rc;
    return 0;
}
