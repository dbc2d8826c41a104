// The evaluator sums mlvecsum and mlmatsum: a gradient row vector and a
// (negative) Hessian block of one or two equations of the ml model.
//
//   mlvecsum scalarname rowvecname = exp [if] [, eq(#) oldbuildraw]
//   mlmatsum scalarname matrixname = exp [if] [, eq(#[,#]) oldbuildraw]
//
// A missing value at a sample observation is no error: the observation is
// left out, element [1,1] of the result and the global scalar scalarname
// are set to ".".
#include "kernel/estimation/commands.h"

#include <new>
#include <string>
#include <vector>

#include "kernel/matrix/xaccum/xaccum.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_store.h"
#include "kernel/estimation/ml/ml_sums.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"

namespace {

struct sum_args {
    std::string sname, mname;
    int eq1 = 1, eq2 = 1;
    bool oldbuildraw = false;
};

// Names, the standard syntax (=exp required, if and options allowed) and
// the options; eq() read by the caller's rule.
int parse_front(syntax_ctx *ctx, sum_args *a, bool pair)
{
    parse_ctx *tok = &interp.parse;
    if (int rc = ml_name_token(tok, &a->sname)) return rc;
    if (int rc = ml_name_token(tok, &a->mname)) return rc;
    ml_syntax_elements(ctx, SYNTAX_NOT_ALLOWED, SYNTAX_REQUIRED);
    if (int rc = syntax_parse(tok, ctx)) return rc;
    if (pair) {
        ml_eq_pair_option(tok, ctx, "equations", &a->eq1, &a->eq2);
    } else {
        a->eq1 = a->eq2 = opt_int_arg(tok, ctx, "equation", 2, 1);
    }
    a->oldbuildraw = opt_find(tok, ctx, "oldbuildraw", 11, false) != 0;
    return opt_report_leftover(tok, ctx);
}

// The equations' "_cons" columns leave the design list while the engine
// sums, since the engine adds each constant itself, behind the columns of
// its block; the destructor puts the list back as it was.
struct constants_aside {
    fvlist *fv = nullptr;
    std::vector<fv_ivar *> saved;
    int32_t n = 0;
    // Takes out the columns at positions first and second (-1: none).
    int take(fvlist *list, int first, int second)
    {
        if (!list || (first < 0 && second < 0)) return 0;
        try {
            saved.assign(list->ivars, list->ivars + list->n_ivars);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        fv = list;
        n = list->n_ivars;
        int32_t kept = 0;
        for (int32_t j = 0; j < n; ++j)
            if (j != first && j != second) list->ivars[kept++] = saved[static_cast<size_t>(j)];
        list->n_ivars = kept;
        return 0;
    }
    ~constants_aside()
    {
        if (!fv) return;
        for (int32_t j = 0; j < n; ++j) fv->ivars[j] = saved[static_cast<size_t>(j)];
        fv->n_ivars = n;
    }
};

// The engine's sum over the context's design columns (split after column
// split for two equations); cons1 and cons2 say that the last column of
// each equation is its constant, which the engine puts in that place.
int engine_sum(syntax_ctx *ctx, int kind, int split, bool cons1, bool cons2, int sample_var, int wvar, double *out,
               bool *missing)
{
    const int n = ml_column_count(ctx);
    const int last1 = kind == ML_SUM_BLOCK ? split - 1 : n - 1;
    constants_aside aside;
    if (int rc = aside.take(ctx->fvlist, cons1 ? last1 : -1, kind == ML_SUM_BLOCK && cons2 ? n - 1 : -1))
        return rc;
    if (kind == ML_SUM_BLOCK && cons1) --split;
    xaccum_opts o{};
    o.constant = cons1;
    o.split = split;
    o.constant2 = cons2;
    o.first_col_mode = 1;
    o.marker_var = sample_var;
    if (wvar) {
        o.wgt_kind = WEIGHT_IW;
        o.wgt_var = wvar;
    }
    xacc.value = syn_value_ts;
    fvcol_list *cols = syn_column_list(ctx, split);
    if (!cols) return err_report(909);
    xaccum_plan *plan = xaccum_plan_create(&o, cols, kind == ML_SUM_VECTOR ? 0 : 1);
    int rc;
    if (!plan) {
        rc = err_report(909);
    } else if (kind == ML_SUM_VECTOR) {
        rc = syn_vecsum(ctx, &o, cols, plan, out);
    } else if (kind == ML_SUM_TRIANGLE) {
        rc = syn_matsum(ctx, &o, cols, plan, out);
    } else {
        rc = syn_matsum_xy(ctx, &o, cols, plan, out);
    }
    xaccum_plan_free(plan);
    fvcol_list_free(cols);
    *missing = o.missing_found != 0;
    return rc;
}

// The sum of the command's =exp over the sample variable svar, with the
// weight variable wvar (0 without) and the command's if condition; the
// caller sets the shape and the columns.
ml_sum_spec command_spec(syntax_ctx *ctx, int svar, int wvar)
{
    ml_sum_spec s;
    s.ctx = ctx;
    s.ifx = ctx->has_if ? ctx->if_expr : nullptr;
    s.ex = ctx->exp_expr;
    s.sample_var = svar;
    s.wvar = wvar;
    return s;
}

int vecsum_body(syntax_ctx *ctx, const sum_args &a)
{
    if (int rc = ml_eq_check(a.eq1)) return rc;
    const std::string eqtext = ml_eq_text(a.eq1);
    int svar = 0, wvar = 0;
    if (int rc = ml_sample_var(&svar)) return rc;
    if (int rc = ml_weight_var(&wvar)) return rc;
    ctx->var_count = 0;
    int hc = 0;
    if (int rc = ml_eq_vars(ctx, eqtext.c_str(), 0, svar, &hc)) return rc;
    const int k = ml_column_count(ctx);
    if (k >= ksettings.matsize) return err_report(908);
    std::vector<double> g;
    try {
        g.assign(static_cast<size_t>(ksettings.matsize), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    bool missing = false;
    int rc;
    if (fvlist_has_operators(ctx->fvlist) && !a.oldbuildraw) {
        rc = engine_sum(ctx, ML_SUM_VECTOR, 0, k > 0 && ml_column_is_constant(ctx, k - 1), false, svar, wvar,
                        g.data(), &missing);
    } else {
        ml_sum_spec s = command_spec(ctx, svar, wvar);
        s.shape = ML_SUM_VECTOR;
        s.a = k;
        s.cons_a = k > 0 && ml_column_is_constant(ctx, k - 1);
        rc = ml_sum_run(s, g.data(), 1, &missing);
    }
    if (rc) return rc;
    return mlvecsum_store(ctx, k, hc != 0, g.data(), a.mname.c_str(), missing, a.sname.c_str());
}

int matsum_body(syntax_ctx *ctx, const sum_args &a)
{
    if (int rc = ml_eq_check(a.eq1)) return rc;
    if (a.eq2 != a.eq1)
        if (int rc = ml_eq_check(a.eq2)) return rc;
    int svar = 0, wvar = 0;
    if (int rc = ml_sample_var(&svar)) return rc;
    if (int rc = ml_weight_var(&wvar)) return rc;
    ml_eq_pair eqs;
    if (int rc = ml_eq_pair_vars(ctx, a.eq1, a.eq2, svar, &eqs)) return rc;
    const int64_t ms = ksettings.matsize;
    std::vector<double> H;
    try {
        H.assign(static_cast<size_t>(ms * ms), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    ml_sum_spec s = command_spec(ctx, svar, wvar);
    s.shape = a.eq1 == a.eq2 ? ML_SUM_TRIANGLE : ML_SUM_BLOCK;
    s.a = eqs.a;
    s.c = eqs.c;
    s.cons_a = eqs.cons_a;
    s.cons_c = eqs.cons_c;
    bool missing = false;
    int rc;
    if (fvlist_has_operators(ctx->fvlist) && !a.oldbuildraw)
        rc = engine_sum(ctx, s.shape, s.shape == ML_SUM_BLOCK ? s.a : 0, s.cons_a, s.cons_c, svar, wvar, H.data(),
                        &missing);
    else
        rc = ml_sum_run(s, H.data(), ms, &missing);
    if (rc) return rc;
    if (s.shape == ML_SUM_TRIANGLE)
        return mlmatsum_store(ctx, s.a, eqs.hc1 != 0, H.data(), a.mname.c_str(), missing, a.sname.c_str());
    return mlmatsum_store_cross(ctx, s.a, eqs.hc1 != 0, s.c, eqs.hc2 != 0, H.data(), a.mname.c_str(), missing,
                                a.sname.c_str());
}

int run(bool matrix)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    sum_args a;
    int rc = parse_front(ctx, &a, matrix);
    if (rc == 0) rc = matrix ? matsum_body(ctx, a) : vecsum_body(ctx, a);
    ml_columns_release(ctx);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

}  // namespace

int cmd_mlvecsum(int) { return run(false); }

int cmd_mlmatsum(int) { return run(true); }
