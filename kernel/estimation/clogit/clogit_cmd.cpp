// The _clogit command: conditional (fixed-effects) logistic regression of
// a two-valued outcome on covariates within the groups of a group
// variable, through the estimator frame. The sample is arranged by group,
// uninformative groups are dropped, covariates and an offset that never
// vary within a group are omitted, and the exact conditional likelihood is
// maximised serially; e() holds b, V, ll, ll_0, the test and group.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/clogit/clogit_eval.h"
#include "kernel/estimation/clogit/clogit_groups.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"

namespace {

// Fits and displays a conditional logit model through callbacks handed to the estimator frame. The
// options live in one clogit_options that the callbacks reach through run->model, and the fit's
// state travels in run->ctx. The fit callback forms the groups, drops what does not vary within
// them, picks start values, maximises and posts the results. The display callback works from the
// saved context instead of the fit's variables, so it also serves a replay. The order inside the
// fit matters: the preliminary regression's coefficients must be read before the estimation
// results are cleared.
constexpr int32_t CLOGIT_KIND = 6;
constexpr int32_t REPLAY_KINDS[] = {CLOGIT_KIND};
constexpr int STRIPE_KIND = 49;
constexpr int EST_KIND = 5;
constexpr uint8_t LEVEL_TEXT = 1;
constexpr double MISSING = 0x1p1023;

struct clogit_options {
    bool warn = true;
    bool odds_ratios = false;
    bool display = true;
    // 0 means no group variable, since variables are numbered from 1; fit_options replaces it.
    int32_t group_var = 0;
};

// What the fit's evaluator reads through the context.
struct fit_model {
    // This object is a local of fit_post, and ctx->model_data points to it during the fit. The
    // pointer must be reset before fit_post returns, because the context outlives the object.
    clogit_source src;
    clogit_layout lay;
    clogit_plan plan;
};

// The name of variable v.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The cast holds because cmd_clogit passes its clogit_options to est_frame_run; a different model
// object there would break every callback that uses it.
clogit_options *opts_of(est_frame_run_state *run) { return static_cast<clogit_options *>(run->model); }

int display_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    clogit_options *o = opts_of(run);
    o->warn = opt_switch(tok, sc, "warn", 4, 1) != 0;
    o->odds_ratios = opt_find(tok, sc, "or", 2, false) != 0;
    o->display = opt_switch(tok, sc, "display", 7, 1) != 0;
    return 0;
}

int fit_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    clogit_options *o = opts_of(run);
    run->ctx.model = CLOGIT_KIND;
    std::vector<int32_t> v;
    // strata() is a second spelling, tried when group() yields no variable. If neither gives one,
    // the fit ends with an error naming group; if several are given, the first is used.
    if (opt_varlist_arg(tok, sc, "group", 2, &v, 0) < 1) opt_varlist_arg(tok, sc, "strata", 2, &v, 0);
    if (v.empty()) return err_msg_arg("group", 26, 100);
    o->group_var = v[0];
    run->mark_var_s = v[0];
    return 0;
}

// The sample is marked without its count check: no observation is "no
// observations", one is "insufficient observations", both ending the fit
// with 2000 before the rules check.
int before_rules(est_frame_run_state *run)
{
    const int64_t n = syntax_global.obs_count;
    if (n == 0) {
        err_report(2000);
        return -1;
    }
    if (n == 1) {
        disp_text_at(LEVEL_TEXT, "insufficient observations\n");
        return -1;
    }
    // The constant counts as present up to the rules check. fit_post sets the flag to 0 later,
    // because a constant cancels out of the conditional likelihood.
    run->ctx.has_cons = 1;
    run->ctx.keep_collinear = 0;
    return 0;
}

// The evaluator of the maximiser: minus the log likelihood, its gradient
// and its Hessian (symmetric, row stride matsize).
int fit_eval(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    auto *m = static_cast<fit_model *>(ctx->model_data);
    const int K = ctx->k;
    const int64_t ms = setting_matsize();
    // Gradient and Hessian are computed together or not at all. Without covariates there is
    // nothing to differentiate, so just the likelihood is evaluated.
    const int order = deriv && K > 0 ? 2 : 0;
    // The K by K block is cleared ahead of the evaluation. Rows of H are matsize apart, not K:
    // with matsize 400, entry (1,2) is at 402.
    if (order) {
        for (int i = 0; i < K; ++i) g[i] = 0;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j) H[i * ms + j] = 0;
    }
    double ll = 0;
    if (int rc = clogit_evaluate(&m->src, &m->lay, &m->plan, b, order, &ll, g, H, ms, nullptr)) return rc;
    *f = -ll;
    if (!order) return 0;
    // The maximiser works on minus the log likelihood, so g changes sign like f. H keeps the sign
    // that clogit_evaluate gave it.
    for (int i = 0; i < K; ++i) g[i] = -g[i];
    // The lower triangle is copied to the upper one, so the evaluator's result is taken from the
    // entries at and below the diagonal.
    for (int i = 0; i < K; ++i)
        for (int j = i + 1; j < K; ++j) H[i * ms + j] = H[j * ms + i];
    return 0;
}

// Start values: 0 with an offset (whose likelihood at 0 becomes ll_0),
// else the preliminary least-squares coefficients matched to the
// covariates by name, unless they are no better than 0.
int start_values(mlk_context *ctx, double *ll0, double *b, double *g, double *H)
{
    const int K = ctx->k;
    syntax_ctx *sc = &syntax_global;
    for (int i = 0; i < K; ++i) b[i] = 0;
    double f = 0;
    if (ctx->offset_var) {
        if (int rc = fit_eval(ctx, b, &f, g, H, 0)) return rc;
        *ll0 = -f;
        return 0;
    }
    const ms_stripe *st = ms_find_stripe("colnames", STRIPE_KIND);
    std::vector<double> pre(static_cast<size_t>(setting_matsize()) + 1, 0.0);
    const int saved = matst.matrix_class;
    // _b is looked up among the estimation matrices, so the class is switched for this lookup and
    // restored before any return can leave it changed.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    const bool have_b = mat_lookup("_b", &h) != nullptr && !mat_copy_full("_b", pre.data());
    matst.matrix_class = saved;
    if (!st || !have_b) return 9000;
    int matched = 0;
    // j walks the columns of the preliminary fit and matched the covariates still in the model, so
    // both must be in the same order. With columns x1 x2 x3 and x2 omitted since, b[0] comes from
    // column 0 and b[1] from column 2. Running out of columns before all are matched is error
    // 1000.
    for (int j = 0; matched < K; ++j) {
        if (j >= st->n) return 1000;
        char name[1400];
        if (ms_element_varname(st, j, name)) return 198;
        if (std::strcmp(name, var_name(sc->varlist[matched + 1])) == 0) b[matched++] = pre[static_cast<size_t>(j)];
    }
    if (int rc = fit_eval(ctx, b, &f, g, H, 0)) return rc;
    // f is minus the log likelihood at the matched values. With *ll0 = -50, f = 48 keeps them and
    // f = 52 resets them to 0. Written as a negation, the test also resets them when f is not a
    // number.
    if (!(f < -*ll0))
        for (int i = 0; i < K; ++i) b[i] = 0;
    return 0;
}

// Takes varlist entry j out, the later ones moving down.
void drop_entry(syntax_ctx *sc, int j)
{
    for (int i = j; i + 1 < sc->var_count; ++i) {
        sc->varlist[i] = sc->varlist[i + 1];
        // var_refs runs parallel to varlist when it exists, so both must shift together.
        if (sc->var_refs) sc->var_refs[i] = sc->var_refs[i + 1];
    }
    --sc->var_count;
}

int post(est_frame_run_state *run, const clogit_options *o, const double *b, const double *H)
{
    mlk_context *ctx = &run->ctx;
    syntax_ctx *sc = &syntax_global;
    const int ms = setting_matsize();
    const int k = ctx->k;
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    // The preliminary fit's column names go first; start_values has already read them by now.
    ms_drop("colnames", STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, k > 0 ? k : 1);
    // Starting at entry 1 leaves out the dependent variable, so the names line up with the k
    // coefficients.
    int rc = cn ? ms_append_varlist(sc, cn, nullptr, 1, sc->var_count, 0) : 950;
    if (!rc && !mat_store("_b", MAT_FULL, b, 1, 0, 0, 0, k - 1)) rc = 950;
    // H is stored without being inverted here, so the maximiser must leave the covariance matrix
    // in it.
    if (!rc && !mat_store("VCE", MAT_SYMMETRIC, H, ms, 0, k - 1, 0, k - 1)) rc = 950;
    matst.matrix_class = saved;
    if (!rc) rc = est_frame_save_context(ctx);
    if (rc) {
        // A failure partway may have stored some of the matrices; clearing e() prevents a partial
        // result from remaining. A Break is reported as 1, other failures as 950.
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    est_post_ml_scalars(0, ctx->N, ctx->ll_0, ctx->ll, k, -1, MISSING, ctx->offset_var, ctx->status);
    eret_set_macro("group", var_name(o->group_var), RESULT_VISIBLE);
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", "clogit_p", RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_HIDDEN);
    if (int rc2 = est_post_cmd("clogit", ctx->depvar)) return rc2;
    // The state is set last, after the command name is posted without error, because display
    // accepts results just when it finds this value.
    est.est_state = CLOGIT_KIND;
    return interp.break_flag;
}

int fit_post(est_frame_run_state *run)
{
    clogit_options *o = opts_of(run);
    mlk_context *ctx = &run->ctx;
    syntax_ctx *sc = &syntax_global;
    fit_model m;
    clogit_setup in;
    in.group_var = o->group_var;
    in.y_var = sc->varlist[0];
    in.weight_var = sc->has_weight ? touse.touse_weight_var : 0;
    in.fweights = sc->has_weight && sc->weight_kind == WEIGHT_FW;
    in.warn = o->warn;
    in.fit = true;
    in.marker_var = touse.touse_var;
    in.offset_var = ctx->offset_var;
    // Covariate j of the varlist becomes covars[j - 1], and the varies flags read below use the
    // same shift.
    for (int j = 1; j < sc->var_count; ++j) in.covars.push_back(sc->varlist[j]);
    if (int rc = clogit_setup_groups(&in, &m.lay)) return rc;
    // Covariates and an offset without variation within the kept groups.
    for (int j = sc->var_count - 1; j >= 1; --j) {
        if (in.varies[static_cast<size_t>(j - 1)]) continue;
        if (o->warn)
            disp_text_at(LEVEL_TEXT, std::string("note: ") + var_name(sc->varlist[j]) +
                                         " omitted because of no within-group variance.\n");
        drop_entry(sc, j);
    }
    if (ctx->offset_var && !in.offset_varies) {
        if (o->warn)
            disp_text_at(LEVEL_TEXT, std::string("note: offset ") + var_name(ctx->offset_var) +
                                         " omitted because of no within-group variance.\n");
        // An offset that is constant within groups cancels out of the likelihood. Setting it to 0
        // also sends start_values down its least-squares path.
        ctx->offset_var = 0;
    }
    ctx->N = m.lay.N;
    // The counts and the source variables below are taken after the omissions, so that they agree
    // with the shortened varlist used for names and start values.
    ctx->k = ctx->k_x = sc->var_count - 1;
    ctx->has_cons = 0;
    m.src.K = ctx->k;
    for (int j = 1; j < sc->var_count; ++j) m.src.vars.push_back(sc->varlist[j]);
    m.src.y_var = sc->varlist[0];
    m.src.offset_var = ctx->offset_var;
    clogit_plan_serial(&m.lay, &m.plan);
    ctx->model_data = &m;
    std::vector<double> b, g, H;
    if (int rc = est_work_arrays(&b, &g, &H, 1)) {
        ctx->model_data = nullptr;
        return rc;
    }
    // This is the log likelihood at 0 without an offset, from the group setup. start_values
    // compares against it, or replaces it when an offset is in the model.
    double ll0 = m.lay.ll0;
    int rc = start_values(ctx, &ll0, b.data(), g.data(), H.data());
    if (!rc) {
        eret_clear(0);
        rc = nr_maximize(1, ctx, fit_eval, b.data(), g.data(), H.data());
    }
    ctx->model_data = nullptr;
    if (rc) {
        eret_clear(0);
        return rc;
    }
    // With frequency weights N becomes the sum of weights, rounded to a whole number before the
    // cast, which would otherwise cut 119.9999 to 119.
    if (in.fweights) ctx->N = static_cast<int64_t>(bif_round(m.lay.sum_w, 1));
    ctx->ll_0 = ll0;
    return post(run, o, b.data(), H.data());
}

int display(est_frame_run_state *run)
{
    const clogit_options *o = opts_of(run);
    if (est.est_state != CLOGIT_KIND) return err_report(301);
    int32_t k = 0;
    // The context is looked up under "probit", a name that does not tell which command saved it.
    // The state check above is what ties it to this one.
    const void *saved = nobj_find("probit", EST_KIND, &k);
    if (!saved) return err_report(301);
    mlk_context ctx{};
    // A local copy is used from here on, so the header and table calls do not work on the stored
    // block itself.
    std::memcpy(&ctx, saved, sizeof ctx);
    // This comes before the early return, so the legacy results are filled even when display is
    // off or output is suppressed.
    est_results_to_legacy();
    if (!o->display || interp.quiet_level >= 3) return interp.break_flag;
    est_frame_level_scope level(run->level);
    const int saved_class = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    est_header_top(&ctx, "Conditional (fixed-effects) logistic regression");
    est_header_stats(&ctx);
    if (interp.break_flag) {
        // The matrix class must be restored on this exit as well as at the end, or later commands
        // would look up matrices in the estimation class.
        matst.matrix_class = saved_class;
        return interp.break_flag;
    }
    est_table_reset();
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
    est_table_colheads(-1, o->odds_ratios ? "Odds Ratio" : "Coef.", ctx.depvar, nullptr, false);
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
    int rc = est_table_row(o->odds_ratios, 0, -1, -1, 0, true);
    if (!rc) disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
    matst.matrix_class = saved_class;
    return rc ? rc : interp.break_flag;
}

}  // namespace

int cmd_clogit(int)
{
    est_frame_model m;
    m.weights = WEIGHT_FW | WEIGHT_IW;
    m.replay_kinds = REPLAY_KINDS;
    m.replay_kind_count = 1;
    m.offset_min = 3;
    m.vce_options = false;
    m.constant_option = false;
    // Marking without the count check is what lets before_rules see a sample of 0 or 1
    // observations and give its own messages.
    m.mark_nocheck = true;
    m.post_means = false;
    m.single_score = false;
    m.display_options = display_options;
    m.fit_options = fit_options;
    m.before_rules = before_rules;
    m.fit_post = fit_post;
    m.display = display;
    clogit_options o;
    return est_frame_run(&m, &o);
}
