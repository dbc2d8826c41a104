// The multi-equation prediction engine: the linear prediction and its
// standard error of one chosen equation, the standard error of the
// difference of two equations' linear predictions, and the probability of
// one outcome of a multinomial fit. The row filling and the statistic
// formulas are those of the single-equation engine; what differs is how
// the design row is laid out across the equations (see predict_multi.h).
//
// The serial loop (one processor) and the parallel worker compute each
// observation with the same routine, so the new variable and its count of
// missing values do not depend on the number of threads.
#include "kernel/estimation/predict/predict_multi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/predict/predict_chunk_loop.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;   // the system missing value "."

inline bool is_missing(double x) { return !(x < MISS); }

// The term exp(e) of one outcome's index in the probability's sum: missing
// above 709 (it would overflow), 0 below -709.
double outcome_term(double e)
{
    if (is_missing(e) || e > 709) return MISS;
    if (e < -709) return 0.0;
    return std::exp(e);
}

// Class 4 probability: the passes over the outcomes with a coefficient row,
// the observation's values moving from block to block. The base outcome's
// index is 0, so it starts the total with exp(0) = 1; chosen as the base it
// never matches and its probability is 1 / total.
double probability(const predict_ctx *ctx, int64_t obs, predict_row_state *rs)
{
    double total = 1, result = 1;
    for (int32_t i = 0; i < ctx->equations; ++i) {
        const double term = outcome_term(predict_stat_value_mt(ctx, obs, rs));
        if (is_missing(term)) return MISS;
        if (i == ctx->eq1) result = term;
        total += term;
        predict_move_block(ctx, rs->row, i, i + 1);
    }
    return total == 0 ? MISS : result / total;
}

}  // namespace

void predict_zero_range(double *row, int32_t first, int32_t end)
{
    for (int32_t j = first; j < end; ++j) row[j] = 0;
}

void predict_move_block(const predict_ctx *ctx, double *row, int32_t from, int32_t to)
{
    if (from == to) return;
    const int32_t k = ctx->design_columns;
    double *src = row + static_cast<int64_t>(from) * k;
    if (to != PREDICT_BASE_OUTCOME && to < ctx->equations) std::memcpy(row + static_cast<int64_t>(to) * k, src, sizeof(double) * static_cast<size_t>(k));
    predict_zero_range(src, 0, k);
}

double predict_multi_value(const predict_ctx *ctx, const predict_multi_plan *plan, int64_t obs,
                           predict_row_state *rs)
{
    double *row = rs->row;
    // The row filling writes the first design_columns entries; the index
    // runs over all columns. Class 4 keeps its other blocks there; with
    // one coefficient row (class 7) there is nothing past the first.
    const int32_t k = ctx->design_columns;
    predict_zero_range(row, k, ctx->columns);
    if (!plan->blocks) {
        // The index becomes the difference of the two equations' indexes and
        // the quadratic form its variance.
        if (plan->difference && !rs->skip)
            for (int32_t j = plan->neg_first; j < plan->neg_end; ++j) row[j] = -row[j];
        double x = predict_stat_value_mt(ctx, obs, rs);
        if (plan->difference && plan->same && !is_missing(x)) x = 0;
        return x;
    }
    if (plan->probability) return rs->skip ? MISS : probability(ctx, obs, rs);
    predict_move_block(ctx, row, 0, ctx->eq1);
    // The equations are ordered, so a second equation other than the base
    // outcome makes the first one a coefficient row too. The second block
    // holds zeros (or is the chosen block itself, which then becomes zero):
    // it takes the negated values.
    if (plan->difference && ctx->eq2 < ctx->equations) {
        const double *a = row + static_cast<int64_t>(ctx->eq1) * k;
        double *b = row + static_cast<int64_t>(ctx->eq2) * k;
        for (int32_t j = 0; j < k; ++j) b[j] -= a[j];
    }
    return predict_stat_value_mt(ctx, obs, rs);
}

int predict_loop_multi(predict_ctx *ctx, const int32_t *map, const predict_multi_plan *plan)
{
    int64_t first, last;
    predict_in_range(ctx, &first, &last);
    int64_t miss = 0;
    for (int64_t obs = first; obs <= last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        predict_fill_row(ctx, obs, map);
        predict_row_state rs{ctx->row, ctx->offset_value, ctx->dep_value, ctx->skip};
        const double x = predict_multi_value(ctx, plan, obs, &rs);
        if (is_missing(x)) ++miss;
        predict_store(ctx, obs, x);
    }
    ctx->missing += miss;
    return 0;
}

int predict_chunk_multi(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                        int32_t thread, predict_row_state *rs, int64_t *missing, void *data)
{
    const auto *plan = static_cast<const predict_multi_plan *>(data);
    return predict_chunk_loop(ctx, map, list, lo, hi, thread, rs, missing, [ctx, plan, rs](int64_t obs) {
        const double x = predict_multi_value(ctx, plan, obs, rs);
        predict_store(ctx, obs, x);
        return is_missing(x);
    });
}

namespace {

// Class 7: every column -1 but the chosen equation's elements and, with
// stddp, the second equation's; the element range of the second equation
// (the last one mapped) into *first2, *end2.
int map_equations(predict_ctx *ctx, const ms_stripe *stripe, bool difference, int32_t *map, int32_t *first2,
                  int32_t *end2)
{
    for (int32_t j = 0; j < ctx->columns; ++j) map[j] = -1;
    int f1 = 0, e1 = 0, f2 = 0, e2 = 0;
    if (int rc = ms_eq_range_v14(stripe, ctx->eq1 + 1, 0, &f1, &e1)) return rc;
    if (difference)
        if (int rc = ms_eq_range_v14(stripe, ctx->eq2 + 1, 0, &f2, &e2)) return rc;
    if (e1 > ctx->columns || e2 > ctx->columns) return err_report(1000);
    *first2 = f2;
    *end2 = e2;
    if (predict_stripe_has_fv(stripe)) return predict_colmap_fv(ctx, stripe, ctx->eq1 + 1, difference ? ctx->eq2 + 1 : -1, map);
    ctx->ops_in_use = 0;
    if (ctx->syn) ctx->syn->tsop_count = 0;
    if (int rc = predict_colmap_plain(ctx, stripe, f1, e1, map)) return rc;
    return difference ? predict_colmap_plain(ctx, stripe, f2, e2, map) : 0;
}

// Class 4: the map of the first block. Every equation carries the same
// regressors, so the first equation's elements describe the block whichever
// outcome is chosen (the base outcome included, which has no elements).
int map_blocks(predict_ctx *ctx, const ms_stripe *stripe, int32_t *map)
{
    for (int32_t j = 0; j < ctx->columns; ++j) map[j] = -1;
    if (predict_stripe_has_fv(stripe)) return predict_colmap_fv(ctx, stripe, 1, -1, map);
    ctx->ops_in_use = 0;
    if (ctx->syn) ctx->syn->tsop_count = 0;
    return predict_colmap_plain(ctx, stripe, 0, ctx->columns, map);
}

}  // namespace

int predict_multi(int newvar, const ms_stripe *stripe, predict_ctx *ctx)
{
    ctx->newvar = newvar;
    const int matsize = ksettings.matsize;
    if (ctx->columns >= matsize) return err_report(908);

    // The coefficient row: "_b" read row by row, one row per equation.
    int32_t rows = 0, cols = 0;
    if (int rc = predict_copy_coefficients(ctx, &rows, &cols)) return rc;
    ctx->equations = rows;
    ctx->design_columns = cols;
    ctx->columns = rows * cols;
    if (ctx->columns >= matsize) return err_report(908);

    predict_multi_plan plan{};
    plan.blocks = _check_eclass() == 4;
    plan.difference = ctx->statistic == PREDICT_STDDP;
    if (ctx->eq1 < 0) ctx->eq1 = 0;
    if (plan.difference) {
        if (ctx->eq2 < 0) ctx->eq2 = ctx->eq1;
        if (ctx->eq2 < ctx->eq1) {
            const int32_t t = ctx->eq1;
            ctx->eq1 = ctx->eq2;
            ctx->eq2 = t;
        }
        plan.same = ctx->eq1 == ctx->eq2;
        ctx->statistic = PREDICT_STDP;
    }
    if (ctx->statistic == PREDICT_PR) {
        plan.probability = plan.blocks;
        ctx->statistic = PREDICT_XB;
    }

    int32_t *map = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * static_cast<size_t>(matsize > 0 ? matsize : 1)));
    if (!map) return err_report(909);
    int32_t first2 = 0, end2 = 0;
    int rc = plan.blocks ? map_blocks(ctx, stripe, map) : map_equations(ctx, stripe, plan.difference, map, &first2, &end2);
    plan.neg_first = first2;
    plan.neg_end = end2;
    if (!rc) rc = predict_tsset_if_needed(ctx);
    if (!rc) {
        if (par_processors() == 1) rc = predict_loop_multi(ctx, map, &plan);
        else rc = predict_run_parallel(ctx, map, ctx->columns, predict_chunk_multi, &plan);
    }
    std::free(map);
    predict_ctx_release(ctx);
    return rc;
}
