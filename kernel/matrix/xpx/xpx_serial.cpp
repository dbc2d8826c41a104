// The serial cross-product kernel, the observation readers and the steps
// the kernels share; see xpx_kernels.h.
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

// Its getter is what the fetches and the kernels pass to xpx_reader::open, where a null one is
// replaced by syn_value.
xpx_state xpx;

namespace {

constexpr double MISS = 0x1p1023;

// One poll per observation and one per column inside it, as n observations
// of k columns make them.
bool poll_obs(int32_t n_obs, int k)
{
    win_poll_n(winpoll.pollrate[0], n_obs);
    // The pass that only totals weights gives k = 0 and so makes no column polls. With runs of 256
    // the product fits 32 bits while k stays below 8388608.
    if (k > 0) win_poll_n(winpoll.pollrate[1], n_obs * k);
    return interp.break_flag != 0;
}

// Observations are handled in runs; Break is looked at after each run.
constexpr int64_t RUN = 256;

// f(record, obs) for every sample observation of first..last in order,
// with the polls of those observations and k columns each; 1 after Break.
template <typename F>
int for_sample(const xpx_reader &rd, int64_t first, int64_t last, int k, F f)
{
    // For first = 1 and last = 600 the runs are 1..256, 257..512 and 513..600. An empty range
    // makes no call and no poll, and returns 0.
    for (int64_t lo = first; lo <= last; lo += RUN) {
        const int64_t hi = lo + RUN - 1 < last ? lo + RUN - 1 : last;
        rd.for_records(lo, hi, [&](const char *rec, int64_t obs) {
            if (rd.in_sample(rec)) f(rec, obs);
        });
        // The polls count the whole run, observations outside the sample included. After a Break
        // the rest of its run is still handled, so a caller that gets 1 holds partial sums and
        // must give them up.
        if (poll_obs(static_cast<int32_t>(hi - lo + 1), k)) return 1;
    }
    return 0;
}

}  // namespace

// ---- readers ---------------------------------------------------------------------

void xpx_reader::open(const syntax_ctx *c, xpx_getter g, int ncols, int fcm)
{
    ctx = c;
    // Offsets and types are copied from the store that is current now, so a reader has to be
    // opened again once the layout or the current store changes.
    store = dsa_sys.cur;
    getter = g ? g : syn_value;
    k = ncols;
    first_col_mode = fcm;
    weighted = c->has_weight != 0;
    marker_var = touse.touse_outcome_var;
    weight_var = touse.touse_weight_var;
    const int K = static_cast<int>(store->K);
    marker_off = marker_var >= 1 && marker_var <= K ? store->off[marker_var - 1] : 0;
    if (weight_var >= 1 && weight_var <= K) {
        weight_off = store->off[weight_var - 1];
        weight_type = store->typ[weight_var - 1];
    }
    off.assign(static_cast<size_t>(ncols), 0);
    type.assign(static_cast<size_t>(ncols), ST_DOUBLE);
    direct.assign(static_cast<size_t>(ncols), 0);
    all_double = true;
    const bool plain = !(c->virtual_columns && c->fvlist);
    for (int j = 0; j < ncols; ++j) {
        // In mode 2 the first column is never read directly. It keeps the default offset 0 and
        // does not count against all_double, which is why the adjacency check below starts its
        // comparisons at column 2.
        if (fcm == 2 && j == 0) continue;
        const int v = j < c->var_count ? c->varlist[j] : 0;
        // A column may be read straight from the record only if the getter would return the plain
        // variable: design columns never qualify, and under syn_value_ts a reference with an
        // operator does not either.
        const bool reads_var = plain && v >= 1 && v <= K &&
                               (getter == syn_value || (getter == syn_value_ts && !c->var_refs[j].op));
        if (reads_var) {
            direct[static_cast<size_t>(j)] = 1;
            off[static_cast<size_t>(j)] = store->off[v - 1];
            type[static_cast<size_t>(j)] = store->typ[v - 1];
        }
        // The test of reads_var comes first because v may be 0 or out of range, and typ[v - 1]
        // would then be read outside the array.
        if (!reads_var || store->typ[v - 1] != ST_DOUBLE) all_double = false;
    }
    // Double columns at offsets 8, 16, 24 are adjacent; at 8, 24 they are not, nor are they when
    // the list names them in another order than the record holds them.
    adjacent = all_double;
    for (int j = fcm == 2 ? 2 : 1; adjacent && j < ncols; ++j)
        if (off[static_cast<size_t>(j)] != off[static_cast<size_t>(j - 1)] + sizeof(double)) adjacent = false;
}

namespace {

bool fetch(const syntax_ctx *ctx, int64_t obs, double *x, int fcm, int from, int to, bool with_weight)
{
    // Each call opens a reader of its own, with its per-column vectors, so this suits single
    // observations; loops over many should keep one reader open. Outside the sample x is left
    // untouched.
    xpx_reader r;
    r.open(ctx, xpx.getter, xpx_column_count(ctx), fcm);
    const char *rec = r.record(obs);
    if (!r.in_sample(rec)) return false;
    r.columns(rec, obs, x, from, to);
    if (with_weight && r.weighted) x[0] = r.weight(rec);
    return true;
}

}  // namespace

// x needs k + 1 entries: columns go to 1..k, and entry 0 gets the weight only when there are
// weights; otherwise it keeps what the caller had there.
bool xpx_fetch_obs(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode)
{
    return fetch(ctx, obs, x, first_col_mode, 1, xpx_column_count(ctx) + 1, true);
}

bool xpx_fetch_cols(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode)
{
    return fetch(ctx, obs, x, first_col_mode, 1, xpx_column_count(ctx) + 1, false);
}

// The range is half open: from = 2, to = 5 fills x[2], x[3] and x[4].
bool xpx_fetch_range(const syntax_ctx *ctx, int64_t obs, double *x, int first_col_mode, int from, int to)
{
    return fetch(ctx, obs, x, first_col_mode, from, to, false);
}

// ---- shared steps ------------------------------------------------------------------

int xpx_column_count(const syntax_ctx *ctx)
{
    if (ctx->virtual_columns && ctx->fvlist) return ctx->fvlist->n_ivars;
    return ctx->var_count;
}

bool xpx_list_has_operators(const syntax_ctx *ctx)
{
    if (ctx->fvlist && (fvlist_has_fv_features(ctx->fvlist) || ctx->fvlist->has_tsop)) return true;
    return ctx->tsop_count > 0;
}

bool xpx_uses_list_totals(const syntax_ctx *ctx)
{
    return ctx->virtual_columns && ctx->fvlist && xpx_list_has_operators(ctx);
}

// Only the lower triangle is cleared. The extremes start at opposite ends, so that the first
// ordinary value replaces both.
int xpx_init_result(double *out, int64_t stride, int k, float *mins, float *maxs)
{
    for (int r = 0; r <= k; ++r) {
        double *row = out + r * stride;
        for (int c = 0; c <= r; ++c) row[c] = 0.0;
        mins[r] = XPX_FLOAT_MISSING;
        maxs[r] = -XPX_FLOAT_MISSING;
        if (interp_poll_break()) return 1;
    }
    return 0;
}

// Column 0 is copied into row 0 too. After a run with deviations this replaces the means kept in
// out[1..k] by the column totals, so it must come after the last use of the means.
int xpx_mirror(double *out, int64_t stride, int k)
{
    for (int r = 0; r <= k; ++r) {
        for (int c = 0; c < r; ++c) out[c * stride + r] = out[r * stride + c];
        if (interp_poll_break(winpoll.pollrate[1])) return 1;
    }
    return 0;
}

void xpx_note_sum_w(double W, bool quiet_sumw)
{
    if (quiet_sumw) return;
    print_sum_of_wgt(W);
    // A sum_w that is already stored is kept, though the line is still printed.
    if (ret_lookup("sum_w") == RESULT_NONE) ret_set_scalar("sum_w", W, RESULT_VISIBLE);
}

// ---- tiles of raw cross products ------------------------------------------------------

int xpx_tile_sums::start(int columns)
{
    k = columns;
    nq = 0;
    const size_t w = static_cast<size_t>(k) + 1;
    try {
        x.assign(static_cast<size_t>(XACCUM_TILE) * w, 0.0);
        f.assign(static_cast<size_t>(XACCUM_TILE) * w, 0.0);
        // Row i of the packed triangle has i + 1 entries and starts at i(i + 1)/2. For k = 3 that
        // makes 10 entries, with row 3 starting at 6.
        packed.assign(w * (w + 1) / 2, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // The leading 1 of each slot is set once here; the kernels fill entries 1..k only, so it
    // survives from tile to tile.
    for (int q = 0; q < XACCUM_TILE; ++q) x[static_cast<size_t>(q) * w] = 1.0;
    return 0;
}

void xpx_tile_sums::flush()
{
    if (nq == 0) return;
    const size_t w = static_cast<size_t>(k) + 1;
    // Any weight other than 1 in the tile sends all of it down the general path.
    bool unit = true;
    for (int q = 0; q < nq; ++q) unit &= h[q] == 1.0;
    // With every weight 1 the multipliers h x_i are the columns themselves
    // (a finite value times 1 is the value); the tile engine checks that
    // every value is finite.
    if (unit && xaccum_tile_self(packed.data(), k, x.data(), static_cast<int64_t>(w), nq, f.data())) {
        // The tile is already in the sums here. When the engine returns false the code below adds
        // the whole tile itself, which is right only if the engine has left packed unchanged.
        nq = 0;
        return;
    }
    // The multipliers, and whether every value and weight is finite: the
    // exponent bits of a value that is not are all ones.
    uint64_t all_ones = 0;
    for (int q = 0; q < nq; ++q) {
        const double *v = x.data() + static_cast<size_t>(q) * w;
        // An exponent field of 0x7ff plus 1 is 0x800, which shifts to 1; the largest finite one,
        // 0x7fe, gives 0x7ff and shifts to 0. Collecting the bit with an or keeps the loop free of
        // branches.
        all_ones |= ((std::bit_cast<uint64_t>(h[q]) >> 52 & 0x7ff) + 1) >> 11;
        for (size_t i = 1; i < w; ++i) {
            all_ones |= ((std::bit_cast<uint64_t>(v[i]) >> 52 & 0x7ff) + 1) >> 11;
            // Multipliers lie by column, the observations of one column side by side, while x lies
            // by observation. Column 0 is not filled, since only rows 1..k are accumulated.
            f[i * XACCUM_TILE + static_cast<size_t>(q)] = h[q] * v[i];
        }
    }
    if (!all_ones) {
        xaccum_tile_rows(packed.data(), 1, k + 1, 0, 0, f.data(), x.data(), static_cast<int64_t>(w), nq);
    } else {
        double *p = packed.data();
        const auto row = [p](int i) { return p + static_cast<size_t>(i) * static_cast<size_t>(i + 1) / 2; };
        for (int q = 0; q < nq; ++q) xpx_rows_one(k, 0, x.data() + static_cast<size_t>(q) * w, h[q], row);
    }
    nq = 0;
}

// ---- the serial kernel -----------------------------------------------------------------

int xpx_work::get()
{
    // The kernel uses entries 0..k of both blocks, so k must be less than matsize.
    const size_t bytes = ksettings.matsize > 0 ? static_cast<size_t>(ksettings.matsize) * sizeof(double) : 1;
    x = static_cast<double *>(mem_alloc(bytes));
    comp = static_cast<double *>(mem_alloc(bytes));
    return x && comp ? 0 : err_report(909);
}

xpx_work::~xpx_work()
{
    mem_free(x);
    mem_free(comp);
}

int xpx_serial(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
               int first_col_mode, bool deviations, bool quiet_sumw)
{
    xpx_work w;
    if (int rc = w.get()) return rc;
    return xpx_kernel_serial(ctx, count_out, out, mins, maxs, track_minmax, first_col_mode, deviations, quiet_sumw,
                             w.x, w.comp);
}

int xpx_kernel_serial(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs,
                      bool track_minmax, int first_col_mode, bool deviations, bool quiet_sumw, double *x,
                      double *comp)
{
    const int k = xpx_column_count(ctx);
    const int64_t ms = ksettings.matsize;
    xpx_reader rd;
    rd.open(ctx, xpx.getter, k, first_col_mode);
    const bool weighted = rd.weighted;
    const bool aw = weighted && ctx->weight_kind == WEIGHT_AW;
    // The list's recorded totals stand for a first pass only where the
    // columns are its design columns; operated plain columns are read from
    // their temporaries like any other.
    const bool recorded = xpx_uses_list_totals(ctx);
    const int64_t first = ctx->first, last = ctx->last;
    int64_t n_obs = 0;

    if (xpx_init_result(out, ms, k, mins, maxs)) return 1;
    comp[0] = 0.0;

    // Analytic weights are divided by their mean over the sample.
    double mw = 1.0;
    // Weights 1, 2, 3 give W = 6, n = 3 and a mean of 2, so the factors are 0.5, 1, 1.5 and add up
    // to 3. That is why the total weight in out[0] is the observation count for analytic weights.
    if (aw) {
        double W = 0.0, Wc = 0.0;
        int64_t n = 0;
        if (recorded) {
            W = ctx->fvlist->sum_weights;
            n = ctx->fvlist->n_obs;
        } else {
            if (for_sample(rd, first, last, 0, [&](const char *rec, int64_t) {
                    neumaier_add(W, Wc, rd.weight(rec));
                    ++n;
                }))
                return 1;
            W += Wc;
        }
        xpx_note_sum_w(W, quiet_sumw);
        // This also covers an empty sample, where n is 0 and the mean could not be formed. The
        // caller's count is not written on this path.
        if (W == 0.0) return 0;
        mw = W / static_cast<double>(n);
        ctx->mean_weight = mw;
    }

    // The weight factor of one observation, and for analytic weights the
    // normalised weight stored back into the weight variable.
    auto factor = [&](const char *rec, bool store_back) {
        if (!weighted) return 1.0;
        const double w = rd.weight(rec);
        if (!aw) return w;
        const double h = w / mw;
        // Only the last pass that uses weights may store back. With mean 2 a weight 3 becomes 1.5;
        // had the pass for the means stored it, the next pass would read 1.5 and use 0.75.
        if (store_back) dsa_put_number_at(const_cast<char *>(rec) + rd.weight_off, rd.weight_type, h);
        return h;
    };

    if (deviations) {
        if (recorded) {
            n_obs = ctx->fvlist->n_obs;
            double N = ctx->fvlist->sum_weights;
            if (aw) N = static_cast<double>(n_obs);
            out[0] = N;
            for (int i = 1; i <= k; ++i) {
                // The recorded totals are divided by the mean weight because they must match the
                // normalised factors used in the second pass. Columns count from 0 there and from
                // 1 here.
                double s = syn_column_total(ctx, i - 1);
                if (aw) s /= mw;
                out[i * ms] = s;
            }
        } else {
            for (int i = 0; i <= k; ++i) comp[i] = 0.0;
            if (for_sample(rd, first, last, k, [&](const char *rec, int64_t obs) {
                    ++n_obs;
                    rd.columns(rec, obs, x, 1, k + 1);
                    const double h = factor(rec, false);
                    // Adding ones needs no compensation, so comp[0] is used only for weights that
                    // are summed as they are.
                    if (weighted && !aw) neumaier_add(out[0], comp[0], h);
                    else out[0] += 1.0;
                    for (int i = 1; i <= k; ++i) neumaier_add(out[i * ms], comp[i], weighted ? h * x[i] : x[i]);
                }))
                return 1;
            if (!aw) out[0] += comp[0];
            for (int i = 1; i <= k; ++i) out[i * ms] += comp[i];
        }
        // Without a positive total there are no means; the kernel returns 0 before the mirror step
        // and without writing the count.
        if (0.0 >= out[0]) return 0;
        // Row 0 holds the means while column 0 keeps the totals. The products below start at
        // column 1 and leave both alone.
        for (int i = 1; i <= k; ++i) out[i] = out[i * ms] / out[0];
        if (for_sample(rd, first, last, k, [&](const char *rec, int64_t obs) {
                rd.columns(rec, obs, x, 1, k + 1);
                const double h = factor(rec, true);
                for (int i = 1; i <= k; ++i) {
                    // Row i needs x[1..i] already centred, which holds because each entry is
                    // centred just before its own row is added.
                    x[i] -= out[i];
                    double *__restrict row = out + i * ms;
                    const double hx = h * x[i];
                    for (int j = 1; j <= i; ++j) row[j] += hx * x[j];
                }
            }))
            return 1;
    } else {
        // With x[0] = 1 entry (i, 0) grows by (h x_i) 1 = x_i h, so that a
        // row is one loop over its columns 0..i; the observations are added
        // a tile at a time.
        xpx_tile_sums tiles;
        if (int rc = tiles.start(k)) return rc;
        if (for_sample(rd, first, last, k, [&](const char *rec, int64_t obs) {
                ++n_obs;
                rd.columns(rec, obs, tiles.next(), 1, k + 1);
                const double h = factor(rec, true);
                // The tiles carry rows 1..k only, so entry (0, 0) is summed here.
                out[0] += weighted && !aw ? h : 1.0;
                tiles.push(h);
            }))
            return 1;
        // The last tile is usually partly filled; without this its observations would be lacking
        // from the sums copied out below.
        tiles.flush();
        for (int i = 1; i <= k; ++i)
            for (int j = 0; j <= i; ++j) out[i * ms + j] = tiles.at(i, j);
    }

    if (count_out) *count_out = n_obs;
    if (xpx_mirror(out, ms, k)) return 1;

    // The columns are read afresh, since x by now holds centred values or was never filled.
    if (track_minmax)
        if (for_sample(rd, first, last, k, [&](const char *rec, int64_t obs) {
                rd.columns(rec, obs, x, 1, k + 1);
                for (int i = 1; i <= k; ++i) {
                    // The comparison is made in double but the extreme is kept as a float, so it
                    // may differ from the true value by rounding.
                    if (static_cast<double>(mins[i]) > x[i]) mins[i] = static_cast<float>(x[i]);
                    if (x[i] > static_cast<double>(maxs[i])) maxs[i] = static_cast<float>(x[i]);
                }
            }))
            return 1;
    return 0;
}
