// The shared run of the kernel discrete-outcome estimators and its helpers.
#include "kernel/estimation/frame/est_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int STRIPE_KIND = 49;
constexpr int EST_KIND = 5;

// Under by, a group without enough observations is skipped.
int by_skip(int rc)
{
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}

bool replay_kind_ok(const est_frame_model *m)
{
    for (int i = 0; i < m->replay_kind_count; ++i)
        if (est.est_state == m->replay_kinds[i]) return true;
    return false;
}

// The model's fit and posting, the score variable and the e() records of
// the rules and means.
int fit_post_steps(const est_frame_model *m, est_frame_run_state *run)
{
    if (int rc = m->fit_post(run)) return rc;
    if (m->single_score && run->user_score) {
        if (run->vce.score_var > interp.committed_vars) interp.committed_vars = run->vce.score_var;
        est_post_scorevars(run->vce.score_var, 1);
    }
    if (!m->post_rules_means) return 0;
    if (int rc = est_rules_to_matrix(1)) return rc;
    return m->post_means ? est_means_to_matrix(1) : 0;
}

// Sample marking, rules check and the model's fit: steps that a negative
// code ends with 2000.
int fit_steps(const est_frame_model *m, est_frame_run_state *run)
{
    syntax_ctx *sc = &syntax_global;
    mlk_context *ctx = &run->ctx;
    if (int rc = syntax_tsop_to_temp(sc)) return rc;
    if (run->robust && sc->has_weight && sc->weight_kind == WEIGHT_IW) return err_report(6106);
    // The marker reads its var_s by the string rule (a text must not be
    // empty) and var_a by the numeric rule alone, so a cluster variable,
    // which may be a string, goes to var_s unless the model's own further
    // variable holds that place.
    const int cluster_mark = m->cluster_marks_sample ? run->vce.cluster_var : 0;
    int mark_a = 0, mark_s = run->mark_var_s;
    if (cluster_mark) {
        if (mark_s == 0) mark_s = cluster_mark;
        else mark_a = cluster_mark;
    }
    const uint8_t nocheck = touse.touse_nocheck;
    if (m->mark_nocheck) touse.touse_nocheck = 1;
    // The model's own taker of the marked runs, or a binary model's first
    // look for perfect predictors, is served while the sample is marked
    // (unless a step of the model's own comes between).
    struct premark_scope {
        ~premark_scope() { est_rules_premark_end(); }
    } premark;
    touse_run_sink *pre = m->before_rules ? nullptr : m->mark_sink ? m->mark_sink(run) : est_rules_premark_begin(ctx);
    const int mark_rc = touse_mark_sink(sc, 1, 3, mark_a, mark_s, ctx->offset_var, pre);
    touse.touse_nocheck = nocheck;
    if (mark_rc) return mark_rc < 0 ? 2000 : mark_rc;
    if (m->single_score && run->robust && !run->vce.score_var) {
        const int v = fv_delete_var_new(ST_DOUBLE);
        if (v < 0) return -v;
        run->vce.score_var = v;
    }
    if (interp.break_flag) return 1;
    if (m->before_rules)
        if (int rc = m->before_rules(run)) return rc;
    if (int rc = est_check_rules(1, ctx, nullptr, 1)) return rc < 0 ? 2000 : rc;
    est_rules_premark_end();
    if (run->robust && !ctx->crittype_set) std::snprintf(ctx->crittype, sizeof ctx->crittype, "%s", "log pseudolikelihood");
    // A fit refused after the rules check (which cleared e()) leaves no
    // results, whatever the model had posted before the step that failed.
    const int rc = fit_post_steps(m, run);
    if (rc) eret_clear(0);
    return rc;
}

}  // namespace

int est_frame_run(const est_frame_model *m, void *model_state)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    est_frame_run_state run;
    run.model = model_state;
    // Parse.
    result_clear_all();
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->fv_setting = 3;
    sc->weights_allowed = m->weights;
    if (interp.version < m->aweight_below_version) sc->weights_allowed |= WEIGHT_AW;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    run.fit = sc->has_varlist && sc->var_count > 0;
    // The hidden sample variable (a new one is written whole by the
    // marking, or filled with 0 on the way out when the run ends before
    // it); under by every group reads its options afresh, and a replay is
    // refused.
    struct esample_scope {
        ~esample_scope() { esample_fill_unfilled(); }
    } esample_fill;
    if (run.fit)
        if (int rc = esample_ensure_unfilled()) return rc;
    if (interp.by_phase != 0) {
        if (!run.fit) return err_report(190);
        for (int i = 0; i < sc->option_count && i < SYNTAX_OPTION_MAX; ++i) sc->option_flags[i] = 0;
    }
    // Display options and level().
    if (m->display_options)
        if (int rc = m->display_options(tok, sc, &run)) return rc;
    char level_text[81] = {};
    opt_string_arg(tok, sc, "level", 1, level_text, sizeof level_text, 1);
    if (level_text[0])
        if (int rc = level_parse(&run.level, level_text, true)) return rc;
    // Fit options: variance, constant, iterations, the model's own.
    mlk_context *ctx = &run.ctx;
    if (run.fit) {
        run.vce.robust_min = static_cast<uint8_t>(m->robust_min);
        if (m->vce_options)
            if (int rc = vce_opts_parse(sc, &run.vce, m->score_min, nullptr)) return rc;
        run.robust = run.vce.robust != 0;
        run.user_score = run.vce.has_score != 0;
        if (m->constant_option)
            ctx->has_cons = m->constant_min > 0 ? static_cast<uint8_t>(opt_switch(tok, sc, "constant", m->constant_min, 1)) : 1;
        ctx->log = 1;
        ctx->est_flag2 = 1;
        if (int rc = mlopt_parse(tok, sc, ctx, m->offset_min)) return rc;
        if (m->fit_options)
            if (int rc = m->fit_options(tok, sc, &run)) return rc;
    }
    // Anything not taken is an error; the weight kind of a generic weight.
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    wgt_note_assumed(sc, interp.version < m->generic_aweight_below_version ? WEIGHT_AW : WEIGHT_FW);
    ctx->est_flag = sc->has_weight && sc->weight_kind != WEIGHT_FW ? 1 : 0;
    // Replay.
    if (!run.fit) {
        if (!replay_kind_ok(m)) return err_report(301);
        if (m->replay_notes)
            if (int rc = m->replay_notes(&run)) return rc;
        return m->display(&run);
    }
    // The fit.
    if (int rc = fit_steps(m, &run)) return by_skip(rc < 0 ? 2000 : rc);
    // The display.
    return m->display(&run);
}

namespace {

// The observations of the sample (marker above 0) in order, gathered in
// pieces on several threads: each piece counts its own, the counts give
// every piece its place, and each piece writes its observations there. The
// records are walked along their segments, reading the marker in place.
struct list_job {
    const dsa_store *s;
    int64_t first;
    int marker;
    std::vector<int64_t> *counts;
    int64_t *out;  // null in the counting pass
    const int64_t *starts;
};

// f(observation) for the observations lo..hi whose marker is above 0.
template <typename F>
void for_marked(const dsa_store *s, int marker, int64_t lo, int64_t hi, F f)
{
    const storage_type t = s->typ[marker - 1];
    if (t == ST_DOUBLE) {
        dsa_for_cells(s, marker, lo, hi, [&](const char *p, int64_t k) {
            double m;
            std::memcpy(&m, p, sizeof m);
            if (m > 0) f(lo + k);
        });
        return;
    }
    dsa_for_cells(s, marker, lo, hi, [&](const char *p, int64_t k) {
        if (dsa_cell_number(t, p) > 0) f(lo + k);
    });
}

void list_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    const list_job *j = static_cast<const list_job *>(data);
    if (!j->out) {
        int64_t c = 0;
        for_marked(j->s, j->marker, j->first + lo, j->first + hi - 1, [&](int64_t) { ++c; });
        (*j->counts)[static_cast<size_t>(piece)] = c;
        return;
    }
    int64_t *at = j->out + j->starts[piece];
    // A piece whose every observation is in the sample (as it is without
    // missing values) is its run of numbers: no second read of its marker.
    if ((*j->counts)[static_cast<size_t>(piece)] == hi - lo) {
        for (int64_t o = j->first + lo; o < j->first + hi; ++o) *at++ = o;
        return;
    }
    for_marked(j->s, j->marker, j->first + lo, j->first + hi - 1, [&](int64_t o) { *at++ = o; });
}

}  // namespace

int est_frame_sample_list(est_obs_list *list)
{
    list->clear();
    const syntax_ctx *sc = &syntax_global;
    const int64_t n = sc->last - sc->first + 1;
    const int marker = touse.touse_outcome_var;
    const dsa_store *s = dsa_sys.cur;
    int64_t chunk = n;
    bool parallel = false;
    if (n > 0) par_partition(n, par_thresholds.MIN_MARK, &chunk, &parallel);
    const int32_t threads = par.threads;
    par.threads = par_processors();
    if (n <= 0) return 0;
    // The sample count follows the marker (the marking sets it and every
    // observation set aside after it lowers it), so a count equal to the
    // in range means every observation of it is in the sample.
    const bool whole = sc->obs_count == n;
    if (!parallel || threads < 2) {
        try {
            list->reserve(static_cast<size_t>(n));
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        if (whole)
            for (int64_t o = sc->first; o <= sc->last; ++o) list->push_back(o);
        else
            for_marked(s, marker, sc->first, sc->last, [&](int64_t o) { list->push_back(o); });
        return 0;
    }
    const int64_t pieces = (n + chunk - 1) / chunk;
    std::vector<int64_t> counts, starts;
    try {
        counts.assign(static_cast<size_t>(pieces), 0);
        starts.assign(static_cast<size_t>(pieces), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    list_job job{s, sc->first, marker, &counts, nullptr, nullptr};
    if (whole) {
        // Every piece is its run of numbers: no counting pass.
        for (int64_t k = 0; k < pieces; ++k) counts[static_cast<size_t>(k)] = std::min(chunk, n - k * chunk);
    } else {
        par_for_chunks(n, chunk, threads, list_piece, &job);
    }
    int64_t total = 0;
    for (int64_t k = 0; k < pieces; ++k) {
        starts[static_cast<size_t>(k)] = total;
        total += counts[static_cast<size_t>(k)];
    }
    try {
        list->resize(static_cast<size_t>(total));  // left unwritten: the pieces write every entry
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    job.out = list->data();
    job.starts = starts.data();
    par_for_chunks(n, chunk, threads, list_piece, &job);
    return 0;
}

int est_frame_threads_begin(est_frame_threads *t, int64_t min_chunk)
{
    t->list.clear();
    t->threads = 1;
    t->parallel = false;
    if (par_processors() == 1) return 0;
    if (int rc = est_frame_sample_list(&t->list)) return rc;
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(static_cast<int64_t>(t->list.size()), min_chunk, &chunk, &parallel);
    if (!parallel || par.threads <= 1) {
        est_obs_list().swap(t->list);
        par.threads = par_processors();
        return 0;
    }
    t->parallel = true;
    t->threads = par.threads;
#if KORVA_PARALLEL
    if (t->threads > 1 && t->threads < par_processors()) omp_set_num_threads(t->threads);
#endif
    return 0;
}

void est_frame_threads_end(est_frame_threads *t)
{
#if KORVA_PARALLEL
    if (t->parallel && t->threads < par_processors()) omp_set_num_threads(par_processors());
#endif
    t->parallel = false;
    t->threads = 1;
    par.threads = par_processors();
    est_obs_list().swap(t->list);
}

int est_frame_robust(est_frame_run_state *run, double *H, double *g)
{
    vce_work *w = &run->vce;
    const mlk_context *ctx = &run->ctx;
    if (!run->robust && !w->has_score) return 0;
    w->sample_var = static_cast<uint32_t>(touse.touse_outcome_var);
    w->weight_var = touse.touse_weight_var;
    w->n_covariates = syntax_global.var_count - 1;
    w->n_params = 1;
    w->n = static_cast<double>(ctx->N);
    w->constant = ctx->has_cons;
    w->first_var = 0;
    w->absorb_var = 0;
    w->absorb_groups = 0;
    w->absorb_nested = 0;
    w->index_count = 0;
    w->transform = w->regress_df = w->zero_factor = w->no_adjust = 0;
    w->transform_first = w->transform_end = 0;
    if (run->robust)
        if (int rc = vce_robust_post(&syntax_global, w, H, g)) return rc;
    if (run->user_score) return vce_scores_unweight(w);
    return 0;
}

int est_frame_save_context(const mlk_context *ctx)
{
    mlk_context kept = *ctx;
    kept.model_data = nullptr;
    return est_store_record("probit", &kept, sizeof kept, kept.k);
}

int est_frame_rules_notes()
{
    int32_t n = 0;
    const auto *rows = static_cast<const rule_record *>(nobj_find("rules", EST_KIND, &n));
    const ms_stripe *st = ms_find_stripe("rules_stripe", STRIPE_KIND);
    if (!rows || !st) return 0;
    disp_text_at(LEVEL_TEXT, "\n");
    for (int i = 0; i < n; ++i) {
        char name[1400];
        if (int rc = ms_element_varname(st, i, name)) return err_report(rc);
        if (int rc = est_report_dropped(rows[i], name)) return rc;
    }
    return interp.break_flag;
}

est_frame_level_scope::est_frame_level_scope(double level) : saved(perm_settings.cilevel)
{
    if (level > 0) perm_settings.cilevel = level;
}

est_frame_level_scope::~est_frame_level_scope() { perm_settings.cilevel = saved; }
