// The _ologit and _oprobit commands: their options and the estimator frame.
#include <cstdio>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/ologit/ologit.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int32_t REPLAY_LOGIT[] = {OLOGIT_KIND_LOGIT};
constexpr int32_t REPLAY_PROBIT[] = {OLOGIT_KIND_PROBIT};

// A fit (or a group of a by run) that stopped without converging: the
// command ends with 430 once its results are shown, and a by run after its
// last group, so that nocoef, quietly and by still report it.
bool nonconv_seen = false;

ologit_options *opts_of(est_frame_run_state *run) { return static_cast<ologit_options *>(run->model); }

int display_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    ologit_options *o = opts_of(run);
    o->coef = opt_switch(tok, sc, "coef", 3, 1) != 0;
    o->table = opt_find(tok, sc, "table", 1, false) != 0;
    if (o->logit) o->odds_ratios = opt_find(tok, sc, "or", 2, false) != 0;
    return 0;
}

int fit_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    ologit_options *o = opts_of(run);
    run->ctx.model = o->logit ? OLOGIT_KIND_LOGIT : OLOGIT_KIND_PROBIT;
    // At most 50 words (one per outcome value).
    if (!opt_string_arg(tok, sc, "score", 2, o->score_text, sizeof o->score_text, OLOGIT_MAX_CATS)) return 9710;
    return 0;
}

int fit_post(est_frame_run_state *run) { return ologit_fit(run); }

int display(est_frame_run_state *run)
{
    const ologit_options *o = opts_of(run);
    est_frame_level_scope level(run->level);
    const int rc = ologit_display(o->coef, o->table, o->odds_ratios);
    if (rc != 430) return rc;
    nonconv_seen = true;
    return 0;
}

}  // namespace

int cmd_ologit(int arg)
{
    // The first group of a by run (or a run outside by) starts afresh.
    if (interp.by_phase != 2) nonconv_seen = false;
    est_frame_model m;
    m.weights = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    m.generic_aweight_below_version = 600;
    m.replay_kinds = arg ? REPLAY_LOGIT : REPLAY_PROBIT;
    m.replay_kind_count = 1;
    m.score_min = 0;
    m.constant_min = 0;
    m.offset_min = 3;
    m.single_score = false;
    m.cluster_marks_sample = false;
    m.post_rules_means = false;
    m.display_options = display_options;
    m.fit_options = fit_options;
    m.fit_post = fit_post;
    m.mark_sink = ologit_mark_sink;
    m.display = display;
    ologit_options o;
    o.logit = arg != 0;
    const int rc = est_frame_run(&m, &o);
    // The last group reports an earlier group's non-convergence even when
    // it is skipped itself.
    if (rc == 0 && nonconv_seen && interp.by_last_group) {
        nonconv_seen = false;
        return 430;
    }
    return rc;
}
