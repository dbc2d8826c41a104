// The fit of _logit and _probit after the rules check: the coefficient
// stripe, start values, the Newton-Raphson maximisation with the serial or
// parallel evaluator, the scores and the robust variance, and the results.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/logit/logit_cmd.h"
#include "kernel/estimation/logit/logit_eval.h"
#include "kernel/estimation/logit/logit_scores.h"
#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int STRIPE_KIND = 49;
constexpr double MISSING = 0x1p1023;

// "colnames": the regressors and, with a constant, "_cons".
int build_stripe(const mlk_context *ctx)
{
    syntax_ctx *sc = &syntax_global;
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("colnames", STRIPE_KIND, 0);
    const int n = sc->var_count - 1 + (ctx->has_cons ? 1 : 0);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, n > 0 ? n : 1);
    int rc = cn ? ms_append_varlist(sc, cn, nullptr, 1, sc->var_count, ctx->has_cons) : 950;
    matst.matrix_class = saved;
    return rc ? (rc == 1 ? 1 : 950) : 0;
}

// The mean of the offset over the sample.
double offset_mean(const mlk_context *ctx)
{
    if (ctx->offset_var <= 0 || ctx->N <= 0) return 0;
    const syntax_ctx *sc = &syntax_global;
    double s = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs)
        if (expr_cell_number(touse.touse_outcome_var, obs) > 0) s += expr_cell_number(ctx->offset_var, obs);
    return s / static_cast<double>(ctx->N);
}

// The parallel evaluator of a fit and the plan it runs on.
struct plan_call {
    mlk_evaluator_ex ev;
    const est_frame_threads *plan;
};

// Puts the plan's thread count back in force before every evaluation: the
// maximiser's Hessian inversion between evaluations partitions its own
// work and leaves its own thread count in par.threads.
int plan_eval(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n, void *p)
{
    const auto *call = static_cast<const plan_call *>(p);
    par.threads = call->plan->threads;
    return call->ev(ctx, b, f, g, H, deriv, n, const_cast<int64_t *>(call->plan->list.data()));
}

// Maximisation and scores with the plan's evaluator; the thread count is
// restored on every path.
int maximise(est_frame_run_state *run, bool logit, double *b, double *g, double *H, const mlk_basis *basis)
{
    mlk_context *ctx = &run->ctx;
    est_frame_threads plan;
    if (int rc = est_frame_threads_begin(&plan, par_thresholds.MIN_PROBIT)) return rc;
    int rc;
    const int64_t n = static_cast<int64_t>(plan.list.size());
    plan_call call{logit ? logit_lnf_par : probit_lnf_par, &plan};
    if (plan.parallel)
        rc = nr_maximize_ex(1, ctx, plan_eval, b, g, H, n, &call, basis);
    else
        rc = nr_maximize(1, ctx, logit ? logit_lnf : probit_lnf, b, g, H, basis);
    if (!rc && run->vce.score_var) {
        if (plan.parallel) {
            par.threads = plan.threads;
            rc = logit_scores_par(run->vce.score_var, ctx, b, n, plan.list.data());
        } else {
            rc = logit_scores(run->vce.score_var, ctx, b);
        }
    }
    est_frame_threads_end(&plan);
    return rc;
}

// e(b), e(V), the model test and the scalars, the saved context, and the
// macros.
int post(est_frame_run_state *run, bool logit, double *b, double *H, double ll_0, double off_mean)
{
    mlk_context *ctx = &run->ctx;
    syntax_ctx *sc = &syntax_global;
    const int ms = setting_matsize();
    const int k = ctx->k;
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("_b", MAT_FULL, b, 1, 0, 0, 0, k - 1)) return 950;
    if (!mat_store("VCE", MAT_SYMMETRIC, H, ms, 0, k - 1, 0, k - 1)) return 950;
    // The model test: Wald with robust variance or an offset of nonzero
    // mean, else the likelihood ratio against the constant-only model.
    const bool wald = run->robust || off_mean != 0;
    double chi2 = MISSING;
    int df_m = sc->var_count - 1;
    if (wald) {
        std::vector<double> bw(b, b + k), Vw(H, H + static_cast<size_t>(ms) * k);
        const int32_t with_cons[2] = {k - 1, -1}, none[1] = {-1};
        int rank = 0;
        est_wald_chi2(&rank, &chi2, -1, k, ctx->has_cons ? with_cons : none, bw.data(), Vw.data());
        df_m = rank;
        matst.matrix_class = MAT_CLASS_EST;
    }
    est_post_ml_scalars(wald ? 1 : 0, ctx->N, ll_0, ctx->ll, df_m, -1, chi2, ctx->offset_var, ctx->status);
    if (int rc = est_frame_save_context(ctx)) return rc;
    est.est_fv_stripe_flag = fv_stripe_flag(ctx->depvar);
    est.est_state = ctx->model;
    eret_set_macro("estat_cmd", logit ? "logit_estat" : "probit_estat", RESULT_VISIBLE);
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", logit ? "logit_p" : "probit_p", RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_HIDDEN);
    eret_set_scalar("N_cdf", static_cast<double>(ctx->est_counts[MLK_DETERMINED]), RESULT_VISIBLE);
    eret_set_scalar("N_cds", static_cast<double>(ctx->est_counts[MLK_DETERMINED + 1]), RESULT_VISIBLE);
    return est_post_cmd(logit ? "logit" : "probit", ctx->depvar);
}

}  // namespace

int logit_fit(est_frame_run_state *run)
{
    mlk_context *ctx = &run->ctx;
    const bool logit = ctx->model == LOGIT_KIND_LOGIT;
    // The stripe.
    if (int rc = build_stripe(ctx)) return rc;
    const int k = ctx->k;
    std::vector<double> b, g, H;
    if (int rc = est_work_arrays(&b, &g, &H, 0)) return rc;
    // Start values: 0, and with a constant the constant-only estimate less
    // the offset's mean.
    const double off_mean = offset_mean(ctx);
    const double succ = ctx->est_values[EST_DEP_SUM], fail = ctx->est_values[EST_DEP_REST];
    const double p = succ / (succ + fail);
    if (ctx->has_cons && k > 0) b[static_cast<size_t>(k - 1)] = (logit ? std::log(p / (1 - p)) : bif_invnormal(p)) - off_mean;
    // The fit, the scores and the robust variance in the basis of the
    // centred regressors (the start values are the same there: the slopes
    // start at 0); the estimates and the variance are then mapped back.
    mlk_basis basis;
    std::vector<double> means;
    if (int rc = mlk_sample_means(ctx->k_x, &means)) return rc;
    if (int rc = mlk_basis_constant(&basis, means, ctx->k_x, ctx->has_cons != 0)) return rc;
    struct basis_scope {
        mlk_context *ctx;
        vce_work *w;
        ~basis_scope() { ctx->model_data = nullptr, w->covariate_centre = nullptr; }
    } scope{ctx, &run->vce};
    if (basis.centred()) {
        ctx->model_data = &basis;
        run->vce.covariate_centre = basis.means.data();
    }
    if (int rc = maximise(run, logit, b.data(), g.data(), H.data(), &basis)) return rc;
    if (int rc = est_frame_robust(run, H.data(), g.data())) return rc;
    est_centring cen;
    if (basis.centred()) {
        if (mlk_basis_centring(basis, H.data(), k, setting_matsize(), b.data(), &cen)) return err_report(909);
        std::vector<double> raw(static_cast<size_t>(k));
        basis.to_raw(b.data(), raw.data(), k);
        std::copy(raw.begin(), raw.end(), b.begin());
        basis.cov_to_raw(H.data(), k, setting_matsize());
    }
    // Frequency weights count the determined observations by their weights.
    if (ctx->weighted && !ctx->est_flag) {
        ctx->est_counts[MLK_DETERMINED] = static_cast<int64_t>(ctx->est_values[MLK_WDETERMINED]);
        ctx->est_counts[MLK_DETERMINED + 1] = static_cast<int64_t>(ctx->est_values[MLK_WDETERMINED + 1]);
    }
    const double ll_0 = !ctx->has_cons || off_mean != 0 ? MISSING : succ * std::log(p) + fail * std::log(1 - p);
    ctx->ll_0 = ll_0;
    if (int rc = post(run, logit, b.data(), H.data(), ll_0, off_mean)) return rc;
    return cen.k > 1 ? est_centring_post(&cen) : 0;
}
