// The single-equation prediction engine: the coefficient row and the
// column map of one equation, then the observation loop, serial in
// observation order when one processor is set and otherwise over the list
// of observations that pass `if`, cut into one contiguous range per thread.
// Both loops compute every observation with the same formulas in the same
// order, so the new variable and its count of missing values do not depend
// on the number of threads.
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/predict/predict_chunk_loop.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;

int serial_loop(predict_ctx *ctx, const int32_t *map)
{
    int64_t first, last;
    predict_in_range(ctx, &first, &last);
    int64_t miss = 0;
    // One poll per observation, made in runs of POLL_RUN observations.
    constexpr int32_t POLL_RUN = 256;
    int32_t due = 0;
    for (int64_t obs = first; obs <= last; ++obs) {
        if (due == 0) {
            const int64_t left = last - obs + 1;
            due = left < POLL_RUN ? static_cast<int32_t>(left) : POLL_RUN;
            win_poll_n(winpoll.pollrate[0], due);
            if (interp.break_flag) return 1;
        }
        --due;
        predict_fill_row(ctx, obs, map);
        const double x = predict_stat_value(ctx, obs);
        if (!(x < MISS)) ++miss;
        if (ctx->own.rec) predict_store_row(ctx, &ctx->own, x);
        else predict_store(ctx, obs, x);
    }
    ctx->missing += miss;
    return 0;
}

// Doubles from one thread's row to the next: the row and its spare
// element rounded up to whole cache lines, with one line between threads,
// so that no two threads write into the same line.
size_t row_stride(int32_t row_len)
{
    constexpr size_t LINE = 64 / sizeof(double);
    return (static_cast<size_t>(row_len + 1) + LINE - 1) / LINE * LINE + LINE;
}

struct region {
    const predict_ctx *ctx;
    const int32_t *map;
    const int64_t *list;
    predict_chunk_fn chunk;
    void *data;
    int32_t row_len;
    std::vector<double> *rows;
    std::vector<double> *scratch;   // with ctx->cen: one centred row per thread
    std::vector<int> *codes;
    std::vector<int64_t> *missing;
    int64_t *fill_list;         // non-null: each thread writes its own part of the list
    int64_t first;              // as observations first, first + 1, ...
};

void region_body(int64_t lo, int64_t hi, int32_t t, void *p)
{
    region *r = static_cast<region *>(p);
    const size_t ts = static_cast<size_t>(t);
    if (r->fill_list)
        for (int64_t k = lo; k < hi; ++k) r->fill_list[k] = r->first + k;
    predict_row_state rs{};
    rs.row = r->rows->data() + ts * row_stride(r->row_len);
    if (r->ctx->cen) rs.scratch = r->scratch->data() + ts * row_stride(r->ctx->cen->k);
    int64_t miss = 0;
    (*r->codes)[ts] = r->chunk(r->ctx, r->map, r->list, lo, hi, t, &rs, &miss, r->data);
    (*r->missing)[ts] = miss;
}

}  // namespace

void predict_in_range(const predict_ctx *ctx, int64_t *first, int64_t *last)
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    int64_t f = 1, l = N;
    if (ctx->syn) {
        f = ctx->syn->first < 1 ? 1 : ctx->syn->first;
        l = ctx->syn->last > N || ctx->syn->last < 1 ? N : ctx->syn->last;
    }
    *first = f;
    *last = l;
}

int predict_chunk(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                 int32_t thread, predict_row_state *rs, int64_t *missing, void *)
{
    return predict_chunk_loop(ctx, map, list, lo, hi, thread, rs, missing, [ctx, rs](int64_t obs) {
        const double x = predict_stat_value_mt(ctx, obs, rs);
        predict_store_row(ctx, rs, x);
        return !(x < MISS);
    });
}

int predict_run_parallel(predict_ctx *ctx, const int32_t *map, int32_t row_len, predict_chunk_fn chunk,
                         void *data)
{
    int64_t first, last;
    predict_in_range(ctx, &first, &last);
    const int64_t r = last >= first ? last - first + 1 : 0;
    // The list is written before it is read: no need to clear it first.
    std::unique_ptr<int64_t[]> list(new (std::nothrow) int64_t[static_cast<size_t>(r > 0 ? r : 1)]);
    if (!list) return err_report(909);
    // Without `if` every observation of the range is listed, and the
    // threads write the list themselves.
    const bool identity = !(ctx->syn && ctx->syn->has_if);
    const int64_t n = r <= 0 ? 0 : identity ? r : predict_obs_list(ctx, list.get(), first, last);
    int64_t size = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, par_thresholds.MIN_PREDICT, &size, &parallel);
    int64_t miss = 0;
    if (parallel && par.threads > 1 && size > 0) {
        const int32_t T = par.threads;
        std::vector<double> rows, scratch;
        std::vector<int> codes;
        std::vector<int64_t> counts;
        try {
            rows.assign(static_cast<size_t>(T) * row_stride(row_len), 0.0);
            if (ctx->cen) scratch.assign(static_cast<size_t>(T) * row_stride(ctx->cen->k), 0.0);
            codes.assign(static_cast<size_t>(T), 0);
            counts.assign(static_cast<size_t>(T), 0);
        } catch (...) {
            return err_report(909);
        }
        region reg{ctx, map, list.get(), chunk, data, row_len, &rows, &scratch, &codes, &counts,
                   identity ? list.get() : nullptr, first};
        par_for_chunks(n, size, T, region_body, &reg);
        for (int32_t t = 0; t < T; ++t)
            if (codes[static_cast<size_t>(t)]) return codes[static_cast<size_t>(t)];
        for (int32_t t = 0; t < T; ++t) miss += counts[static_cast<size_t>(t)];
    } else {
        if (identity)
            for (int64_t k = 0; k < n; ++k) list[k] = first + k;
        predict_row_state rs{};
        rs.row = ctx->row;
        if (int rc = chunk(ctx, map, list.get(), 0, n, 0, &rs, &miss, data)) return rc;
    }
    ctx->missing += miss + (r - n);
    return 0;
}

int predict_single(int newvar, const ms_stripe *stripe, predict_ctx *ctx)
{
    ctx->newvar = newvar;
    int32_t rows = 0, cols = 0;
    if (int rc = predict_copy_coefficients(ctx, &rows, &cols)) return rc;
    ctx->equations = rows;
    int32_t *map = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * static_cast<size_t>(ksettings.matsize > 0 ? ksettings.matsize : 1)));
    if (!map) return err_report(909);
    ctx->design_columns = ctx->columns;
    int rc;
    if (predict_stripe_has_fv(stripe)) {
        rc = predict_colmap_fv(ctx, stripe, 1, -1, map);
    } else {
        ctx->ops_in_use = 0;
        if (ctx->syn) ctx->syn->tsop_count = 0;
        rc = predict_colmap_plain(ctx, stripe, 0, ctx->columns, map);
    }
    if (!rc) rc = predict_col_offsets(ctx, map);
    if (!rc) rc = predict_tsset_if_needed(ctx);
    if (!rc) {
        if (par_processors() == 1) rc = serial_loop(ctx, map);
        else rc = predict_run_parallel(ctx, map, ctx->design_columns, predict_chunk, nullptr);
    }
    std::free(map);
    predict_ctx_release(ctx);
    return rc;
}
