// The statistics engine of summarize; see summarize_stats.h.
#include "kernel/estimation/summary/summarize_stats.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Turns a parsed command into a list of sample positions with their weights, then reduces
// variables over that list in one or two sweeps. summarize_sample_build makes the summ_sample,
// which must live until summarize_stats_vars has read it and is then released by
// summarize_sample_free; summarize_post publishes one result. Inside a sweep, run_pass sizes the
// accumulators and splits the positions, pass_chunk cuts its share into blocks of observations and
// groups of variables, and an instantiation chosen from a table does the adding. Chunks share the
// current data store, which they only read, and the Break flag, which voids the whole pass.
constexpr double MISS = 0x1p1023;
// The dispatch tables have this many entries per row, filled by SUMM_GROUPS. Raising it without
// extending the macro would leave null function pointers at the end of each row.
constexpr int GROUP_MAX = 12;      // variables swept together
constexpr int64_t BLOCK = 512;     // sample positions read at a time

// Missing values lie at MISS or above, so one comparison rejects them. It is false for NaN as
// well, but true for negative infinity, which clean has to catch in results.
bool usable(double x) { return x < MISS; }
double clean(double x) { return std::isfinite(x) && x < MISS ? x : MISS; }

// A variable's cells: offset in the record and storage type.
struct col_ref {
    uint32_t off;
    storage_type typ;
};

// With D true the caller vouches that the column is a double and the type test drops out of the
// inner loop. The bytes are copied because a cell may start at any offset in the record, aligned
// or not.
template <bool D>
inline double cell_value(const char *rec, const col_ref &c)
{
    const char *p = rec + c.off;
    if (D || c.typ == ST_DOUBLE) {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    return dsa_cell_number(c.typ, p);
}

// First-pass sums of one variable over one chunk, and second-pass sums.
struct sums1 {
    // Counts observations, not weights; for frequency weights summarize_stats_vars replaces it by
    // the rounded sum of weights.
    double n = 0;
    neumaier_sum sw, s;
    // The infinite start values lose to the first finite value, so no first-value case is needed
    // in the loop.
    double mn = HUGE_VAL, mx = -HUGE_VAL;
};
struct sums2 {
    neumaier_sum ss;
};

// The records of sample positions lo .. lo + m - 1.
void block_records(const dsa_store *s, const summ_sample &smp, int64_t lo, int64_t m, const char **recs)
{
    if (smp.obs) {
        for (int64_t i = 0; i < m; ++i) recs[i] = dsa_record(s, static_cast<uint64_t>(smp.obs[lo + i]));
        return;
    }
    // Observation numbers index the store directly, with no 1 subtracted, here and in the segment
    // arithmetic below.
    const uint64_t r0 = static_cast<uint64_t>(smp.first + lo);
    if (s->fsa.on) {
        for (int64_t i = 0; i < m; ++i) recs[i] = dsa_record(s, r0 + static_cast<uint64_t>(i));
        return;
    }
    // Records of one segment lie one width apart.
    for (int64_t i = 0; i < m;) {
        const uint64_t r = r0 + static_cast<uint64_t>(i);
        const uint64_t seg = r / s->n_per_S;
        const char *p = s->seg[seg] + (r - seg * s->n_per_S) * s->width;
        // Records left in this segment, capped by what the block still needs. With 1000 records
        // per segment, r0 = 1800 and m = 512, the first round takes 200 from segment 1 and the
        // second takes 312 from segment 2.
        int64_t k = static_cast<int64_t>((seg + 1) * s->n_per_S - r);
        if (k > m - i) k = m - i;
        for (int64_t j = 0; j < k; ++j, p += s->width) recs[i++] = p;
    }
}

template <int G, bool W, bool D>
void pass1_block(const char *const *recs, const double *w, int64_t m, const col_ref *cols, sums1 *acc)
{
    // The sums are taken over from acc and written back at the end, so a chunk's totals run on
    // from block to block as one continuous compensated sum.
    sums1 a[G];
    for (int g = 0; g < G; ++g) a[g] = acc[g];
    for (int64_t i = 0; i < m; ++i) {
        double wt = 1.0;
        if (W) {
            wt = w[i];
            // A missing or zero weight drops the observation for every variable of the group,
            // while a missing value further down drops it only for its own variable.
            if (!usable(wt) || wt == 0) continue;
        }
        const char *rec = recs[i];
        for (int g = 0; g < G; ++g) {
            const double x = cell_value<D>(rec, cols[g]);
            if (!usable(x)) continue;
            a[g].n += 1;
            if (W) {
                a[g].sw.add(wt);
                a[g].s.add(wt * x);
            } else {
                a[g].s.add(x);
            }
            a[g].mn = x < a[g].mn ? x : a[g].mn;
            a[g].mx = x > a[g].mx ? x : a[g].mx;
        }
    }
    for (int g = 0; g < G; ++g) acc[g] = a[g];
}

// Must skip exactly the observations pass1_block skips, or the squares would belong to another set
// than the mean. For the values 1, 2 and 6 the mean is 3 and the sum here is 4 + 1 + 9 = 14.
template <int G, bool W, bool D>
void pass2_block(const char *const *recs, const double *w, int64_t m, const col_ref *cols, const double *mean,
                 sums2 *acc)
{
    sums2 a[G];
    double mu[G];
    for (int g = 0; g < G; ++g) {
        a[g] = acc[g];
        mu[g] = mean[g];
    }
    for (int64_t i = 0; i < m; ++i) {
        double wt = 1.0;
        if (W) {
            wt = w[i];
            if (!usable(wt) || wt == 0) continue;
        }
        const char *rec = recs[i];
        for (int g = 0; g < G; ++g) {
            const double x = cell_value<D>(rec, cols[g]);
            if (!usable(x)) continue;
            // A variable without a usable mean comes through here with MISS as its mean; its sum
            // is meaningless and summarize_stats_vars passes over it.
            const double d = x - mu[g];
            a[g].ss.add(W ? wt * (d * d) : d * d);
        }
    }
    for (int g = 0; g < G; ++g) acc[g] = a[g];
}

// A group's sweep: weighted or not, and whether every variable of the
// group is a double (read without looking at its type).
using pass1_fn = void (*)(const char *const *, const double *, int64_t, const col_ref *, sums1 *);
using pass2_fn = void (*)(const char *const *, const double *, int64_t, const col_ref *, const double *, sums2 *);

// The instantiations for 1 .. GROUP_MAX variables swept together.
#define SUMM_GROUPS(F, W, D)                                                                                   \
    {                                                                                                          \
        F<1, W, D>, F<2, W, D>, F<3, W, D>, F<4, W, D>, F<5, W, D>, F<6, W, D>, F<7, W, D>, F<8, W, D>,        \
            F<9, W, D>, F<10, W, D>, F<11, W, D>, F<12, W, D>                                                  \
    }

// g must be 1 to GROUP_MAX. The two flags index the table as 0 or 1, so the order of its rows has
// to match the order of the template arguments.
pass1_fn pass1_for(int g, bool weighted, bool doubles)
{
    static constexpr pass1_fn table[2][2][GROUP_MAX] = {
        {SUMM_GROUPS(pass1_block, false, false), SUMM_GROUPS(pass1_block, false, true)},
        {SUMM_GROUPS(pass1_block, true, false), SUMM_GROUPS(pass1_block, true, true)}};
    return table[weighted][doubles][g - 1];
}

pass2_fn pass2_for(int g, bool weighted, bool doubles)
{
    static constexpr pass2_fn table[2][2][GROUP_MAX] = {
        {SUMM_GROUPS(pass2_block, false, false), SUMM_GROUPS(pass2_block, false, true)},
        {SUMM_GROUPS(pass2_block, true, false), SUMM_GROUPS(pass2_block, true, true)}};
    return table[weighted][doubles][g - 1];
}

// One pass over the sample for a set of variables; chunk by chunk.
struct pass_job {
    const summ_sample *smp;
    const col_ref *cols;
    int nv;
    int which;               // 1 or 2
    const double *mean;      // pass 2: per variable
    // One flat array in which variable j of chunk k has entry k * nv + j, so threads never write
    // to the same entry and need no lock.
    sums1 *s1;               // per chunk, nv entries each
    sums2 *s2;
    int32_t poll_counter;    // thread 0's
    bool serial;
};

// Positions lo .. hi-1 of the sample as chunk k. The serial chunk polls
// for Break at every observation and stops at it; in a parallel region
// only chunk 0 (thread 0) polls and stops, the others finish their work.
void pass_chunk(int64_t lo, int64_t hi, int32_t k, void *data)
{
    pass_job &job = *static_cast<pass_job *>(data);
    const summ_sample &smp = *job.smp;
    const dsa_store *s = dsa_sys.cur;
    const bool weighted = smp.w != nullptr;
    const char *recs[BLOCK];
    for (int64_t a = lo; a < hi; a += BLOCK) {
        const int64_t m = hi - a < BLOCK ? hi - a : BLOCK;
        if (job.serial) {
            win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(m));
            if (interp.break_flag) return;
        } else if (k == 0) {
            // One call of the poll stands for one observation, as in summarize_weights; adding m -
            // 1 beforehand makes it stand for the whole block.
            job.poll_counter += static_cast<int32_t>(m) - 1;
            win_poll_counter(&job.poll_counter, winpoll.pollrate[0]);
            if (interp.break_flag) return;
        }
        // The record addresses are found once per block and then serve every group of variables.
        block_records(s, smp, a, m, recs);
        const double *w = weighted ? smp.w + a : nullptr;
        for (int g0 = 0; g0 < job.nv; g0 += GROUP_MAX) {
            const int g = job.nv - g0 < GROUP_MAX ? job.nv - g0 : GROUP_MAX;
            // With 15 variables, chunk 2 starts at entry 30: its first group of 12 uses entries 30
            // to 41 and its second group of 3 uses 42 to 44.
            const size_t at = static_cast<size_t>(k) * static_cast<size_t>(job.nv) + static_cast<size_t>(g0);
            // Decided per group, so one variable of another type sends its whole group, but not
            // the other groups, through the version that looks at the type.
            bool doubles = true;
            for (int j = 0; j < g; ++j) doubles = doubles && job.cols[g0 + j].typ == ST_DOUBLE;
            if (job.which == 1) pass1_for(g, weighted, doubles)(recs, w, m, job.cols + g0, job.s1 + at);
            else pass2_for(g, weighted, doubles)(recs, w, m, job.cols + g0, job.mean + g0, job.s2 + at);
        }
    }
}

// Runs one pass in chunks: the plan of the partitioner under MIN_SUMM;
// returns the number of chunks, 0 after a Break.
int64_t run_pass(pass_job *job, std::vector<sums1> *s1, std::vector<sums2> *s2)
{
    const int64_t n = job->smp->n;
    int64_t chunk = n, pieces = 1;
    bool parallel = false;
    int32_t threads = 1;
    // An empty sample skips the partitioner and runs as one piece that reads nothing. The return
    // value is then 1, which keeps 0 free to mean Break.
    if (par_processors() > 1 && n > 0) {
        par_partition(n, par_thresholds.MIN_SUMM, &chunk, &parallel);
        threads = par.threads;
        // Rounded up so that a short last chunk counts: 1000 positions in chunks of 300 make 4
        // pieces, the last with 100.
        if (!parallel || threads < 2) chunk = n;
        else pieces = (n + chunk - 1) / chunk;
    }
    const size_t cells = static_cast<size_t>(pieces) * static_cast<size_t>(job->nv);
    if (job->which == 1) {
        // Resets and sizes the array before any thread starts; the pointer is taken afterwards
        // because assign may move the storage.
        s1->assign(cells, sums1{});
        job->s1 = s1->data();
    } else {
        s2->assign(cells, sums2{});
        job->s2 = s2->data();
    }
    job->poll_counter = 0;
    job->serial = pieces == 1;
    if (pieces == 1) pass_chunk(0, n, 0, job);
    else par_for_chunks(n, chunk, threads, pass_chunk, job);
    return interp.break_flag ? 0 : pieces;
}

}  // namespace

// ---- the sample ------------------------------------------------------------------

int summarize_weights(syntax_ctx *ctx, double *out, const int64_t *obs, int64_t n, bool contiguous)
{
    const uint8_t kind = ctx->weight_kind;
    const int64_t first = ctx->first;
    // Positions lo .. hi-1 into out; the code of the first refused weight.
    auto fill = [&](compiled_expr *e, int64_t lo, int64_t hi, bool polls, int32_t *counter) -> int {
        for (int64_t p = lo; p < hi; ++p) {
            if (polls) {
                if (counter) win_poll_counter(counter, winpoll.pollrate[0]);
                else win_poll(winpoll.pollrate[0]);
            }
            // Returns 0 with out only partly filled, so the caller must look at the Break flag
            // before it trusts the code.
            if (interp.break_flag) return 0;
            const int64_t o = contiguous ? first + p : obs[p];
            const double w = expr_eval_obs(ctx, e, o);
            // The sign is tested first, so a frequency weight of -1.5 gives 402 and not 401. A
            // weight equal to MISS passes both tests, being positive and its own floor, and is
            // stored for the passes to skip.
            if (w < 0 && kind != WEIGHT_IW) return 402;
            if (kind == WEIGHT_FW && std::floor(w) != w) return 401;
            out[p] = w;
        }
        return 0;
    };
    int64_t chunk = n;
    bool parallel = false;
    // Threads are used only for an expression marked parallel_safe, and even then each chunk
    // evaluates a copy of its own.
    if (par_processors() > 1 && ctx->exp_expr->parallel_safe && n > 0) {
        par_partition(n, par_thresholds.MIN_SUMM, &chunk, &parallel);
        parallel = parallel && par.threads > 1;
    }
    if (!parallel) {
        const int rc = fill(ctx->exp_expr, 0, n, true, nullptr);
        return interp.break_flag ? 1 : rc;
    }
    struct job_t {
        decltype(fill) *run;
        const compiled_expr *src;
        std::vector<int> codes;
        int32_t counter;
    } job{&fill, ctx->exp_expr, std::vector<int>(static_cast<size_t>((n + chunk - 1) / chunk), 0), 0};
    par_for_chunks(
        n, chunk, par.threads,
        [](int64_t lo, int64_t hi, int32_t k, void *data) {
            auto &j = *static_cast<job_t *>(data);
            compiled_expr *e = expr_thread_copy(j.src);
            if (!e) {
                // An error is recorded per chunk and not reported here; the caller of
                // summarize_weights reports it once the threads are done.
                j.codes[static_cast<size_t>(k)] = 909;
                return;
            }
            j.codes[static_cast<size_t>(k)] = (*j.run)(e, lo, hi, k == 0, &j.counter);
            expr_thread_copy_free(e);
        },
        &job);
    if (interp.break_flag) return 1;
    // Each chunk stops at its first refused weight and the codes are read in chunk order, so the
    // earliest refusal in the sample wins: codes 0, 401, 402 return 401, as a serial run would.
    for (int c : job.codes)
        if (c) return c;
    return 0;
}

// Overwrites smp without freeing what it held, so a used sample has to be freed first. When it
// fails or is interrupted, nothing is left for the caller to release.
int summarize_sample_build(syntax_ctx *ctx, summ_sample *smp)
{
    *smp = summ_sample{};
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = ctx->first < 1 ? 1 : ctx->first;
    const int64_t last = ctx->last > N ? N : ctx->last;
    const int64_t range = last >= first ? last - first + 1 : 0;
    smp->first = first;
    smp->n = range;
    smp->weight_kind = ctx->has_weight ? ctx->weight_kind : 0;
    if (ctx->has_if && range > 0) {
        // Room for the whole range, since the number of matches is not known until the condition
        // has been evaluated everywhere.
        auto *list = static_cast<int64_t *>(mem_alloc(static_cast<size_t>(range) * sizeof(int64_t)));
        if (!list) return err_report(909);
        int64_t n = 0;
        for (int64_t i = first; i <= last; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                mem_free(list);
                return 1;
            }
            if (expr_eval_obs(ctx, ctx->if_expr, i) != 0) list[n++] = i;
        }
        // If every observation matched, the list is dropped and obs stays null, which lets
        // block_records step through segments instead of looking up each record. No match at all
        // gives a list with n of 0.
        if (n < range) {
            smp->obs = list;
            smp->n = n;
        } else {
            mem_free(list);
        }
    }
    if (ctx->has_weight && smp->n > 0) {
        smp->w = static_cast<double *>(mem_alloc(static_cast<size_t>(smp->n) * sizeof(double)));
        if (!smp->w) {
            summarize_sample_free(smp);
            return err_report(909);
        }
        const int rc = summarize_weights(ctx, smp->w, smp->obs, smp->n, smp->obs == nullptr);
        if (rc) {
            summarize_sample_free(smp);
            return rc == 1 ? 1 : err_report(rc);
        }
    } else if (ctx->has_weight) {
        // An empty sample still is a weighted one.
        smp->w = static_cast<double *>(mem_alloc(sizeof(double)));
        if (!smp->w) {
            summarize_sample_free(smp);
            return err_report(909);
        }
    }
    return 0;
}

// Clearing the pointers keeps a later call from freeing them twice, but n and weight_kind stay as
// they were.
void summarize_sample_free(summ_sample *smp)
{
    mem_free(smp->obs);
    mem_free(smp->w);
    smp->obs = nullptr;
    smp->w = nullptr;
}

// ---- the statistics ------------------------------------------------------------------

int summarize_stats_vars(const int32_t *vars, int nv, bool meanonly, const summ_sample &smp, summ_result *out)
{
    if (nv <= 0) return 0;
    const dsa_store *s = dsa_sys.cur;
    std::vector<col_ref> cols(static_cast<size_t>(nv));
    // Variable numbers start at 1, the store's arrays at 0.
    for (int j = 0; j < nv; ++j) cols[static_cast<size_t>(j)] = col_ref{s->off[vars[j] - 1], s->typ[vars[j] - 1]};
    const bool weighted = smp.w != nullptr;
    const uint8_t kind = smp.weight_kind;

    pass_job job{};
    job.smp = &smp;
    job.cols = cols.data();
    job.nv = nv;
    job.which = 1;
    std::vector<sums1> s1;
    std::vector<sums2> s2;
    const int64_t pieces = run_pass(&job, &s1, &s2);
    if (pieces == 0) return 1;

    std::vector<double> mean(static_cast<size_t>(nv), MISS);
    std::vector<neumaier_sum> sw_all(static_cast<size_t>(nv));
    bool second = false;
    for (int j = 0; j < nv; ++j) {
        double N = 0, mn = HUGE_VAL, mx = -HUGE_VAL;
        neumaier_sum sw, sum;
        for (int64_t k = 0; k < pieces; ++k) {
            const sums1 &a = s1[static_cast<size_t>(k * nv + j)];
            // The chunk's N and sum of weights.
            double n_k = a.n;
            neumaier_sum w_k = a.sw;
            // Without weights the sum of weights is the count itself, so the formulas below serve
            // both cases.
            if (!weighted) w_k = neumaier_sum{a.n, 0};
            else if (kind == WEIGHT_FW) {
                const double t = w_k.value();
                // N for frequency weights is the sum of the weights, rounded to remove addition
                // error: weights 2 and 3 on two observations give N = 5, where the other kinds
                // give 2.
                n_k = usable(t) ? std::floor(t + 0.5) : t;
            }
            N += n_k;
            // The main parts are added with compensation and each chunk's own correction is
            // carried along, so splitting into chunks does not throw away the low-order digits.
            sw.add(w_k.s);
            sw.c += w_k.c;
            sum.add(a.s.s);
            sum.c += a.s.c;
            if (a.n > 0) {
                mn = a.mn < mn ? a.mn : mn;
                mx = a.mx > mx ? a.mx : mx;
            }
        }
        summ_result &r = out[j];
        r = summ_result{N, clean(sw.value()), MISS, MISS, MISS, MISS, MISS, clean(sum.value())};
        sw_all[static_cast<size_t>(j)] = sw;
        if (N == 0) {
            r.sum_w = 0;
            r.sum = 0;
            continue;
        }
        r.min = mn;
        r.max = mx;
        const double m = sum.value() / sw.value();
        // Importance weights may cancel out: weights 1 and -1 make the divisor 0, and clean turns
        // the infinite or undefined quotient into missing. An overflowed sum gives a missing mean
        // too.
        r.mean = usable(sum.value()) ? clean(m) : MISS;
        mean[static_cast<size_t>(j)] = r.mean;
        // One variable in need of a variance is enough to run the second pass, which then sweeps
        // all of them.
        if (!meanonly && usable(r.mean)) second = true;
    }
    if (!second) return 0;

    job.which = 2;
    job.mean = mean.data();
    // The loop below reuses the first pass's piece count, so both passes must be split alike; they
    // hand the partitioner the same n and threshold.
    if (run_pass(&job, &s1, &s2) == 0) return 1;
    for (int j = 0; j < nv; ++j) {
        summ_result &r = out[j];
        // A single observation has no variance, so Var and sd keep the missing value set after the
        // first pass.
        if (!usable(r.mean) || !(r.N > 1)) continue;
        neumaier_sum ss;
        for (int64_t k = 0; k < pieces; ++k) {
            const sums2 &a = s2[static_cast<size_t>(k * nv + j)];
            ss.add(a.ss.s);
            ss.c += a.ss.c;
        }
        const double SS = ss.value();
        const neumaier_sum &sw = sw_all[static_cast<size_t>(j)];
        const double W = sw.value(), N = r.N;
        double var = MISS;
        if (!weighted) var = SS / (W - 1);
        else if (kind == WEIGHT_AW) var = SS / W * N / (N - 1);
        else if (sw.s - 1 != 0) var = SS / (W - 1);
        r.Var = clean(var);
        // Importance weights that sum to less than 1 can make the variance negative. It is kept as
        // computed, and only the standard deviation becomes missing.
        r.sd = usable(r.Var) && r.Var >= 0 ? std::sqrt(r.Var) : MISS;
    }
    return 0;
}

int summarize_stats(int var, bool meanonly, const summ_sample &smp, summ_result *out)
{
    const int32_t v = var;
    return summarize_stats_vars(&v, 1, meanonly, smp, out);
}

void summarize_post(const summ_result &r, bool short_form)
{
    // Has to come first, since the short form leaves out some names and results of an earlier
    // command would otherwise remain under them.
    result_clear_all();
    auto post = [](const char *name, int slot, double x) {
        ret_set_scalar(name, x, RESULT_VISIBLE);
        // Slot 0 marks a result without a legacy slot; sd is the one posted that way.
        if (slot) legacy_result_set(slot, x);
    };
    if (short_form || r.N == 0) {
        post("N", 1, r.N);
        post("sum_w", 2, r.sum_w);
        post("sum", 18, r.sum);
        if (r.N != 0) {
            post("mean", 3, r.mean);
            post("min", 5, r.min);
            post("max", 6, r.max);
        }
        return;
    }
    post("N", 1, r.N);
    post("sum_w", 2, r.sum_w);
    post("mean", 3, r.mean);
    post("Var", 4, r.Var);
    post("sd", 0, r.sd);
    post("min", 5, r.min);
    post("max", 6, r.max);
    post("sum", 18, r.sum);
}
