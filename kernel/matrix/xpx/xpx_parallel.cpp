// The parallel cross-product kernels and the sample lists they work on;
// see xpx_kernels.h.
//
// Every region runs exactly T threads, each on the share the partition
// gives it, into storage of its own; the shares are combined afterwards on
// the calling thread in thread order 0 .. T-1, so that a result is the same
// on every run with the same thread count. Only thread 0 polls; after a
// Break every thread skips the rest of its share.
#include <bit>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr double MISS = 0x1p1023;
constexpr size_t SPARE = 256;


// Runs body(t) for t = 0 .. T-1 on T threads; a runtime that starts fewer
// threads still runs every share, each share on one thread.
template <typename F>
void region(int32_t T, F body)
{
#if KORVA_PARALLEL
    if (T > 1) {
        omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
        {
            const int nt = omp_get_num_threads();
            for (int t = omp_get_thread_num(); t < T; t += nt) body(t);
        }
        omp_set_num_threads(par_processors());
        par.threads = par_processors();
        return;
    }
#endif
    for (int t = 0; t < T; ++t) body(t);
    par.threads = par_processors();
}

// A zeroed block of n entries of T with the spare bytes behind it; null
// when refused.
template <typename T>
T *zeroed(int64_t n)
{
    const size_t bytes = static_cast<size_t>(n < 1 ? 1 : n) * sizeof(T) + SPARE;
    void *p = mem_alloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return static_cast<T *>(p);
}

// Blocks freed together, whatever path a kernel leaves by.
struct block_set {
    std::vector<void *> blocks;
    bool failed = false;
    template <typename T>
    T *take(int64_t n)
    {
        T *p = zeroed<T>(n);
        if (!p) failed = true;
        else blocks.push_back(p);
        return p;
    }
    // n zeroed doubles starting on a 64-byte boundary.
    double *take_aligned(int64_t n)
    {
        char *p = reinterpret_cast<char *>(take<double>(n + 8));
        if (!p) return nullptr;
        return reinterpret_cast<double *>(p + (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64);
    }
    // A thread's private minima and maxima of n columns, started from the
    // shared ones.
    void take_extremes(int64_t n, const float *mins, const float *maxs, float **tmin, float **tmax)
    {
        *tmin = take<float>(n);
        *tmax = take<float>(n);
        if (failed) return;
        for (int64_t i = 0; i < n; ++i) {
            (*tmin)[i] = mins[i];
            (*tmax)[i] = maxs[i];
        }
    }
    ~block_set()
    {
        for (void *p : blocks) mem_free(p);
    }
};

// The sample list of a kernel: the observations in order and, with
// weights, their weights.
struct sample_list {
    int64_t *L = nullptr;
    double *w = nullptr;
    bool contiguous = false;   // every observation first..last, L not built
    int64_t first = 1;
    int64_t n = 0;
    double W = 0.0;
    int64_t obs(int64_t p) const { return contiguous ? first + p : L[p]; }
    void release()
    {
        mem_free(L);
        mem_free(w);
        L = nullptr;
        w = nullptr;
    }
    ~sample_list() { release(); }
};

// Builds the list of ctx: with weights the weighted list and its total;
// without, the whole range when the sample count says every observation
// is in, else the marker's list. 0, 909 or 1 (Break).
int build_list(syntax_ctx *ctx, sample_list *s)
{
    const int64_t first = ctx->first, last = ctx->last;
    const int64_t range = last >= first ? last - first + 1 : 0;
    s->first = first;
    if (!ctx->has_weight && ctx->obs_count == range) {
        s->contiguous = true;
        s->n = range;
        return 0;
    }
    s->L = static_cast<int64_t *>(mem_alloc(static_cast<size_t>(range < 1 ? 1 : range) * sizeof(int64_t)));
    if (ctx->has_weight)
        s->w = static_cast<double *>(mem_alloc(static_cast<size_t>(range < 1 ? 1 : range) * sizeof(double)));
    if (!s->L || (ctx->has_weight && !s->w)) return err_report(909);
    if (ctx->has_weight) return xpx_sample_list_wgt_par(s->L, s->w, &s->W, first, last, &s->n);
    return xpx_sample_list_par(s->L, first, last, &s->n);
}

// The start of both kernels once they run on threads: the result and the
// extremes initialised, and for analytic weights the total's line and the
// mean weight. 0 to go on; 1 after Break, or 2 when the analytic-weight
// total is 0 (the result then stays zero and the kernel returns 0).
int start_sums(syntax_ctx *ctx, double *out, int k, float *mins, float *maxs, const sample_list &s, bool quiet_sumw,
               double *mw)
{
    if (xpx_init_result(out, ksettings.matsize, k, mins, maxs)) return 1;
    *mw = 1.0;
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_AW) {
        xpx_note_sum_w(s.W, quiet_sumw);
        if (s.W == 0.0) return 2;
        *mw = s.W / static_cast<double>(s.n);
        ctx->mean_weight = *mw;
    }
    return 0;
}

struct kernel_args {
    syntax_ctx *ctx;
    int64_t *count_out;
    double *out;
    float *mins, *maxs;
    bool track, dev, quiet;
    int fcm;
    double *x, *comp;
};

int serial(const kernel_args &a)
{
    return xpx_kernel_serial(a.ctx, a.count_out, a.out, a.mins, a.maxs, a.track, a.fcm, a.dev, a.quiet, a.x,
                             a.comp);
}

// Thread 0's poll of one observation; true when the share must stop.
inline bool poll0(int t, int32_t *counter)
{
    if (t == 0) win_poll_counter(counter, winpoll.pollrate[0]);
    return interp.break_flag != 0;
}

// f(position, record, obs) for the list positions lo..hi-1 of share t in
// order, thread 0 polling once per observation; every share stops at
// Break. A whole range is walked along its records.
template <typename F>
void for_positions(const sample_list &s, const xpx_reader &rd, int64_t lo, int64_t hi, int t, int32_t *counter, F f)
{
    constexpr int64_t RUN = 256;
    if (!s.contiguous) {
        for (int64_t p = lo; p < hi; ++p) {
            if (poll0(t, counter)) return;
            const int64_t obs = s.L[p];
            f(p, rd.record(obs), obs);
        }
        return;
    }
    for (int64_t a = lo; a < hi; a += RUN) {
        const int64_t b = a + RUN < hi ? a + RUN : hi;
        for (int64_t p = a; p < b; ++p)
            if (poll0(t, counter)) return;
        rd.for_records(s.first + a, s.first + b - 1, [&](const char *rec, int64_t obs) { f(obs - s.first, rec, obs); });
    }
}

}  // namespace

// ---- sample lists ---------------------------------------------------------------------

// The total of a listed sample's weights: summed in observation order with
// compensation, as the serial kernel sums them, so that the total printed
// and the mean weight do not depend on the thread count.
double xpx_weight_total(const double *weights, int64_t n)
{
    neumaier_sum total;
    for (int64_t p = 0; p < n; ++p) total.add(weights[p]);
    return total.value();
}

int64_t xpx_sample_list(int64_t *L, int64_t first, int64_t last)
{
    xpx_reader rd;
    rd.open(&syntax_global, xpx.getter, 0, 1);
    int64_t n = 0;
    if (last >= first)
        rd.for_records(first, last, [&](const char *rec, int64_t i) {
            if (rd.marker_value(rec) > 0) L[n++] = i;
        });
    return n;
}

int64_t xpx_sample_list_wgt(int64_t *L, double *weights, double *W, int64_t first, int64_t last)
{
    xpx_reader rd;
    rd.open(&syntax_global, xpx.getter, 0, 1);
    int64_t n = 0;
    if (last >= first)
        rd.for_records(first, last, [&](const char *rec, int64_t i) {
            if (rd.marker_value(rec) <= 0) return;
            L[n] = i;
            weights[n] = rd.weight(rec);
            ++n;
        });
    *W = xpx_weight_total(weights, n);
    return n;
}

int xpx_move_block(void *dst, void *src, int64_t count)
{
    if (count <= 0 || dst == src) return 0;
    const size_t bytes = static_cast<size_t>(count) * 8;
    void *tmp = mem_alloc(bytes);
    if (!tmp) return err_report(909);
    std::memcpy(tmp, src, bytes);
    std::memcpy(dst, tmp, bytes);
    mem_free(tmp);
    char *d = static_cast<char *>(dst), *s = static_cast<char *>(src);
    // The source entries the destination did not cover are vacated.
    char *from = d + bytes > s ? d + bytes : s;
    if (from < s + bytes) std::memset(from, 0, static_cast<size_t>(s + bytes - from));
    return 0;
}

namespace {

// The chunked scan of both list forms: thread t lists the observations
// first + c*t .. first + c*(t+1) - 1 from position c*t on; the chunks are
// then joined in thread order.
int list_par(int64_t *L, double *weights, double *W, int64_t first, int64_t last, int64_t *n)
{
    const int32_t P = par_processors();
    const int64_t range = last >= first ? last - first + 1 : 0;
    const int64_t c = (range + P - 1) / (P > 0 ? P : 1);
    if (P == 1 || c <= par_thresholds.MIN_BRAW_OBS) {
        *n = weights ? xpx_sample_list_wgt(L, weights, W, first, last) : xpx_sample_list(L, first, last);
        return 0;
    }
    xpx_reader rd;
    rd.open(&syntax_global, xpx.getter, 0, 1);
    std::vector<int64_t> counts(static_cast<size_t>(P), 0);
    int32_t poll_counter = 0;
    region(P, [&](int t) {
        const int64_t lo = first + c * t;
        const int64_t hi = lo + c - 1 < last ? lo + c - 1 : last;
        int64_t m = c * t;
        constexpr int64_t RUN = 256;
        for (int64_t a = lo; a <= hi && !interp.break_flag; a += RUN) {
            const int64_t b = a + RUN - 1 < hi ? a + RUN - 1 : hi;
            for (int64_t i = a; i <= b; ++i)
                if (poll0(t, &poll_counter)) break;
            rd.for_records(a, b, [&](const char *rec, int64_t i) {
                if (rd.marker_value(rec) <= 0) return;
                L[m] = i;
                if (weights) weights[m] = rd.weight(rec);
                ++m;
            });
        }
        counts[static_cast<size_t>(t)] = m - c * t;
    });
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    int64_t pos = 0;
    for (int t = 0; t < P; ++t) {
        const int64_t m = counts[static_cast<size_t>(t)];
        if (m > 0 && pos != c * t) {
            if (int rc = xpx_move_block(L + pos, L + c * t, m)) return rc;
            if (weights)
                if (int rc = xpx_move_block(weights + pos, weights + c * t, m)) return rc;
        }
        pos += m;
    }
    *n = pos;
    if (weights) *W = xpx_weight_total(weights, pos);
    return 0;
}

}  // namespace

int xpx_sample_list_par(int64_t *L, int64_t first, int64_t last, int64_t *n)
{
    return list_par(L, nullptr, nullptr, first, last, n);
}

int xpx_sample_list_wgt_par(int64_t *L, double *weights, double *W, int64_t first, int64_t last, int64_t *n)
{
    return list_par(L, weights, W, first, last, n);
}

// ---- the kernels ----------------------------------------------------------------------

int xpx_parallel(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                 int first_col_mode, bool deviations, bool quiet_sumw)
{
    xpx_work w;
    if (int rc = w.get()) return rc;
    auto *kernel = xpx_column_count(ctx) > setv.vxvarpar ? xpx_par_var : xpx_par_obs;
    return kernel(ctx, count_out, out, mins, maxs, track_minmax, first_col_mode, deviations, quiet_sumw, w.x, w.comp);
}

int xpx_par_obs(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                int first_col_mode, bool deviations, bool quiet_sumw, double *x, double *comp)
{
    const kernel_args a{ctx, count_out, out, mins, maxs, track_minmax, deviations, quiet_sumw, first_col_mode, x, comp};
    if (par_processors() == 1) return serial(a);
    const int k = xpx_column_count(ctx);
    const int64_t ms = ksettings.matsize;
    const bool weighted = ctx->has_weight != 0;
    const bool aw = weighted && ctx->weight_kind == WEIGHT_AW;

    sample_list s;
    if (int rc = build_list(ctx, &s)) return rc;
    const int64_t n = s.n;
    ctx->obs_count = n;
    int64_t c = 0;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_BRAW_OBS, &c, &parallel);
    const int32_t T = par.threads;
    if (!parallel || T < 2) {
        par.threads = par_processors();
        s.release();
        return serial(a);
    }
    double mw = 1.0;
    if (int rc = start_sums(ctx, out, k, mins, maxs, s, quiet_sumw, &mw)) return rc == 2 ? 0 : rc;

    // Per-thread storage: sums and compensations of the first pass, the
    // packed triangle (row 0, then row i with columns 0..i), minima and
    // maxima, and the observation vector.
    // The packed triangle: row 0's k + 1 entries, then row i's i + 1
    // entries; every block starts on a cache line of its own, so that the
    // vector loops over a row neither split lines nor share one with the
    // next row.
    std::vector<int64_t> offs(static_cast<size_t>(k) + 1, 0);
    int64_t P = 0;
    for (int i = 0; i <= k; ++i) {
        offs[static_cast<size_t>(i)] = P;
        P += (i == 0 ? k + 1 : i + 1);
        P = (P + 7) / 8 * 8;
    }
    block_set blocks;
    std::vector<double *> sum(static_cast<size_t>(T)), cmp(static_cast<size_t>(T)), pack(static_cast<size_t>(T)),
        xv(static_cast<size_t>(T));
    std::vector<float *> tmin(static_cast<size_t>(T), nullptr), tmax(static_cast<size_t>(T), nullptr);
    for (int t = 0; t < T; ++t) {
        const size_t u = static_cast<size_t>(t);
        sum[u] = blocks.take<double>(k + 1);
        cmp[u] = blocks.take<double>(k + 1);
        pack[u] = blocks.take_aligned(P);
        xv[u] = blocks.take<double>(k + 1);
        if (track_minmax) blocks.take_extremes(k + 1, mins, maxs, &tmin[u], &tmax[u]);
    }
    if (blocks.failed) return err_report(909);

    xpx_reader rd;
    rd.open(ctx, xpx.getter, k, first_col_mode);
    auto share = [&](int t, int64_t *lo, int64_t *hi) {
        *lo = c * t;
        *hi = c * (t + 1) < n ? c * (t + 1) : n;
    };
    auto weight_at = [&](int64_t p) { return weighted ? (aw ? s.w[p] / mw : s.w[p]) : 1.0; };
    int32_t poll_counter = 0;

    if (deviations) {
        out[0] = weighted && !aw ? s.W : static_cast<double>(n);
        if (xpx_uses_list_totals(ctx)) {
            out[0] = aw ? static_cast<double>(n) : ctx->fvlist->sum_weights;
            for (int i = 1; i <= k; ++i) {
                double v = syn_column_total(ctx, i - 1);
                if (aw) v /= mw;
                out[i * ms] = v;
            }
        } else {
            if (out[0] <= 0.0) return 0;
            region(T, [&](int t) {
                int64_t lo, hi;
                share(t, &lo, &hi);
                double *xt = xv[static_cast<size_t>(t)], *st = sum[static_cast<size_t>(t)],
                       *ct = cmp[static_cast<size_t>(t)];
                for_positions(s, rd, lo, hi, t, &poll_counter, [&](int64_t p, const char *rec, int64_t obs) {
                    rd.columns(rec, obs, xt, 1, k + 1);
                    const double h = weight_at(p);
                    for (int i = 1; i <= k; ++i) neumaier_add(st[i], ct[i], weighted ? h * xt[i] : xt[i]);
                });
            });
            if (interp.break_flag) return 1;
            for (int i = 0; i <= k; ++i) comp[i] = 0.0;
            for (int t = 0; t < T; ++t) {
                const double *st = sum[static_cast<size_t>(t)], *ct = cmp[static_cast<size_t>(t)];
                for (int i = 1; i <= k; ++i) {
                    const double sv = out[i * ms];
                    const double tv = sv + st[i];
                    const double e = neumaier_error(sv, st[i], tv);
                    out[i * ms] = tv;
                    comp[i] = (ct[i] + comp[i]) + e;
                }
            }
            for (int i = 1; i <= k; ++i) out[i * ms] += comp[i];
        }
        for (int i = 1; i <= k; ++i) out[i] = out[i * ms] / out[0];
    }

    for (int t = 0; t < T; ++t) {
        double *pk = pack[static_cast<size_t>(t)];
        std::memset(pk, 0, static_cast<size_t>(P) * sizeof(double));
        if (deviations)
            for (int i = 0; i <= k; ++i) pk[i] = out[i];
    }
    // Without deviations each thread adds its observations a tile at a time.
    std::vector<xpx_tile_sums> tiles(deviations ? 0 : static_cast<size_t>(T));
    for (xpx_tile_sums &tl : tiles)
        if (int rc = tl.start(k)) return rc;

    region(T, [&](int t) {
        const size_t u = static_cast<size_t>(t);
        int64_t lo, hi;
        share(t, &lo, &hi);
        double *const x_first = xv[u], *pk = pack[u];
        float *mn = tmin[u], *mx = tmax[u];
        const int kk = k;
        const bool dev = deviations, track = track_minmax, wtd = weighted, a_w = aw;
        const int j0 = dev ? 1 : 0;
        const int64_t *ro = offs.data();
        // The thread's tile is held in its own frame while it works: the
        // tiles lie side by side and are written at every observation.
        xpx_tile_sums mine;
        if (!dev) mine = std::move(tiles[u]);
        xpx_tile_sums *tl = dev ? nullptr : &mine;
        for_positions(s, rd, lo, hi, t, &poll_counter, [&](int64_t p, const char *rec, int64_t obs) {
            double *const xt = dev ? x_first : tl->next();
            rd.columns(rec, obs, xt, 1, kk + 1);
            double h = 1.0;
            if (wtd) {
                h = weight_at(p);
                if (a_w) dsa_put_number_at(const_cast<char *>(rec) + rd.weight_off, rd.weight_type, h);
                if (!dev) pk[0] += a_w ? 1.0 : h;
            } else if (!dev) {
                pk[0] += 1.0;
            }
            if (track)
                for (int i = 1; i <= kk; ++i) {
                    if (static_cast<double>(mn[i]) > xt[i]) mn[i] = static_cast<float>(xt[i]);
                    if (xt[i] > static_cast<double>(mx[i])) mx[i] = static_cast<float>(xt[i]);
                }
            if (!dev) {
                tl->push(h);
                return;
            }
            for (int i = 1; i <= kk; ++i) {
                xt[i] -= pk[i];
                const double xi = xt[i];
                if (xi == 0.0) continue;
                double *__restrict row = pk + ro[i];
                const double hx = h * xi;
                for (int j = j0; j <= i; ++j) row[j] += hx * xt[j];
            }
        });
        if (tl && !interp.break_flag) {
            tl->flush();
            for (int i = 1; i <= kk; ++i)
                for (int j = 0; j <= i; ++j) pk[ro[i] + j] = tl->at(i, j);
        }
        if (tl) tiles[u] = std::move(mine);
    });
    if (interp.break_flag) return 1;

    for (int t = 0; t < T; ++t) {
        const size_t u = static_cast<size_t>(t);
        const double *pk = pack[u];
        if (!deviations)
            for (int i = 0; i <= k; ++i) out[i] += pk[i];
        for (int i = 1; i <= k; ++i) {
            const double *row = pk + offs[static_cast<size_t>(i)];
            double *dst = out + i * ms;
            if (!deviations) dst[0] += row[0];
            for (int j = 1; j <= i; ++j) dst[j] += row[j];
        }
        if (track_minmax)
            for (int i = 1; i <= k; ++i) {
                if (tmin[u][i] < mins[i]) mins[i] = tmin[u][i];
                if (tmax[u][i] > maxs[i]) maxs[i] = tmax[u][i];
            }
    }
    if (count_out) *count_out = ctx->obs_count;
    return xpx_mirror(out, ms, k);
}

int xpx_par_var(syntax_ctx *ctx, int64_t *count_out, double *out, float *mins, float *maxs, bool track_minmax,
                int first_col_mode, bool deviations, bool quiet_sumw, double *x, double *comp)
{
    const kernel_args a{ctx, count_out, out, mins, maxs, track_minmax, deviations, quiet_sumw, first_col_mode, x, comp};
    if (par_processors() == 1) return serial(a);
    const int k = xpx_column_count(ctx);
    const int64_t ms = ksettings.matsize;
    const bool weighted = ctx->has_weight != 0;
    const bool aw = weighted && ctx->weight_kind == WEIGHT_AW;

    sample_list s;
    if (int rc = build_list(ctx, &s)) return rc;
    const int64_t n = s.n;
    ctx->obs_count = n;
    int32_t b = 0;
    bool parallel = false;
    par_partition_min(k, static_cast<int32_t>(par_thresholds.MIN_BRAW_VAR), &b, &parallel);
    const int32_t T = par.threads;
    if (!parallel || T < 2) {
        par.threads = par_processors();
        s.release();
        return xpx_par_obs(ctx, count_out, out, mins, maxs, track_minmax, first_col_mode, deviations, quiet_sumw,
                           x, comp);
    }
    double mw = 1.0;
    if (int rc = start_sums(ctx, out, k, mins, maxs, s, quiet_sumw, &mw)) return rc == 2 ? 0 : rc;
    out[0] = weighted && !aw ? s.W : static_cast<double>(n);

    block_set blocks;
    const int64_t w = k + 1;
    std::vector<double *> xv(static_cast<size_t>(T)), lead(static_cast<size_t>(T)), trail(static_cast<size_t>(T));
    std::vector<float *> tmin(static_cast<size_t>(T), nullptr), tmax(static_cast<size_t>(T), nullptr);
    for (int t = 0; t < T; ++t) {
        const size_t u = static_cast<size_t>(t);
        xv[u] = blocks.take<double>(w);
        lead[u] = blocks.take<double>((static_cast<int64_t>(b) + 1) * w);
        trail[u] = blocks.take<double>((static_cast<int64_t>(b) + 1) * w);
        if (track_minmax) blocks.take_extremes(w, mins, maxs, &tmin[u], &tmax[u]);
    }
    if (blocks.failed) return err_report(909);

    xpx_reader rd;
    rd.open(ctx, xpx.getter, k, first_col_mode);
    int32_t poll_counter = 0;
    // The weight of list position p; thread 0 stores a normalised analytic
    // weight back, once per observation.
    auto weight_at = [&](int t, int64_t p, const char *rec) {
        if (!weighted) return 1.0;
        if (!aw) return s.w[p];
        const double h = s.w[p] / mw;
        if (t == 0) dsa_put_number_at(const_cast<char *>(rec) + rd.weight_off, rd.weight_type, h);
        return h;
    };

    if (deviations || track_minmax) {
        if (deviations && !(out[0] > 0.0)) return 0;
        const int e = (k + T - 1) / T;
        region(T, [&](int t) {
            const size_t u = static_cast<size_t>(t);
            const int lo = t * e + 1, hi = (t + 1) * e < k ? (t + 1) * e : k;
            double *xt = xv[u];
            for_positions(s, rd, 0, n, t, &poll_counter, [&](int64_t p, const char *rec, int64_t obs) {
                const double h = weight_at(t, p, rec);
                if (lo > hi) return;
                rd.columns(rec, obs, xt, lo, hi + 1);
                for (int j = lo; j <= hi; ++j) {
                    if (track_minmax) {
                        if (static_cast<double>(tmin[u][j]) > xt[j]) tmin[u][j] = static_cast<float>(xt[j]);
                        if (xt[j] > static_cast<double>(tmax[u][j])) tmax[u][j] = static_cast<float>(xt[j]);
                    }
                    if (deviations) out[j * ms] += weighted ? h * xt[j] : xt[j];
                }
            });
            if (track_minmax)
                for (int j = lo; j <= hi; ++j) {
                    mins[j] = tmin[u][j];
                    maxs[j] = tmax[u][j];
                }
        });
        if (interp.break_flag) return 1;
        if (deviations)
            for (int i = 1; i <= k; ++i) out[i] = out[i * ms] / out[0];
    }

    region(T, [&](int t) {
        const size_t u = static_cast<size_t>(t);
        const int lead_lo = t * b + 1, lead_hi = (t + 1) * b;
        const int tb = (t + 1) * b > k - (t + 1) * b ? (t + 1) * b : k - (t + 1) * b;
        const int trail_lo = tb + 1, trail_hi = k - t * b;
        double *xt = xv[u];
        xt[0] = 1.0;
        for_positions(s, rd, 0, n, t, &poll_counter, [&](int64_t p, const char *rec, int64_t obs) {
            rd.columns(rec, obs, xt, 1, trail_hi + 1);
            const double h = weight_at(t, p, rec);
            if (deviations)
                for (int m = 1; m <= trail_hi; ++m) xt[m] -= out[m];
            // Entry 0 grows by (h x_j) 1 = x_j h; an x_j of 0 adds nothing.
            auto row = [&](double *buf, int j) {
                const double xj = xt[j];
                if (xj == 0.0) return;
                const double hx = h * xj;
                double *__restrict r = buf;
                for (int m = deviations ? 1 : 0; m <= j; ++m) r[m] += hx * xt[m];
            };
            for (int j = lead_lo; j <= lead_hi; ++j) row(lead[u] + static_cast<int64_t>(j - lead_lo) * w, j);
            for (int j = trail_lo; j <= trail_hi; ++j) row(trail[u] + static_cast<int64_t>(j - trail_lo) * w, j);
        });
    });
    for (int t = 0; t < T; ++t) {
        const size_t u = static_cast<size_t>(t);
        const int lead_lo = t * b + 1, lead_hi = (t + 1) * b;
        const int tb = (t + 1) * b > k - (t + 1) * b ? (t + 1) * b : k - (t + 1) * b;
        const int trail_lo = tb + 1, trail_hi = k - t * b;
        auto add = [&](const double *buf, int j) {
            double *dst = out + j * ms;
            for (int m = 0; m <= j; ++m) dst[m] += buf[m];
        };
        for (int j = lead_lo; j <= lead_hi; ++j) add(lead[u] + static_cast<int64_t>(j - lead_lo) * w, j);
        for (int j = trail_lo; j <= trail_hi; ++j) add(trail[u] + static_cast<int64_t>(j - trail_lo) * w, j);
    }
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    if (count_out) *count_out = ctx->obs_count;
    return xpx_mirror(out, ms, k);
}
