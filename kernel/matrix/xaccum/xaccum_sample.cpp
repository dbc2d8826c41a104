// Sample lists and weights of the cross-product engine, and the rule that
// splits every pass over threads.
//
// The sample becomes an explicit list of observation numbers (from the
// marker, from a variable holding observation numbers, or from the ml
// marker and the if condition) and every listed observation gets one
// weight: from the weight variable, from the context's weight expression,
// from a score, or a weight times y or times the context's expression.
// Lists come out in observation order whatever the thread count; the
// weight total is compensated, so it depends on the thread count only in
// its last bit.
#include <cstdlib>
#include <cstring>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"

// ---- partitioning and per-thread bookkeeping ---------------------------------------------------

xaccum_split xaccum_split_obs(int64_t N, int64_t min_chunk)
{
    xaccum_split sp;
    // An untouched split is returned whenever one thread is to do the work; callers recognise it
    // by T <= 1 and take their serial path. Only after par_partition agrees to run in parallel are
    // T and chunk filled in.
    if (par_processors() <= 1 || N <= 0) return sp;
    int64_t c = 0;
    bool parallel = false;
    par_partition(N, min_chunk, &c, &parallel);
    if (!parallel || par.threads <= 1) return sp;
    sp.T = par.threads;
    sp.chunk = c;
    return sp;
}

// With wide false the partition is computed in 32 bits, so n and min_chunk must both fit an
// int32_t; callers with larger counts have to pass wide.
xaccum_split xaccum_split_rows(int64_t n, int64_t min_chunk, bool wide)
{
    xaccum_split sp;
    if (par_processors() <= 1 || n <= 0) return sp;
    bool parallel = false;
    int64_t c = 0;
    if (wide) {
        par_partition(n, min_chunk, &c, &parallel);
    } else {
        int32_t c32 = 0;
        par_partition32(static_cast<int32_t>(n), static_cast<int32_t>(min_chunk), &c32, &parallel);
        c = c32;
    }
    if (!parallel || par.threads <= 1) return sp;
    sp.T = par.threads;
    sp.chunk = c;
    return sp;
}

// Cuts R rows into pairs of parts, one from the front and one from the back, for work that grows
// with the row number. The chunk is the size of one part, and ranges() turns it into row numbers.
xaccum_pairs xaccum_split_pairs(int32_t R, int64_t min_chunk)
{
    xaccum_pairs pp;
    if (par_processors() <= 1 || R <= 0) return pp;
    int32_t c = 0;
    bool parallel = false;
    par_partition_min(R, static_cast<int32_t>(min_chunk), &c, &parallel);
    if (!parallel || par.threads <= 1) return pp;
    pp.T = par.threads;
    pp.chunk = c;
    return pp;
}

// Thread t takes chunk rows from the front and the mirrored rows from the back. With R = 10 and
// chunk = 2, thread 0 gets rows 0-1 and 8-9, thread 1 gets 2-3 and 6-7. In a packed triangle,
// where row r has r + 1 entries, both pairs hold 22 entries.
void xaccum_pairs::ranges(int32_t t, int32_t R, int32_t *a0, int32_t *a1, int32_t *b0, int32_t *b1) const
{
    const int64_t front = static_cast<int64_t>(t) * chunk;
    int64_t e = front + chunk, f = R - e;
    // When the two parts would overlap they are made to meet at the middle, so no row is taken
    // twice. In the example thread 2 has e = 6 and f = 4, and ends up with row 4 and row 5. A
    // thread starting beyond the middle gets bounds that hold no rows.
    if (R - e < e) e = f = R / 2;
    *a0 = static_cast<int32_t>(front);
    *a1 = static_cast<int32_t>(e);
    *b0 = static_cast<int32_t>(f);
    *b1 = static_cast<int32_t>(R - front);
}

// A negative setting selects the default; zero is passed on as a real setting.
int32_t xaccum_mpvarpar() { return setv.vxvarpar < 0 ? VXVARPAR_DEFAULT : setv.vxvarpar; }

// Gives the code of the lowest-numbered failing thread: codes 0, 1, 909 yield 1. Missing flags are
// carried over only for the threads before it, and opts->missing_found is raised here but never
// cleared.
int xaccum_threads::settle(xaccum_opts *opts) const
{
    for (size_t t = 0; t < code.size(); ++t) {
        if (code[t]) return code[t];
        if (missing[t]) opts->missing_found = 1;
    }
    return 0;
}

// The object owns every block it handed out, so pointers from doubles() and ints() must not be
// used after it goes out of scope.
xaccum_thread_blocks::~xaccum_thread_blocks()
{
    for (void *p : blocks) mem_free(p);
}

// A refused allocation sets failed, which nothing here resets. Callers can therefore request all
// their blocks in a loop and test the flag once afterwards.
void *xaccum_thread_blocks::block(size_t bytes)
{
    void *p = mem_alloc(bytes);
    if (!p) {
        failed = true;
        return nullptr;
    }
    // With zeroed switched off the contents are indeterminate, and the user must clear the block
    // before adding into it.
    if (zeroed) std::memset(p, 0, bytes);
    blocks.push_back(p);
    return p;
}

// Clears the 32 spare entries as well, so the size must stay equal to the one in doubles(). The
// pointer has to come from there or have the same room behind it.
void xaccum_zero_doubles(double *p, int64_t n)
{
    std::memset(p, 0, sizeof(double) * static_cast<size_t>((n > 0 ? n : 0) + 32));
}

// The counterpart for ints(), with the same 64 spare entries. Changing the padding in one place
// only would clear too little or write past the block.
void xaccum_zero_ints(int32_t *p, int64_t n)
{
    std::memset(p, 0, sizeof(int32_t) * static_cast<size_t>((n > 0 ? n : 0) + 64));
}

// Adds the thread copies into block, which keeps what it already holds. Every entry receives the
// copies in the order of src, whether or not the merge itself is split, so both paths round alike.
void xaccum_merge_blocks(double *block, int64_t n, const std::vector<double *> &src)
{
    auto merge = [&](int64_t lo, int64_t hi) {
        for (const double *s : src)
            for (int64_t i = lo; i < hi; ++i) block[i] += s[i];
    };
    // Below this many entries the merge is cheaper than a region.
    constexpr int64_t PARALLEL_MERGE = 1 << 15;
    const auto T = static_cast<int32_t>(src.size());
    if (n < PARALLEL_MERGE || T <= 1) {
        merge(0, n);
        return;
    }
    // Parts of whole cache lines (the block starts on one), so that no two
    // threads write the same line.
    const int64_t part = ((n + T - 1) / T + 7) / 8 * 8;
    xaccum_region(T, [&](int32_t t) {
        const int64_t lo = static_cast<int64_t>(t) * part;
        const int64_t hi = lo + part < n ? lo + part : n;
        // Rounding up can leave a late thread with no entries; its start then lies at or past n.
        if (lo < hi) merge(lo, hi);
    });
}

// A zero or negative n still yields a usable block made of the 32 spare entries, so a null result
// means only that memory was refused.
double *xaccum_thread_blocks::doubles(int64_t n)
{
    return static_cast<double *>(block(sizeof(double) * static_cast<size_t>((n > 0 ? n : 0) + 32)));
}

int32_t *xaccum_thread_blocks::ints(int64_t n)
{
    return static_cast<int32_t *>(block(sizeof(int32_t) * static_cast<size_t>((n > 0 ? n : 0) + 64)));
}

namespace {

template <class T>
T *alloc_array(int64_t n, bool zeroed = true)
{
    // At least one element is requested, so an empty sample gets a real array and callers may read
    // null as a failed allocation.
    const size_t bytes = sizeof(T) * static_cast<size_t>(n > 0 ? n : 1);
    void *p = mem_alloc(bytes);
    if (p && zeroed) std::memset(p, 0, bytes);
    return static_cast<T *>(p);
}

// Both var and obs are one-based, while the type table is zero-based. A data set must be current,
// as the pointer is not tested.
double number_at(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// A double truncated toward zero to an observation number.
int64_t obs_number(double x)
{
    // The negated form also catches NaN, for which both comparisons are false. Casting such a
    // value or one outside the 64-bit range would be undefined, so INT64_MIN is returned instead.
    // Within range 2.9 becomes 2 and 0.4 becomes 0.
    if (!(x > -0x1p63 && x < 0x1p63)) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// Gives zero without a current data set, so scans bounded by it visit nothing.
int64_t n_obs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_sys.mirror.N) : 0; }

// A private byte copy of a compiled expression for the evaluating thread.
struct expr_copy {
    compiled_expr *e = nullptr;
    bool own = false;
    ~expr_copy()
    {
        if (own) std::free(e);
    }
    // Thread 0 borrows the original expression; every other thread gets its own allocation. The
    // copy is shallow: whatever the expression points to stays shared with the source, which must
    // outlive the copy.
    bool make(compiled_expr *src, int32_t thread)
    {
        if (thread == 0 && !own) {
            e = src;
            return true;
        }
        e = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
        if (!e) return false;
        own = true;
        std::memcpy(static_cast<void *>(e), src, sizeof(compiled_expr));
        int pool = 0;
#if KORVA_PARALLEL
        pool = omp_get_thread_num();
#endif
        // The copy is tied to the string pool of the thread that runs it, so make() has to be
        // called inside the region. If that number has no active pool the id is -1.
        e->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
        return true;
    }
};

// A null expression counts as not parallel.
bool expr_parallel(const compiled_expr *e) { return e && e->parallel_safe; }

}  // namespace

// ---- sample lists ----------------------------------------------------------------------------

int xaccum_obs_from_index(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    // The variable holds the list itself: its value at observation p is the p-th observation
    // number, for p from 1 to obs_count. A negative count is taken as an empty list.
    const int64_t N = ctx->obs_count > 0 ? ctx->obs_count : 0;
    mem_free(plan->sample);
    plan->sample = alloc_array<int64_t>(N + 1);
    // The count stays 0 until the list is complete, so a refused allocation or a Break leaves a
    // plan that describes no observations.
    plan->n = 0;
    if (!plan->sample) return err_report(909);
    const int var = opts->marker_var;
    int64_t *list = plan->sample;
    const int rc = xaccum_over_positions(opts, N, par_thresholds.MIN_SETFA, true,
                                         [&](int32_t t, int64_t first, int64_t end, uint8_t *) {
                                             xaccum_poll poll(xaccum_obs_interval());
                                             for (int64_t p = first; p < end; ++p) {
                                                 if (t == 0) poll.tick();
                                                 if (xaccum_break()) return xaccum_break();
                                                 list[p - 1] = obs_number(number_at(var, p));
                                             }
                                             return 0;
                                         });
    if (rc) return rc;
    plan->n = N;
    return 0;
}

namespace {

// The marker scan; with score_var > 0 it also writes h[position] = s^2 for
// each listed observation and raises the missing flag of its part at a
// missing score.
int obs_from_marker(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan, int score_var)
{
    const int64_t NN = n_obs();
    // Bounds that are unset or out of range fall back to the whole data set: with 100
    // observations, first = 0 and last = 0 give 1 to 100. If first lies beyond last, r is 0 and
    // the scan finds nothing.
    const int64_t lo = ctx->first >= 1 ? ctx->first : 1;
    const int64_t hi = ctx->last >= 1 && ctx->last <= NN ? ctx->last : NN;
    const int64_t r = hi >= lo ? hi - lo + 1 : 0;
    const int var = opts->marker_var;
    mem_free(plan->sample);
    // Not zeroed: the scan writes every position it reports (and its
    // threads take the pages in their own parts).
    plan->sample = alloc_array<int64_t>(r + 1, false);
    plan->n = 0;
    if (!plan->sample) return err_report(909);
    int64_t *list = plan->sample;
    double *h = nullptr;
    if (score_var > 0) {
        // The new array is obtained before the old weights are freed, so a refusal leaves those in
        // place. On success the saved weights go too, since they belong to positions of the
        // previous list.
        h = alloc_array<double>(r + 1, false);
        if (!h) return err_report(909);
        mem_free(plan->saved_weights);
        plan->saved_weights = nullptr;
        mem_free(plan->weights);
        plan->weights = h;
    }
    const dsa_store *s = dsa_sys.cur;
    const storage_type typ = s->typ[var - 1];
    const uint32_t off = s->off[var - 1];
    const storage_type styp = score_var > 0 ? s->typ[score_var - 1] : static_cast<storage_type>(ST_DOUBLE);
    const uint32_t soff = score_var > 0 ? s->off[score_var - 1] : 0;
    // Thread t scans its part of the range and writes what it finds from
    // position t*c on; the parts are then moved down in thread order.
    auto scan = [&](int32_t t, int64_t from, int64_t to, int64_t at, int64_t *count, uint8_t *missing) {
        xaccum_poll poll(xaccum_obs_interval());
        int64_t n = 0;
        for (int64_t o = from; o <= to; ++o) {
            if (t == 0) poll.tick();
            if (xaccum_break()) return xaccum_break();
            const char *rec = dsa_record(s, static_cast<uint64_t>(o));
            const char *cell = rec + off;
            double x;
            // The cell is copied bytewise because a record gives no promise of alignment for a
            // double.
            if (typ == ST_DOUBLE) std::memcpy(&x, cell, sizeof x);
            else x = dsa_cell_number(typ, cell);
            const int64_t k = obs_number(x);
            // The number is written before it is known whether the observation counts. If k is 0,
            // n does not advance and the next observation overwrites the entry. Writing can never
            // overtake the scan, so the part's own stretch of the list is enough.
            list[at + n] = o;
            if (h && k != 0) {
                const double sc = dsa_cell_number(styp, rec + soff);
                // A missing score would square to an enormous weight: it
                // is reported like any missing value.
                if (xaccum_missing(sc)) *missing = 1;
                h[at + n] = sc * sc;
            }
            n += k != 0 ? 1 : 0;
        }
        *count = n;
        return 0;
    };
    // Parts are cut over the r observations scanned, not over those listed, whose number is known
    // only after the scan.
    const xaccum_split sp = xaccum_split_obs(r, par_thresholds.MIN_SETFA);
    int64_t N = 0;
    if (sp.T <= 1) {
        uint8_t missing = 0;
        if (int rc = scan(0, lo, hi, 0, &N, &missing)) return rc;
        if (missing) opts->missing_found = 1;
    } else {
        xaccum_threads th(sp.T);
        std::vector<int64_t> counts(static_cast<size_t>(sp.T), 0);
        xaccum_region(sp.T, [&](int32_t t) {
            // Observation numbers start at lo, list positions at 0. With lo = 1, hi = 10 and a
            // chunk of 4, thread 2 scans observations 9 to 10 and writes from position 8 on.
            const int64_t from = lo + static_cast<int64_t>(t) * sp.chunk;
            int64_t to = from + sp.chunk - 1;
            if (to > hi) to = hi;
            const auto k = static_cast<size_t>(t);
            th.code[k] = from <= hi ? scan(t, from, to, static_cast<int64_t>(t) * sp.chunk, &counts[k], &th.missing[k]) : 0;
        });
        if (int rc = th.settle(opts)) return rc;
        for (int32_t t = 0; t < sp.T; ++t) {
            const int64_t from = static_cast<int64_t>(t) * sp.chunk, n = counts[static_cast<size_t>(t)];
            // Closes the gaps between parts. With a chunk of 4 and counts 3, 2, 1, the entries at
            // 4-5 move to 3-4 and the one at 8 moves to 5, giving N = 6. A target may overlap its
            // source, hence memmove, and h must move in step with the list.
            if (from != N && n > 0) {
                std::memmove(list + N, list + from, sizeof(int64_t) * static_cast<size_t>(n));
                if (h) std::memmove(h + N, h + from, sizeof(double) * static_cast<size_t>(n));
            }
            N += n;
        }
    }
    plan->n = N;
    // The context is told the count as well, because xaccum_obs_from_index takes its list length
    // from there.
    ctx->obs_count = N;
    if (xaccum_break()) return xaccum_break();
    if (opts->absorb_var) {
        // The list goes into the sample variable (position p at observation
        // p), which the worker then sorts by the group variable.
        dsa_store *w = dsa_sys.cur;
        // This overwrites the marker at observations 1 to N, so it must wait until the scan is
        // finished, and the marker cannot be scanned again afterwards. xaccum_obs_reload later
        // reads the numbers back in their new order.
        return xaccum_over_positions(opts, N, par_thresholds.MIN_SETFA, true,
                                     [&](int32_t, int64_t first, int64_t end, uint8_t *) {
                                         for (int64_t p = first; p < end; ++p)
                                             dsa_put_double(w, var, static_cast<uint64_t>(p),
                                                            static_cast<double>(list[p - 1]));
                                         return 0;
                                     });
    }
    return 0;
}

}  // namespace

int xaccum_obs_from_marker(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    return obs_from_marker(ctx, opts, plan, 0);
}

// Takes list and squared scores from one scan, leaving plan->weights aligned with plan->sample. A
// missing score does not change the return code; the caller has to look at opts->missing_found.
int xaccum_obs_and_scores_sq(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan, int score_var)
{
    return obs_from_marker(ctx, opts, plan, score_var);
}

// Refills the existing list in place from the sample variable. The plan must already own an array
// of at least n entries, and weights computed for the old order no longer match the positions.
int xaccum_obs_reload(syntax_ctx *, xaccum_opts *opts, xaccum_plan *plan)
{
    const int64_t N = plan->n;
    const int var = opts->marker_var;
    int64_t *list = plan->sample;
    return xaccum_over_positions(opts, N, par_thresholds.MIN_SUMM, true,
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *) {
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         list[p - 1] = obs_number(number_at(var, p));
                                     }
                                     return 0;
                                 });
}

int xaccum_obs_ml(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    const int64_t NN = n_obs();
    const int var = opts->marker_var;
    compiled_expr *ifx = ctx->has_if ? ctx->if_expr : nullptr;
    auto in_sample = [&](int64_t o) {
        // The marker is tested first, so the condition is evaluated only at observations the
        // marker lets through. A marker number of 0 or less means there is none.
        if (var > 0 && number_at(var, o) == 0) return false;
        // A missing value of the condition counts as true.
        return !ifx || expr_eval_obs(ctx, ifx, o) != 0;
    };
    // The work is done in two serial passes, one to count and one to fill, so that the array can
    // be allocated at its exact size.
    xaccum_poll poll(xaccum_obs_interval());
    int64_t N = 0;
    for (int64_t o = 1; o <= NN; ++o) {
        poll.tick();
        if (xaccum_break()) return xaccum_break();
        if (in_sample(o)) ++N;
    }
    mem_free(plan->sample);
    plan->sample = alloc_array<int64_t>(N + 1);
    plan->n = 0;
    if (!plan->sample) return err_report(909);
    int64_t k = 0;
    // The bound k < N keeps the second pass inside the array even if the condition were to give
    // another answer this time; the count stored afterwards is the number really written.
    for (int64_t o = 1; o <= NN && k < N; ++o) {
        poll.tick();
        if (xaccum_break()) return xaccum_break();
        if (in_sample(o)) plan->sample[k++] = o;
    }
    plan->n = k;
    ctx->obs_count = k;
    return 0;
}

// ---- weights ------------------------------------------------------------------------------

namespace {

// A new weights array of the plan's N positions, 909 when refused.
int fresh_weights(xaccum_plan *plan, double **out)
{
    // The plan is not touched here, so after a refusal the caller's earlier weights are still in
    // place.
    double *w = alloc_array<double>(plan->n);
    if (!w) return err_report(909);
    *out = w;
    return 0;
}

// Fills w[p-1] = value of var at the listed observation; a missing value
// sets the flag and stops the range.
int read_var(xaccum_opts *opts, const xaccum_plan *plan, int var, double *w)
{
    const int64_t *list = plan->sample;
    return xaccum_over_positions(opts, plan->n, par_thresholds.MIN_SUMM, true,
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *missing) {
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         const double x = number_at(var, list[p - 1]);
                                         w[p - 1] = x;
                                         if (xaccum_missing(x)) {
                                             *missing = 1;
                                             // A missing value ends this thread's part but returns
                                             // 0. The rest of the part stays unfilled, so a zero
                                             // return alone does not mean that w is complete.
                                             return 0;
                                         }
                                     }
                                     return 0;
                                 });
}

// Evaluates the context's expression e at every listed observation into
// f(p, value); a missing value sets the flag and stops the range. On
// several threads only when the expression is safe there, each thread with
// its own copy.
template <class F>
int eval_exp(syntax_ctx *ctx, xaccum_opts *opts, const xaccum_plan *plan, compiled_expr *e, F f)
{
    const int64_t *list = plan->sample;
    return xaccum_over_positions(opts, plan->n, par_thresholds.MIN_SUMM, expr_parallel(e),
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *missing) {
                                     expr_copy copy;
                                     // The bare code is returned because this may run on a worker
                                     // thread; the callers turn it into a reported error once the
                                     // region is over.
                                     if (!copy.make(e, t)) return 909;
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         const double x = expr_eval_obs(ctx, copy.e, list[p - 1]);
                                         if (xaccum_missing(x)) {
                                             *missing = 1;
                                             return 0;
                                         }
                                         // Threads call f at the same time with different
                                         // positions, so it may write only to what belongs to
                                         // position p.
                                         f(p, x);
                                     }
                                     return 0;
                                 });
}

}  // namespace

int xaccum_weights_var(syntax_ctx *, xaccum_opts *opts, xaccum_plan *plan)
{
    double *w = nullptr;
    if (int rc = fresh_weights(plan, &w)) return rc;
    mem_free(plan->weights);
    plan->weights = w;
    // Without a weight variable every position weighs 1, so later steps can multiply or divide the
    // array without a special case.
    if (!opts->wgt_var) {
        for (int64_t p = 0; p < plan->n; ++p) w[p] = 1.0;
        return 0;
    }
    return read_var(opts, plan, opts->wgt_var, w);
}

int xaccum_weights_exp(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    double *w = nullptr;
    if (int rc = fresh_weights(plan, &w)) return rc;
    mem_free(plan->weights);
    plan->weights = w;
    // Both the flag and the compiled expression are needed; otherwise the weights are all 1.
    if (!(ctx->has_weight && ctx->exp_expr)) {
        for (int64_t p = 0; p < plan->n; ++p) w[p] = 1.0;
        return 0;
    }
    const int rc = eval_exp(ctx, opts, plan, ctx->exp_expr, [&](int64_t p, double x) { w[p - 1] = x; });
    return rc == 909 ? err_report(909) : rc;
}

// Fills the weights with squared scores and keeps the previous weights as the saved ones. The
// pointer moves rather than being copied, so the saved array must belong to the same sample list.
// A second call would save the squares of the first.
int xaccum_weights_sq(syntax_ctx *, xaccum_opts *opts, xaccum_plan *plan)
{
    double *h = nullptr;
    if (int rc = fresh_weights(plan, &h)) return rc;
    // The weights in use become the saved weights of the first pass.
    mem_free(plan->saved_weights);
    plan->saved_weights = plan->weights;
    plan->weights = h;
    const double *w = plan->saved_weights;
    // Division applies only with a weight variable of this one kind and an existing weights array;
    // otherwise the plain square is used.
    const bool by_weight = opts->wgt_var && opts->wgt_kind == WEIGHT_FW && w;
    const int var = opts->score_var;
    const int64_t *list = plan->sample;
    return xaccum_over_positions(opts, plan->n, par_thresholds.MIN_SUMM, true,
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *missing) {
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         const double s = number_at(var, list[p - 1]);
                                         // A missing score would square to an enormous
                                         // weight: it is reported like any missing value.
                                         if (xaccum_missing(s)) {
                                             *missing = 1;
                                             return 0;
                                         }
                                         // A score of 6 with weight 4 gives 36 / 4 = 9. If the
                                         // score already contains the weight as a factor, s = w u,
                                         // the quotient is w u squared, with the weight counted
                                         // once.
                                         h[p - 1] = by_weight ? s * s / w[p - 1] : s * s;
                                     }
                                     return 0;
                                 });
}

// Multiplies in place, so the weights must have been filled for this list beforehand, and a second
// call would multiply again. After a missing value or a Break some positions are already
// multiplied and others are not.
int xaccum_weights_times_y(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    double *w = plan->weights;
    const int64_t *list = plan->sample;
    return xaccum_over_positions(opts, plan->n, par_thresholds.MIN_SUMM, true,
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *missing) {
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         const double v = xacc.value(ctx, 0, list[p - 1]);
                                         if (xaccum_missing(v)) {
                                             *missing = 1;
                                             return 0;
                                         }
                                         w[p - 1] = v * w[p - 1];
                                     }
                                     return 0;
                                 });
}

int xaccum_weights_times_exp(syntax_ctx *ctx, xaccum_opts *opts, xaccum_plan *plan)
{
    double *w = plan->weights;
    // Without an expression the factor is 1 and the weights stay as they are.
    if (!(ctx->has_weight && ctx->exp_expr)) return 0;
    const int rc = eval_exp(ctx, opts, plan, ctx->exp_expr, [&](int64_t p, double v) { w[p - 1] = v * w[p - 1]; });
    return rc == 909 ? err_report(909) : rc;
}

int xaccum_weight_total(syntax_ctx *, xaccum_opts *opts, xaccum_plan *plan)
{
    const int64_t N = plan->n;
    const double *w = plan->weights;
    // No weights array means unit weights, whose total is the number of positions.
    if (!w) {
        opts->sum_w = static_cast<double>(N);
        return 0;
    }
    const xaccum_split sp = xaccum_split_obs(N, par_thresholds.MIN_SUMM);
    auto range = [&](int32_t t, int64_t first, int64_t end, double *s_out, double *c_out) {
        double s = 0, c = 0;
        xaccum_poll poll(xaccum_obs_interval());
        for (int64_t p = first; p < end; ++p) {
            if (t == 0) poll.tick();
            if (xaccum_break()) return xaccum_break();
            // The part lost to rounding is gathered in c. Adding 1e16, 1 and 1 plainly gives 1e16,
            // because each 1 is rounded away; here s + c gives 1e16 + 2.
            neumaier_add(s, c, w[p - 1]);
        }
        *s_out = s;
        *c_out = c;
        return 0;
    };
    if (sp.T <= 1) {
        double s = 0, c = 0;
        if (int rc = range(0, 1, N + 1, &s, &c)) return rc;
        opts->sum_w = s + c;
        return 0;
    }
    xaccum_threads th(sp.T);
    std::vector<double> ss(static_cast<size_t>(sp.T), 0), cc(static_cast<size_t>(sp.T), 0);
    xaccum_region(sp.T, [&](int32_t t) {
        const auto k = static_cast<size_t>(t);
        th.code[k] = range(t, sp.first(t), sp.end(t, N), &ss[k], &cc[k]);
    });
    // After a Break in any thread opts->sum_w keeps its former value, so no partial total is
    // passed on.
    if (int rc = th.settle(opts)) return rc;
    // The partial sums in thread order, each with its error term, and the
    // threads' own compensations.
    double S = 0, C = 0;
    for (int32_t t = 0; t < sp.T; ++t) {
        neumaier_add(S, C, ss[static_cast<size_t>(t)]);
        // The compensations are added to C and not to S, where a small one could be rounded away
        // against a large sum.
        C += cc[static_cast<size_t>(t)];
    }
    opts->sum_w = S + C;
    return 0;
}

// Divides every weight by the mean passed in, which must not be zero: weights 1 and 3 with mean 2
// become 0.5 and 1.5. With store set the data set is changed too, and a Break can leave the work
// partly done in both places.
int xaccum_normalize_weights(syntax_ctx *, xaccum_opts *opts, xaccum_plan *plan, double mean)
{
    double *w = plan->weights;
    const int64_t *list = plan->sample;
    const bool store = opts->store_weights && opts->wgt_var > 0;
    dsa_store *s = dsa_sys.cur;
    const int var = opts->wgt_var;
    // The type is looked up only when storing, since without a weight variable the index var - 1
    // would be out of bounds.
    const storage_type typ = store ? s->typ[var - 1] : 0;
    return xaccum_over_positions(opts, plan->n, par_thresholds.MIN_SUMM, true,
                                 [&](int32_t t, int64_t first, int64_t end, uint8_t *) {
                                     xaccum_poll poll(xaccum_obs_interval());
                                     for (int64_t p = first; p < end; ++p) {
                                         if (t == 0) poll.tick();
                                         if (xaccum_break()) return xaccum_break();
                                         const double q = w[p - 1] / mean;
                                         w[p - 1] = q;
                                         // The array is addressed by position, the data set by
                                         // observation number, so the list translates between the
                                         // two.
                                         if (store) dsa_put_number(s, var, static_cast<uint64_t>(list[p - 1]), typ, q);
                                     }
                                     return 0;
                                 });
}
