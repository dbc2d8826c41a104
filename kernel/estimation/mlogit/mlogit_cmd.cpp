// The _mlogit command: its options on the shared estimator frame, the
// fit (set-up, constraints, Newton-Raphson with the serial or parallel
// evaluator), the posting of e(), the scores and the robust variance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr double MISSING = 0x1p1023;
constexpr int32_t REPLAY_KINDS[] = {MLOGIT_KIND};
constexpr int CNS_TEXT = 101;      // constraints(): at most 100 bytes
constexpr int CNS_WORDS = 20;
constexpr int SCORE_TEXT = 6451;   // score(): at most 6,450 bytes
constexpr int SCORE_WORDS = 49;

// One run's options and state.
struct mlogit_run {
    bool table = true;
    bool rrr = false;
    char cns_text[CNS_TEXT] = "";
    char score_text[SCORE_TEXT] = "";
    mlogit_outcomes out{};
};

mlogit_run *run_of(est_frame_run_state *run) { return static_cast<mlogit_run *>(run->model); }

// Read on every run; score() too, before the frame reads a one-variable
// score option (the scores here are one variable per equation).
int display_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    mlogit_run *r = run_of(run);
    r->table = opt_switch(tok, sc, "table", 5, 1) != 0;
    r->rrr = opt_find(tok, sc, "rrr", 2, false) != 0;
    if (run->fit) {
        if (!opt_string_arg(tok, sc, "score", 2, r->score_text, SCORE_TEXT, SCORE_WORDS)) return 9710;
        if (r->score_text[0] && interp.by_phase != 0) {
            err_print("option score may not be combined with by\n");
            return 190;
        }
    }
    return 0;
}

int fit_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    mlogit_run *r = run_of(run);
    r->out.base_value = MISSING;
    double v[1];
    if (interp.version < 1000 && opt_number_args(tok, sc, "basecategory", 1, v, 1, false) == 1) r->out.base_value = v[0];
    if (opt_number_args(tok, sc, "baseoutcome", 1, v, 1, false) == 1) r->out.base_value = v[0];
    if (!opt_string_arg(tok, sc, "constraints", 1, r->cns_text, CNS_TEXT, CNS_WORDS)) return 9710;
    r->out.cns_text = r->cns_text;
    r->out.has_cns = r->cns_text[0] != '\0';
    run->ctx.keep_collinear = opt_find(tok, sc, "collinear", 3, false) != 0;
    run->ctx.model = MLOGIT_KIND;
    return 0;
}

// ---- the fit -------------------------------------------------------------------

// The parallel evaluator on the plan's list.
int plan_eval(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n, void *p)
{
    return mlogit_lnf_par(ctx, b, f, g, H, deriv, n, p);
}

// e(eqnames): each name in compound double quotes, separated by blanks.
std::string eqnames_text(const mlogit_outcomes *out)
{
    std::string s;
    for (int e = 0; e < out->k_out - 1; ++e) {
        char name[EQ_NAME_SIZE];
        mlogit_eq_name(e, name);
        if (e) s += ' ';
        s += "`\"";
        s += name;
        s += "\"'";
    }
    return s;
}

// A 1 x k_out matrix of the outcome values as e(name) with default stripes.
int post_values(const char *name, const mlogit_outcomes *out)
{
    matst.matrix_class = MAT_CLASS_E;
    if (!mat_store(name, MAT_FULL, out->value, out->k_out, 0, 0, 0, out->k_out - 1)) return 950;
    if (int rc = ms_set_default_both(name, MAT_CLASS_E)) {
        mat_drop_with_stripes(name, MAT_CLASS_E);
        return rc;
    }
    return 0;
}

int post(est_frame_run_state *run, mlogit_cns *cns, double *b, double *H, double ll_0)
{
    mlk_context *ctx = &run->ctx;
    mlogit_outcomes *out = &run_of(run)->out;
    const int ms = setting_matsize();
    const int K = out->K, keq = out->k_eq, k = ctx->k;
    const int df_m = ctx->has_cons ? k - (out->k_out - 1) : k;
    ctx->ll_0 = ll_0;
    est_post_ml_scalars(0, ctx->N, ll_0, ctx->ll, df_m, -1, MISSING, 0, ctx->status);
    auto failed = [] {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    };
    {
        mlk_context kept = *ctx;
        kept.model_data = nullptr;
        if (est_store_record("probit", &kept, sizeof kept, K)) return failed();
    }
    if (cns) {
        mlogit_cns_variance(cns, k, H, ms);
        mlogit_cns_expand(cns, k, b);
    }
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("VCE", MAT_SYMMETRIC, H, ms, 0, K - 1, 0, K - 1)) return failed();
    if (!mat_store("_b", MAT_FULL, b, keq, 0, out->k_out - 2, 0, keq - 1)) return failed();
    {
        mlogit_outcomes kept = *out;
        kept.param_map = nullptr;
        kept.cns_text = nullptr;
        if (est_store_record("mlogit", &kept, sizeof kept, out->k_out)) return failed();
    }
    eret_set_macro("eqnames", eqnames_text(out).c_str(), RESULT_VISIBLE);
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", "mlogit_p", RESULT_VISIBLE);
    if (ctx->crittype[0]) eret_set_macro("crittype", ctx->crittype, RESULT_HIDDEN);
    est_post_cmd("mlogit", ctx->depvar);
    est.est_state = MLOGIT_KIND;
    const double base = out->value[out->base_index], ibase = out->base_index + 1;
    if (interp.version < 1000) {
        eret_set_scalar("basecat", base, RESULT_VISIBLE);
        eret_set_scalar("ibasecat", ibase, RESULT_VISIBLE);
        eret_set_scalar("k_cat", out->k_out, RESULT_VISIBLE);
    }
    eret_set_scalar("baseout", base, RESULT_VISIBLE);
    eret_set_scalar("ibaseout", ibase, RESULT_VISIBLE);
    eret_set_scalar("k_out", out->k_out, RESULT_VISIBLE);
    if (interp.version < 1000)
        if (int rc = post_values("cat", out)) return rc;
    if (int rc = post_values("out", out)) return rc;
    matst.matrix_class = MAT_CLASS_EST;
    return mlogit_colnames(out, ctx->has_cons != 0);
}

// The robust variance from the score variables and the Wald test of the
// non-constant parameters.
// With a centred basis Vc is the model variance in it (else null): the
// sandwich is formed there and mapped to the raw parameters.
int robust(est_frame_run_state *run, const mlogit_model *m, int first_score, bool constrained, const double *Vc,
           const mlk_basis *basis)
{
    syntax_ctx *sc = &syntax_global;
    const mlogit_outcomes *out = m->out;
    const int ms = setting_matsize();
    const int K = out->K, keq = out->k_eq, neq = out->k_out - 1;
    std::vector<int32_t> scores(static_cast<size_t>(neq)), ranges(2 * static_cast<size_t>(neq)), xvars(static_cast<size_t>(K));
    std::vector<double> V, b;
    try {
        V.assign(static_cast<size_t>(ms) * ms, 0.0);
        b.assign(static_cast<size_t>(ms), 0.0);
    } catch (const std::bad_alloc &) {
        return 9801;
    }
    for (int e = 0; e < neq; ++e) {
        scores[static_cast<size_t>(e)] = first_score + e;
        ranges[2 * static_cast<size_t>(e)] = e * keq;
        ranges[2 * static_cast<size_t>(e) + 1] = e * keq + keq - 1;
        for (int j = 0; j < keq; ++j)
            xvars[static_cast<size_t>(e * keq + j)] = j < m->k_x ? m->xvars[j] : 0;
    }
    rvce_design d;
    d.n_eq = neq;
    d.n_xvars = static_cast<uint32_t>(K);
    d.k = K;
    d.sample_var = static_cast<uint32_t>(m->sample_var);
    d.weight_var = m->weight_var;
    d.psu_var = run->vce.cluster_var;
    d.psu_word = 0;
    d.score_vars = scores.data();
    d.eq_ranges = ranges.data();
    d.xvars = xvars.data();
    d.m = static_cast<double>(run->ctx.N);
    d.ctx = sc;
    d.wkind = sc->has_weight ? sc->weight_kind : 0;
    std::vector<double> centre;
    if (Vc) {
        try {
            centre.assign(static_cast<size_t>(K), 0.0);
        } catch (const std::bad_alloc &) {
            return 9801;
        }
        for (int e = 0; e < neq; ++e)
            for (int j = 0; j < m->k_x; ++j) centre[static_cast<size_t>(e * keq + j)] = m->mean[j];
        d.centre = centre.data();
        std::copy(Vc, Vc + static_cast<size_t>(ms) * K, V.begin());
    } else {
        matst.matrix_class = MAT_CLASS_EST;
        if (mat_copy_out("VCE", V.data(), ms)) return 9802;
    }
    if (int rc = vce_robust_post_ml(&d, V.data())) return rc;
    // The sandwich in the centred basis, posted beside e(V) for the
    // predictions' standard errors (not with constraints, which settle the
    // raw variance further).
    est_centring cen;
    if (Vc && !m->cns && mlk_basis_centring(*basis, V.data(), K, ms, nullptr, &cen)) return 9801;
    if (Vc) {
        basis->cov_to_raw(V.data(), K, ms);
        if (m->cns) mlogit_cns_settle(m->cns, nullptr, V.data(), ms);
    }
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("VCE", MAT_SYMMETRIC, V.data(), ms, 0, K - 1, 0, K - 1)) return 9803;
    if (cen.k > 1 && est_centring_post(&cen)) return 9803;
    if (mat_copy_full("_b", b.data())) return 9802;
    std::vector<int32_t> excl;
    if (m->has_cons)
        for (int e = 0; e < neq; ++e) excl.push_back(e * keq + keq - 1);
    excl.push_back(-1);
    int rank = 0;
    double chi2 = MISSING;
    // Under constraints the variance is singular: the test keeps its rank.
    est_wald_chi2(&rank, &chi2, constrained ? 0 : -1, K, excl.data(), b.data(), V.data());
    matst.matrix_class = MAT_CLASS_EST;
    est_post_wald(rank, chi2);
    return interp.break_flag;
}

// The constrained start with the constants at the regressors' means: the
// slopes of the raw start as the constraints hold them, each equation's
// constant moved so that its linear predictor at the means is the
// constant-only start value (which needs constraints that leave the
// constants free). ctx->k and cns are made again; b receives the free
// start values.
int cns_start_at_means(mlk_context *ctx, mlogit_cns *cns, const mlk_basis *basis, const std::vector<double> &start,
                       double *b)
{
    const int K = static_cast<int>(start.size());
    std::vector<double> full;
    try {
        full = start;
    } catch (const std::bad_alloc &) {
        return 9801;
    }
    ctx->k = K;
    mlogit_cns raw;
    if (int rc = mlogit_cns_reduce(ctx, &raw, full.data(), nullptr)) return rc;
    const int k = ctx->k;
    ctx->k = K;
    if (raw.c > 0) mlogit_cns_expand(&raw, k, full.data());
    std::copy(start.begin(), start.end(), b);
    for (const mlk_basis::term &t : basis->terms) b[t.to] += t.by * full[static_cast<size_t>(t.from)];
    *cns = mlogit_cns();
    return mlogit_cns_reduce(ctx, cns, b, basis);
}

// Set-up, fit, posting, scores and robust variance.
int fit_post(est_frame_run_state *run)
{
    mlk_context *ctx = &run->ctx;
    mlogit_run *r = run_of(run);
    mlogit_outcomes *out = &r->out;
    syntax_ctx *sc = &syntax_global;
    const int ms = setting_matsize();
    std::vector<double> b, g, H;
    try {
        b.assign(static_cast<size_t>(ms), 0.0);
    } catch (const std::bad_alloc &) {
        return 9801;
    }
    if (int rc = mlogit_setup(ctx, out, b.data())) return rc;
    // The score variables: the user's, or temporaries for the robust variance.
    int first_score = 0;
    if (int rc = score_vars_make(&first_score, run->robust, out->k_out - 1, r->score_text, 1)) return rc;
    try {
        g.assign(static_cast<size_t>(ms), 0.0);
        H.assign(static_cast<size_t>(ms) * ms, 0.0);
    } catch (const std::bad_alloc &) {
        return 9801;
    }
    std::vector<int32_t> xvars(sc->varlist + 1, sc->varlist + sc->var_count);
    mlogit_model m;
    m.out = out;
    m.k_eq = out->k_eq;
    m.K = out->K;
    m.k_x = static_cast<int32_t>(xvars.size());
    m.has_cons = ctx->has_cons;
    m.depvar = sc->varlist[0];
    m.xvars = xvars.data();
    m.sample_var = touse.touse_outcome_var;
    m.weight_var = sc->has_weight ? touse.touse_weight_var : 0;
    m.min_chunk = par_thresholds.MIN_MLOGIT;
    ctx->model_data = &m;
    // The fit and the scores are in the basis of the centred regressors,
    // each equation's constant taking up their levels; the start values are
    // the same there (the slopes start at 0). Constraints, typed on the raw
    // parameters, are taken to that basis.
    mlk_basis basis;
    std::vector<double> xmeans;
    if (m.has_cons && m.k_x > 0) {
        if (int rc = mlk_sample_means(m.k_x, &xmeans)) return rc;
        try {
            basis.means = xmeans;
            for (int e = 0; e < out->k_out - 1; ++e)
                for (int j = 0; j < m.k_x; ++j)
                    if (xmeans[static_cast<size_t>(j)] != 0.0)
                        basis.terms.push_back({e * m.k_eq + m.k_eq - 1, e * m.k_eq + j, -xmeans[static_cast<size_t>(j)]});
        } catch (const std::bad_alloc &) {
            return 9801;
        }
        if (basis.centred()) m.mean = basis.means.data();
    }
    mlogit_cns cns;
    std::vector<double> start;
    if (out->has_cns && basis.centred()) {
        try {
            start.assign(b.begin(), b.begin() + out->K);
        } catch (const std::bad_alloc &) {
            return 9801;
        }
    }
    if (out->has_cns) {
        if (int rc = mlogit_cns_reduce(ctx, &cns, b.data(), &basis)) return rc;
        if (cns.c > 0) {
            m.cns = &cns;
            out->param_map = cns.map.data();
        }
    }
    // With constraints the maximiser works on the free parameters, which
    // the constraints' map takes to the basis: it gets no basis of its own.
    const mlk_basis *nr_basis = m.cns ? nullptr : &basis;
    // Serial or parallel, once for the fit.
    est_frame_threads plan;
    if (int rc = est_frame_threads_begin(&plan, m.min_chunk)) return rc;
    const int64_t n = static_cast<int64_t>(plan.list.size());
    double f0 = 0;
    int rc = plan.parallel ? mlogit_lnf_par(ctx, b.data(), &f0, g.data(), H.data(), 1, n, plan.list.data())
                           : mlogit_lnf(ctx, b.data(), &f0, g.data(), H.data(), 1);
    // A slope that the constraints hold away from 0 can make the raw start
    // impossible to evaluate once its covariate lies far from zero. When no
    // constraint involves a constant, the fit starts instead from each
    // equation's constant-only value at the regressors' means; f0 stays
    // missing, so e(ll_0) is not posted.
    if (!rc && !(f0 < MISSING) && m.cns && !start.empty() && cns.raw_q.empty()) {
        rc = cns_start_at_means(ctx, &cns, &basis, start, b.data());
        if (!rc) {
            m.cns = &cns;
            out->param_map = cns.map.data();
            double f1 = 0;
            rc = plan.parallel ? mlogit_lnf_par(ctx, b.data(), &f1, g.data(), H.data(), 1, n, plan.list.data())
                               : mlogit_lnf(ctx, b.data(), &f1, g.data(), H.data(), 1);
        }
    }
    if (!rc) {
        rc = plan.parallel
                 ? nr_maximize_ex(1, ctx, plan_eval, b.data(), g.data(), H.data(), n, plan.list.data(), nr_basis)
                 : nr_maximize(1, ctx, mlogit_lnf, b.data(), g.data(), H.data(), nr_basis);
    }
    est_frame_threads_end(&plan);
    if (rc) return rc;
    // The estimates and the model variance in raw parameters; the centred
    // ones are kept for the scores and the sandwich.
    std::vector<double> bc, Hc;
    // The model variance in the centred basis, posted beside e(V) for the
    // predictions' standard errors (a robust fit posts its sandwich).
    est_centring cen;
    const bool expanded = basis.centred() && m.cns;
    if (expanded) {
        mlogit_cns_variance(m.cns, ctx->k, H.data(), ms);
        mlogit_cns_expand(m.cns, ctx->k, b.data());
    }
    if (basis.centred()) {
        try {
            bc = b;
            if (run->robust) Hc = H;
        } catch (const std::bad_alloc &) {
            return 9801;
        }
        basis.to_raw(bc.data(), b.data(), out->K);
        if (!m.cns && !run->robust && mlk_basis_centring(basis, H.data(), out->K, ms, nullptr, &cen))
            return 9801;
        basis.cov_to_raw(H.data(), out->K, ms);
        if (m.cns) mlogit_cns_settle(m.cns, b.data(), H.data(), ms);
    }
    const double ll_0 = f0 < MISSING ? -f0 : MISSING;
    if (int rc2 = post(run, expanded ? nullptr : m.cns, b.data(), H.data(), ll_0)) return rc2;
    if (cen.k > 1 && est_centring_post(&cen)) return 950;
    if (first_score) {
        matst.matrix_class = MAT_CLASS_EST;
        std::vector<double> bf(static_cast<size_t>(ms), 0.0);
        if (basis.centred()) std::copy(bc.begin(), bc.begin() + out->K, bf.begin());
        else if (mat_copy_full("_b", bf.data())) return 9801;
        if (int rc2 = mlogit_scores(&m, first_score, bf.data())) return rc2;
        if (r->score_text[0]) {
            const int last = first_score + out->k_out - 2;
            if (last > interp.committed_vars) interp.committed_vars = last;
            est_post_scorevars(first_score, out->k_out - 1);
        }
    }
    if (run->robust)
        if (int rc2 = robust(run, &m, first_score, m.cns != nullptr, Hc.empty() ? nullptr : Hc.data(), &basis))
            return rc2;
    ctx->model_data = nullptr;
    return interp.break_flag;
}

int display(est_frame_run_state *run)
{
    const mlogit_run *r = run_of(run);
    if (!r->table) return interp.break_flag;
    est_frame_level_scope level(run->level);
    return mlogit_display(r->rrr);
}

}  // namespace

int cmd_mlogit(int)
{
    est_frame_model fm;
    fm.weights = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    fm.replay_kinds = REPLAY_KINDS;
    fm.replay_kind_count = 1;
    fm.score_min = 2;
    fm.robust_min = 2;   // r is no abbreviation: rrr shares it
    fm.constant_min = 1;
    fm.single_score = false;
    fm.post_means = false;
    fm.display_options = display_options;
    fm.fit_options = fit_options;
    fm.fit_post = fit_post;
    fm.display = display;
    mlogit_run r;
    r.out.base_value = MISSING;
    return est_frame_run(&fm, &r);
}
