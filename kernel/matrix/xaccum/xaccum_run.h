// The two drivers shared by the product kernels: the observation split
// (every thread its positions and a private copy of the block, the copies
// added into the plan's block in thread order) and the row split (every
// thread its rows of the shared block over all positions).
#pragma once
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "kernel/matrix/xaccum/xaccum_rows.h"

// What a driver hands its kernel: the full row ranges and the block.
struct xaccum_job {
    syntax_ctx *ctx;
    xaccum_opts *opts;
    fvcol_list *cols;
    xaccum_plan *plan;
    bool skip;
    double *block;           // the plan's block
    int64_t block_size;
    int64_t nvalues;         // value scratch per thread
    int64_t nidx;            // level-index scratch per thread (0: none)
    int32_t a1, b1;          // the serial call's rows: [0, a1) and [0, b1)
    double *sums = nullptr;  // compensated column sums taken with the block (nsums of them)
    int64_t nsums = 0;
};

inline xaccum_kargs xaccum_serial_args(const xaccum_job &j)
{
    xaccum_kargs k{};
    k.ctx = j.ctx;
    k.opts = j.opts;
    k.cols = j.cols;
    k.thread = 0;
    k.a0 = 0;
    k.a1 = j.a1;
    k.b0 = 0;
    k.b1 = j.b1;
    k.sample = j.plan->sample;
    k.first = 1;
    k.end = j.plan->n + 1;
    k.skip = j.skip;
    k.weights = j.plan->weights;
    k.level_idx = j.cols->block_work;
    k.block = j.block;
    k.values = j.plan->values;
    k.missing = &j.opts->missing_found;
    if (j.sums) {
        k.sums = j.sums;
        k.comps = j.plan->comps;
    }
    return k;
}

// The serial call; its code, or the Break flag.
template <class K>
int xaccum_run_serial(const xaccum_job &j, K kernel)
{
    xaccum_prepare(j.ctx);
    const int rc = kernel(xaccum_serial_args(j));
    if (rc) return rc;
    if (j.sums) xaccum_settle_comps(j.sums, j.plan->comps, j.nsums, true);
    return xaccum_break();
}

template <class K>
int xaccum_run_obs(const xaccum_job &j, K kernel)
{
    xaccum_prepare(j.ctx);
    const int64_t N = j.plan->n;
    const xaccum_split sp = xaccum_split_obs(N, par_thresholds.MIN_BRAW_OBS);
    if (sp.T <= 1) return xaccum_run_serial(j, kernel);
    // The copies are allocated here but cleared by their own threads, so
    // that the clearing of T blocks (large for many factor levels) runs in
    // parallel rather than before the region.
    xaccum_thread_blocks mem;
    mem.zeroed = false;
    std::vector<double *> blocks, values, sums, comps;
    std::vector<int32_t *> idx;
    for (int32_t t = 0; t < sp.T; ++t) {
        blocks.push_back(mem.doubles(j.block_size));
        values.push_back(mem.doubles(j.nvalues));
        idx.push_back(j.nidx > 0 ? mem.ints(j.nidx) : nullptr);
        sums.push_back(j.sums ? mem.doubles(j.nsums) : nullptr);
        comps.push_back(j.sums ? mem.doubles(j.nsums) : nullptr);
    }
    if (mem.failed) return err_report(909);
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        xaccum_zero_doubles(blocks[q], j.block_size);
        xaccum_zero_doubles(values[q], j.nvalues);
        if (idx[q]) xaccum_zero_ints(idx[q], j.nidx);
        if (sums[q]) xaccum_zero_doubles(sums[q], j.nsums);
        if (comps[q]) xaccum_zero_doubles(comps[q], j.nsums);
        xaccum_kargs k = xaccum_serial_args(j);
        k.thread = t;
        k.first = sp.first(t);
        k.end = sp.end(t, N);
        k.level_idx = idx[q];
        k.block = blocks[q];
        k.values = values[q];
        k.missing = &th.missing[q];
        k.sums = sums[q];
        k.comps = comps[q];
        th.code[q] = k.first < k.end ? kernel(k) : 0;
    });
    if (int rc = th.settle(j.opts)) return rc;
    xaccum_merge_blocks(j.block, j.block_size, blocks);
    if (j.sums) {
        xaccum_merge_sums(j.sums, j.plan->comps, j.nsums, sums, comps, true);
        xaccum_settle_comps(j.sums, j.plan->comps, j.nsums, true);
    }
    return xaccum_break();
}

// Row split: ranges(t, &k) sets thread t's rows; T threads.
template <class K, class R>
int xaccum_run_rows(const xaccum_job &j, int32_t T, K kernel, R ranges)
{
    xaccum_prepare(j.ctx);
    xaccum_thread_blocks mem;
    std::vector<double *> values;
    std::vector<int32_t *> idx;
    for (int32_t t = 0; t < T; ++t) {
        values.push_back(mem.doubles(j.nvalues));
        idx.push_back(j.nidx > 0 ? mem.ints(j.nidx) : nullptr);
    }
    if (mem.failed) return err_report(909);
    xaccum_threads th(T);
    xaccum_region(T, [&](int32_t t) {
        const auto q = static_cast<size_t>(t);
        xaccum_kargs k = xaccum_serial_args(j);
        k.thread = t;
        k.level_idx = idx[q];
        k.values = values[q];
        k.missing = &th.missing[q];
        ranges(t, &k);
        th.code[q] = kernel(k);
    });
    if (int rc = th.settle(j.opts)) return rc;
    return xaccum_break();
}

// body(d) for each observation of the kernel's range that is in the sample
// (d its weight) and whose values fetch(obs) reads without a missing one
// (fetch true on a missing value). A missing value passes the observation
// over in skip mode, else raises the missing flag and ends the walk. 0, or
// the Break code.
template <class Fetch, class Body>
int xaccum_each_used_obs(const xaccum_kargs &k, Fetch fetch, Body body)
{
    xaccum_poll poll(xaccum_obs_interval());
    for (int64_t p = k.first; p < k.end; ++p) {
        double d;
        int brk;
        if (!xaccum_obs_begin(k.thread, poll, k.weights, p, &d, &brk)) {
            if (brk) return brk;
            continue;
        }
        if (fetch(k.sample[p - 1])) {
            if (k.skip) continue;
            *k.missing = 1;
            return 0;
        }
        body(d);
    }
    return 0;
}

// The rectangle of D dense columns (their numbers dense) by B factor
// blocks (first, cont and levels as in the column list; L levels in all):
// row j of the block holds dense column j's products with every level, the
// rows k.a0..k.a1 and the blocks k.b0..k.b1 of this kernel's share.
int xaccum_dense_levels_rect(const xaccum_kargs &k, int32_t D, const int32_t *dense, int32_t B, const int32_t *first,
                             const int32_t *cont, const int32_t *levels, int64_t L);
