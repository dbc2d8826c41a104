// _ROBUST varlist [if] [in] [weight] [, strata(varname) psu(varname)
//     cluster(varname) fpc(varname) subpop(varname) minus(#) zeroweight
//     variance(matname) vsrs(matname) srssubpop nofatal]
//
// The linearized variance of posted results (or of the variance() matrix)
// from one score variable per equation, under the design the options
// describe; r(N), r(N_strata), r(N_clust), r(sum_w) and with subpop()
// r(N_sub) and r(sum_wsub).
#include "kernel/estimation/commands.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Turns a _ROBUST command line into an rvce_design, has rvce_run compute the variance, and posts
// the counts the engine leaves in that design. cmd_robust owns the coefficient lists and body owns
// the equation ranges; the design only points into them, so they must stay alive and unresized
// until rvce_run returns. body reads the options first, then finds V and its stripe, and derives
// from the stripe the equations, the covariates and the order k. The matrix class in matst is
// shared state, which cmd_robust sets back to global at the end.
constexpr int MAX_SCORES = 200;

// The equations of a stripe as ranges of consecutive elements.
void equation_ranges(const ms_stripe *cs, std::vector<int32_t> *ranges)
{
    ranges->clear();
    int first = 0;
    for (int i = 1; i <= cs->nel; ++i) {
        // Equations are told apart by pointer, and testing the end first keeps heap[nel] from
        // being read. Elements with equations A A B B B push 0, 1 at i = 2 and 2, 4 at i = 5.
        const bool end = i == cs->nel || cs->heap[i].h_el->eq != cs->heap[i - 1].h_el->eq;
        if (!end) continue;
        ranges->push_back(first);
        ranges->push_back(i - 1);
        first = i;
    }
}

int equation_count(const ms_stripe *cs)
{
    // A stripe without equations still needs one score variable, so it counts as one.
    if (cs->neq == 0) return 1;
    if (cs->neq == 1) {
        const ms_equation *e = cs->nel > 0 ? cs->heap[0].h_el->eq : nullptr;
        if (!e || !e->eq[0] || std::strcmp(e->eq, "_") == 0) return 1;
    }
    return cs->neq;
}

int body(rvce_design *d, std::vector<int32_t> *xvars, std::vector<ts_operator *> *xops)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // 1. The score variables, if, in, weights and options.
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    if (ctx->var_count > MAX_SCORES) return err_report(103);
    // 2. The options in their order.
    d->strata_var = static_cast<uint32_t>(opt_one_var(tok, ctx, "strata", 3));
    d->psu_var = opt_one_var(tok, ctx, "psu", 3);
    d->psu_word = 1;
    // cluster() is looked up only when psu() is absent, and messages then say cluster instead of
    // PSU. With both given, cluster() stays unread for opt_report_leftover.
    if (!d->psu_var) {
        d->psu_var = opt_one_var(tok, ctx, "cluster", 2);
        if (d->psu_var) d->psu_word = 0;
    }
    d->fpc_var = static_cast<uint32_t>(opt_one_var(tok, ctx, "fpc", 3));
    d->subpop_var = opt_one_var(tok, ctx, "subpop", 3);
    d->minus = opt_int_arg(tok, ctx, "minus", 5, 1);
    d->zeroweight = static_cast<uint8_t>(opt_switch(tok, ctx, "zeroweight", 4, 0));
    char vname[129] = "", sname[129] = "";
    if (!opt_string_arg(tok, ctx, "variance", 1, vname, sizeof vname, 1)) return 9710;
    if (!opt_string_arg(tok, ctx, "vsrs", 4, sname, sizeof sname, 1)) return 9710;
    // srssubpop is read only along with vsrs() and subpop(); otherwise it is left to
    // opt_report_leftover, which therefore has to come after the last lookup.
    if (sname[0] && d->subpop_var) d->srssubpop = static_cast<uint8_t>(opt_switch(tok, ctx, "srssubpop", 3, 0));
    d->fatal = static_cast<uint8_t>(opt_switch(tok, ctx, "fatal", 5, 1));
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    // 3, 4, 5.
    if (d->minus < 0) {
        err_print("minus() must be >= 0\n");
        return 198;
    }
    if (sname[0]) {
        if (int rc = mat_name_check(sname, true)) return rc;
        d->vsrs = 1;
        std::strcpy(d->vsrs_name, sname);
    }
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_PW);
    d->wkind = ctx->has_weight ? ctx->weight_kind : 0;
    // 6. V and its coefficient stripe.
    const ms_stripe *cs = nullptr;
    if (vname[0]) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        if (int rc = mat_find_checked(vname, &h)) return rc;
        d->k = h.rows;
        // The sandwich is stored back over this matrix as symmetric, so a matrix that is not
        // symmetric is refused.
        if (!mat_is_symmetric(vname, MAT_CLASS_GLOBAL)) return err_report(505);
        cs = ms_find_stripe(vname, 11);
        if (!cs) return err_report(9000);
        d->v_class = MAT_CLASS_GLOBAL;
        std::strcpy(d->v_name, vname);
    } else {
        const int cls = _check_eclass();
        if (cls != 6 && cls != 7) return err_report(301);
        cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
        if (!cs) return err_report(9000);
        d->k = cs->nel;
        d->v_class = MAT_CLASS_EST;
        std::strcpy(d->v_name, "VCE");
    }
    // 7. One score variable per equation.
    const int neq = equation_count(cs);
    // Score i is multiplied into the covariates of equation i, so the counts have to agree.
    if (neq != ctx->var_count) {
        err_print("number of scores must equal number of equations\n");
        return err_report(198);
    }
    std::vector<int32_t> ranges;
    if (neq == 1) ranges = {0, d->k - 1};
    else equation_ranges(cs, &ranges);
    d->n_eq = neq;
    d->score_vars = ctx->varlist;
    d->eq_ranges = ranges.data();
    // 8. The coefficients' variables. The list has matsize + 1 entries, so
    // a stripe longer than matsize (results posted under a larger matsize)
    // is refused before it is read.
    const int64_t ms = ksettings.matsize;
    if (ms < d->k) return err_report(908);
    d->n_xvars = static_cast<uint32_t>(d->k);
    d->xvars = xvars->data();
    d->xops = xops->data();
    const bool fv = cs->nfterms || cs->nLterms || cs->niterms || cs->nfnterms || cs->has_slash;
    if (fv) {
        d->use_fv = 1;
        // Omitted columns read 0, so their scores add nothing.
        fvlist *list = nullptr;
        bool has_ts = false;
        if (int rc = fvlist_from_stripe(cs, 0, -1, false, true, &list, &has_ts)) return rc;
        ctx->fvlist = list;
        // Coefficient j is design column j, so another number of columns would pair values with
        // the wrong coefficients.
        if (list->n_ivars != d->k) return err_report(503);
        if (has_ts)
            if (int rc = ts_load_tsset()) return rc;
        d->fv = list;
    } else {
        int count = 0, has_ops = 0;
        if (int rc = ms_to_varlist(cs, 0, d->k, 0, xops->data(), nullptr, xvars->data(),
                                   static_cast<int>(xvars->size()), &count, &has_ops))
            return rc == 198 ? err_report(198) : rc;
        if (has_ops)
            if (int rc = ts_load_tsset()) return rc;
    }
    // 9. r() and the legacy results.
    result_clear_all();
    // 10. The engine.
    d->ctx = ctx;
    std::vector<double> buf;
    int rc;
    try {
        // Rows lie matsize apart although only k columns are used: with matsize 400, element (2,
        // 1) is at 801.
        buf.assign(static_cast<size_t>(ms * ms), 0.0);
        rc = rvce_run(d, buf.data());
    } catch (const std::bad_alloc &) {
        rc = err_report(909);
    }
    // Runs before rc is looked at, so that a failed run releases its temporaries too.
    for (const char *name : {"rbstvin", "rbstvsrs", "rbstv"})
        if (void *p = nobj_find_payload(name, MAT_CLASS_TEMP)) nobj_free(p);
    if (rc) return rc;
    // 11. The factor-variable list objects.
    fvlist_reset_command_slots(ctx);
    // 12. The results.
    if (d->n_obs == 0) {
        // An empty sample is not an error: N is posted as 0 and the other results stay unset.
        ret_set_scalar("N", 0.0, RESULT_VISIBLE);
        legacy_result_set(1, 0.0);
        return 0;
    }
    const bool fw = d->wkind == WEIGHT_FW, weighted = d->wkind != 0;
    // Frequency weights 2 and 3 on two observations give N = 5 and sum_w = 5; probability weights
    // 2 and 3 give N = 2 and sum_w = 5; without weights both are 2.
    const double N = fw ? d->sum_w : static_cast<double>(d->n_obs);
    const double values[6] = {N,
                              static_cast<double>(d->n_strata),
                              d->n_clust,
                              weighted ? d->sum_w : N,
                              fw ? d->sum_wsub : static_cast<double>(d->n_sub),
                              weighted ? d->sum_wsub : static_cast<double>(d->n_sub)};
    // The position also sets the number of the legacy result, N being 1, so the order matters; the
    // last two are posted only with subpop().
    const char *names[6] = {"N", "N_strata", "N_clust", "sum_w", "N_sub", "sum_wsub"};
    const int count = d->subpop_var ? 6 : 4;
    for (int i = 0; i < count; ++i) {
        ret_set_scalar(names[i], values[i], RESULT_VISIBLE);
        legacy_result_set(i + 1, values[i]);
    }
    return 0;
}

}  // namespace

int cmd_robust(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    // 1. The coefficient list of matsize + 1 entries.
    std::vector<int32_t> xvars;
    std::vector<ts_operator *> xops;
    try {
        // Zero stands for the constant and null for no operator. body refuses a k above matsize
        // before it fills these lists.
        xvars.assign(static_cast<size_t>(ksettings.matsize) + 1, 0);
        xops.assign(static_cast<size_t>(ksettings.matsize) + 1, nullptr);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    rvce_design d;
    const int rc = body(&d, &xvars, &xops);
    // Reached on success and failure alike, as body may have left another class set.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
