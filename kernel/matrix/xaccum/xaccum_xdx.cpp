// Weighted cross products X'DX of the design columns with one multiplier
// d per observation: the plain products of the general worker (d the
// weight), the square sum of mlmatsum and of the matrix language. The
// matrix falls into three blocks, level by level, dense by level and dense
// by dense, each with its kernel; per observation the level kernel touches
// one element per pair of factor blocks, the cross kernel one per dense
// column and block.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/xaccum/xaccum_run.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"

// Sums the lower triangle of the level by level block, stored packed by rows: row r starts at
// xaccum_tri(r) and holds r + 1 elements. The work covers the factor blocks in [a0, a1) and [b0,
// b1), which must not overlap, or their rows would be counted twice.
int xaccum_xdx_levels(const xaccum_kargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t B = cols->n_blocks;
    // The offsets need an entry for index B too, as settle reads o[hi] with hi up to B. Blocks of
    // 3 and 2 levels give 0, 3, 5.
    const std::vector<int64_t> o = xaccum_offsets(cols->block_levels, B);
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    // The diagonal elements are summed apart, in a vector that stays in the
    // cache however many levels there are, and added into the block (where
    // they start at 0) at the end: the same sums.
    std::vector<double> diag(static_cast<size_t>(cols->n_levels > 0 ? cols->n_levels : 1), 0.0);
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    int32_t *h = k.level_idx;
    double *v = k.values;
    // Adds one observation's row for factor block i. With 3 and 2 levels, level 1 of block 1
    // active gives r = 3 + 1 = 4, whose row starts at 10; level 2 of block 0 then hits element 12,
    // and the diagonal of that row is element 14 of 15.
    auto row = [&](int32_t i, double d) {
        // A negative index means that the block has no active level for this observation, so it
        // has neither a row nor a column element.
        if (h[i] < 0) return;
        const double f = v[i] * d;
        if (f == 0) return;
        const int64_t r = o[static_cast<size_t>(i)] + h[i];
        double *e = k.block + xaccum_tri(r);
        // Only earlier blocks are visited. Two different levels of one factor block are never
        // active together, so the elements between them get no contribution and keep their
        // starting value.
        for (int32_t kk = 0; kk < i; ++kk)
            if (h[kk] >= 0) e[o[static_cast<size_t>(kk)] + h[kk]] += f * v[kk];
        diag[static_cast<size_t>(r)] += f * v[i];
    };
    // A missing value that ends the walk leaves the diagonal unsettled.
    bool ended = false;
    // The fetch reads all B blocks even when the thread owns few rows, because a row of block i
    // needs the active levels of every block before it.
    const int rc = xaccum_each_used_obs(
        k,
        [&](int64_t obs) {
            const bool missing = xaccum_fetch_levels(k.ctx, obs, false, B, cols->block_first, cols->block_cont, h, v);
            // The flag follows the last observation fetched: with skip set a missing value only
            // drops the observation, without it the walk stops there. It is kept beside rc because
            // a zero rc alone does not tell that the walk was cut short.
            ended = missing && !k.skip;
            return missing;
        },
        [&](double d) {
            // Only thread 0 ticks, and it counts the rows of the whole observation at once.
            if (k.thread == 0) rpoll.tick(rows);
            for (int32_t i = k.a0; i < k.a1; ++i) row(i, d);
            for (int32_t i = k.b0; i < k.b1; ++i) row(i, d);
        });
    if (rc || ended) return rc;
    // Moves the summed diagonal of blocks lo to hi - 1 into the packed triangle, where the
    // diagonal of row r is its last element. An empty range, such as a0 = a1 = 0, does nothing.
    auto settle = [&](int32_t lo, int32_t hi) {
        for (int64_t r = o[static_cast<size_t>(lo)]; r < o[static_cast<size_t>(hi)]; ++r)
            k.block[xaccum_tri(r) + r] += diag[static_cast<size_t>(r)];
    };
    // Only the ranges this call has summed are settled, so a thread with part of the rows writes
    // no diagonal that belongs to another.
    settle(k.a0, k.a1);
    settle(k.b0, k.b1);
    return 0;
}

// Sums a D by L rectangle of dense columns (rows) by factor levels (columns), row-major. The range
// a picks dense columns and b factor blocks. The column set comes in as arguments, so that the
// one-equation cross block and both cross pieces of the two-equation sum can share it.
int xaccum_dense_levels_rect(const xaccum_kargs &k, int32_t D, const int32_t *dense, int32_t B, const int32_t *first,
                             const int32_t *cont, const int32_t *levels, int64_t L)
{
    const std::vector<int64_t> o = xaccum_offsets(levels, B);
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, dense, D);
    // The value buffer holds the D dense values first and the B block values behind them, so the
    // job must ask for D + B values and B level indices.
    double *x = k.values, *v = k.values + D;
    int32_t *h = k.level_idx;
    xaccum_poll rpoll(xaccum_row_interval());
    // If a dense value is missing, the levels are not fetched at all; the observation is already
    // unusable.
    return xaccum_each_used_obs(
        k, [&](int64_t obs) { return rd_fast(obs, x) || xaccum_fetch_levels(k.ctx, obs, false, B, first, cont, h, v); },
        [&](double d) {
            for (int32_t j = k.a0; j < k.a1; ++j) {
                if (k.thread == 0) rpoll.tick();
                const double f = x[j] * d;
                if (f == 0) continue;
                // With L = 5, dense column 1 starts at element 5; an active level at offset 3 is
                // then element 8.
                double *e = k.block + static_cast<int64_t>(j) * L;
                for (int32_t b = k.b0; b < k.b1; ++b)
                    if (h[b] >= 0) e[o[static_cast<size_t>(b)] + h[b]] += f * v[b];
            }
        });
}

// Hands the design's own dense columns and factor blocks to the shared rectangle kernel, giving
// one row of n_levels elements per dense column.
int xaccum_xdx_cross(const xaccum_kargs &k)
{
    const fvcol_list *c = k.cols;
    return xaccum_dense_levels_rect(k, c->n_dense, c->dense, c->n_blocks, c->block_first, c->block_cont,
                                    c->block_levels, c->n_levels);
}

// Sums the packed lower triangle of the dense columns by gathering up to XACCUM_TILE usable
// observations and adding them in one go. When k.sums is set, the same pass also adds up the
// weighted columns.
int xaccum_xdx_dense(const xaccum_kargs &k)
{
    const fvcol_list *cols = k.cols;
    const int32_t D = cols->n_dense;
    const xaccum_dense_reader rd_fast(k.ctx, k.opts, cols->dense, D);
    const int32_t rows = (k.a1 - k.a0) + (k.b1 - k.b0);
    const size_t width = static_cast<size_t>(D > 0 ? D : 1);
    // Three layouts share this size: tile and fr run by observation with stride width, ft by
    // column with stride XACCUM_TILE. fr is needed only for the column sums and is otherwise
    // empty.
    const size_t cells = static_cast<size_t>(XACCUM_TILE) * width;
    std::vector<double> tile(cells), ft(cells), fr(k.sums ? cells : 0);
    double dq[XACCUM_TILE];
    int nq = 0;
    // The companion array of the sums is cleared here at the start of each kernel call; k.sums
    // itself is not, so it has to come in ready to be added to.
    if (k.sums)
        for (int32_t j = 0; j < D; ++j) k.comps[j] = 0;
    xaccum_poll poll(xaccum_obs_interval()), rpoll(xaccum_row_interval());
    // Works off the nq gathered observations and empties the tile. It runs for each full tile and
    // once more after the loop for the remainder.
    auto flush = [&]() {
        // The multipliers f = x_j d of every row (0 where x_j is 0), by rows
        // (and by observations for the column sums, which add the same
        // weighted values).
        for (int q = 0; q < nq; ++q) {
            const double *xq = tile.data() + static_cast<size_t>(q) * width;
            const double d = dq[q];
            double *rq = k.sums ? fr.data() + static_cast<size_t>(q) * width : nullptr;
            for (int32_t j = 0; j < D; ++j) {
                const double xj = xq[j];
                // A zero x_j gives a plain 0 without multiplying, since 0 times an infinite or NaN
                // d would be NaN and would spread through the whole row.
                const double fj = xj != 0 ? xj * d : 0.0;
                ft[static_cast<size_t>(j) * XACCUM_TILE + static_cast<size_t>(q)] = fj;
                if (rq) rq[j] = fj;
            }
        }
        if (k.sums) xaccum_tile_sums(k.sums, k.comps, D, fr.data(), static_cast<int64_t>(width), nq);
        xaccum_tile_rows(k.block, k.a0, k.a1, k.b0, k.b1, ft.data(), tile.data(), static_cast<int64_t>(width), nq);
        nq = 0;
    };
    // Observations count from 1 here, so position p reads sample[p - 1].
    for (int64_t p = k.first; p < k.end; ++p) {
        double d;
        int brk;
        // A false return has two meanings: a nonzero brk ends the kernel with that code, a zero
        // brk only passes over this observation.
        if (!xaccum_obs_begin(k.thread, poll, k.weights, p, &d, &brk)) {
            if (brk) return brk;
            continue;
        }
        // The bound keeps the index read ahead, p - 1 + XACCUM_AHEAD, inside this thread's range
        // of the sample.
        if (p + XACCUM_AHEAD < k.end) rd_fast.prefetch(k.sample[p - 1 + XACCUM_AHEAD]);
        // The values go straight into the next free slot. With a missing value and skip set, nq
        // does not advance, so the next observation overwrites the slot.
        if (rd_fast(k.sample[p - 1], tile.data() + static_cast<size_t>(nq) * width)) {
            if (k.skip) continue;
            *k.missing = 1;
            // The tile is not flushed here, so the block is incomplete; the return code is 0 and
            // only *k.missing tells the caller.
            return 0;
        }
        if (k.thread == 0)
            rpoll.tick(rows);
        // The weight is stored at the same index as the values just read, and only now does the
        // slot count as taken.
        dq[nq++] = d;
        if (nq == XACCUM_TILE) flush();
    }
    flush();
    return 0;
}

// ---- drivers ---------------------------------------------------------------------------------

namespace {

// Describes one of the three blocks to the runners: where it is stored, its size, the buffers the
// kernel needs and the full ranges to cover.
xaccum_job job_of(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip, int which)
{
    const int32_t D = cols->n_dense, B = cols->n_blocks;
    xaccum_job j{ctx, opts, cols, plan, skip, nullptr, 0, 0, 0, 0, 0};
    switch (which) {
    // The triangle kernels take two row ranges. For a full run the first is empty and the second
    // covers everything, so each row is summed once.
    case 0:   // levels
        j.block = plan->block_d;
        j.block_size = xaccum_tri(cols->n_levels);
        j.nvalues = B;
        j.nidx = B;
        j.a1 = 0;
        j.b1 = B;
        break;
    // Here the ranges are not two parts of one dimension: a runs over the dense columns and b over
    // the factor blocks.
    case 1:   // cross
        j.block = plan->block_b;
        j.block_size = static_cast<int64_t>(D) * cols->n_levels;
        j.nvalues = static_cast<int64_t>(D) + B;
        j.nidx = B;
        j.a1 = D;
        j.b1 = B;
        break;
    // No level indices are needed, so nidx stays 0.
    default:  // dense
        j.block = plan->block_a;
        j.block_size = xaccum_tri(D);
        j.nvalues = D;
        j.a1 = 0;
        j.b1 = D;
        break;
    }
    return j;
}

// Runs a triangle kernel split over its R rows. The full ranges of the job serve only the serial
// case; otherwise each thread gets its own two ranges and walks all observations.
int pairs_driver(const xaccum_job &j, int32_t R, int64_t min_chunk, int (*kernel)(const xaccum_kargs &))
{
    const xaccum_pairs pp = xaccum_split_pairs(R, min_chunk);
    if (pp.T <= 1) return xaccum_run_serial(j, kernel);
    return xaccum_run_rows(j, pp.T, kernel, [&](int32_t t, xaccum_kargs *k) {
        pp.ranges(t, R, &k->a0, &k->a1, &k->b0, &k->b1);
    });
}

}  // namespace

int xaccum_xdx_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, 0), xaccum_xdx_levels);
}

int xaccum_xdx_cross_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, 1), xaccum_xdx_cross);
}

int xaccum_xdx_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, 2), xaccum_xdx_dense);
}

// Splits by factor block rather than by single level, so all levels of a block stay with one
// thread.
int xaccum_xdx_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return pairs_driver(job_of(ctx, opts, cols, plan, skip, 0), cols->n_blocks, par_thresholds.MIN_BRAW_FVAR,
                        xaccum_xdx_levels);
}

int xaccum_xdx_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return pairs_driver(job_of(ctx, opts, cols, plan, skip, 2), cols->n_dense, par_thresholds.MIN_BRAW_VAR,
                        xaccum_xdx_dense);
}

int xaccum_xdx_cross_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    const xaccum_job j = job_of(ctx, opts, cols, plan, skip, 1);
    const int32_t D = cols->n_dense, B = cols->n_blocks;
    // The larger dimension is split. A tie goes to the factor blocks, matching the test D > B
    // below.
    const int32_t n = D > B ? D : B;
    const xaccum_split sp = xaccum_split_rows(n, par_thresholds.MIN_BRAW_FVAR, false);
    if (sp.T <= 1) return xaccum_run_serial(j, xaccum_xdx_cross);
    return xaccum_run_rows(j, sp.T, xaccum_xdx_cross, [&](int32_t t, xaccum_kargs *k) {
        // The last chunk is cut at n. With n = 10 and chunk 4, thread 2 has lo = 8 and hi = 12 and
        // takes 8 to 9; a thread past the end gets an empty range. The other dimension keeps its
        // full range.
        const int64_t lo = static_cast<int64_t>(t) * sp.chunk, hi = lo + sp.chunk;
        const int32_t r0 = static_cast<int32_t>(lo < n ? lo : n), r1 = static_cast<int32_t>(hi < n ? hi : n);
        if (D > B) {
            k->a0 = r0 < D ? r0 : D;
            k->a1 = r1 < D ? r1 : D;
        } else {
            k->b0 = r0 < B ? r0 : B;
            k->b1 = r1 < B ? r1 : B;
        }
    });
}

// Tells whether the column sums can be taken in the same pass as the dense products, as
// xaccum_xdx_dense_sums does.
bool xaccum_xdx_dense_sums_apply(const syntax_ctx *ctx, const fvcol_list *cols, const xaccum_plan *plan)
{
    const int32_t D = cols->n_dense;
    if (D <= 0 || D > xaccum_mpvarpar() || !plan->block_a) return false;
    const xaccum_split a = xaccum_split_obs(plan->n, par_thresholds.MIN_ML);
    const xaccum_split b = xaccum_split_obs(plan->n, par_thresholds.MIN_BRAW_OBS);
    // Both thresholds must lead to the same split over observations, since the split sets the
    // order of the additions and with it the rounding. With one thread on both sides the chunk
    // size does not matter.
    if (a.T != b.T || (a.T > 1 && a.chunk != b.chunk)) return false;
    // An omitted column would read its value in the sums and 0 in the products.
    const fvlist *fv = ctx->virtual_columns ? ctx->fvlist : nullptr;
    if (fv && !fv->ignore_omitted)
        for (int32_t j = 0; j < D; ++j)
            if (fv->ivars[cols->dense[j]]->omitted) return false;
    return true;
}

// Runs without skip, so a missing value in a dense column ends the walk.
int xaccum_xdx_dense_sums(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan)
{
    xaccum_job j = job_of(ctx, opts, cols, plan, false, 2);
    j.sums = plan->dense_sums;
    j.nsums = cols->n_dense;
    return xaccum_run_obs(j, xaccum_xdx_dense);
}

int xaccum_xdx(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_xdx_part(ctx, opts, cols, plan, skip, true);
}

// Sums the blocks in turn and stops at the first nonzero code. With dense false, block_a is left
// alone, for a caller that fills it in another way.
int xaccum_xdx_part(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip, bool dense)
{
    const int32_t M = xaccum_mpvarpar();
    const int32_t D = cols->n_dense, B = cols->n_blocks, L = cols->n_levels;
    if (B > 0) {
        const int rc = B > M ? xaccum_xdx_levels_cols(ctx, opts, cols, plan, skip)
                             : xaccum_xdx_levels_obs(ctx, opts, cols, plan, skip);
        if (rc) return rc;
    }
    if (B > 0 && D > 0) {
        // The level count L is tested here, not the number of blocks, because each dense column
        // has a row of L elements.
        const int rc = D > M || L > M ? xaccum_xdx_cross_cols(ctx, opts, cols, plan, skip)
                                      : xaccum_xdx_cross_obs(ctx, opts, cols, plan, skip);
        if (rc) return rc;
    }
    if (dense && D > 0) {
        const int rc = D > M ? xaccum_xdx_dense_cols(ctx, opts, cols, plan, skip)
                             : xaccum_xdx_dense_obs(ctx, opts, cols, plan, skip);
        if (rc) return rc;
    }
    return xaccum_break();
}

// ---- scatter -------------------------------------------------------------------------------

namespace {

// Copies the packed blocks to their places in the lower triangle of the square result; the upper
// triangle is not written as long as the column lists ascend. Blocks without storage are passed
// over.
void scatter(const fvcol_list *cols, const xaccum_plan *plan, double *result, int64_t stride, int64_t shift)
{
    const int32_t D = cols->n_dense, B = cols->n_blocks;
    const int64_t L = cols->n_levels;
    auto at = [&](int64_t r, int64_t c) -> double & { return result[(r + shift) * stride + (c + shift)]; };
    if (B > 0 && plan->block_d) {
        const double *e = plan->block_d;
        for (int32_t i = 0; i < B; ++i)
            for (int32_t l = 0; l < cols->block_levels[i]; ++l) {
                const int64_t row = static_cast<int64_t>(cols->block_first[i]) + l;
                for (int32_t kk = 0; kk <= i; ++kk) {
                    // In its own block a row stops at the diagonal. With blocks of 3 and 2 levels,
                    // the first level of block 1 takes 3 elements and then 1, the 4 elements of
                    // packed row 3.
                    const int32_t len = kk == i ? l + 1 : cols->block_levels[kk];
                    for (int32_t m = 0; m < len; ++m) at(row, cols->block_first[kk] + m) = *e++;
                }
            }
    }
    if (D > 0 && plan->block_a) {
        const double *e = plan->block_a;
        for (int32_t j = 0; j < D; ++j)
            for (int32_t kk = 0; kk <= j; ++kk) at(cols->dense[j], cols->dense[kk]) = *e++;
    }
    if (B > 0 && D > 0 && plan->block_b) {
        for (int32_t j = 0; j < D; ++j) {
            const double *e = plan->block_b + static_cast<int64_t>(j) * L;
            const int64_t cj = cols->dense[j];
            for (int32_t b = 0; b < B; ++b)
                for (int32_t l = 0; l < cols->block_levels[b]; ++l) {
                    const int64_t q = static_cast<int64_t>(cols->block_first[b]) + l;
                    // The larger position must be the row to stay in the lower triangle. A dense
                    // column at 2 with levels at 0 and 1 fills (2,0) and (2,1); with levels at 3
                    // and 4 it fills (3,2) and (4,2).
                    if (q < cj) at(cj, q) = *e++;
                    else at(q, cj) = *e++;
                }
        }
    }
}

}  // namespace

void xaccum_scatter_xx(const fvcol_list *cols, const xaccum_plan *plan, double *result, int64_t stride)
{
    scatter(cols, plan, result, stride, 0);
}

// Shifts everything by one row and column and leaves row 0 and column 0 untouched. With a matsize
// of 10, element (2,0) goes to 3 * 10 + 1 = 31.
void xaccum_scatter_worker(const fvcol_list *cols, const xaccum_plan *plan, double *result)
{
    scatter(cols, plan, result, ksettings.matsize, 1);
}
