// Centred cross products (deviations): the products of the design columns
// centred at their weighted means over the sample. A first pass (the
// column sums of the general worker) gives the means; the level kernel
// touches one row per factor block and observation, forming every product
// with a continuous side centred and leaving products of two indicator
// columns raw, which one correction pass after all observations settles;
// the cross and dense kernels centre as they go.
//
// The dense kernel multiplies deviations by deviations for every column
// (not raw values for the columns a call does not own): the sums are the
// same in exact arithmetic, and a row split then gives the rows of the
// serial result exactly.
#include "kernel/interp/core/neumaier.h"
#include "kernel/matrix/xaccum/xaccum_rows.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"

void xaccum_sums_to_means(const fvcol_list *cols, const xaccum_opts *opts, xaccum_plan *plan)
{
    const double W = opts->sum_w;
    for (int64_t i = 0; i < cols->n_levels; ++i) plan->level_sums[i] /= W;
    for (int64_t i = 0; i < cols->n_dense; ++i) plan->dense_sums[i] /= W;
}

int xaccum_dev_levels(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    for (int64_t p = k.first; p < k.end; ++p) {
        double w;
        int brk;
        if (!xaccum_obs_begin(k.thread, poll, k.weights, p, &w, &brk)) {
            if (brk) return brk;
            continue;
        }
        xaccum_fetch_levels(k.ctx, k.sample[p - 1], false, k.b1, cols->block_first, cols->block_cont, k.level_idx,
                            k.values);
        if (k.thread == 0)
            rpoll.tick(rows);
        xaccum_level_rows(cols, o.data(), k.a0, k.a1, k.level_idx, k.values, w, k.level_means, k.block, nullptr);
        xaccum_level_rows(cols, o.data(), k.b0, k.b1, k.level_idx, k.values, w, k.level_means, k.block, nullptr);
    }
    return 0;
}

int xaccum_level_center(const fvcol_list *cols, double x, double *block, const double *comps,
                        const double *level_means, int32_t first_block, int32_t end_block)
{
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const double *m = level_means;
    for (int32_t i = first_block; i < end_block; ++i) {
        win_poll(xaccum_row_interval());
        if (int b = xaccum_break()) return b;
        if (cols->block_cont[i]) continue;
        for (int32_t j = 0; j < cols->block_levels[i]; ++j) {
            const int64_t r = o[static_cast<size_t>(i)] + j;
            double *row = block + xaccum_tri(r);
            if (comps) row[r] += comps[r];
            const double xm = x * m[r];
            for (int32_t kk = 0; kk <= i; ++kk) {
                if (cols->block_cont[kk]) continue;
                const int64_t c0 = o[static_cast<size_t>(kk)];
                const int64_t c1 = kk == i ? r + 1 : o[static_cast<size_t>(kk) + 1];
                for (int64_t c = c0; c < c1; ++c) row[c] -= xm * m[c];
            }
        }
    }
    return 0;
}

void xaccum_cross_rows(const fvcol_list *cols, const int64_t *o, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                       const int32_t *h, const double *v, const double *d, const double *ml, double *block,
                       int64_t L, bool check_value, bool as_continuous)
{
    const int32_t *cont = cols->block_cont;
    for (int32_t j = a0; j < a1; ++j) {
        const double dj = d[j];
        double *row = block + static_cast<int64_t>(j) * L;
        for (int32_t b = b0; b < b1; ++b) {
            const int64_t c0 = o[b], c1 = o[b + 1];
            const bool cb = cont[b] || as_continuous;
            if (h[b] >= 0) {
                const int64_t a = c0 + h[b];
                if (cb) {
                    for (int64_t c = c0; c < c1; ++c)
                        if (c == a) row[c] += (v[b] - ml[c]) * dj;
                        else row[c] -= dj * ml[c];
                } else if (!check_value || v[b] != 0) {
                    row[a] += dj;
                }
            } else if (cb) {
                for (int64_t c = c0; c < c1; ++c) row[c] -= dj * ml[c];
            }
        }
    }
}

int xaccum_dev_cross(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t D = cols->n_dense;
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, cols->n_blocks);
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, cols->dense, k.a1);
    double *x = k.values, *v = k.values + D;
    std::vector<double> d(static_cast<size_t>(D > 0 ? D : 1));
    // The indicator side is left raw: the product of a centred column with
    // an indicator's mean, ml times the sum of w (x - m), is taken as 0.
    // A mean held in a double makes that sum up to N half-units of its
    // last place (3e-7 for a column at 1e7 over 300 observations), so it
    // is summed here and the term settled at the end.
    std::vector<neumaier_sum> dsum(d.size());
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    for (int64_t p = k.first; p < k.end; ++p) {
        double w;
        int brk;
        if (!xaccum_obs_begin(k.thread, poll, k.weights, p, &w, &brk)) {
            if (brk) return brk;
            continue;
        }
        const int64_t obs = k.sample[p - 1];
        rd_fast(obs, x);
        xaccum_fetch_levels(k.ctx, obs, false, k.b1, cols->block_first, cols->block_cont, k.level_idx, v);
        for (int32_t j = k.a0; j < k.a1; ++j) {
            if (k.thread == 0) rpoll.tick();
            d[static_cast<size_t>(j)] = (x[j] - k.dense_means[j]) * w;
            dsum[static_cast<size_t>(j)].add(d[static_cast<size_t>(j)]);
        }
        xaccum_cross_rows(cols, o.data(), k.a0, k.a1, k.b0, k.b1, k.level_idx, v, d.data(), k.level_means, k.block,
                          cols->n_levels, true, false);
    }
    for (int32_t j = k.a0; j < k.a1; ++j) {
        const double sj = dsum[static_cast<size_t>(j)].value();
        double *row = k.block + static_cast<int64_t>(j) * cols->n_levels;
        for (int32_t b = k.b0; b < k.b1; ++b)
            if (!cols->block_cont[b])
                for (int64_t c = o[static_cast<size_t>(b)]; c < o[static_cast<size_t>(b) + 1]; ++c)
                    row[c] -= sj * k.level_means[c];
    }
    return 0;
}

int xaccum_dev_dense(const xaccum_gargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t n = k.b1 > k.a1 ? k.b1 : k.a1;
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, cols->dense, n);
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    const size_t stride = static_cast<size_t>(n > 0 ? n : 1);
    std::vector<double> tile(static_cast<size_t>(XACCUM_TILE) * stride), ft(tile.size());
    double wq[XACCUM_TILE];
    int nq = 0;
    auto flush = [&]() {
        xaccum_centred_tile(k.block, k.a0, k.a1, k.b0, k.b1, n, tile.data(), stride, wq, nq, ft.data());
        nq = 0;
    };
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    for (int64_t p = k.first; p < k.end; ++p) {
        double w;
        int brk;
        if (!xaccum_obs_begin(k.thread, poll, k.weights, p, &w, &brk)) {
            if (brk) return brk;
            continue;
        }
        double *u = tile.data() + static_cast<size_t>(nq) * stride;
        rd_fast(k.sample[p - 1], u);
        for (int32_t c = 0; c < n; ++c) u[c] -= k.dense_means[c];
        if (k.thread == 0)
            rpoll.tick(rows);
        wq[nq++] = w;
        if (nq == XACCUM_TILE) flush();
    }
    flush();
    return 0;
}
