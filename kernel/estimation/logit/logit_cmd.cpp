// The _logit and _probit commands: their options and the estimator frame.
#include "kernel/estimation/commands.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/logit/logit_cmd.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int32_t REPLAY_LOGIT[] = {LOGIT_KIND_LOGIT};
constexpr int32_t REPLAY_PROBIT[] = {LOGIT_KIND_PROBIT};

// run->model is the logit_options object that cmd_logit hands to est_frame_run; the callbacks
// share their settings through it.
logit_options *opts_of(est_frame_run_state *run) { return static_cast<logit_options *>(run->model); }

int display_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    logit_options *o = opts_of(run);
    o->tabulate = opt_find(tok, sc, "tabulate", 2, false) != 0;
    // Read as a switch that defaults to on, so the coefficient table appears unless it is turned
    // off.
    o->coef = opt_switch(tok, sc, "coef", 3, 1) != 0;
    // These two are looked up for _logit alone; under _probit both fields stay false.
    if (o->logit) {
        o->odds_ratios = opt_find(tok, sc, "or", 2, false) != 0;
        o->alttitle = opt_find(tok, sc, "alttitle", 8, false) != 0;
    }
    o->grouped = opt_find(tok, sc, "grouped", 7, false) != 0;
    return 0;
}

int fit_options(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run)
{
    logit_options *o = opts_of(run);
    o->asis = opt_find(tok, sc, "asis", 4, false) != 0;
    // asis travels to the fit only through the model code: _logit with asis gives 22 instead of 4,
    // _probit 21 instead of 3.
    if (o->asis) run->ctx.model = o->logit ? LOGIT_ASIS_LOGIT : LOGIT_ASIS_PROBIT;
    else run->ctx.model = o->logit ? LOGIT_KIND_LOGIT : LOGIT_KIND_PROBIT;
    return 0;
}

int fit_post(est_frame_run_state *run) { return logit_fit(run); }

int replay_notes(est_frame_run_state *) { return est_frame_rules_notes(); }

int display(est_frame_run_state *run)
{
    const logit_options *o = opts_of(run);
    // The scope object lives until logit_display has returned, so it covers the whole output.
    est_frame_level_scope level(run->level);
    return logit_display(o->coef, o->tabulate, o->odds_ratios, o->alttitle, o->grouped);
}

}  // namespace

// A nonzero arg runs _logit, zero _probit. The frame receives m and o by address, and both live on
// this stack frame for the length of est_frame_run.
int cmd_logit(int arg)
{
    est_frame_model m;
    m.weights = WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    m.aweight_below_version = 910;
    m.generic_aweight_below_version = 500;
    m.replay_kinds = arg ? REPLAY_LOGIT : REPLAY_PROBIT;
    m.replay_kind_count = 1;
    m.score_min = 2;
    m.offset_min = 3;
    m.display_options = display_options;
    m.fit_options = fit_options;
    m.fit_post = fit_post;
    m.replay_notes = replay_notes;
    m.display = display;
    logit_options o;
    o.logit = arg != 0;
    return est_frame_run(&m, &o);
}
