// The binary-outcome score routines; see logit_scores.h.
#include "kernel/estimation/logit/logit_scores.h"

#include <algorithm>
#include <cmath>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double SQRT_2PI = 2.5066282746310007;
// Beyond this distance on the wrong side the normal hazard phi(z)/Phi(-z)
// is taken as its asymptote z (relative error below 1e-3 there, and the
// density itself underflows from about 37.5 on).
constexpr double PROBIT_HAZARD_ASYMPTOTE = 35;

inline double cell(const dsa_store *s, int var, int64_t obs)
{
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// exp guarded against overflow and underflow: 0 below -709; above 709 the
// caller's limit (the argument is never used there).
inline double exp_guarded(double a) { return a < -709 ? 0.0 : std::exp(a); }

// The linear predictor of observation obs from b, without the cut-off.
double obs_xb(const mlk_context *ctx, const dsa_store *s, const double *b, int64_t obs)
{
    const syntax_ctx *sc = &syntax_global;
    // With a centred basis (the context's model data) b is in that basis
    // and each regressor is read less its mean.
    const auto *basis = static_cast<const mlk_basis *>(ctx->model_data);
    const double *mean = basis && static_cast<int>(basis->means.size()) >= ctx->k_x ? basis->means.data() : nullptr;
    double z = 0;
    for (int j = 0; j < ctx->k_x; ++j) z += (cell(s, sc->varlist[j + 1], obs) - (mean ? mean[j] : 0.0)) * b[j];
    if (ctx->has_cons) z += b[ctx->k_x];
    if (ctx->offset_var > 0) z += cell(s, ctx->offset_var, obs);
    return z;
}

bool is_probit(const mlk_context *ctx) { return ctx->model == MODEL_PROBIT || ctx->model == 21; }

// Writes the score of observation obs when it is in the sample.
void score_obs(int score_var, const mlk_context *ctx, const double *b, bool probit, int64_t obs)
{
    dsa_store *s = dsa_sys.cur;
    const double marker = cell(s, touse.touse_outcome_var, obs);
    if (marker == 0) return;
    const int y = static_cast<int>(marker) - 1;
    const double xb = obs_xb(ctx, s, b, obs);
    double sc = probit ? probit_score(y, xb) : logit_score(y, xb);
    if (ctx->weighted) sc *= cell(s, touse.touse_weight_var, obs);
    dsa_put_number(s, score_var, static_cast<uint64_t>(obs), s->typ[score_var - 1], sc);
}

}  // namespace

double probit_score(int y, double xb)
{
    // The hazard of the outcome's side: phi(q) / Phi(q) with q = xb for a
    // success and q = -xb for a failure, with the failure's sign.
    const double q = y ? xb : -xb;
    double hazard;
    if (q < -PROBIT_HAZARD_ASYMPTOTE) {
        hazard = -q;
    } else {
        const double phi = exp_guarded(-xb * xb / 2) / SQRT_2PI;
        const double P = normal_cdf(q);
        hazard = P > 0 ? phi / P : 0;
    }
    return y ? hazard : -hazard;
}

double logit_score(int y, double xb)
{
    double p;
    if (xb > 709) {
        p = 1;
    } else {
        const double e = exp_guarded(xb);
        p = e / (1 + e);
    }
    return y ? 1 - p : -p;
}

int logit_scores(int score_var, const mlk_context *ctx, const double *b)
{
    const syntax_ctx *sc = &syntax_global;
    const bool probit = is_probit(ctx);
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        score_obs(score_var, ctx, b, probit, obs);
    }
    return 0;
}

int logit_scores_par(int score_var, const mlk_context *ctx, const double *b, int64_t n, const int64_t *list)
{
    const int T = par.threads;
    if (T < 1 || T > par_processors()) return err_report(909);
    const int64_t chunk = n > 0 ? (n + T - 1) / T : 0;
    const bool probit = is_probit(ctx);
    ml_run_threads(T, [&](int t) {
        const int64_t lo = t * chunk, hi = std::min(n, (t + 1) * chunk);
        int32_t polls = 0;
        for (int64_t i = lo; i < hi; ++i) {
            if (t == 0) win_poll_counter(&polls, winpoll.pollrate[0]);
            if (interp.break_flag) break;
            score_obs(score_var, ctx, b, probit, list[i]);
        }
    });
    par.threads = T;
    return interp_poll_break();
}
