// What the parts of the cross-product engine share among themselves: the
// missing test, compensated addition, polling, the parallel region and
// per-thread bookkeeping, the observation row fetch, and the passes,
// drivers and kernels that the entries call.
//
// Positions p = 1..N address the plan's sample list (observation sample[p-1],
// weight weights[p-1]); a kernel call covers positions [first, end).
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/xaccum/xaccum.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

struct fv_fvar;

namespace xaccum_detail {
constexpr double MISS = 0x1p1023;
}

// At or above ".": the extended missing values count too.
inline bool xaccum_missing(double x) { return x >= xaccum_detail::MISS; }

// The Break flag, read by every thread (only the command thread writes it).
inline int xaccum_break() { return __atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED); }

// Polling of thread 0: a countdown of calls, handed to the window layer as
// one batch when it runs out (what `interval` calls of win_poll do).
struct xaccum_poll {
    int32_t interval;
    int32_t left;
    explicit xaccum_poll(int32_t iv) : interval(iv < 1 ? 1 : iv), left(iv < 1 ? 1 : iv) {}
    void tick()
    {
        if (--left > 0) return;
        left = interval;
        win_poll_n(interval, interval);
    }
    // n calls at once.
    void tick(int32_t n)
    {
        left -= n;
        if (left > 0) return;
        const int32_t calls = interval - left;
        left = interval;
        win_poll_n(interval, calls);
    }
};
// The start of a kernel's observation at position p: thread 0 polls and
// every thread stops at Break (*brk its code); an observation of weight 0
// is passed over. True to go on, the weight (1 without weights) in *w.
inline bool xaccum_obs_begin(int32_t thread, xaccum_poll &poll, const double *weights, int64_t p, double *w, int *brk)
{
    if (thread == 0) poll.tick();
    if ((*brk = xaccum_break()) != 0) return false;
    *w = weights ? weights[p - 1] : 1.0;
    return *w != 0;
}

// The observation and row intervals of the kernels (pollrate and ten times it).
inline int32_t xaccum_obs_interval() { return winpoll.pollrate[0] > 0 ? winpoll.pollrate[0] : 100; }
inline int32_t xaccum_row_interval() { return xaccum_obs_interval() * 10; }

// Runs body(t) for t = 0..T-1 in one parallel region of exactly T threads
// (thread 0 the command thread); with fewer threads granted, each runs
// the bodies of its numbers modulo the team size, so every t runs once.
template <class F>
void xaccum_region(int32_t T, F &&body)
{
#if KORVA_PARALLEL
    if (T > 1) {
        omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
        {
            const int32_t me = omp_get_thread_num(), team = omp_get_num_threads();
            for (int32_t t = me; t < T; t += team) body(t);
        }
        return;
    }
#endif
    for (int32_t t = 0; t < T; ++t) body(t);
}

// Per-thread codes and missing flags of a parallel pass.
struct xaccum_threads {
    std::vector<int32_t> code;
    std::vector<uint8_t> missing;
    explicit xaccum_threads(int32_t T) : code(static_cast<size_t>(T), 0), missing(static_cast<size_t>(T), 0) {}
    // The first non-zero code in thread order; the missing flags of the
    // threads before it (all of them when none failed) go into the options.
    int settle(xaccum_opts *opts) const;
};

// Zero-filled per-thread blocks of doubles (each 32 doubles longer than
// asked) or integers (64 longer), freed together. With zeroed false the
// blocks come uncleared, for their threads to clear with the two routines
// below before use.
struct xaccum_thread_blocks {
    std::vector<void *> blocks;
    ~xaccum_thread_blocks();
    double *doubles(int64_t n);
    int32_t *ints(int64_t n);
    void *block(size_t bytes);
    bool failed = false;
    bool zeroed = true;
};
// Clear the whole of a block of doubles(n) or ints(n), padding included.
void xaccum_zero_doubles(double *p, int64_t n);
void xaccum_zero_ints(int32_t *p, int64_t n);
// block[i] += src[t][i] for t = 0, 1, ... in thread order, every entry
// receiving its additions in that order whatever the split; large blocks
// are divided among threads by entries.
void xaccum_merge_blocks(double *block, int64_t n, const std::vector<double *> &src);

// ---- partitioning --------------------------------------------------------------------

// The observation split of N positions with the given minimum chunk: T and
// c, or T = 1 when the pass stays serial. Thread t takes positions
// [t*c + 1, min(N + 1, (t+1)*c + 1)).
struct xaccum_split {
    int32_t T = 1;
    int64_t chunk = 0;
    int64_t first(int32_t t) const { return static_cast<int64_t>(t) * chunk + 1; }
    int64_t end(int32_t t, int64_t N) const
    {
        const int64_t e = (static_cast<int64_t>(t) + 1) * chunk + 1;
        return e < N + 1 ? e : N + 1;
    }
};
xaccum_split xaccum_split_obs(int64_t N, int64_t min_chunk);
// A single-chunk split of n rows (par_partition32): thread t takes
// [t*c, min(n, (t+1)*c)).
xaccum_split xaccum_split_rows(int64_t n, int64_t min_chunk, bool wide);
// The pair partition of R rows of a triangle: thread t takes one chunk from
// the front and one from the back.
struct xaccum_pairs {
    int32_t T = 1;
    int32_t chunk = 0;
    void ranges(int32_t t, int32_t R, int32_t *a0, int32_t *a1, int32_t *b0, int32_t *b1) const;
};
xaccum_pairs xaccum_split_pairs(int32_t R, int64_t min_chunk);
// vxvarpar: the column count above which the kernels split by rows.
int32_t xaccum_mpvarpar();

// Runs fn(thread, first, end, &missing) over the N positions, split by
// observations with the given minimum chunk (serial unless may_split); the
// first non-zero code in thread order is the result and the missing flags
// of the threads before it go into opts.
template <class F>
int xaccum_over_positions(xaccum_opts *opts, int64_t N, int64_t min_chunk, bool may_split, F fn)
{
    const xaccum_split sp = may_split ? xaccum_split_obs(N, min_chunk) : xaccum_split{};
    if (sp.T <= 1) {
        uint8_t missing = 0;
        const int rc = fn(0, static_cast<int64_t>(1), N + 1, &missing);
        if (missing) opts->missing_found = 1;
        return rc;
    }
    xaccum_threads th(sp.T);
    xaccum_region(sp.T, [&](int32_t t) {
        th.code[static_cast<size_t>(t)] = fn(t, sp.first(t), sp.end(t, N), &th.missing[static_cast<size_t>(t)]);
    });
    return th.settle(opts);
}

// ---- observation row fetch ---------------------------------------------------------------

// How the kernels read a design column: through the column-value routine,
// or straight from a numeric cell of the record (a plain variable without
// an operator that reads its own value), and, at a factor block's first
// column, whether the block's level comes straight from the cell of a
// factor variable without an operator.
enum : uint8_t { XR_VALUE = 0, XR_CELL = 1 };
struct xaccum_colread {
    uint8_t kind = XR_VALUE;
    uint8_t factor = 0;           // the column starts a factor block read from its cell
    storage_type typ = 0;
    uint32_t off = 0;
    const fv_fvar *fvar = nullptr;
};
struct xaccum_reader_state {
    const syntax_ctx *ctx = nullptr;
    std::vector<xaccum_colread> cols;   // by design column (varlist position in plain mode)
};
extern xaccum_reader_state xaccum_reader;

// Sets up the table for the context's columns as they read now (the
// column-value routine and the keep-omitted flag); drivers call it before
// their regions.
void xaccum_prepare(const syntax_ctx *ctx);
// True when every one of the first n columns (columns[i], or i) is a
// double cell: the rows are then copied straight from the record.
bool xaccum_all_double(const int32_t *columns, int n, const xaccum_opts *opts);

// The values of the first n dense columns at obs (columns[i], or i when
// null); column 0 is the group number in column-0 mode 2. Each value is
// stored and then tested: the first missing one ends the fetch (true),
// the entries after it keep what they held.
bool xaccum_dense_row(const syntax_ctx *ctx, const xaccum_opts *opts, int64_t obs, int n, const int32_t *columns,
                      double *out);
// For each of the first n factor blocks the active level (or -1) and the
// value of that level column; true when a value read is missing.
bool fv_term_levels(const syntax_ctx *ctx, int64_t obs, bool keep_absent, int n, const int32_t *first,
                    const int32_t *cont, int32_t *level, double *value);

// The kernels' forms of the two fetches, reading through the prepared
// table (all_double: the rows' columns are double cells).
inline double xaccum_group_number(const xaccum_opts *opts, int64_t obs)
{
    const int64_t g = dsa_get_double_as_int(dsa_sys.cur, opts->marker_var, static_cast<uint64_t>(obs));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(g))) - 1);
}

inline bool xaccum_fetch_dense(const syntax_ctx *ctx, const xaccum_opts *opts, int64_t obs, int n,
                               const int32_t *columns, double *out, bool all_double)
{
    int i = 0;
    if (n <= 0) return false;
    if (opts->first_col_mode == 2) {
        out[0] = xaccum_group_number(opts, obs);
        i = 1;
    }
    const xaccum_colread *tab = xaccum_reader.cols.data();
    const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
    if (all_double) {
        for (; i < n; ++i) {
            double x;
            std::memcpy(&x, rec + tab[columns ? columns[i] : i].off, sizeof x);
            out[i] = x;
            if (xaccum_missing(x)) return true;
        }
        return false;
    }
    for (; i < n; ++i) {
        const int j = columns ? columns[i] : i;
        const xaccum_colread &c = tab[j];
        const double x = c.kind == XR_CELL ? dsa_cell_number(c.typ, rec + c.off) : xacc.value(ctx, j, obs);
        out[i] = x;
        if (xaccum_missing(x)) return true;
    }
    return false;
}

bool xaccum_fetch_levels(const syntax_ctx *ctx, int64_t obs, bool keep_absent, int n, const int32_t *first,
                         const int32_t *cont, int32_t *level, double *value);

// The dense row of the kernels' inner loops: when every column is a double
// cell (and column 0 is no group number) the values are copied from the
// record at offsets found once, and the row is missing when any of them is
// at or above "."; otherwise the fetch above. The kernels pass over or stop
// at a missing row whatever it holds, so both give them the same sums.
// How many observations ahead the dense kernels ask for a record.
constexpr int64_t XACCUM_AHEAD = 16;

struct xaccum_dense_reader {
    const syntax_ctx *ctx;
    const xaccum_opts *opts;
    const int32_t *columns;
    int n;
    bool fast = false;
    std::vector<uint32_t> off;
    uint32_t lo = 0, hi = 0;   // the first and last byte of the row in a record
    xaccum_dense_reader(const syntax_ctx *c, const xaccum_opts *o, const int32_t *cols, int count)
        : ctx(c), opts(o), columns(cols), n(count)
    {
        fast = n > 0 && opts->first_col_mode != 2 && xaccum_all_double(columns, n, opts);
        if (!fast) return;
        off.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) off[static_cast<size_t>(i)] = xaccum_reader.cols[static_cast<size_t>(columns ? columns[i] : i)].off;
        lo = *std::min_element(off.begin(), off.end());
        hi = *std::max_element(off.begin(), off.end()) + 7;
    }
    // Asks for the record of a later observation ahead of its use.
    void prefetch(int64_t obs) const
    {
        if (!fast) return;
        const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
        __builtin_prefetch(rec + lo);
        if (hi - lo >= 64) __builtin_prefetch(rec + hi);
    }
    bool operator()(int64_t obs, double *out) const
    {
        if (!fast) return xaccum_fetch_dense(ctx, opts, obs, n, columns, out, false);
        const char *rec = dsa_record(dsa_sys.cur, static_cast<uint64_t>(obs));
        const uint32_t *o = off.data();
        bool bad = false;
        for (int i = 0; i < n; ++i) {
            double x;
            std::memcpy(&x, rec + o[i], sizeof x);
            out[i] = x;
            bad |= x >= xaccum_detail::MISS;
        }
        return bad;
    }
};

// ---- sample lists and weights -------------------------------------------------------------

int xaccum_obs_from_index(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_obs_from_marker(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
// The same scan, which also makes the weights the squared scores of
// score_var at the listed observations (what xaccum_weights_sq makes from
// weights of 1), read from the records the scan visits anyway; a missing
// score sets the options' missing flag.
int xaccum_obs_and_scores_sq(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan, int score_var);
int xaccum_obs_reload(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_obs_ml(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weights_exp(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weights_var(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weights_sq(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weights_times_y(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weights_times_exp(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_weight_total(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan);
int xaccum_normalize_weights(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan, double mean);

// ---- column sums -----------------------------------------------------------------------

int xaccum_colsums(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip_missing,
                   bool compensated);
// The level part, the dense part or both of xaccum_colsums.
int xaccum_colsums_part(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan, bool skip_missing,
                        bool compensated, bool levels, bool dense);
// The per-thread sums s[t] (with their compensations c[t]) added into S and
// C in thread order, the error of each addition kept in C when compensated;
// then, when compensated, every sum receives its compensation.
void xaccum_merge_sums(double *S, double *C, int64_t n, const std::vector<double *> &s, const std::vector<double *> &c,
                       bool compensated);
void xaccum_settle_comps(double *S, const double *C, int64_t n, bool compensated);
int xaccum_colsums_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                              bool skip_missing, bool compensated);
int xaccum_colsums_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                               bool skip_missing, bool compensated);
int xaccum_colsums_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                             bool skip_missing, bool compensated);
int xaccum_colsums_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *list, xaccum_plan *plan,
                              bool skip_missing, bool compensated);
int xaccum_colsums_levels_kernel(const syntax_ctx *ctx, const fvcol_list *list, bool compensated, int32_t thread,
                                 int32_t first_block, int32_t end_block, const int64_t *sample, int64_t start,
                                 int64_t end, bool skip_missing, const double *weights, int32_t *level_idx,
                                 double *sums, double *values, double *comps, uint8_t *missing);
int xaccum_colsums_dense_kernel(const syntax_ctx *ctx, const xaccum_opts *opts, const fvcol_list *list,
                                bool compensated, int32_t thread, int32_t first_col, int32_t end_col,
                                const int64_t *sample, int64_t start, int64_t end, bool skip_missing,
                                const double *weights, double *sums, double *values, double *comps,
                                uint8_t *missing);

// ---- X'DX (one block) and X1'DX2 (two blocks) ----------------------------------------------

// Arguments shared by the product kernels of one call.
struct xaccum_kargs {
    const syntax_ctx *ctx;
    const xaccum_opts *opts;
    const fvcol_list *cols;
    int32_t thread;
    int32_t a0, a1, b0, b1;
    const int64_t *sample;
    int64_t first, end;
    bool skip;
    const double *weights;
    int32_t *level_idx;
    double *block;
    double *values;
    uint8_t *missing;
    double *sums = nullptr;      // the dense kernel also takes the compensated column sums here
    double *comps = nullptr;
};
int xaccum_xdx(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
// The same without the dense block when dense is false.
int xaccum_xdx_part(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip, bool dense);
int xaccum_xdx_levels(const xaccum_kargs &k);
int xaccum_xdx_cross(const xaccum_kargs &k);
int xaccum_xdx_dense(const xaccum_kargs &k);
int xaccum_xdx_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xdx_cross_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xdx_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xdx_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xdx_cross_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xdx_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
// The compensated dense column sums of the general worker and the dense
// block of its plain products in one pass, when the two passes would split
// the observations alike (so the sums are exactly those of the two): true
// when it applies.
bool xaccum_xdx_dense_sums_apply(const syntax_ctx *ctx, const fvcol_list *cols, const xaccum_plan *plan);
int xaccum_xdx_dense_sums(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan);
// The three blocks into the lower triangle of a square result (design
// column numbers as row and column numbers), or shifted by one with the
// matsize stride for the general worker.
void xaccum_scatter_xx(const fvcol_list *cols, const xaccum_plan *plan, double *result, int64_t stride);
void xaccum_scatter_worker(const fvcol_list *cols, const xaccum_plan *plan, double *result);

int xaccum_xy(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xy_dense(const xaccum_kargs &k);
int xaccum_xy_levels(const xaccum_kargs &k);
int xaccum_xy_cross(const xaccum_kargs &k, int side);
int xaccum_xy_dense_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xy_levels_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xy_dense_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xy_levels_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip);
int xaccum_xy_cross_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip,
                        int side);
int xaccum_xy_cross_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, bool skip,
                         int side);
void xaccum_scatter_xy(const fvcol_list *cols, const xaccum_plan *plan, double *result, int64_t offset,
                       int64_t stride);

// ---- centred, within-group and score-path kernels ---------------------------------------

// Arguments of the centred and within-group kernels: the rows [a0, a1)
// then [b0, b1) over positions [first, end), with the block-specific
// arrays of each kernel.
struct xaccum_gargs {
    const syntax_ctx *ctx;
    const xaccum_opts *opts;
    const fvcol_list *cols;
    int32_t thread;
    int32_t a0, a1, b0, b1;
    const int64_t *sample;
    int64_t n;                   // positions of the sample list
    int64_t first, end;
    const double *weights1;      // first-pass weights (within-group kernels)
    const double *weights;       // the weights (second pass)
    int32_t *level_idx;
    double *block;
    double *values;
    double *comps;
    double *dense_means;         // means: the plan's sums turned into means (or a thread's group means)
    double *level_means;
    const double *saved_dense;   // grand means of the score path
    const double *saved_level;
    int64_t *groups;             // group count
};
void xaccum_sums_to_means(const fvcol_list *cols, const xaccum_opts *opts, xaccum_plan *plan);
int xaccum_dev_levels(const xaccum_gargs &k);
int xaccum_level_center(const fvcol_list *cols, double x, double *block, const double *comps,
                        const double *level_means, int32_t first_block, int32_t end_block);
int xaccum_dev_cross(const xaccum_gargs &k);
int xaccum_dev_dense(const xaccum_gargs &k);
int xaccum_within_levels(const xaccum_gargs &k);
int xaccum_within_levels_scores(const xaccum_gargs &k);
int xaccum_within_cross(const xaccum_gargs &k);
int xaccum_within_dense(const xaccum_gargs &k);

// The drivers, each (ctx, opts, cols, plan): observation split or row split.
int xaccum_dev_levels_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_dev_levels_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_dev_cross_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_dev_cross_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_dev_dense_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_dev_dense_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_levels_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_levels_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_cross_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_cross_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_dense_obs(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);
int xaccum_within_dense_cols(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *);

// ---- minimum and maximum ----------------------------------------------------------------

int xaccum_level_ranges(const syntax_ctx *ctx, const fvcol_list *cols, float *minima, float *maxima);
int xaccum_dense_ranges(const syntax_ctx *ctx, const xaccum_opts *opts, const fvcol_list *cols, int32_t thread,
                        int32_t a, int32_t b, const int64_t *sample, int64_t first, int64_t end, float *minima,
                        float *maxima, double *values);
int xaccum_dense_ranges_obs(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan, float *minima,
                            float *maxima);
int xaccum_dense_ranges_cols(syntax_ctx *ctx, xaccum_opts *opts, fvcol_list *cols, xaccum_plan *plan,
                             float *minima, float *maxima);

// ---- shared by the entries ------------------------------------------------------------------

// Code 459 with "missing values found in sample" below the standard message.
int xaccum_missing_report();
// The number of columns of the context (design columns, or varlist entries).
int xaccum_ncols(const syntax_ctx *ctx);
