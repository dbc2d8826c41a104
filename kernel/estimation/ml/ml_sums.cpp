// The observation loops of mlvecsum and mlmatsum; see ml_sums.h.
//
// Observations are read in batches: the if condition, =exp, the weight and
// the columns of up to BATCH sample observations at a time, then their
// terms are added observation by observation, so every element of a result
// receives its terms in observation order exactly as one observation at a
// time would give them.
#include "kernel/estimation/ml/ml_sums.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_threads.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"


namespace {

constexpr double MISS = 0x1p1023;
constexpr int BATCH = 256;
constexpr size_t SPARE = 33;   // 264 spare bytes behind every per-thread buffer

enum : uint8_t { OBS_SKIPPED = 0, OBS_ADDS = 1, OBS_LEFT_OUT = 2 };

// One thread's reader of the sum's observations.
struct ml_reader {
    const ml_sum_spec *sp = nullptr;
    compiled_expr *ifx = nullptr, *ex = nullptr;
    bool own = false;
    bool batch_exp = false;
    ml_columns ca, cc;
    int K = 0;                  // a + c values per row
    std::vector<double> u, x, t;
    std::vector<uint8_t> ok;
    std::vector<const char *> recs;
    int m = 0;                  // observations of the batch that add (rows 0..m-1 of x)
    bool plain_a = false;       // the first equation's fetched columns are all double variables
    bool have_recs = false;     // recs already holds the batch's records

    // 0, or 909 when a private copy cannot be had.
    int open(const ml_sum_spec &s, bool private_copies)
    {
        sp = &s;
        own = private_copies;
        if (private_copies) {
            ex = expr_thread_copy(s.ex);
            if (!ex) return 909;
            if (s.ifx) {
                ifx = expr_thread_copy(s.ifx);
                if (!ifx) return 909;
            }
        } else {
            ex = s.ex;
            ifx = s.ifx;
        }
        // Runs of =exp are evaluated block by block only where that gives
        // the values of one evaluation at a time: a plain numeric program
        // that has not failed, with no if condition evaluated in between.
        batch_exp = !s.ifx && ex->stop_code == 0 && expr_block_depth(ex) > 0;
        ca.open(s.ctx, 0, s.cons_a ? s.a - 1 : s.a);
        plain_a = true;
        for (int j = 0; j < ca.count; ++j) plain_a = plain_a && ca.kind[j] == 0 && ca.var[j] > 0 && ca.type[j] == ST_DOUBLE;
        cc.open(s.ctx, s.a, s.cons_c ? s.c - 1 : s.c);
        K = s.a + s.c;
        try {
            u.assign(BATCH, 0.0);
            t.assign(BATCH, 0.0);
            x.assign(static_cast<size_t>(BATCH) * static_cast<size_t>(K > 0 ? K : 1), 0.0);
            ok.assign(BATCH, 0);
            recs.assign(BATCH, nullptr);
        } catch (const std::bad_alloc &) {
            return 909;
        }
        return 0;
    }
    ~ml_reader()
    {
        if (own) {
            expr_thread_copy_free(ex);
            expr_thread_copy_free(ifx);
        }
    }

    // The observations obs[0..n-1]: ok OBS_ADDS, OBS_SKIPPED for a missing
    // value or OBS_LEFT_OUT by the if condition; those that add in rows
    // 0..m-1 with u = u*w.
    void load(const int64_t *obs, int n)
    {
        syntax_ctx *ctx = sp->ctx;
        std::fill(ok.begin(), ok.begin() + n, OBS_ADDS);
        if (ifx)
            for (int i = 0; i < n; ++i)
                if (expr_eval_obs(ctx, ifx, obs[i]) == 0.0) ok[i] = OBS_LEFT_OUT;
        if (batch_exp) {
            for (int i0 = 0; i0 < n;) {
                int i1 = i0;
                while (i1 + 1 < n && obs[i1 + 1] == obs[i1] + 1) ++i1;
                expr_eval_obs_range(ctx, ex, obs[i0], obs[i1], &u[i0], 1);
                i0 = i1 + 1;
            }
        } else {
            for (int i = 0; i < n; ++i)
                if (ok[i] != OBS_LEFT_OUT) u[i] = expr_eval_obs(ctx, ex, obs[i]);
        }
        double *xr = x.data();
        const dsa_store *ds = dsa_sys.cur;
        if (!have_recs)
            for (int i = 0; i < n; ++i) recs[i] = dsa_record(ds, static_cast<uint64_t>(obs[i]));
        have_recs = false;
        if (plain_a) {
            // Double variables only: each record is read once, row by row.
            const uint64_t *off = ca.off.data();
            const int na = ca.count;
            for (int i = 0; i < n; ++i) {
                const char *rec = recs[i];
                double *row = xr + static_cast<int64_t>(i) * K;
                for (int j = 0; j < na; ++j) std::memcpy(row + j, rec + off[j], sizeof(double));
            }
        } else {
            for (int j = 0; j < ca.count; ++j) ca.fill(j, obs, recs.data(), n, xr + j, K);
        }
        if (sp->cons_a)
            for (int i = 0; i < n; ++i) xr[i * K + sp->a - 1] = 1.0;
        for (int j = 0; j < cc.count; ++j) cc.fill(j, obs, recs.data(), n, xr + sp->a + j, K);
        if (sp->cons_c)
            for (int i = 0; i < n; ++i) xr[i * K + sp->a + sp->c - 1] = 1.0;
        // The observations that add are moved, in order, to the front of
        // the batch: m rows of x with u = u*w.
        m = 0;
        for (int i = 0; i < n; ++i) {
            if (ok[i] != OBS_ADDS) continue;
            const double *row = xr + static_cast<int64_t>(i) * K;
            bool complete = true;
            for (int j = 0; j < K && complete; ++j) complete = row[j] < MISS;
            const double w = sp->wvar ? ml_weight_value(sp->wvar, obs[i]) : 1.0;
            if (!(complete && u[i] < MISS && w < MISS)) {
                ok[i] = OBS_SKIPPED;
                continue;
            }
            u[m] = u[i] * w;
            if (m != i) std::memmove(xr + static_cast<int64_t>(m) * K, row, sizeof(double) * static_cast<size_t>(K));
            ++m;
        }
    }

    int64_t skipped(int n) const
    {
        int64_t k = 0;
        for (int i = 0; i < n; ++i) k += ok[i] == OBS_SKIPPED;
        return k;
    }

    // The terms of the loaded observations, element by element: each
    // element keeps its running sum in a register while the observations
    // are added in order, four elements of a row at a time:
    // h[c] += t[i] * x[i][off + c] for c < c1.
    void add_span(double *h, const double *t, int off, int c1) const
    {
        const double *xs = x.data() + off;
        int c = 0;
        for (; c + 4 <= c1; c += 4) {
            double h0 = h[c], h1 = h[c + 1], h2 = h[c + 2], h3 = h[c + 3];
            for (int i = 0; i < m; ++i) {
                const double ti = t[i];
                const double *xi = xs + static_cast<int64_t>(i) * K + c;
                h0 += ti * xi[0];
                h1 += ti * xi[1];
                h2 += ti * xi[2];
                h3 += ti * xi[3];
            }
            h[c] = h0;
            h[c + 1] = h1;
            h[c + 2] = h2;
            h[c + 3] = h3;
        }
        for (; c < c1; ++c) {
            double h0 = h[c];
            for (int i = 0; i < m; ++i) h0 += t[i] * xs[static_cast<int64_t>(i) * K + c];
            h[c] = h0;
        }
    }
    // Rows r0..r1-1 of the triangle; rows points at row r0 (stride st).
    void add_rows(double *rows, int64_t st, int r0, int r1)
    {
        const double *xs = x.data();
        for (int r = r0; r < r1; ++r) {
            for (int i = 0; i < m; ++i) t[i] = u[i] * xs[static_cast<int64_t>(i) * K + r];
            add_span(rows + static_cast<int64_t>(r - r0) * st, t.data(), 0, r + 1);
        }
    }
    void add_block(double *B, int64_t st)
    {
        const double *xs = x.data();
        for (int r = 0; r < sp->a; ++r) {
            for (int i = 0; i < m; ++i) t[i] = u[i] * xs[static_cast<int64_t>(i) * K + r];
            add_span(B + static_cast<int64_t>(r) * st, t.data(), sp->a, sp->c);
        }
    }
    void add(double *out, int64_t st)
    {
        switch (sp->shape) {
        case ML_SUM_VECTOR: add_span(out, u.data(), 0, sp->a); break;
        case ML_SUM_TRIANGLE: add_rows(out, st, 0, sp->a); break;
        default: add_block(out, st); break;
        }
    }
};

void zero_result(const ml_sum_spec &s, double *out, int64_t st)
{
    switch (s.shape) {
    case ML_SUM_VECTOR: std::fill(out, out + s.a, 0.0); break;
    case ML_SUM_TRIANGLE:
        for (int r = 0; r < s.a; ++r) std::fill(out + r * st, out + r * st + r + 1, 0.0);
        break;
    default:
        for (int r = 0; r < s.a; ++r) std::fill(out + r * st, out + r * st + s.c, 0.0);
        break;
    }
}

// Doubles of one thread's accumulator and its row stride.
void own_shape(const ml_sum_spec &s, size_t *size, int64_t *stride)
{
    switch (s.shape) {
    case ML_SUM_VECTOR: *size = static_cast<size_t>(s.a); *stride = 1; break;
    case ML_SUM_TRIANGLE: *size = static_cast<size_t>(s.a) * static_cast<size_t>(s.a); *stride = s.a; break;
    default: *size = static_cast<size_t>(s.a) * static_cast<size_t>(s.c); *stride = s.c; break;
    }
}

bool plan_allowed(const ml_sum_spec &s)
{
    return par_processors() != 1 && s.ex->parallel_safe && (!s.ifx || s.ifx->parallel_safe);
}

// After the threads of a split have joined: polls once, then sets *rc to 1
// on Break, or to 909 (reported) when a thread could not open its reader.
// True when the split ended so and its sums must not be combined.
bool threads_stopped(const std::vector<uint8_t> &failed, int T, int *rc)
{
    if (interp_poll_break(winpoll.pollrate[0])) {
        *rc = 1;
        return true;
    }
    for (int t = 0; t < T; ++t)
        if (failed[static_cast<size_t>(t)]) {
            *rc = err_report(909);
            return true;
        }
    return false;
}

// The observation step of every thread of the observation split: list
// positions lo..hi-1 into the thread's own accumulator.
struct obs_job {
    const ml_sum_spec *sp;
    const std::vector<int64_t> *list;
    int64_t chunk;
    std::vector<std::vector<double>> *acc;
    int64_t own_stride;
    std::vector<int64_t> *skipped;
    std::vector<uint8_t> *failed;
    int32_t poll_counter;
};

void obs_body(obs_job *job, int t)
{
    ml_reader rd;
    if (rd.open(*job->sp, true)) {
        (*job->failed)[t] = 1;
        return;
    }
    const int64_t n = static_cast<int64_t>(job->list->size());
    const int64_t lo = t * job->chunk, hi = std::min(n, lo + job->chunk);
    double *acc = (*job->acc)[t].data();
    int64_t skip = 0;
    for (int64_t p = lo; p < hi; p += BATCH) {
        if (t == 0)
            for (int k = 0; k < BATCH; ++k) win_poll_counter(&job->poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        const int m = static_cast<int>(std::min<int64_t>(BATCH, hi - p));
        rd.load(job->list->data() + p, m);
        rd.add(acc, job->own_stride);
        skip += rd.skipped(m);
    }
    (*job->skipped)[t] = skip;
}

}  // namespace

// The thread bodies by the sums they serve (all the observation split but
// the row split of mlmatsum_par_body).
void mlvecsum_par_body(obs_job *job, int t) { obs_body(job, t); }
void mlmatsum_obs_par_body(obs_job *job, int t) { obs_body(job, t); }
void mlmatsum_xy_par_body(obs_job *job, int t) { obs_body(job, t); }

void ml_band_rows(int t, int b, int k, int *a0, int *a1, int *b0, int *b1)
{
    *a0 = std::min(k, t * b);
    *a1 = std::min(k, (t + 1) * b);
    *b0 = std::max((t + 1) * b, k - (t + 1) * b);
    *b1 = k - t * b;
    if (*b0 > *b1) *b0 = *b1;
}

int ml_sum_serial(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing)
{
    zero_result(spec, out, stride);
    ml_reader rd;
    if (rd.open(spec, false)) return err_report(909);
    // The sums run in a compact copy of the result (row stride the
    // result's own width), which is copied into out at the end: every
    // element gets the same additions from 0 as it would in place.
    size_t size = 0;
    int64_t own = 1;
    own_shape(spec, &size, &own);
    std::vector<double> acc;
    try {
        acc.assign(size + SPARE, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    int64_t obs[BATCH];
    int64_t skipped = 0;
    for (int64_t lo = 1; lo <= N; lo += BATCH) {
        const int64_t hi = std::min(N, lo + BATCH - 1);
        int n = 0;
        const uint64_t off = s->off[spec.sample_var - 1];
        for (int64_t i = lo; i <= hi; ++i) {
            const char *rec = dsa_record(s, static_cast<uint64_t>(i));
            if (rec[off] != 0) {
                rd.recs[n] = rec;
                obs[n++] = i;
            }
        }
        if (n == 0) continue;
        rd.have_recs = true;
        rd.load(obs, n);
        rd.add(acc.data(), own);
        skipped += rd.skipped(n);
        win_poll_n(winpoll.pollrate[0], n);
        if (interp.break_flag) return 1;
    }
    const int rows = spec.shape == ML_SUM_VECTOR ? 1 : spec.a;
    for (int r = 0; r < rows; ++r) {
        const int cols = spec.shape == ML_SUM_VECTOR ? spec.a : spec.shape == ML_SUM_TRIANGLE ? r + 1 : spec.c;
        std::memcpy(out + r * stride, acc.data() + r * own, sizeof(double) * static_cast<size_t>(cols));
    }
    *missing = skipped > 0;
    return 0;
}

bool ml_sum_obs_par(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing, int *rc)
{
    if (!plan_allowed(spec)) return false;
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    int64_t chunk = 0;
    bool parallel = false;
    par_partition(N, par_thresholds.MIN_ML, &chunk, &parallel);
    if (!parallel) {
        par.threads = par_processors();
        return false;
    }
    std::vector<int64_t> list;
    if ((*rc = ml_sample_list(spec.sample_var, &list))) return true;
    const int64_t n = static_cast<int64_t>(list.size());
    par_partition(n, par_thresholds.MIN_ML, &chunk, &parallel);
    const int T = par.threads;
    if (!parallel || T <= 1) {
        par.threads = par_processors();
        return false;
    }
    size_t size = 0;
    int64_t own_stride = 1;
    own_shape(spec, &size, &own_stride);
    std::vector<std::vector<double>> acc;
    std::vector<int64_t> skipped(static_cast<size_t>(T), 0);
    std::vector<uint8_t> failed(static_cast<size_t>(T), 0);
    try {
        acc.resize(static_cast<size_t>(T));
        for (auto &a : acc) a.assign(size + SPARE, 0.0);
    } catch (const std::bad_alloc &) {
        par.threads = par_processors();
        *rc = err_report(909);
        return true;
    }
    obs_job job{&spec, &list, chunk, &acc, own_stride, &skipped, &failed, 0};
    void (*body)(obs_job *, int) = spec.shape == ML_SUM_VECTOR     ? mlvecsum_par_body
                                   : spec.shape == ML_SUM_TRIANGLE ? mlmatsum_obs_par_body
                                                                   : mlmatsum_xy_par_body;
    ml_run_threads(T, [&](int t) { body(&job, t); });
    if (threads_stopped(failed, T, rc)) return true;
    zero_result(spec, out, stride);
    int64_t total = 0;
    for (int t = 0; t < T; ++t) {
        const double *a = acc[static_cast<size_t>(t)].data();
        switch (spec.shape) {
        case ML_SUM_VECTOR:
            for (int j = 0; j < spec.a; ++j) out[j] += a[j];
            break;
        case ML_SUM_TRIANGLE:
            for (int r = 0; r < spec.a; ++r)
                for (int m = 0; m <= r; ++m) out[r * stride + m] += a[r * own_stride + m];
            break;
        default:
            for (int r = 0; r < spec.a; ++r)
                for (int m = 0; m < spec.c; ++m) out[r * stride + m] += a[r * own_stride + m];
            break;
        }
        total += skipped[static_cast<size_t>(t)];
    }
    *missing = total > 0;
    *rc = 0;
    return true;
}

namespace {

struct band_job {
    const ml_sum_spec *sp;
    const std::vector<int64_t> *list;
    int b;
    std::vector<std::vector<double>> *band_a, *band_b;
    std::vector<int64_t> *skipped;
    std::vector<uint8_t> *failed;
    int32_t poll_counter;
};

}  // namespace

// The row split: thread t owns its two bands of the triangle and walks the
// whole sample list.
void mlmatsum_par_body(band_job *job, int t)
{
    ml_reader rd;
    if (rd.open(*job->sp, true)) {
        (*job->failed)[t] = 1;
        return;
    }
    const int k = job->sp->a;
    int a0, a1, b0, b1;
    ml_band_rows(t, job->b, k, &a0, &a1, &b0, &b1);
    double *A = (*job->band_a)[t].data();
    double *B = (*job->band_b)[t].data();
    const int64_t n = static_cast<int64_t>(job->list->size());
    int64_t skip = 0;
    for (int64_t p = 0; p < n; p += BATCH) {
        if (t == 0)
            for (int q = 0; q < BATCH; ++q) win_poll_counter(&job->poll_counter, winpoll.pollrate[0]);
        if (interp.break_flag) break;
        const int m = static_cast<int>(std::min<int64_t>(BATCH, n - p));
        rd.load(job->list->data() + p, m);
        if (a1 > a0) rd.add_rows(A, k, a0, a1);
        if (b1 > b0) rd.add_rows(B, k, b0, b1);
        skip += rd.skipped(m);
    }
    (*job->skipped)[t] = skip;
}

bool ml_sum_band_par(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing, int *rc)
{
    if (!plan_allowed(spec) || spec.shape != ML_SUM_TRIANGLE) return false;
    const int k = spec.a;
    int32_t b = 1;
    bool parallel = false;
    par_partition_min(k, static_cast<int32_t>(par_thresholds.MIN_COL), &b, &parallel);
    const int T = par.threads;
    if (!parallel || T <= 1) {
        par.threads = par_processors();
        return false;
    }
    std::vector<int64_t> list;
    if ((*rc = ml_sample_list(spec.sample_var, &list))) {
        par.threads = par_processors();
        return true;
    }
    std::vector<std::vector<double>> band_a, band_b;
    std::vector<int64_t> skipped(static_cast<size_t>(T), 0);
    std::vector<uint8_t> failed(static_cast<size_t>(T), 0);
    try {
        band_a.resize(static_cast<size_t>(T));
        band_b.resize(static_cast<size_t>(T));
        for (int t = 0; t < T; ++t) {
            int a0, a1, b0, b1;
            ml_band_rows(t, b, k, &a0, &a1, &b0, &b1);
            band_a[t].assign(static_cast<size_t>(a1 - a0) * static_cast<size_t>(k) + SPARE, 0.0);
            band_b[t].assign(static_cast<size_t>(b1 - b0) * static_cast<size_t>(k) + SPARE, 0.0);
        }
    } catch (const std::bad_alloc &) {
        par.threads = par_processors();
        *rc = err_report(909);
        return true;
    }
    band_job job{&spec, &list, b, &band_a, &band_b, &skipped, &failed, 0};
    ml_run_threads(T, [&](int t) { mlmatsum_par_body(&job, t); });
    if (threads_stopped(failed, T, rc)) return true;
    int64_t total = 0;
    for (int t = 0; t < T; ++t) {
        int a0, a1, b0, b1;
        ml_band_rows(t, b, k, &a0, &a1, &b0, &b1);
        for (int r = a0; r < a1; ++r)
            std::memcpy(out + r * stride, band_a[t].data() + static_cast<int64_t>(r - a0) * k,
                        sizeof(double) * static_cast<size_t>(r + 1));
        for (int r = b0; r < b1; ++r)
            std::memcpy(out + r * stride, band_b[t].data() + static_cast<int64_t>(r - b0) * k,
                        sizeof(double) * static_cast<size_t>(r + 1));
        total += skipped[static_cast<size_t>(t)];
    }
    *missing = total > 0;
    *rc = 0;
    return true;
}

int ml_sum_run(const ml_sum_spec &spec, double *out, int64_t stride, bool *missing)
{
    *missing = false;
    int rc = 0;
    if (spec.shape == ML_SUM_TRIANGLE && spec.a > setv.vxvarpar)
        if (ml_sum_band_par(spec, out, stride, missing, &rc)) return rc;
    if (ml_sum_obs_par(spec, out, stride, missing, &rc)) return rc;
    return ml_sum_serial(spec, out, stride, missing);
}
