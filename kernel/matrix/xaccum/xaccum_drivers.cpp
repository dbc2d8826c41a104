// The parallel drivers of the centred, within-group and score-path
// kernels. The observation split gives every thread its positions and a
// private block, added into the plan's block in thread order after the
// region (the within-group level block with a compensated diagonal); the
// row split gives every thread its rows of the shared block over all
// positions. Each falls back to one serial call when processors is 1 or
// the problem is too small.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/matrix/xaccum/xaccum_rows.h"

namespace {

// Names the block a kernel fills, and with it what the row split divides: block pairs for levels,
// the longer side for cross, column pairs for dense.
enum class rows_kind { levels, cross, dense };

struct gdriver {
    int (*kernel)(const xaccum_gargs &);
    rows_kind rows;
    bool counts;         // the kernel counts groups
    bool within;         // a within-group kernel (first-pass weights, group means per thread)
    bool comp_merge;     // the level block's diagonal is merged compensated
};

double *block_of(const gdriver &g, xaccum_plan *plan)
{
    switch (g.rows) {
    case rows_kind::levels: return plan->block_d;
    case rows_kind::cross: return plan->block_b;
    default: return plan->block_a;
    }
}

// Triangles are packed by rows, element (r, c) with c <= r at xaccum_tri(r) + c. With D = 2 and L
// = 4 the sizes are 10 for levels, 8 for cross and 3 for dense.
int64_t block_size(const gdriver &g, const fvcol_list *cols)
{
    const int64_t D = cols->n_dense, L = cols->n_levels;
    switch (g.rows) {
    case rows_kind::levels: return xaccum_tri(L);
    case rows_kind::cross: return D * L;
    default: return xaccum_tri(D);
    }
}

// Arguments for one call over the whole problem. The parallel drivers start from these and replace
// what a thread must own, so a new output field set here also needs a private copy there. The
// braces zero the bounds that the switch leaves alone.
xaccum_gargs serial_args(const gdriver &g, syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan)
{
    xaccum_gargs k{};
    k.ctx = ctx;
    k.opts = opts;
    k.cols = cols;
    k.thread = 0;
    switch (g.rows) {
    case rows_kind::levels: k.b1 = cols->n_blocks; break;
    case rows_kind::cross:
        k.a1 = cols->n_dense;
        k.b1 = cols->n_blocks;
        break;
    default: k.b1 = cols->n_dense; break;
    }
    k.sample = plan->sample;
    k.n = plan->n;
    k.first = 1;
    k.end = plan->n + 1;
    // In the cluster form score_weights moves the ordinary weights to saved_weights and puts the
    // scores in weights; without saved weights both fields point to the same array.
    k.weights1 = plan->saved_weights ? plan->saved_weights : plan->weights;
    k.weights = plan->weights;
    k.level_idx = cols->block_work;
    k.block = block_of(g, plan);
    k.values = plan->values;
    k.comps = plan->comps;
    // For the centred kernels the sums arrays already hold means, since products converts them in
    // place before it calls these drivers.
    k.dense_means = plan->dense_sums;
    k.level_means = plan->level_sums;
    k.saved_dense = plan->saved_dense_sums;
    k.saved_level = plan->saved_level_sums;
    // A serial kernel counts groups straight into the options; threads get their own counter, as
    // this one would be written by several at once.
    k.groups = &opts->k_absorb;
    return k;
}

// Private scratch of one thread: values, level indices and, for the
// within-group kernels, group means and compensations.
struct scratch {
    // Nothing here is owned. idx stays null for dense rows and comps for centred kernels, and
    // use_scratch copies those nulls, so a kernel that starts to use them in parallel needs them
    // allocated in make_scratch.
    double *values = nullptr, *dense_means = nullptr, *level_means = nullptr, *comps = nullptr;
    int32_t *idx = nullptr;
};

bool make_scratch(xaccum_thread_blocks &mem, const gdriver &g, const fvcol_list *cols, const xaccum_plan *plan,
                  scratch *s)
{
    const int64_t D = cols->n_dense, B = cols->n_blocks, L = cols->n_levels;
    s->values = mem.doubles(D + B);
    if (g.rows != rows_kind::dense) s->idx = mem.ints(B);
    if (g.within) {
        s->dense_means = mem.doubles(D);
        s->level_means = mem.doubles(L);
        s->comps = mem.doubles(D + L);
    } else {
        // The centred kernels share the plan's means across threads and must therefore just read
        // them.
        s->dense_means = plan->dense_sums;
        s->level_means = plan->level_sums;
    }
    return !mem.failed;
}

void use_scratch(xaccum_gargs *k, const scratch &s)
{
    k->values = s.values;
    k->level_idx = s.idx;
    k->dense_means = s.dense_means;
    k->level_means = s.level_means;
    k->comps = s.comps;
}

// Both drivers come here before their own xaccum_prepare, hence the call. A kernel code takes
// precedence over a break.
int run_serial(const gdriver &g, syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan)
{
    xaccum_prepare(ctx);
    const int rc = g.kernel(serial_args(g, ctx, opts, cols, plan));
    return rc ? rc : xaccum_break();
}

// The level block of thread t added into the plan's: off-diagonal elements
// plainly, the diagonal compensated, a diagonal that cancels to below
// epsilon of its former value set to exactly 0.
void merge_levels(double *dst, const double *src, double *comps, int64_t L)
{
    // dst is added to as it stands, and comps gathers the rounding errors of the merge until
    // run_obs adds them after the last thread.
    for (int64_t r = 0; r < L; ++r) {
        const int64_t row = xaccum_tri(r);
        for (int64_t c = 0; c < r; ++c) dst[row + c] += src[row + c];
        const double s = dst[row + r], p = src[row + r], t = s + p;
        comps[r] += neumaier_error(s, p, t);
        // Diagonals 1 and -1 cancel to 0, inexact ones to a small residue. The gathered
        // compensation is dropped with it, because adding it at the end would bring the residue
        // back.
        if (std::fabs(t) < sf_epsilon(s)) {
            dst[row + r] = 0;
            comps[r] = 0;
        } else {
            dst[row + r] = t;
        }
    }
}

int run_obs(const gdriver &g, syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan)
{
    const int64_t N = plan->n;
    const xaccum_split sp = xaccum_split_obs(N, par_thresholds.MIN_BRAW_OBS);
    if (sp.T <= 1) return run_serial(g, ctx, opts, cols, plan);
    xaccum_prepare(ctx);
    const int64_t size = block_size(g, cols);
    // The block copies are cleared by their own threads, in parallel.
    xaccum_thread_blocks mem, bmem;
    // The blocks arrive uncleared, so the xaccum_zero_doubles call inside the region has to
    // precede the kernel.
    bmem.zeroed = false;
    std::vector<scratch> sc(static_cast<size_t>(sp.T));
    std::vector<double *> blocks;
    std::vector<int64_t> counts(static_cast<size_t>(sp.T), 0);
    for (int32_t t = 0; t < sp.T; ++t) {
        make_scratch(mem, g, cols, plan, &sc[static_cast<size_t>(t)]);
        blocks.push_back(bmem.doubles(size));
    }
    if (mem.failed || bmem.failed) return err_report(909);
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        xaccum_zero_doubles(blocks[q], size);
        xaccum_gargs k = serial_args(g, ctx, opts, cols, plan);
        k.thread = t;
        k.first = sp.first(t);
        k.end = sp.end(t, N);
        use_scratch(&k, sc[q]);
        k.block = blocks[q];
        k.groups = &counts[q];
        th.code[q] = k.first < k.end ? g.kernel(k) : 0;
    });
    if (int rc = th.settle(opts)) return rc;
    double *dst = block_of(g, plan);
    // Positions are divided among the threads, so the total is the sum of their counts, built up
    // from 0.
    if (g.counts) opts->k_absorb = 0;
    if (g.comp_merge) {
        const int64_t L = cols->n_levels;
        for (int64_t r = 0; r < L; ++r) plan->comps[r] = 0;
        for (int32_t t = 0; t < sp.T; ++t) merge_levels(dst, blocks[static_cast<size_t>(t)], plan->comps, L);
        for (int64_t r = 0; r < L; ++r) dst[xaccum_tri(r) + r] += plan->comps[r];
    } else {
        xaccum_merge_blocks(dst, size, blocks);
    }
    if (g.counts)
        for (int32_t t = 0; t < sp.T; ++t) opts->k_absorb += counts[static_cast<size_t>(t)];
    return xaccum_break();
}

// Threads write disjoint parts of the plan's one block, over the whole sample, so there are no
// private blocks and no merge.
int run_cols(const gdriver &g, syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan)
{
    const int32_t D = cols->n_dense, B = cols->n_blocks;
    xaccum_pairs pp;
    xaccum_split sp;
    int32_t T = 1;
    if (g.rows == rows_kind::cross) {
        sp = xaccum_split_rows(D > B ? D : B, par_thresholds.MIN_BRAW_FVAR, false);
        T = sp.T;
    } else {
        const bool levels = g.rows == rows_kind::levels;
        // Rows of a triangle grow in length, so they are divided through xaccum_split_pairs; the
        // cross block is a rectangle and takes equal chunks of its longer side.
        pp = xaccum_split_pairs(levels ? B : D, levels ? par_thresholds.MIN_BRAW_FVAR : par_thresholds.MIN_BRAW_VAR);
        T = pp.T;
    }
    if (T <= 1) return run_serial(g, ctx, opts, cols, plan);
    xaccum_prepare(ctx);
    xaccum_thread_blocks mem;
    std::vector<scratch> sc(static_cast<size_t>(T));
    std::vector<int64_t> counts(static_cast<size_t>(T), 0);
    for (int32_t t = 0; t < T; ++t) make_scratch(mem, g, cols, plan, &sc[static_cast<size_t>(t)]);
    if (mem.failed) return err_report(909);
    xaccum_threads th(T);
    xaccum_region(T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        xaccum_gargs k = serial_args(g, ctx, opts, cols, plan);
        k.thread = t;
        use_scratch(&k, sc[q]);
        k.groups = &counts[q];
        if (g.rows == rows_kind::cross) {
            const int32_t n = D > B ? D : B;
            const int64_t lo = static_cast<int64_t>(t) * sp.chunk, hi = lo + sp.chunk;
            const int32_t r0 = static_cast<int32_t>(lo < n ? lo : n), r1 = static_cast<int32_t>(hi < n ? hi : n);
            // Just the longer side is divided, and the other keeps the full range from
            // serial_args. With D = 10 and B = 3 the dense columns are split and each thread
            // handles all 3 blocks.
            if (B >= D) {
                k.b0 = r0;
                k.b1 = r1;
            } else {
                k.a0 = r0;
                k.a1 = r1;
            }
        } else {
            pp.ranges(t, g.rows == rows_kind::levels ? B : D, &k.a0, &k.a1, &k.b0, &k.b1);
        }
        th.code[q] = g.kernel(k);
    });
    if (int rc = th.settle(opts)) return rc;
    // Here each thread passes over the whole sample and counts the same groups, so one count is
    // the total: with 5 groups and 2 threads a sum would give 10.
    if (g.counts) opts->k_absorb = counts[0];
    return xaccum_break();
}

const gdriver dev_levels{xaccum_dev_levels, rows_kind::levels, false, false, false};
const gdriver dev_cross{xaccum_dev_cross, rows_kind::cross, false, false, false};
const gdriver dev_dense{xaccum_dev_dense, rows_kind::dense, false, false, false};
// Levels and dense kernels both count groups, but the parallel drivers set k_absorb afresh, so the
// later count replaces the earlier. Cross does not count, and the parallel drivers then leave
// k_absorb alone.
const gdriver within_levels{xaccum_within_levels, rows_kind::levels, true, true, true};
const gdriver within_levels_scores{xaccum_within_levels_scores, rows_kind::levels, true, true, true};
const gdriver within_cross{xaccum_within_cross, rows_kind::cross, false, true, false};
const gdriver within_dense{xaccum_within_dense, rows_kind::dense, true, true, false};

// The level block alone has a kernel of its own for scores; cross and dense use the same one on
// both paths.
const gdriver &levels_driver(const xaccum_opts *opts) { return opts->score_path ? within_levels_scores : within_levels; }

}  // namespace

// Each entry ties one row of the table to one split; products in xaccum_entries.cpp picks between
// the two by the number of columns.
int xaccum_dev_levels_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_obs(dev_levels, c, o, l, p); }
int xaccum_dev_levels_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_cols(dev_levels, c, o, l, p); }
int xaccum_dev_cross_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_obs(dev_cross, c, o, l, p); }
int xaccum_dev_cross_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_cols(dev_cross, c, o, l, p); }
int xaccum_dev_dense_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_obs(dev_dense, c, o, l, p); }
int xaccum_dev_dense_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_cols(dev_dense, c, o, l, p); }

int xaccum_within_levels_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p)
{
    return run_obs(levels_driver(o), c, o, l, p);
}
int xaccum_within_levels_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p)
{
    return run_cols(levels_driver(o), c, o, l, p);
}
int xaccum_within_cross_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_obs(within_cross, c, o, l, p); }
int xaccum_within_cross_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_cols(within_cross, c, o, l, p); }
int xaccum_within_dense_obs(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_obs(within_dense, c, o, l, p); }
int xaccum_within_dense_cols(syntax_ctx *c, xaccum_opts *o, fvcol_list *l, xaccum_plan *p) { return run_cols(within_dense, c, o, l, p); }
