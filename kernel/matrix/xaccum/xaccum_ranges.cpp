// Each column's least and greatest value over the sample, for the callers
// that print a table of means: level columns from the recorded shares of
// their levels (an indicator is 0 and 1, always 1 at a level present
// everywhere, always 0 at an empty or omitted one), dense columns from a
// pass over the sample. Weights play no part.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

namespace {

// Stands for "no mean recorded". It equals neither 0 nor 1, so xaccum_level_ranges gives such a
// level the full range 0 to 1.
constexpr double MISS = 0x1p1023;

// The recorded mean of design column q.
double recorded_mean(const syntax_ctx *ctx, int q)
{
    const fvlist *fv = ctx->fvlist;
    if (!(ctx->virtual_columns && fv)) return MISS;
    const fv_ivar *col = fv->ivars[q];
    // An omitted column reports a mean of 0, which becomes the range 0 to 0, unless the list asks
    // for omission to be ignored. In that case the recorded mean decides.
    if (!fv->ignore_omitted && col->omitted) return 0;
    const fv_term *t = col->term;
    switch (t->kind) {
    case FVT_VAR: return static_cast<const fv_svar *>(t->record)->mean;
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        return f->means ? f->means[col->level] : MISS;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        return it->row_sum ? it->row_sum[col->level] : MISS;
    }
    case FVT_LATENT: return 0;
    default: return MISS;
    }
}

// x rounded to single precision (beyond its range, infinite).
float to_float(double x) { return static_cast<float>(x); }

}  // namespace

// Blocks are laid out as consecutive design columns starting at block_first, one per level, so
// column g + l is level l. No observation is read; the bounds follow from the recorded means
// alone, and existing entries are overwritten rather than widened.
int xaccum_level_ranges(const syntax_ctx *ctx, const fvcol_list *cols, float *minima, float *maxima)
{
    const fvlist *fv = ctx->fvlist;
    for (int32_t b = 0; b < cols->n_blocks; ++b) {
        const int g = cols->block_first[b];
        int size = 0;
        const fv_term *t = fv && g < fv->n_ivars ? fv->ivars[g]->term : nullptr;
        // The level count comes from the term's own record. A block whose first column is outside
        // the list, or whose term is neither of these two kinds, ends the call with 170; blocks
        // handled before it keep their bounds.
        if (t && t->kind == FVT_FACTOR) size = static_cast<const fv_fvar *>(t->record)->nlevels;
        else if (t && t->kind == FVT_ITERM) size = static_cast<const fv_iterm *>(t->record)->nrows;
        else return err_report(170);
        for (int l = 0; l < size; ++l) {
            const int q = g + l;
            const double m = q < fv->n_ivars ? recorded_mean(ctx, q) : MISS;
            // The comparisons are exact. A mean of 0 gives 0 and 0, a mean of 1 gives 1 and 1, and
            // 0.25 gives 0 and 1.
            if (m == 0) {
                minima[q] = 0;
                maxima[q] = 0;
            } else {
                maxima[q] = 1;
                minima[q] = m == 1 ? 1.0f : 0.0f;
            }
        }
    }
    return xaccum_break();
}

// Only ever widens the bounds, so the caller must seed minima and maxima before the first call.
// Positions are one-based and run from first up to but not including end. The scratch values is
// indexed by dense position j, the bounds by design column c.
int xaccum_dense_ranges(const syntax_ctx *ctx, const xaccum_opts *opts, const fvcol_list *cols, int32_t thread,
                        int32_t a, int32_t b, const int64_t *sample, int64_t first, int64_t end, float *minima,
                        float *maxima, double *values)
{
    const xaccum_dense_reader rd_fast(ctx, opts, cols->dense, b);
    xaccum_poll poll(xaccum_obs_interval());
    for (int64_t p = first; p < end; ++p) {
        if (thread == 0) poll.tick();
        if (int br = xaccum_break()) return br;
        rd_fast(sample[p - 1], values);
        for (int32_t j = a; j < b; ++j) {
            const int c = cols->dense[j];
            const double x = values[j];
            // The test is made in double against the stored float. A value that rounds to the
            // float already held may be stored again, which changes nothing.
            if (x < static_cast<double>(minima[c])) minima[c] = to_float(x);
            if (x > static_cast<double>(maxima[c])) maxima[c] = to_float(x);
        }
    }
    return 0;
}

// Splits the observations: each thread reads all D dense columns over its own positions into
// private bounds, which are then folded into the caller's. Least and greatest do not depend on
// order, so the thread count does not alter the result.
int xaccum_dense_ranges_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, float *minima,
                            float *maxima)
{
    const int64_t N = plan->n;
    const int32_t D = cols->n_dense;
    xaccum_prepare(ctx);
    const xaccum_split sp = xaccum_split_obs(N, par_thresholds.MIN_SUMM);
    if (sp.T <= 1) {
        const int rc = xaccum_dense_ranges(ctx, opts, cols, 0, 0, D, plan->sample, 1, N + 1, minima, maxima,
                                           plan->values);
        return rc ? rc : xaccum_break();
    }
    // Every thread's bounds over every design column number, started from
    // the caller's.
    const int n = xaccum_ncols(ctx);
    std::vector<std::vector<float>> lo, hi;
    xaccum_thread_blocks mem;
    std::vector<double *> values;
    try {
        // The vectors can throw on a failed allocation, and the catch turns that into code 909.
        // Both arrays of the caller must hold n entries, one per design column.
        lo.assign(static_cast<size_t>(sp.T), std::vector<float>(minima, minima + n));
        hi.assign(static_cast<size_t>(sp.T), std::vector<float>(maxima, maxima + n));
    } catch (...) {
        return err_report(909);
    }
    for (int32_t t = 0; t < sp.T; ++t) values.push_back(mem.doubles(D));
    if (mem.failed) return err_report(909);
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        const int64_t first = sp.first(t), end = sp.end(t, N);
        th.code[q] = first < end ? xaccum_dense_ranges(ctx, opts, cols, t, 0, D, plan->sample, first, end,
                                                       lo[q].data(), hi[q].data(), values[q])
                                 : 0;
    });
    // Settling comes before the fold, so a Break or an error in any thread leaves the caller's
    // bounds as they were.
    if (int rc = th.settle(opts)) return rc;
    for (int32_t j = 0; j < D; ++j) {
        const int c = cols->dense[j];
        for (int32_t t = 0; t < sp.T; ++t) {
            const auto q = static_cast<size_t>(t);
            if (lo[q][static_cast<size_t>(c)] < minima[c]) minima[c] = lo[q][static_cast<size_t>(c)];
            if (hi[q][static_cast<size_t>(c)] > maxima[c]) maxima[c] = hi[q][static_cast<size_t>(c)];
        }
    }
    return xaccum_break();
}

// Splits the columns instead: each thread walks the whole sample but updates only its own dense
// columns. The threads can therefore write straight into the shared bounds, and no fold is needed.
int xaccum_dense_ranges_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan,
                             float *minima, float *maxima)
{
    const int64_t N = plan->n;
    const int32_t D = cols->n_dense;
    xaccum_prepare(ctx);
    const xaccum_split sp = xaccum_split_rows(D, par_thresholds.MIN_BRAW_VAR, false);
    if (sp.T <= 1) {
        const int rc = xaccum_dense_ranges(ctx, opts, cols, 0, 0, D, plan->sample, 1, N + 1, minima, maxima,
                                           plan->values);
        return rc ? rc : xaccum_break();
    }
    xaccum_thread_blocks mem;
    std::vector<double *> values;
    // Each thread gets room for all D values, because the scratch is indexed by dense position and
    // not from the start of the thread's part.
    for (int32_t t = 0; t < sp.T; ++t) values.push_back(mem.doubles(D));
    if (mem.failed) return err_report(909);
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        const int64_t lo = static_cast<int64_t>(t) * sp.chunk, hi = lo + sp.chunk;
        // Both ends are clipped to D. With D = 10 and a chunk of 4, thread 2 takes columns 8 and
        // 9, and thread 3 gets 10 to 10 and does nothing.
        const int32_t a = static_cast<int32_t>(lo < D ? lo : D), b = static_cast<int32_t>(hi < D ? hi : D);
        th.code[q] = a < b ? xaccum_dense_ranges(ctx, opts, cols, t, a, b, plan->sample, 1, N + 1, minima, maxima,
                                                 values[q])
                           : 0;
    });
    if (int rc = th.settle(opts)) return rc;
    return xaccum_break();
}
