// The off-diagonal block X1'DX2 of a two-equation sum: the design columns
// split at opts->split into block 1 (the rows) and block 2 (the columns).
// The rectangle falls into four pieces by column kind (dense by dense,
// block-1 dense by block-2 levels, block-2 dense by block-1 levels, levels
// by levels), each with its kernel touching only the active level of every
// factor block, and each split over observations or over its larger
// dimension.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum_run.h"

// Sums the D1 by D2 rectangle, row-major, with no symmetry to use: every pair of a block-1 and a
// block-2 column has its own element. Range a picks the rows, b the columns.
int xaccum_xy_dense(const xaccum_kargs &k)
{
    const fvcol_list *c = k.cols;
    const int32_t D1 = c->n_dense1, D2 = c->n_dense2;
    const xaccum_dense_reader rd_fast1(k.ctx, k.opts, c->dense, D1), rd_fast2(k.ctx, k.opts, c->dense2, D2);
    // The values of both column sets share one buffer, block 1 first, so the job must ask for D1 +
    // D2 values. Both sets are read in full even when the thread sums only part of the rectangle.
    double *x1 = k.values, *x2 = k.values + D1;
    xaccum_poll rpoll(xaccum_row_interval());
    return xaccum_each_used_obs(
        k, [&](int64_t obs) { return rd_fast1(obs, x1) || rd_fast2(obs, x2); },
        [&](double d) {
            for (int32_t i = k.a0; i < k.a1; ++i) {
                if (k.thread == 0) rpoll.tick();
                double f = x1[i];
                // The zero test comes before the weight is applied, so a zero value skips its row
                // whatever d is.
                if (f == 0) continue;
                f *= d;
                double *e = k.block + static_cast<int64_t>(i) * D2;
                for (int32_t j = k.b0; j < k.b1; ++j) e[j] += f * x2[j];
            }
        });
}

// Sums the L1 by L2 rectangle of levels. Each observation touches at most one element for each
// pair of a block-1 and a block-2 factor block.
int xaccum_xy_levels(const xaccum_kargs &k)
{
    const fvcol_list *c = k.cols;
    const int32_t B1 = c->n_blocks1, B2 = c->n_blocks2;
    const int64_t L2 = c->n_levels2;
    const std::vector<int64_t> o1 = xaccum_offsets(c->block_levels, B1), o2 = xaccum_offsets(c->block_levels2, B2);
    // Level indices and values are both laid out with the B1 entries of block 1 first and the B2
    // entries of block 2 behind them.
    int32_t *h1 = k.level_idx, *h2 = k.level_idx + B1;
    double *v1 = k.values, *v2 = k.values + B1;
    xaccum_poll rpoll(xaccum_row_interval());
    // A missing value in either set makes the observation unusable; if block 1 already has one,
    // block 2 is not fetched.
    return xaccum_each_used_obs(
        k,
        [&](int64_t obs) {
            return xaccum_fetch_levels(k.ctx, obs, false, B1, c->block_first, c->block_cont, h1, v1) ||
                   xaccum_fetch_levels(k.ctx, obs, false, B2, c->block_first2, c->block_cont2, h2, v2);
        },
        [&](double d) {
            for (int32_t i = k.a0; i < k.a1; ++i) {
                if (k.thread == 0) rpoll.tick();
                // A negative index marks a factor block without an active level, which adds
                // nothing; the same test guards the columns below.
                if (h1[i] < 0) continue;
                const double f = v1[i] * d;
                if (f == 0) continue;
                // With block-1 factors of 3 and 2 levels, level 1 of the second is row 3 + 1 = 4.
                // If L2 = 4, the row starts at element 16, and a block-2 level at offset 3 is
                // element 19.
                double *e = k.block + (o1[static_cast<size_t>(i)] + h1[i]) * L2;
                for (int32_t kk = k.b0; kk < k.b1; ++kk)
                    if (h2[kk] >= 0) e[o2[static_cast<size_t>(kk)] + h2[kk]] += f * v2[kk];
            }
        });
}

// Picks the column sets for one of the two mixed pieces and leaves the summing to the shared
// rectangle kernel. The dense columns are the rows for both sides, so for side 1 the block is
// stored transposed against the result, and xaccum_scatter_xy turns it back.
int xaccum_xy_cross(const xaccum_kargs &k, int side)
{
    const fvcol_list *c = k.cols;
    // Side 0: block 1's dense columns with block 2's factor blocks; side 1
    // the other way round.
    const int32_t D = side ? c->n_dense2 : c->n_dense1;
    const int32_t *dense = side ? c->dense2 : c->dense;
    const int32_t B = side ? c->n_blocks1 : c->n_blocks2;
    const int32_t *first = side ? c->block_first : c->block_first2;
    const int32_t *cont = side ? c->block_cont : c->block_cont2;
    const int32_t *levels = side ? c->block_levels : c->block_levels2;
    const int64_t L = side ? c->n_levels1 : c->n_levels2;
    return xaccum_dense_levels_rect(k, D, dense, B, first, cont, levels, L);
}

// ---- drivers ---------------------------------------------------------------------------------

namespace {

// The four pieces of the rectangle. P_CROSS0 and P_CROSS1 match side 0 and side 1 of
// xaccum_xy_cross and are stored in block_b and block_c.
enum piece { P_DENSE, P_LEVELS, P_CROSS0, P_CROSS1 };

// Describes one piece to the runners. The buffer sizes must agree with the layout its kernel
// assumes, and the ranges set here cover the whole piece; a split over rows or columns narrows one
// of them.
xaccum_job job_of(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip, piece which)
{
    const int32_t D1 = cols->n_dense1, D2 = cols->n_dense2, B1 = cols->n_blocks1, B2 = cols->n_blocks2;
    const int64_t L1 = cols->n_levels1, L2 = cols->n_levels2;
    xaccum_job j{ctx, opts, cols, plan, skip, nullptr, 0, 0, 0, 0, 0};
    switch (which) {
    case P_DENSE:
        j.block = plan->block_a;
        j.block_size = static_cast<int64_t>(D1) * D2;
        j.nvalues = static_cast<int64_t>(D1) + D2;
        j.a1 = D1;
        j.b1 = D2;
        break;
    // The only piece with factor blocks on both sides, so it needs level indices for B1 + B2
    // blocks.
    case P_LEVELS:
        j.block = plan->block_d;
        j.block_size = L1 * L2;
        j.nvalues = static_cast<int64_t>(B1) + B2;
        j.nidx = static_cast<int64_t>(B1) + B2;
        j.a1 = B1;
        j.b1 = B2;
        break;
    case P_CROSS0:
        j.block = plan->block_b;
        j.block_size = static_cast<int64_t>(D1) * L2;
        j.nvalues = static_cast<int64_t>(D1) + B2;
        j.nidx = B2;
        j.a1 = D1;
        j.b1 = B2;
        break;
    // Range a runs over the block-2 dense columns and b over the block-1 factor blocks, the
    // opposite of their places in the result.
    case P_CROSS1:
        j.block = plan->block_c;
        j.block_size = static_cast<int64_t>(D2) * L1;
        j.nvalues = static_cast<int64_t>(D2) + B1;
        j.nidx = B1;
        j.a1 = D2;
        j.b1 = B1;
        break;
    }
    return j;
}

// The row split of a rectangle: thread t takes chunk t of the rows
// (split_rows) or of the columns, and the whole other dimension.
template <class K>
int split_rectangle(const xaccum_job &j, int32_t rows, int32_t cols, bool split_rows, const xaccum_split &sp, K kernel)
{
    // A single thread keeps the full ranges of the job.
    if (sp.T <= 1) return xaccum_run_serial(j, kernel);
    // This has to be the same size the split sp was made from, or the chunks would not cover the
    // dimension. The callers ensure it by splitting the larger dimension and setting split_rows by
    // the same comparison.
    const int64_t n = split_rows ? rows : cols;
    return xaccum_run_rows(j, sp.T, kernel, [&](int32_t t, xaccum_kargs *k) {
        // Chunks are cut at n: for n = 7 and chunk 3, the threads take 0 to 2, 3 to 5 and 6. The
        // product is formed in 64 bits and narrowed only after the cut.
        const int64_t lo = static_cast<int64_t>(t) * sp.chunk, hi = lo + sp.chunk;
        const int32_t r0 = static_cast<int32_t>(lo < n ? lo : n), r1 = static_cast<int32_t>(hi < n ? hi : n);
        if (split_rows) {
            k->a0 = r0;
            k->a1 = r1;
        } else {
            k->b0 = r0;
            k->b1 = r1;
        }
    });
}

}  // namespace

int xaccum_xy_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, P_DENSE), xaccum_xy_dense);
}

int xaccum_xy_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, P_LEVELS), xaccum_xy_levels);
}

// The runner calls its kernel with the arguments alone, so the lambda carries side along. The job
// must be made for the same side, because block, buffers and ranges differ between the two.
int xaccum_xy_cross_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip,
                        int side)
{
    auto kernel = [side](const xaccum_kargs &k) { return xaccum_xy_cross(k, side); };
    return xaccum_run_obs(job_of(ctx, opts, cols, plan, skip, side ? P_CROSS1 : P_CROSS0), kernel);
}

// Each thread walks all observations but writes only its own rows or columns of the block. On a
// tie the rows are split.
int xaccum_xy_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    const int32_t D1 = cols->n_dense1, D2 = cols->n_dense2;
    const xaccum_split sp = xaccum_split_rows(D1 > D2 ? D1 : D2, par_thresholds.MIN_BRAW_VAR, false);
    return split_rectangle(job_of(ctx, opts, cols, plan, skip, P_DENSE), D1, D2, D1 >= D2, sp, xaccum_xy_dense);
}

// The split counts factor blocks, not levels, so a factor with many levels still goes to one
// thread whole.
int xaccum_xy_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    const int32_t B1 = cols->n_blocks1, B2 = cols->n_blocks2;
    const xaccum_split sp = xaccum_split_rows(B1 > B2 ? B1 : B2, par_thresholds.MIN_BRAW_FVAR, false);
    return split_rectangle(job_of(ctx, opts, cols, plan, skip, P_LEVELS), B1, B2, B1 >= B2, sp, xaccum_xy_levels);
}

// Rows are the dense columns of the chosen side and columns the factor blocks of the other
// equation; the larger count is split.
int xaccum_xy_cross_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip,
                         int side)
{
    const int32_t D = side ? cols->n_dense2 : cols->n_dense1, B = side ? cols->n_blocks1 : cols->n_blocks2;
    const xaccum_split sp = xaccum_split_rows(D > B ? D : B, par_thresholds.MIN_BRAW_FVAR, true);
    auto kernel = [side](const xaccum_kargs &k) { return xaccum_xy_cross(k, side); };
    return split_rectangle(job_of(ctx, opts, cols, plan, skip, side ? P_CROSS1 : P_CROSS0), D, B, D >= B, sp,
                           kernel);
}

// Sums the pieces that have columns on both sides, one after the other, and stops at the first
// nonzero code. A piece goes by rows or columns when one of its dimensions exceeds M, and by
// observations otherwise.
int xaccum_xy(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip)
{
    const int32_t M = xaccum_mpvarpar();
    const int32_t D1 = cols->n_dense1, D2 = cols->n_dense2, B1 = cols->n_blocks1, B2 = cols->n_blocks2;
    const int32_t L1 = cols->n_levels1, L2 = cols->n_levels2;
    if (D1 > 0 && D2 > 0) {
        const int rc = D1 > M || D2 > M ? xaccum_xy_dense_cols(ctx, opts, cols, plan, skip)
                                        : xaccum_xy_dense_obs(ctx, opts, cols, plan, skip);
        if (rc) return rc;
    }
    if (D1 > 0 && B2 > 0) {
        // The size of the factor side is judged by its levels, the width of the stored block,
        // although the split itself goes by factor blocks.
        const int rc = D1 > M || L2 > M ? xaccum_xy_cross_cols(ctx, opts, cols, plan, skip, 0)
                                        : xaccum_xy_cross_obs(ctx, opts, cols, plan, skip, 0);
        if (rc) return rc;
    }
    // The two pieces left both need factor blocks in block 1.
    if (B1 == 0) return xaccum_break();
    if (D2 > 0) {
        const int rc = D2 > M || L1 > M ? xaccum_xy_cross_cols(ctx, opts, cols, plan, skip, 1)
                                        : xaccum_xy_cross_obs(ctx, opts, cols, plan, skip, 1);
        if (rc) return rc;
    }
    if (B2 > 0) {
        const int rc = L1 > M || L2 > M ? xaccum_xy_levels_cols(ctx, opts, cols, plan, skip)
                                        : xaccum_xy_levels_obs(ctx, opts, cols, plan, skip);
        if (rc) return rc;
    }
    return xaccum_break();
}

// Copies the four pieces into the result, each element by the design positions of its two columns.
// Pieces without columns or storage are passed over and their part of the result is left as it
// was.
void xaccum_scatter_xy(const fvcol_list *c, const xaccum_plan *plan, double *result, int64_t offset, int64_t stride)
{
    const int32_t D1 = c->n_dense1, D2 = c->n_dense2, B1 = c->n_blocks1, B2 = c->n_blocks2;
    const int64_t L1 = c->n_levels1, L2 = c->n_levels2;
    // Rows keep their design position, while columns count from offset. With offset 5 and stride
    // 3, row 2 and column 6 go to 2 * 3 + 1 = 7.
    auto at = [&](int64_t r, int64_t col) -> double & { return result[r * stride + (col - offset)]; };
    if (D1 > 0 && D2 > 0 && plan->block_a)
        for (int32_t i = 0; i < D1; ++i)
            for (int32_t j = 0; j < D2; ++j) at(c->dense[i], c->dense2[j]) = plan->block_a[static_cast<int64_t>(i) * D2 + j];
    // The elements of a row are read in sequence, block by block and level by level, which is the
    // order of the offsets the kernel used.
    if (D1 > 0 && B2 > 0 && plan->block_b)
        for (int32_t i = 0; i < D1; ++i) {
            const double *e = plan->block_b + static_cast<int64_t>(i) * L2;
            for (int32_t b = 0; b < B2; ++b)
                for (int32_t l = 0; l < c->block_levels2[b]; ++l) at(c->dense[i], c->block_first2[b] + l) = *e++;
        }
    if (B1 == 0) return;
    // This piece is stored with one row of L1 elements per block-2 dense column, so a stored row
    // becomes a column of the result.
    if (D2 > 0 && plan->block_c)
        for (int32_t j = 0; j < D2; ++j) {
            const double *e = plan->block_c + static_cast<int64_t>(j) * L1;
            for (int32_t b = 0; b < B1; ++b)
                for (int32_t l = 0; l < c->block_levels[b]; ++l) at(c->block_first[b] + l, c->dense2[j]) = *e++;
        }
    // One pointer runs through the whole piece. The nesting of the loops, block-1 levels outside
    // and block-2 levels inside, must stay as it is to match the row-major layout of
    // xaccum_xy_levels.
    if (B2 > 0 && plan->block_d) {
        const double *e = plan->block_d;
        for (int32_t i = 0; i < B1; ++i)
            for (int32_t l = 0; l < c->block_levels[i]; ++l)
                for (int32_t kk = 0; kk < B2; ++kk)
                    for (int32_t m = 0; m < c->block_levels2[kk]; ++m)
                        at(c->block_first[i] + l, c->block_first2[kk] + m) = *e++;
    }
}
