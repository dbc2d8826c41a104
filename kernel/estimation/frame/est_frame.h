// The run that the kernel maximum-likelihood estimators of discrete
// outcomes share: parse, replay (no varlist), option reading, sample
// marking, the rules check, the model's own fit and posting, the e()
// records of the rules and means, and the display. The steps that differ
// between models are the callbacks of est_frame_model; everything else is
// done here in one order, so that the codes, the by-group behaviour and
// the replay checks are the same for every estimator:
//   - a negative code of the sample marking or the rules check becomes
//     2000, and under by 2000 and 2001 make the command return 0 so that
//     the by-loop goes on with the next group;
//   - a replay needs est.est_state to be one of the model's kinds (301)
//     and is refused under by (190);
//   - the fit options are read only when a varlist is given, so that a
//     replay rejects them as not allowed (198).
// The helpers after est_frame_run serve the models' fit callbacks.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/vce/vce_sandwich.h"

struct parse_ctx;
struct touse_run_sink;
struct syntax_ctx;

// What a run works with; the frame fills it and hands it to the callbacks.
struct est_frame_run_state {
    mlk_context ctx{};        // the fit context (one per run)
    vce_work vce{};           // the variance request
    bool fit = false;         // a varlist was given
    bool robust = false;      // robust variance (robust, cluster() or pweights)
    bool user_score = false;  // the user asked for a score variable
    int32_t mark_var_s = 0;   // a further variable the sample marking requires (a string must be non-empty)
    double level = 0;         // the confidence level of the table, 0 for the setting
    void *model = nullptr;    // the model's own options and state
};

struct est_frame_model {
    // Weight kinds allowed (syntax weight bits); the frame adds aweights
    // while version is below this value (0: never).
    uint8_t weights = 0;
    int16_t aweight_below_version = 0;
    // A weight typed without its kind is an aweight while version is below
    // this value and an fweight from it on (0: always an fweight).
    int16_t generic_aweight_below_version = 0;
    // The est.est_state kinds whose results a replay may show.
    const int32_t *replay_kinds = nullptr;
    int replay_kind_count = 0;
    // The minimum abbreviations of score() (read by vce_opts_parse; 0: the
    // model reads its own score option), of constant/noconstant (0: no such
    // option, the constant is in the model during the rules check) and of
    // offset() (0: no offset).
    int score_min = 2;
    // The minimum abbreviation of robust (a model whose own option shares
    // its first letter asks for more).
    int robust_min = 1;
    int constant_min = 3;
    int offset_min = 0;
    // The cluster() variable takes part in the sample marking (an
    // observation with a missing cluster value leaves the sample).
    bool cluster_marks_sample = true;
    // The rules of the rules check are posted as e(rules) after the fit,
    // and with post_means the means as e(mns); false posts neither.
    bool post_rules_means = true;
    // With robust variance and no user score variable the frame makes one
    // temporary score variable; a model with several scores (one per
    // equation) clears this and makes its own in before_rules.
    bool single_score = true;
    // The model reads the variance options (vce_opts_parse) and the
    // constant switch; a model without them clears these (without the
    // switch, ctx.has_cons stays as the model sets it; compare
    // constant_min 0, which keeps the constant in the model).
    bool vce_options = true;
    bool constant_option = true;
    // The sample marking leaves the observation count to the model (which
    // reports too few observations itself).
    bool mark_nocheck = false;
    // The regressors' means as e(mns) after the fit (single-equation
    // models; a model whose parameters are not the regressors' columns
    // clears this).
    bool post_means = true;
    // The display options, read on every run before level(); 0 or a code.
    int (*display_options)(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run) = nullptr;
    // The model's own fit options, read after the iteration options; 0 or a code.
    int (*fit_options)(parse_ctx *tok, syntax_ctx *sc, est_frame_run_state *run) = nullptr;
    // Before the rules check (the sample is marked): anything the model
    // must set up in the context. May be null.
    int (*before_rules)(est_frame_run_state *run) = nullptr;
    // A taker of the runs the sample marker hands over (see
    // touse_run_sink), for work the fit would otherwise do in a pass of
    // its own; null for none. Without one, a binary model's first look for
    // perfect predictors is taken there.
    touse_run_sink *(*mark_sink)(est_frame_run_state *run) = nullptr;
    // The fit and its posting, after the rules check; 0 or a code.
    int (*fit_post)(est_frame_run_state *run) = nullptr;
    // What a replay prints before the display (may be null); 0 or a code.
    int (*replay_notes)(est_frame_run_state *run) = nullptr;
    // The display of the current results; its code is the command's.
    int (*display)(est_frame_run_state *run) = nullptr;
};

// One command run on the global parse and syntax contexts.
int est_frame_run(const est_frame_model *model, void *model_state);

// A list of observation numbers whose growth leaves the new entries
// unwritten (the allocator's construct without arguments default-
// initialises): the sample list is then written, and its pages first
// touched, by the threads that gather it instead of being cleared first on
// one.
template <class T>
struct est_uninit_alloc : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = est_uninit_alloc<U>;
    };
    est_uninit_alloc() = default;
    template <class U>
    est_uninit_alloc(const est_uninit_alloc<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};
using est_obs_list = std::vector<int64_t, est_uninit_alloc<int64_t>>;

// The sample observations (outcome_code_var positive, in range order) and
// the thread plan of a fit's evaluators and score loops. With one
// processor (or too few observations) the list is empty and the work is
// serial.
struct est_frame_threads {
    est_obs_list list;
    int32_t threads = 1;
    bool parallel = false;
};
// The observations of the current sample (the outcome marker above 0), in
// order, gathered on several threads when the sample is large; when the
// sample count equals the in range the marker is not read. 0 or 909.
int est_frame_sample_list(est_obs_list *list);
// Builds the plan (min_chunk: the loop's minimum problem size) and, for a
// parallel plan below the processors setting, lowers the OpenMP thread
// count. 0 or 909.
int est_frame_threads_begin(est_frame_threads *t, int64_t min_chunk);
// Restores the OpenMP thread count and frees the list; safe to call twice.
void est_frame_threads_end(est_frame_threads *t);

// The robust step of a single-equation fit: the request is completed from
// the context (sample and weight variables, regressors, N, constant);
// with robust variance H (k x k, stride matsize) becomes the robust
// variance and its e() entries are posted; a user's score variable is
// then divided by the weights. g is k doubles of scratch. 0 or a code.
int est_frame_robust(est_frame_run_state *run, double *H, double *g);

// The fit context as the estimation object "probit" (kind 5, attribute
// k). 0 or 950.
int est_frame_save_context(const mlk_context *ctx);

// Prints the rules of the last fit as their notes, after a line break;
// 0, a record's code, or the Break flag.
int est_frame_rules_notes();

// The table's confidence level during a display: the given level (0 keeps
// the setting) for the lifetime of the object.
struct est_frame_level_scope {
    double saved;
    explicit est_frame_level_scope(double level);
    ~est_frame_level_scope();
    est_frame_level_scope(const est_frame_level_scope &) = delete;
    est_frame_level_scope &operator=(const est_frame_level_scope &) = delete;
};
