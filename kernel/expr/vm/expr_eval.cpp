// Evaluation entry points, serial and parallel.
#include "kernel/expr/vm/expr_eval.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval_window.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

// A compiled expression is evaluated here for one observation or a range, on the calling thread or
// in pieces on several. The record's stop_code ties the calls together: a run may set it, most
// entry points return it, and those that test it first give a fixed result without running. The
// by-group window must be filled before a run; expr_eval_value, expr_eval_string and the range
// functions do so, while expr_eval_scalar and the two _at functions use the window as they find
// it.
constexpr double MISS = 0x1p1023;

inline double clean(double x) { return expr_eval_clean(x); }

inline void fill_group_window(compiled_expr *e) { expr_eval_fill_window(e, false, 0, 0); }

}  // namespace

double expr_eval_scalar(compiled_expr *e, int64_t obs)
{
    // Starting from missing means that a run that stores no number still yields a defined result.
    // The stop code is not returned, so a caller that cares must read it from the record.
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    return clean(x);
}

int expr_eval_value(compiled_expr *e, int64_t obs, strval *value_out)
{
    if (e->stop_code) {
        *value_out = strval_take(e->pool_id);
        // The caller gets a value from the record's pool in this case too, so it can treat the
        // output alike whether or not the record was stopped.
        return static_cast<int>(e->stop_code);
    }
    fill_group_window(e);
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    *value_out = v;
    return static_cast<int>(e->stop_code);
}

int expr_eval_obs_at(compiled_expr *e, int64_t obs, double *number_out)
{
    // A stopped record is not run again; it yields 0 or missing, as stop_gives_zero says, and its
    // old code.
    if (e->stop_code) {
        *number_out = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    double x = MISS;
    expr_run(e, obs, &x, nullptr);
    *number_out = clean(x);
    return static_cast<int>(e->stop_code);
}

int expr_eval_value_at(compiled_expr *e, int64_t obs, strval *value_out)
{
    if (e->stop_code) {
        *value_out = strval_take(e->pool_id);
        return static_cast<int>(e->stop_code);
    }
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    *value_out = v;
    return static_cast<int>(e->stop_code);
}

void expr_eval_values(compiled_expr *e, int64_t first, int64_t last, const expr_value_sink &sink)
{
    expr_run_values(e, first, last, sink);
}

int expr_eval_string(compiled_expr *e, int64_t obs, char *buffer)
{
    // buffer must have room for STRVAL_SHORT_MAX + 1 bytes, the terminator included.
    fill_group_window(e);
    strval v = nullptr;
    double x;
    expr_run(e, obs, &x, &v);
    // At most 2,045 bytes of the text; a binary value is copied as a C text.
    strval_copy_n(buffer, v, STRVAL_SHORT_MAX + 1);
    strval_free(e->pool_id, v);
    // Text produced before a stop is dropped, so a non-zero return goes with an empty string.
    if (e->stop_code) buffer[0] = '\0';
    return static_cast<int>(e->stop_code);
}

int expr_stop_error(int stop)
{
    switch (stop) {
    case 950: return strl_memory_error(STRL_NOMEM);
    case 699: return strl_memory_error(STRL_NODISK);
    case 691: return strl_memory_error(STRL_IOERR);
    default:
        // Code 1 is ambiguous: with break_flag set it is a break and is returned unchanged,
        // otherwise it counts as a store error like 2 to 7. So 3 is translated by
        // strl_memory_error, while 199 comes back as it is.
        if (stop == 1 && interp.break_flag) return stop;
        return stop >= 1 && stop <= 7 ? strl_memory_error(stop) : stop;
    }
}

// ---- parallel evaluation --------------------------------------------------

namespace {

// One job is shared by all pieces and is not changed by them. They write to separate parts of out
// and to separate elements of codes, so no lock is needed.
struct range_job {
    bool command;             // the command's in range (else the by-group window)
    int64_t range_first, range_last;
    compiled_expr *src;
    int64_t first;
    double *out;
    std::vector<uint32_t> *codes;   // stop code per piece
};

// lo and hi are zero-based offsets into out, with hi excluded. With first = 501, lo = 1000 stands
// for observation 1501.
void range_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    range_job *job = static_cast<range_job *>(data);
    // Each piece works on its own borrowed copy of the record, taking its
    // temporary strings from the pool of the thread it runs on.
    compiled_expr *copy = expr_thread_copy(job->src);
    if (!copy) {
        (*job->codes)[piece] = 909;
        return;
    }
    expr_eval_fill_window(copy, job->command, job->range_first, job->range_last);
    const double stopped = copy->stop_gives_zero ? 0.0 : MISS;
    // A stopped copy gets depth 0 and so takes the loop below, which fills the piece with the
    // stopped value.
    if (int depth = copy->stop_code ? 0 : expr_block_depth(copy)) {
        expr_run_block(copy, depth, job->first + lo, hi - lo, job->out + lo);   // delivers clean values
        (*job->codes)[piece] = 0;
        expr_thread_copy_free(copy);
        return;
    }
    for (int64_t i = lo; i < hi; ++i) {
        // The code is tested on each round because expr_run may set it on the way; the observation
        // that failed keeps its own result and the later ones get the fixed one.
        if (copy->stop_code) {
            job->out[i] = stopped;   // a stopped record yields only this
            continue;
        }
        double x = MISS;
        expr_run(copy, job->first + i, &x, nullptr);
        job->out[i] = clean(x);
    }
    (*job->codes)[piece] = copy->stop_code;
    expr_thread_copy_free(copy);
}

}  // namespace

compiled_expr *expr_thread_copy(const compiled_expr *e)
{
    auto *copy = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
    if (!copy) return nullptr;
    // Pointers in the copy still refer to what e owns, so e must outlive the copy.
    std::memcpy(static_cast<void *>(copy), e, sizeof(compiled_expr));   // a byte copy owns no literals
    int pool = 0;
#if KORVA_PARALLEL
    pool = omp_get_thread_num();
#endif
    // Temporary strings come from the pool with the thread's number, which keeps threads out of
    // each other's pools. Without an active pool of that number the copy gets -1.
    copy->pool_id = pool < STRVAL_POOLS && strval_sys.pool[pool].active ? pool : -1;
    return copy;
}

// Plain free runs no destructor, which is right because the literals belong to the source record.
void expr_thread_copy_free(compiled_expr *copy) { std::free(copy); }

int expr_eval_obs_range_in(bool command, int64_t range_first, int64_t range_last, compiled_expr *e,
                           int64_t first, int64_t last, double *out, int threads)
{
    // Both ends are included, so first = last is one observation; an empty range leaves out
    // untouched.
    int64_t n = last - first + 1;
    if (n <= 0) return static_cast<int>(e->stop_code);
    int64_t chunk = n;
    bool parallel = false;
    if (e->parallel_safe && threads > 1) {
        par_partition(n, par_thresholds.MIN_GEN, &chunk, &parallel);
        if (par.threads > threads) {
            par.threads = threads;
            // Fewer threads need larger pieces: 1000 observations on 3 threads give (1000 + 2) / 3
            // = 334 each, rounded up so that none is left over.
            chunk = (n + threads - 1) / threads;
        }
        parallel = parallel && par.threads > 1;
    }
    if (!parallel) {
        // expr_eval_obs_rc for each observation, with the window filled once.
        const double stopped = e->stop_gives_zero ? 0.0 : MISS;
        if (e->stop_code) {
            for (int64_t i = 0; i < n; ++i) out[i] = stopped;
            return static_cast<int>(e->stop_code);
        }
        // The record itself is used on this path, so its window stays set after the call.
        expr_eval_fill_window(e, command, range_first, range_last);
        if (int depth = expr_block_depth(e)) {
            expr_run_block(e, depth, first, n, out);   // delivers clean values
            return 0;
        }
        for (int64_t i = 0; i < n; ++i) {
            double x = MISS;
            expr_run(e, first + i, &x, nullptr);
            out[i] = clean(x);
            if (e->stop_code) {
                // The failing observation keeps what its run gave; the rest are filled without
                // running.
                for (int64_t j = i + 1; j < n; ++j) out[j] = stopped;
                break;
            }
        }
        return static_cast<int>(e->stop_code);
    }
    if (e->stop_code) {
        for (int64_t i = 0; i < n; ++i) out[i] = e->stop_gives_zero ? 0.0 : MISS;
        return static_cast<int>(e->stop_code);
    }
    // Rounding up counts a shorter last piece: 1000 observations in chunks of 334 make 3 pieces,
    // the last with 332.
    int64_t pieces = (n + chunk - 1) / chunk;
    std::vector<uint32_t> codes(static_cast<size_t>(pieces), 0);
    range_job job{command, range_first, range_last, e, first, out, &codes};
    // job and codes are locals, so all pieces must be finished when this call returns.
    par_for_chunks(n, chunk, par.threads, range_piece, &job);
    // The first failure in observation order is the record's failure, and
    // every observation after it yields what a stopped record yields, as on
    // one thread.
    for (int64_t p = 0; p < pieces; ++p) {
        if (!codes[p]) continue;
        e->stop_code = codes[p];
        const double stopped = e->stop_gives_zero ? 0.0 : MISS;
        // If piece 0 of 334 observations fails, everything from index 334 on is overwritten, even
        // where later pieces ran well. The rest of the failing piece was already filled by
        // range_piece.
        for (int64_t i = (p + 1) * chunk; i < n; ++i) out[i] = stopped;
        break;
    }
    return static_cast<int>(e->stop_code);
}
