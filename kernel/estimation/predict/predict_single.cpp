// The single-equation prediction engine: the coefficient row and the
// column map of one equation, then the observation loop, serial in
// observation order when one processor is set and otherwise over the list
// of observations that pass `if`, cut into one contiguous range per thread.
// Both loops compute every observation with the same formulas in the same
// order, so the new variable and its count of missing values do not depend
// on the number of threads.
#include <cstdlib>
#include <vector>

#include "kernel/data/dsa_store.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/parallel.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/winhost/win_poll.h"

namespace {

constexpr double MISS = 0x1p1023;

// The `in` range of the command clamped to the dataset.
void in_range(const predict_ctx *ctx, int64_t *first, int64_t *last)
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

int single_chunk(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                 int32_t thread, predict_row_state *rs, int64_t *missing, void *)
{
    int32_t counter = 0;
    int64_t miss = 0;
    const bool fv = ctx->fv != nullptr;
    for (int64_t k = lo; k < hi; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) {
            *missing = miss;
            return 1;
        }
        const int64_t obs = list[k];
        if (fv) predict_fill_row_fv_mt(ctx, obs, map, rs);
        else predict_fill_row_mt(ctx, obs, map, rs);
        const double x = predict_stat_value_mt(ctx, obs, rs);
        if (!(x < MISS)) ++miss;
        predict_store(ctx, obs, x);
    }
    *missing = miss;
    return 0;
}

int serial_loop(predict_ctx *ctx, const int32_t *map)
{
    int64_t first, last;
    in_range(ctx, &first, &last);
    int64_t miss = 0;
    for (int64_t obs = first; obs <= last; ++obs) {
        win_poll(winpoll.pollrate[0]);
        if (interp.break_flag) return 1;
        predict_fill_row(ctx, obs, map);
        const double x = predict_stat_value(ctx, obs);
        if (!(x < MISS)) ++miss;
        predict_store(ctx, obs, x);
    }
    ctx->missing += miss;
    return 0;
}

struct region {
    const predict_ctx *ctx;
    const int32_t *map;
    const int64_t *list;
    predict_chunk_fn chunk;
    void *data;
    int32_t row_len;
    std::vector<double> *rows;
    std::vector<int> *codes;
    std::vector<int64_t> *missing;
};

void region_body(int64_t lo, int64_t hi, int32_t t, void *p)
{
    region *r = static_cast<region *>(p);
    const size_t ts = static_cast<size_t>(t);
    predict_row_state rs{r->rows->data() + ts * static_cast<size_t>(r->row_len + 1), 0, 0, 1};
    int64_t miss = 0;
    (*r->codes)[ts] = r->chunk(r->ctx, r->map, r->list, lo, hi, t, &rs, &miss, r->data);
    (*r->missing)[ts] = miss;
}

}  // namespace

int predict_run_parallel(predict_ctx *ctx, const int32_t *map, int32_t row_len, predict_chunk_fn chunk,
                         void *data)
{
    int64_t first, last;
    in_range(ctx, &first, &last);
    const int64_t r = last >= first ? last - first + 1 : 0;
    std::vector<int64_t> list;
    try {
        list.resize(static_cast<size_t>(r > 0 ? r : 1));
    } catch (...) {
        return err_report(909);
    }
    const int64_t n = r > 0 ? predict_obs_list(ctx, list.data(), first, last) : 0;
    int64_t size = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, par_thresholds.MIN_PREDICT, &size, &parallel);
    int64_t miss = 0;
    if (parallel && par.threads > 1 && size > 0) {
        const int32_t T = par.threads;
        std::vector<double> rows;
        std::vector<int> codes;
        std::vector<int64_t> counts;
        try {
            rows.assign(static_cast<size_t>(T) * static_cast<size_t>(row_len + 1), 0.0);
            codes.assign(static_cast<size_t>(T), 0);
            counts.assign(static_cast<size_t>(T), 0);
        } catch (...) {
            return err_report(909);
        }
        region reg{ctx, map, list.data(), chunk, data, row_len, &rows, &codes, &counts};
        par_for_chunks(n, size, T, region_body, &reg);
        for (int32_t t = 0; t < T; ++t)
            if (codes[static_cast<size_t>(t)]) return codes[static_cast<size_t>(t)];
        for (int32_t t = 0; t < T; ++t) miss += counts[static_cast<size_t>(t)];
    } else {
        predict_row_state rs{ctx->row, 0, 0, 1};
        if (int rc = chunk(ctx, map, list.data(), 0, n, 0, &rs, &miss, data)) return rc;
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
    if (!rc) rc = predict_tsset_if_needed(ctx);
    if (!rc) {
        if (par_processors() == 1) rc = serial_loop(ctx, map);
        else rc = predict_run_parallel(ctx, map, ctx->design_columns, single_chunk, nullptr);
    }
    std::free(map);
    predict_ctx_release(ctx);
    return rc;
}
