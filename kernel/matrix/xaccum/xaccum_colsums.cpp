// Weighted column sums X'w of the design columns over the sample: the
// constant's row of a cross-product matrix, the whole result of the
// vector sums, and the first pass of the centred and within-group kernels.
// Factor levels and dense columns have their own kernels; each runs split
// by observations (per-thread sums added in thread order) or, for more
// columns than vxvarpar, split by columns (each sum taken by one thread
// over the whole sample, so the serial result exactly). Sums may carry a
// compensation term.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

namespace {

// The level offset o_b of every block of the list.
std::vector<int64_t> level_offsets(const fvcol_list *list)
{
    // Running totals of block_levels with one extra entry at the end, so block b owns entries o[b]
    // up to o[b + 1] and the last entry is the total. Blocks of 3 and 2 levels give 0, 3, 5.
    std::vector<int64_t> o(static_cast<size_t>(list->n_blocks) + 1, 0);
    for (int b = 0; b < list->n_blocks; ++b) o[static_cast<size_t>(b) + 1] = o[static_cast<size_t>(b)] + list->block_levels[b];
    return o;
}

// While a driver runs, omitted columns give their values.
struct keep_omitted_scope {
    syntax_ctx *ctx;
    uint8_t ctx_flag, fv_flag = 0;
    explicit keep_omitted_scope(syntax_ctx *c) : ctx(c), ctx_flag(c->keep_omitted)
    {
        ctx->keep_omitted = 1;
        if (ctx->fvlist) {
            fv_flag = ctx->fvlist->ignore_omitted;
            ctx->fvlist->ignore_omitted = 1;
        }
        // xaccum_prepare follows the change of both flags, and again follows their restoration in
        // the destructor; moved ahead of them it would run under the old settings.
        xaccum_prepare(ctx);
    }
    // Runs on early error returns too, so a failed sum does not leave omitted columns switched on
    // for the caller.
    ~keep_omitted_scope()
    {
        ctx->keep_omitted = ctx_flag;
        if (ctx->fvlist) ctx->fvlist->ignore_omitted = fv_flag;
        xaccum_prepare(ctx);
    }
};

}  // namespace

// Joins the private sums of by_obs. Adding in thread order makes the result repeatable for a given
// split, and what each addition loses goes to C beside the threads' own compensations. For three
// sums 1e16, 1 and 1, S stays at 1e16 while C reaches 2, and xaccum_settle_comps then gives 1e16 +
// 2. S and C are overwritten; s and c must have equal length.
void xaccum_merge_sums(double *S, double *C, int64_t n, const std::vector<double *> &s, const std::vector<double *> &c,
                       bool compensated)
{
    for (int64_t i = 0; i < n; ++i) S[i] = C[i] = 0;
    for (size_t t = 0; t < s.size(); ++t)
        for (int64_t i = 0; i < n; ++i) {
            const double old = S[i], x = s[t][i], sum = old + x;
            C[i] = c[t][i] + C[i];
            if (compensated) C[i] += neumaier_error(old, x, sum);
            S[i] = sum;
        }
}

// C is added back once, after the last addition to S. It is not cleared here, so a second call
// with the same C would count the errors twice.
void xaccum_settle_comps(double *S, const double *C, int64_t n, bool compensated)
{
    if (!compensated) return;
    for (int64_t i = 0; i < n; ++i) S[i] += C[i];
}

// Adds the observations at positions start up to end - 1 (counted from 1) into the levels of
// blocks first_block up to end_block - 1. sums is added to as it stands, so it must hold zeros or
// a start value on entry. A nonzero return is the break code; a missing value returns 0 with
// *missing set and the sums left partial, so callers must test both.
int xaccum_colsums_levels_kernel(const syntax_ctx *ctx, const fvcol_list *list, bool compensated, int32_t thread,
                                 int32_t first_block, int32_t end_block, const int64_t *sample, int64_t start,
                                 int64_t end, bool skip_missing, const double *weights, int32_t *level_idx,
                                 double *sums, double *values, double *comps, uint8_t *missing)
{
    const std::vector<int64_t> o = level_offsets(list);
    // The whole vector is cleared, whatever blocks this call sums, so comps needs n_levels
    // elements and two threads cannot share one.
    for (int64_t i = 0; i < list->n_levels; ++i) comps[i] = 0;
    xaccum_poll poll(xaccum_obs_interval());
    for (int64_t p = start; p < end; ++p) {
        const int64_t obs = sample[p - 1];
        double w;
        int brk;
        // False has two meanings: a nonzero brk stops the kernel with that code, a zero brk passes
        // over this position alone.
        if (!xaccum_obs_begin(thread, poll, weights, p, &w, &brk)) {
            if (brk) return brk;
            continue;
        }
        // Every block is fetched, also by a thread that sums only some of
        // them, so that an observation is skipped or reported alike
        // whatever the split.
        if (xaccum_fetch_levels(ctx, obs, false, list->n_blocks, list->block_first, list->block_cont, level_idx,
                                values)) {
            if (skip_missing) continue;
            *missing = 1;
            return 0;
        }
        for (int32_t b = first_block; b < end_block; ++b) {
            const int32_t h = level_idx[b];
            // A negative index gives the block nothing to add for this observation; the other
            // blocks still count.
            if (h < 0) continue;
            const double x = weights ? values[b] * w : values[b];
            const int64_t r = o[static_cast<size_t>(b)] + h;
            if (compensated) neumaier_add(sums[r], comps[r], x);
            else sums[r] += x;
        }
    }
    return 0;
}

// The dense twin of the level kernel, under the same contract for positions, sums and return
// values. Columns first_col up to end_col - 1 are summed, but comps and values must have room for
// every dense column.
int xaccum_colsums_dense_kernel(const syntax_ctx *ctx, const xaccum_opts *opts, const fvcol_list *list,
                                bool compensated, int32_t thread, int32_t first_col, int32_t end_col,
                                const int64_t *sample, int64_t start, int64_t end, bool skip_missing,
                                const double *weights, double *sums, double *values, double *comps,
                                uint8_t *missing)
{
    for (int64_t i = 0; i < list->n_dense; ++i) comps[i] = 0;
    const int32_t D = list->n_dense;
    // Built over all D columns, not the thread's share: a missing value in a column that another
    // thread sums must also skip or stop this one, or the threads would sum different samples.
    const xaccum_dense_reader rd_fast(ctx, opts, list->dense, D);
    xaccum_poll poll(xaccum_obs_interval());
    for (int64_t p = start; p < end; ++p) {
        const int64_t obs = sample[p - 1];
        double w;
        int brk;
        if (!xaccum_obs_begin(thread, poll, weights, p, &w, &brk)) {
            if (brk) return brk;
            continue;
        }
        if (rd_fast(obs, values)) {
            if (skip_missing) continue;
            *missing = 1;
            return 0;
        }
        if (compensated) {
            for (int32_t j = first_col; j < end_col; ++j) {
                double x = values[j];
                if (x == 0) continue;
                if (weights) x *= w;
                neumaier_add(sums[j], comps[j], x);
            }
        } else {
            for (int32_t j = first_col; j < end_col; ++j) {
                double x = values[j];
                if (x == 0) continue;
                if (weights) x *= w;
                sums[j] += x;
            }
        }
    }
    return 0;
}

// ---- drivers -------------------------------------------------------------------------------

namespace {

// What the four drivers share: which kernel (factor levels or dense
// columns), the units a column split divides (blocks or dense columns),
// and the sums they fill.
struct sums_job {
    syntax_ctx *ctx;
    xaccum_opts *opts;
    fvcol_list *list;
    xaccum_plan *plan;
    bool skip, compensated, levels;
    int64_t entries() const { return levels ? list->n_levels : list->n_dense; }
    int32_t units() const { return levels ? list->n_blocks : list->n_dense; }
    double *sums() const { return levels ? plan->level_sums : plan->dense_sums; }
    // The sum entries of units [u0, u1).
    void entries_of(int32_t u0, int32_t u1, int64_t *e0, int64_t *e1) const
    {
        // A dense column owns one entry, so units and entries coincide. For levels the offsets
        // translate: blocks of 3 and 2 levels put unit range [1, 2) at entries [3, 5).
        if (!levels) {
            *e0 = u0;
            *e1 = u1;
            return;
        }
        const std::vector<int64_t> o = level_offsets(list);
        *e0 = o[static_cast<size_t>(u0)];
        *e1 = o[static_cast<size_t>(u1)];
    }
    int kernel(int32_t t, int32_t u0, int32_t u1, int64_t first, int64_t end, int32_t *idx, double *sums,
               double *values, double *comps, uint8_t *missing) const
    {
        if (levels)
            return xaccum_colsums_levels_kernel(ctx, list, compensated, t, u0, u1, plan->sample, first, end, skip,
                                                plan->weights, idx, sums, values, comps, missing);
        return xaccum_colsums_dense_kernel(ctx, opts, list, compensated, t, u0, u1, plan->sample, first, end, skip,
                                           plan->weights, sums, values, comps, missing);
    }
    // One call over all units and positions 1 to n, run on the plan's own scratch. It adds
    // straight into the plan's sums without clearing them, unlike the merge in by_obs, which
    // overwrites; the two agree when the sums are zero on entry.
    int serial() const
    {
        const int rc = kernel(0, 0, units(), 1, plan->n + 1, list->block_work, sums(), plan->values, plan->comps,
                              &opts->missing_found);
        if (rc) return rc;
        xaccum_settle_comps(sums(), plan->comps, entries(), compensated);
        return 0;
    }
};

// Splits the sample: each thread sums all units over its own positions into private arrays, joined
// afterwards. The grouping of the additions affects rounding, so the last digits may differ from
// the serial result.
int by_obs(const sums_job &j)
{
    const int64_t N = j.plan->n, n = j.entries();
    const xaccum_split sp = xaccum_split_obs(N, par_thresholds.MIN_ML);
    if (sp.T <= 1) return j.serial();
    xaccum_thread_blocks mem;
    std::vector<int32_t *> idx;
    std::vector<double *> val, sum, comp;
    for (int32_t t = 0; t < sp.T; ++t) {
        idx.push_back(mem.ints(j.list->n_blocks));
        val.push_back(mem.doubles(j.units()));
        sum.push_back(mem.doubles(n));
        comp.push_back(mem.doubles(n));
    }
    if (mem.failed) return err_report(909);
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto k = static_cast<size_t>(t);
        th.code[k] = j.kernel(t, 0, j.units(), sp.first(t), sp.end(t, N), idx[k], sum[k], val[k], comp[k],
                              &th.missing[k]);
    });
    // On an error code the merge is skipped, and the plan's sums keep what they held before.
    if (int rc = th.settle(j.opts)) return rc;
    xaccum_merge_sums(j.sums(), j.plan->comps, n, sum, comp, j.compensated);
    xaccum_settle_comps(j.sums(), j.plan->comps, n, j.compensated);
    return 0;
}

// Splits the units: each thread reads the whole sample but writes its own entries of the plan's
// shared sums, so no merge is needed and each entry sees its additions in the serial order.
int by_cols(const sums_job &j)
{
    const int32_t U = j.units();
    const xaccum_split sp = xaccum_split_rows(U, j.levels ? par_thresholds.MIN_BRAW_FVAR : par_thresholds.MIN_BRAW_VAR,
                                              false);
    if (sp.T <= 1) return j.serial();
    xaccum_thread_blocks mem;
    std::vector<int32_t *> idx;
    std::vector<double *> val, comp;
    for (int32_t t = 0; t < sp.T; ++t) {
        idx.push_back(mem.ints(j.list->n_blocks));
        val.push_back(mem.doubles(U));
        // Private although the sums are shared, because the kernel clears its whole comps vector
        // on entry and would wipe the other threads' compensations.
        comp.push_back(mem.doubles(j.entries()));
    }
    if (mem.failed) return err_report(909);
    auto units_of = [&](int32_t t, int32_t *u0, int32_t *u1) {
        // With 10 units and a chunk of 4 the ranges are [0, 4), [4, 8), [8, 10), and a fourth
        // thread would get the empty [10, 10). The product is taken in 64 bits and then cut to U.
        const int64_t lo = static_cast<int64_t>(t) * sp.chunk, hi = lo + sp.chunk;
        *u0 = static_cast<int32_t>(lo < U ? lo : U);
        *u1 = static_cast<int32_t>(hi < U ? hi : U);
    };
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto k = static_cast<size_t>(t);
        int32_t u0, u1;
        units_of(t, &u0, &u1);
        if (u0 < u1)
            th.code[k] = j.kernel(t, u0, u1, 1, j.plan->n + 1, idx[k], j.sums(), val[k], comp[k], &th.missing[k]);
    });
    if (int rc = th.settle(j.opts)) return rc;
    // Each thread's compensations of its own columns.
    for (int32_t t = 0; t < sp.T; ++t) {
        int32_t u0, u1;
        int64_t e0, e1;
        units_of(t, &u0, &u1);
        j.entries_of(u0, u1, &e0, &e1);
        for (int64_t e = e0; e < e1; ++e) j.plan->comps[e] = comp[static_cast<size_t>(t)][e];
    }
    xaccum_settle_comps(j.sums(), j.plan->comps, j.entries(), j.compensated);
    return 0;
}

}  // namespace

int xaccum_colsums_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                              bool skip_missing, bool compensated)
{
    // The braces fill sums_job by position: the last value picks the kernel, true for factor
    // levels and false for dense columns.
    return by_obs({ctx, opts, list, plan, skip_missing, compensated, true});
}

int xaccum_colsums_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                               bool skip_missing, bool compensated)
{
    return by_cols({ctx, opts, list, plan, skip_missing, compensated, true});
}

int xaccum_colsums_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                             bool skip_missing, bool compensated)
{
    return by_obs({ctx, opts, list, plan, skip_missing, compensated, false});
}

int xaccum_colsums_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                              bool skip_missing, bool compensated)
{
    return by_cols({ctx, opts, list, plan, skip_missing, compensated, false});
}

int xaccum_colsums_part(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip_missing,
                        bool compensated, bool levels, bool dense)
{
    // More columns than M take the column split. For levels the test counts levels, while by_cols
    // divides whole blocks, so a single block with many levels is still one unit.
    const int32_t M = xaccum_mpvarpar();
    if (levels && list->n_blocks > 0) {
        keep_omitted_scope keep(ctx);
        const int rc = list->n_levels > M ? xaccum_colsums_levels_cols(ctx, opts, list, plan, skip_missing, compensated)
                                          : xaccum_colsums_levels_obs(ctx, opts, list, plan, skip_missing, compensated);
        if (rc) return rc;
    }
    if (dense && list->n_dense > 0) {
        keep_omitted_scope keep(ctx);
        const int rc = list->n_dense > M ? xaccum_colsums_dense_cols(ctx, opts, list, plan, skip_missing, compensated)
                                         : xaccum_colsums_dense_obs(ctx, opts, list, plan, skip_missing, compensated);
        if (rc) return rc;
    }
    // Zero here does not mean complete sums: a missing value is told through opts->missing_found,
    // which the caller has to test.
    return xaccum_break();
}

int xaccum_colsums(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip_missing,
                   bool compensated)
{
    return xaccum_colsums_part(ctx, opts, list, plan, skip_missing, compensated, true, true);
}
