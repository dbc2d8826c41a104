// The fit of _ologit and _oprobit after the rules check: the table of
// outcome values, start values, the Newton-Raphson maximisation with the
// serial or parallel evaluator, the scores and the robust variance, and the
// results.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/ologit/ologit.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int STRIPE_KIND = 49;
constexpr double MISS = 0x1p1023;

// The place of outcome value y in the table, its values kept in ascending
// order: a new value is put in with proportion 0; -1 when the table is full.
int cat_slot(ologit_cat_table *t, double y)
{
    int at = 0;
    while (at < t->count && t->value[at] < y) ++at;
    if (at < t->count && t->value[at] == y) return at;
    if (t->count >= OLOGIT_MAX_CATS) return -1;
    for (int j = t->count; j > at; --j) {
        t->value[j] = t->value[j - 1];
        t->proportion[j] = t->proportion[j - 1];
    }
    t->value[at] = y;
    t->proportion[at] = 0;
    ++t->count;
    return at;
}

// The distinct outcome values of observations [lo, hi] of the sample in
// ascending order with their (weighted) frequencies, added to those in tab
// and total; false when a 51st value turns up.
bool tabulate_range(bool weighted, int64_t lo, int64_t hi, ologit_cat_table *tab, double *total)
{
    const syntax_ctx *sc = &syntax_global;
    const dsa_store *s = dsa_sys.cur;
    auto cell = [s](const char *rec, int var) { return dsa_cell_number(s->typ[var - 1], rec + s->off[var - 1]); };
    const int marker = touse.touse_outcome_var, y_var = sc->varlist[0], w_var = touse.touse_weight_var;
    const uint32_t m_off = s->off[marker - 1];
    // The table and the total are this call's own until the end: the
    // pieces' totals lie side by side, and a thread writing its own at
    // every observation would take its neighbours' cache line away.
    ologit_cat_table local = *tab;
    double sum = *total;
    bool fits = true;
    if (lo > hi) return true;
    if (!weighted && s->typ[marker - 1] == ST_DOUBLE && s->typ[y_var - 1] == ST_DOUBLE) {
        // Doubles read in place. While the table holds no NaN its values
        // ascend, so the place of y (not NaN) is the count of values below
        // it: counted over the whole table, with no branch on each value,
        // and where that value is y it is the place cat_slot finds. New
        // values and NaNs go through cat_slot.
        const uint32_t y_off = s->off[y_var - 1];
        bool ordered = true;
        for (int j = 0; j < local.count; ++j) ordered &= local.value[j] == local.value[j];
        dsa_for_cells(s, marker, lo, hi, [&](const char *m, int64_t) {
            if (!fits) return;
            const char *rec = m - m_off;
            double mv, y;
            std::memcpy(&mv, m, sizeof mv);
            if (mv == 0) return;
            std::memcpy(&y, rec + y_off, sizeof y);
            int at = 0;
            if (ordered && y == y) {
                for (int j = 0; j < local.count; ++j) at += local.value[j] < y;
                if (at >= local.count || local.value[at] != y) at = cat_slot(&local, y);
            } else {
                at = cat_slot(&local, y);
                if (at >= 0 && local.value[at] != local.value[at]) ordered = false;
            }
            if (at < 0) {
                fits = false;
                return;
            }
            local.proportion[at] += 1.0;
            sum += 1.0;
        });
        *tab = local;
        *total = sum;
        return fits;
    }
    dsa_for_cells(s, marker, lo, hi, [&](const char *m, int64_t) {
        if (!fits) return;
        const char *rec = m - m_off;
        if (cell(rec, marker) == 0) return;
        const double w = weighted ? cell(rec, w_var) : 1.0;
        const double y = cell(rec, y_var);
        const int at = cat_slot(&local, y);
        if (at < 0) {
            fits = false;
            return;
        }
        local.proportion[at] += w;
        sum += w;
    });
    *tab = local;
    *total = sum;
    return fits;
}

// The pieces' tables merged into merged and total in piece order: the
// union of their values in ascending order; fits false when a piece met a
// 51st value or the union has one.
void merge_tables(const std::vector<ologit_cat_table> &tabs, const std::vector<double> &totals,
                  const std::vector<char> &full, ologit_cat_table *merged_out, double *total_out, bool *fits_out)
{
    ologit_cat_table &merged = *merged_out;
    double &total = *total_out;
    bool &fits = *fits_out;
    for (size_t u = 0; u < tabs.size() && fits; ++u) {
        if (full[u]) {
            fits = false;
            break;
        }
        total += totals[u];
        const ologit_cat_table &t = tabs[u];
        for (int i = 0; i < t.count; ++i) {
            const double y = t.value[i];
            const int at = cat_slot(&merged, y);
            if (at < 0) {
                fits = false;
                break;
            }
            merged.proportion[at] += t.proportion[i];
        }
    }
}

bool premark_pieces(int64_t count, void *data)
{
    auto *p = static_cast<ologit_premark *>(data);
    const syntax_ctx *sc = &syntax_global;
    if (sc->has_weight || sc->var_count < 1 || touse.touse_outcome_var < 1) return false;
    p->first = sc->first;
    p->last = sc->last;
    p->marker = touse.touse_outcome_var;
    p->y_var = sc->varlist[0];
    try {
        p->tabs.assign(static_cast<size_t>(count), ologit_cat_table{});
        p->totals.assign(static_cast<size_t>(count), 0.0);
        p->full.assign(static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void premark_run(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *p = static_cast<ologit_premark *>(data);
    const size_t u = static_cast<size_t>(piece);
    if (p->full[u]) return;
    if (!tabulate_range(false, lo, hi, &p->tabs[u], &p->totals[u])) p->full[u] = 1;
}

// The pieces' tables of the marking, when it handed over every
// observation of an unweighted sample and the range, marker and outcome
// are those it saw.
bool premark_usable(const ologit_premark *p, const mlk_context *ctx)
{
    const syntax_ctx *sc = &syntax_global;
    return p && p->active && p->sink.covered && !ctx->weighted && !sc->has_weight && p->first == sc->first &&
           p->last == sc->last && p->marker == touse.touse_outcome_var && sc->var_count >= 1 &&
           p->y_var == sc->varlist[0];
}

struct tab_job {
    const mlk_context *ctx;
    int64_t first;
    std::vector<ologit_cat_table> *tabs;
    std::vector<double> *totals;
    std::vector<char> *full;
};

// The outcome table of the sample: values in ascending order and their
// proportions. 149 at a 51st value, 908 once the regressors and values
// pass matsize (whichever the values reach first). Unweighted counts are
// whole numbers, exact in any order, so a large unweighted sample is
// tabulated in pieces on several threads and the pieces' tables merged
// (or the pieces the marking tabulated, pre, are merged); weighted
// frequencies are summed in one pass in observation order.
int tabulate(const mlk_context *ctx, ologit_cat_table *tab, const ologit_premark *pre)
{
    const syntax_ctx *sc = &syntax_global;
    const int ms = setting_matsize();
    const int64_t n = sc->last - sc->first + 1;
    int64_t chunk = n;
    bool parallel = false;
    if (!ctx->weighted && n > 0 && par_processors() > 1) par_partition(n, par_thresholds.MIN_ORDPL, &chunk, &parallel);
    const int32_t threads = par.threads;
    par.threads = par_processors();
    double total = 0;
    bool fits = true;
    ologit_cat_table merged{};
    if (premark_usable(pre, ctx)) {
        merge_tables(pre->tabs, pre->totals, pre->full, &merged, &total, &fits);
    } else if (!parallel || threads < 2) {
        fits = tabulate_range(ctx->weighted != 0, sc->first, sc->last, &merged, &total);
    } else {
        const int64_t pieces = (n + chunk - 1) / chunk;
        std::vector<ologit_cat_table> tabs;
        std::vector<double> totals;
        std::vector<char> full;
        try {
            tabs.resize(static_cast<size_t>(pieces));
            totals.assign(static_cast<size_t>(pieces), 0.0);
            full.assign(static_cast<size_t>(pieces), 0);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        tab_job job{ctx, sc->first, &tabs, &totals, &full};
        par_for_chunks(n, chunk, threads, [](int64_t lo, int64_t hi, int32_t piece, void *data) {
            tab_job *j = static_cast<tab_job *>(data);
            const size_t u = static_cast<size_t>(piece);
            if (!tabulate_range(j->ctx->weighted != 0, j->first + lo, j->first + hi - 1, &(*j->tabs)[u],
                                &(*j->totals)[u]))
                (*j->full)[u] = 1;
        }, &job);
        merge_tables(tabs, totals, full, &merged, &total, &fits);
    }
    // The values reach matsize (with the regressors) before a 51st value
    // when the first value past it is at most the 50th.
    const int first_over = ms - sc->var_count + 1;
    const int reached = fits ? merged.count : OLOGIT_MAX_CATS;
    if (reached >= 1 && first_over <= reached) return err_report(908);
    if (!fits) return err_report(149);
    *tab = merged;
    for (int j = 0; j < tab->count; ++j) tab->proportion[j] /= total;
    return 0;
}

// The cut points of the model without regressors: the inverse distribution
// function of the cumulative proportions.
void start_values(bool probit, const ologit_cat_table *tab, double *kappa)
{
    double c = 0;
    for (int j = 0; j + 1 < tab->count; ++j) {
        c += tab->proportion[j];
        if (probit) kappa[j] = bif_invnormal(c);
        else if (c >= 1) kappa[j] = 99;
        else if (!(c / (1 - c) > 0)) kappa[j] = MISS;
        else kappa[j] = std::log(c / (1 - c));
    }
}

// "colnames": the regressors, then _cut1 ... _cutm in the same unnamed
// equation.
int build_stripe(int k, int m)
{
    syntax_ctx *sc = &syntax_global;
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("colnames", STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, std::max(k + m, 1));
    int rc = cn ? ms_append_varlist(sc, cn, nullptr, 1, k + 1, 0) : 950;
    for (int j = 1; j <= m && !rc; ++j) {
        char name[32];
        std::snprintf(name, sizeof name, "_cut%d", j);
        rc = ms_append(cn, nullptr, 0, "", name);
    }
    matst.matrix_class = saved;
    return rc ? (rc == 1 ? 1 : 950) : 0;
}

// The evaluator of a fit: on the plan's threads when it is parallel, else
// serial. The maximiser's first evaluation is at the start values; its
// criterion is kept in *start_f (when not null) and start_f is cleared.
struct plan_call {
    const est_frame_threads *plan;
    double *start_f;
};

// Puts the plan's thread count back in force before every parallel
// evaluation: the maximiser's Hessian inversion between evaluations
// partitions its own work and leaves its own thread count in par.threads.
int plan_eval(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n, void *p)
{
    auto *call = static_cast<plan_call *>(p);
    int rc;
    if (call->plan->parallel) {
        par.threads = call->plan->threads;
        rc = ologit_lnf_par(ctx, b, f, g, H, deriv, n, const_cast<int64_t *>(call->plan->list.data()));
    } else {
        rc = ologit_lnf(ctx, b, f, g, H, deriv);
    }
    if (call->start_f) {
        *call->start_f = *f;
        call->start_f = nullptr;
    }
    return rc;
}

// The maximisation and the scores on the plan's threads, with lnf0 the
// criterion at the start values (the maximiser's first evaluation: the
// criterion does not depend on whether derivatives are asked for); the
// thread count is restored on every path.
int maximise(mlk_context *ctx, int score_first, double *b, double *g, double *H, double *lnf0,
             const mlk_basis *basis)
{
    est_frame_threads plan;
    if (int rc = est_frame_threads_begin(&plan, par_thresholds.MIN_ORDPL)) return rc;
    const int64_t n = static_cast<int64_t>(plan.list.size());
    plan_call call{&plan, lnf0};
    int rc = nr_maximize_ex(0, ctx, plan_eval, b, g, H, n, &call, basis);
    if (!rc && score_first) {
        if (plan.parallel) {
            par.threads = plan.threads;
            rc = ologit_scores_par(score_first, ctx, b, n, plan.list.data());
        } else {
            rc = ologit_scores(score_first, ctx, b);
        }
    }
    est_frame_threads_end(&plan);
    return rc;
}

// e(k_cat) and e(cat). 0, 950 or the Break flag.
int post_categories(const ologit_cat_table *tab)
{
    const int K = tab->count;
    eret_set_scalar("k_cat", K, RESULT_VISIBLE);
    matst.matrix_class = MAT_CLASS_E;
    int rc = mat_store("cat", MAT_FULL, tab->value, K, 0, 0, 0, K - 1) ? 0 : 950;
    if (!rc) rc = ms_set_default("cat", MAT_CLASS_E, 0, "r");
    if (!rc) rc = ms_set_default("cat", MAT_CLASS_E, 1, "c");
    if (!rc && interp.break_flag) rc = interp.break_flag;
    if (rc) mat_drop_with_stripes("cat", MAT_CLASS_E);
    matst.matrix_class = MAT_CLASS_EST;
    return rc;
}

}  // namespace

int ologit_fit(est_frame_run_state *run)
{
    mlk_context *ctx = &run->ctx;
    auto *o = static_cast<ologit_options *>(run->model);
    syntax_ctx *sc = &syntax_global;
    const bool probit = !o->logit;
    // The constant took part in the rules check only.
    ctx->has_cons = 0;
    const int k = sc->var_count - 1;
    ctx->k_x = k;
    // The outcome values.
    ologit_cat_table &tab = o->tab;
    o->basis = mlk_basis{};
    o->model = ologit_model{&tab, nullptr};
    ctx->model_data = &o->model;
    if (int rc = tabulate(ctx, &tab, &o->premark)) return rc;
    const int K = tab.count;
    // One value has no cut point: nothing to fit.
    if (K < 2) return err_report(148);
    const int m = K - 1, n = k + m;
    ctx->k = n;
    ctx->k_aux = m;
    ctx->k_eq = 1;
    // Score variables: the user's, or temporary ones for the robust variance.
    int score_first = 0;
    if (int rc = score_vars_make(&score_first, run->robust, K, o->score_text, 1)) return rc;
    // Working arrays of the matsize stride.
    const int ms = setting_matsize();
    std::vector<double> b, g, H;
    if (int rc = est_work_arrays(&b, &g, &H, 0)) return rc;
    start_values(probit, &tab, b.data() + k);
    // The fit and the scores in the basis of the centred regressors, whose
    // levels the cut points take up (x b - cut = (x - m) b - (cut - m b));
    // the start values are the same there (the slopes start at 0). The
    // estimates are mapped back at once, the variance after the robust
    // step.
    std::vector<double> xmeans;
    if (int rc = mlk_sample_means(k, &xmeans)) return rc;
    try {
        o->basis.means = xmeans;
        for (int l = 0; l < k; ++l)
            if (xmeans[static_cast<size_t>(l)] != 0.0)
                for (int c = 0; c < m; ++c) o->basis.terms.push_back({k + c, l, xmeans[static_cast<size_t>(l)]});
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    o->model.basis = &o->basis;
    double lnf0 = 0;
    if (int rc = maximise(ctx, score_first, b.data(), g.data(), H.data(), &lnf0, &o->basis)) return rc;
    {
        std::vector<double> raw(static_cast<size_t>(n));
        o->basis.to_raw(b.data(), raw.data(), n);
        std::copy(raw.begin(), raw.end(), b.begin());
    }
    if (!run->robust) o->basis.cov_to_raw(H.data(), n, ms);
    // The start values are the estimates of the model without regressors,
    // so without an offset this is its log likelihood.
    const double ll_0 = lnf0 < MISS && std::isfinite(lnf0) ? -lnf0 : MISS;
    ctx->ll_0 = ll_0;
    // The regressors' means from the rules check; the cut points have none.
    matst.matrix_class = MAT_CLASS_EST;
    std::vector<double> means(static_cast<size_t>(ms) + 1, MISS);
    if (k > 0) mat_copy_out("mns", means.data(), ms + 1);
    for (int j = k; j < n; ++j) means[static_cast<size_t>(j)] = MISS;
    eret_clear(0);
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("VCE", MAT_SYMMETRIC, H.data(), ms, 0, n - 1, 0, n - 1)) return 950;
    if (!mat_store("mns", MAT_FULL, means.data(), n, 0, 0, 0, n - 1)) return 950;
    if (!mat_store("_b", MAT_FULL, b.data(), n, 0, 0, 0, n - 1)) return 950;
    if (int rc = build_stripe(k, m)) return rc;
    // The saved context and table.
    if (int rc = est_frame_save_context(ctx)) return rc;
    if (int rc = est_store_record("oprobit", &tab, sizeof tab, n)) return rc;
    est_post_ml_scalars(0, ctx->N, ll_0, ctx->ll, k, -1, MISS, ctx->offset_var, ctx->status);
    if (run->robust) {
        if (int rc = ologit_robust(ctx, score_first, run->vce.cluster_var, b.data(), H.data())) return rc;
    } else if (ctx->offset_var > 0) {
        std::vector<int32_t> exclude;
        for (int j = k; j < n; ++j) exclude.push_back(j);
        exclude.push_back(-1);
        int rank = 0;
        double chi2 = MISS;
        est_wald_chi2(&rank, &chi2, -1, n, exclude.data(), b.data(), H.data());
        matst.matrix_class = MAT_CLASS_EST;
        if (int rc = est_post_wald(rank, chi2)) return rc;
    }
    if (int rc = post_categories(&tab)) return rc;
    // The score variables outlive the command; under by the first group
    // makes them and every group fills its own observations.
    if (o->score_text[0]) {
        interp.committed_vars = std::max(interp.committed_vars, score_first + K - 1);
        est_post_scorevars(score_first, K);
    }
    est.est_state = ctx->model;
    est.est_fv_stripe_flag = 0;
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", probit ? "oprobi_p" : "ologit_p", RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_HIDDEN);
    if (int rc = est_post_cmd(probit ? "oprobit" : "ologit", ctx->depvar)) return rc;
    eret_set_scalar("N_cd", static_cast<double>(ctx->est_counts[OLOGIT_DETERMINED]), RESULT_VISIBLE);
    return 0;
}

touse_run_sink *ologit_mark_sink(est_frame_run_state *run)
{
    auto *o = static_cast<ologit_options *>(run->model);
    ologit_premark &p = o->premark;
    p.active = !syntax_global.has_weight;
    if (!p.active) return nullptr;
    p.sink.run = nullptr;
    p.sink.data = &p;
    p.sink.covered = 0;
    p.sink.pieces = premark_pieces;
    p.sink.piece_run = premark_run;
    return &p.sink;
}
