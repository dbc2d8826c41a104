// Thread bodies of the parallel regions of generate and replace.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/genrep/genrep_parallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/genrep/generate_cmd.h"
#include "kernel/data/genrep/replace_cmd.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr double MISS = 0x1p1023;
constexpr int64_t BLOCK = 2048;  // observations evaluated at a time by the block evaluator

// Runs body(slice, thread) for slices 0..T-1 on up to T threads; a thread
// that the runtime did not grant is made up for by the others taking its
// slices in turn, so every slice runs exactly once.
template <typename F>
void run_region(int32_t T, F body)
{
#if KORVA_PARALLEL
    if (T > 1) {
#pragma omp parallel num_threads(T)
        {
            const int tid = omp_get_thread_num();
            const int nt = omp_get_num_threads();
            for (int slice = tid; slice < T; slice += nt) body(slice, tid);
        }
        return;
    }
#endif
    for (int slice = 0; slice < T; ++slice) body(slice, 0);
}

// The string pool of the thread running now, or -1 (no pool).
int thread_pool(int tid)
{
    return tid < STRVAL_POOLS && strval_sys.pool[tid].active ? tid : -1;
}

// A private byte copy of a compiled record (null for a null source).
struct private_copy {
    compiled_expr *e = nullptr;
    bool failed = false;
    private_copy(const compiled_expr *src, int tid)
    {
        if (!src) return;
        e = static_cast<compiled_expr *>(std::malloc(sizeof(compiled_expr)));
        if (!e) {
            failed = true;
            return;
        }
        std::memcpy(e, src, sizeof(compiled_expr));
        e->pool_id = thread_pool(tid);
    }
    ~private_copy() { std::free(e); }
    private_copy(const private_copy &) = delete;
    private_copy &operator=(const private_copy &) = delete;
};

constexpr int32_t KIND_MEMORY = 1;  // failure kind of an allocation failure

void poll_thread0(int tid, int32_t *counter)
{
    if (tid == 0) win_poll_counter(counter, winpoll.pollrate[0]);
}

bool differs(double a, double b) { return a < b || a > b; }

// One slice of replace into a double (is_float false) or float variable.
void replace_slice(const compiled_expr *if_src, const compiled_expr *exp_src, syntax_ctx *sc, int64_t lo,
                   int64_t hi, int tid, int var, bool is_float, int report, uint64_t *changes, uint64_t *to_missing,
                   int32_t *if_kind, int32_t *rc_out)
{
    private_copy ife(if_src, tid), exe(exp_src, tid);
    if (ife.failed || exe.failed) {
        *rc_out = 909;
        return;
    }
    dsa_store *s = dsa_sys.cur;
    uint64_t ch = 0, tm = 0;
    int32_t counter = 0;
    // The observation fields, as each evaluation of the command fills them.
    if (ife.e) expr_eval_window(sc, ife.e);
    expr_eval_window(sc, exe.e);
    auto apply = [&](int64_t i, double x) {
        const uint64_t r = static_cast<uint64_t>(i);
        if (!is_float) {
            const double old = dsa_get_double(s, var, r);
            if (!differs(x, old)) return;
            dsa_put_double(s, var, r, x);
            ++ch;
            if (report && !(x < MISS)) ++tm;
        } else {
            const double old = expr_cell_number(var, i);
            dsa_put_number(s, var, r, ST_FLOAT, x);
            const double back = expr_cell_number(var, i);
            if (!differs(back, old)) return;
            ++ch;
            if (report && !(back < MISS)) ++tm;
        }
    };
    if (!ife.e && expr_block_depth(exe.e) > 0) {
        // A plain arithmetic program cannot fail: a block at a time.
        std::vector<double> buf(static_cast<size_t>(BLOCK));
        for (int64_t a = lo; a <= hi; a += BLOCK) {
            poll_thread0(tid, &counter);
            if (interp.break_flag) continue;
            const int64_t b = std::min(hi, a + BLOCK - 1);
            expr_eval_obs_range(sc, exe.e, a, b, buf.data(), 1);
            if (is_float) {
                // Floats: store the converted value, then compare it with the
                // old one (missing codes by their bits, numbers by value).
                dsa_for_cells(s, var, a, b, [&](char *cell, int64_t k) {
                    float old, now;
                    std::memcpy(&old, cell, sizeof old);
                    const bool now_missing = dbl_to_float(buf[static_cast<size_t>(k)], &now) != 0;
                    std::memcpy(cell, &now, sizeof now);
                    const bool old_missing = float_is_missing(old);
                    const bool changed = (old_missing || now_missing)
                                             ? std::memcmp(&old, &now, sizeof old) != 0
                                             : old != now;
                    if (!changed) return;
                    ++ch;
                    if (report && now_missing) ++tm;
                });
                continue;
            }
            // Doubles: compare and store through the cell addresses directly.
            dsa_for_cells(s, var, a, b, [&](char *cell, int64_t k) {
                const double x = buf[static_cast<size_t>(k)];
                double old;
                std::memcpy(&old, cell, sizeof old);
                if (!differs(x, old)) return;
                std::memcpy(cell, &x, sizeof x);
                ++ch;
                if (report && !(x < MISS)) ++tm;
            });
        }
    } else {
        for (int64_t i = lo; i <= hi; ++i) {
            poll_thread0(tid, &counter);
            if (interp.break_flag) continue;
            if (ife.e) {
                double v;
                expr_eval_obs_at(ife.e, i, &v);
                if (v == 0) {
                    if (ife.e->stop_code) {
                        *if_kind = static_cast<int32_t>(ife.e->stop_code);
                        break;
                    }
                    continue;
                }
            }
            double x;
            if (int rc = expr_eval_obs_at(exe.e, i, &x)) {
                *rc_out = rc;
                break;
            }
            apply(i, x);
        }
    }
    *changes += ch;
    *to_missing += tm;
}

void replace_region(const compiled_expr *if_e, const compiled_expr *exp_e, syntax_ctx *sc, int64_t first,
                    int64_t last, int64_t chunk, int32_t threads, int var, bool is_float, int report,
                    uint64_t *changes, uint64_t *to_missing, genrep_slots *slots)
{
    const int64_t n = last - first + 1;
    if (n <= 0) return;
    genrep_fit_threads(n, &threads, &chunk);
    uint64_t ch[GENREP_MAX_THREADS] = {}, tm[GENREP_MAX_THREADS] = {};
    run_region(threads, [&](int t, int tid) {
        const int64_t lo = first + t * chunk;
        const int64_t hi = std::min(last, first + (t + 1) * chunk - 1);
        if (lo > hi) return;
        replace_slice(if_e, exp_e, sc, lo, hi, tid, var, is_float, report, &ch[t], &tm[t], &slots->if_kind[t],
                      &slots->rc[t]);
    });
    for (int t = 0; t < threads; ++t) {
        *changes += ch[t];
        *to_missing += tm[t];
    }
}

// The first observation after the by-group that contains observation b.
int64_t after_group_of(const by_group_split *split, int64_t b)
{
    int64_t e = b;
    while (split->same_group(e, e + 1, split->vars, split->n)) ++e;
    return e + 1;
}

// Where thread slice t of the by bodies begins (1-based observation).
int64_t by_slice_begin(const by_group_split *split, int64_t chunk, int t)
{
    if (t == 0) return 1;
    const int64_t b = t * chunk;
    if (split->same_group(b, b + 1, split->vars, split->n)) return after_group_of(split, b + 1);
    return b + 1;
}

}  // namespace

double genrep_eval_at(compiled_expr *e, int64_t obs)
{
    if (e->stop_code) return e->stop_gives_zero ? 0.0 : MISS;
    return expr_eval_scalar(e, obs);
}

void genrep_set_window(compiled_expr *e, int64_t first, int64_t last)
{
    e->range_first = first;
    e->range_last = last;
    e->group_first = first;
    e->group_last = last;
    for (double &a : e->sum_acc) a = 0.0;
}

void genrep_fit_threads(int64_t n, int32_t *threads, int64_t *chunk)
{
    if (*threads < 1) *threads = 1;
    if (*threads > GENREP_MAX_THREADS) *threads = GENREP_MAX_THREADS;
    if (*chunk < 1) *chunk = 1;
    if (n > 0 && *chunk * *threads < n) *chunk = (n + *threads - 1) / *threads;
}

int64_t gen_if_pass(const compiled_expr *if_e, syntax_ctx *sc, int64_t chunk, int32_t threads, uint8_t *mask,
                    int64_t first, int64_t last, int var, int store_missing, genrep_slots *slots)
{
    const int64_t n = last - first + 1;
    if (n <= 0) return 0;
    genrep_fit_threads(n, &threads, &chunk);
    int64_t counts[GENREP_MAX_THREADS] = {};
    dsa_store *s = dsa_sys.cur;
    const storage_type type = s->typ[var - 1];
    run_region(threads, [&](int t, int tid) {
        private_copy c(if_e, tid);
        if (c.failed) {
            slots->if_kind[t] = KIND_MEMORY;
            return;
        }
        expr_eval_window(sc, c.e);
        int32_t counter = 0;
        int64_t cnt = 0;
        const int64_t lo = first + t * chunk;
        const int64_t hi = std::min(last, first + (t + 1) * chunk - 1);
        for (int64_t i = lo; i <= hi; ++i) {
            poll_thread0(tid, &counter);
            if (interp.break_flag) continue;
            double v;
            expr_eval_obs_at(c.e, i, &v);
            if (v != 0) {
                mask[i - first] = 1;
                ++cnt;
            } else {
                mask[i - first] = 0;
                if (store_missing) dsa_put_number(s, var, static_cast<uint64_t>(i), type, MISS);
            }
        }
        if (c.e->stop_code) slots->if_kind[t] = static_cast<int32_t>(c.e->stop_code);
        counts[t] = cnt;
    });
    int64_t total = 0;
    for (int t = 0; t < threads; ++t) total += counts[t];
    return total;
}

int64_t gen_store_pass(const compiled_expr *exp_e, syntax_ctx *sc, const int64_t *obs, int64_t first, int64_t n,
                       int64_t chunk, int32_t threads, int var, int count, genrep_slots *slots)
{
    if (n <= 0) return 0;
    genrep_fit_threads(n, &threads, &chunk);
    int64_t counts[GENREP_MAX_THREADS] = {};
    dsa_store *s = dsa_sys.cur;
    const storage_type type = s->typ[var - 1];
    run_region(threads, [&](int t, int tid) {
        private_copy c(exp_e, tid);
        if (c.failed) {
            slots->exp_kind[t] = KIND_MEMORY;
            return;
        }
        int32_t counter = 0;
        int64_t missing = 0;
        const int64_t lo = t * chunk;
        const int64_t hi = std::min(n, (t + 1) * chunk);
        if (!obs && expr_block_depth(c.e) > 0) {
            std::vector<double> buf(static_cast<size_t>(BLOCK));
            for (int64_t a = lo; a < hi; a += BLOCK) {
                poll_thread0(tid, &counter);
                if (interp.break_flag) break;
                const int64_t b = std::min(hi, a + BLOCK);
                expr_eval_obs_range(sc, c.e, first + a, first + b - 1, buf.data(), 1);
                missing += dsa_put_number_run(s, var, first + a, type, buf.data(), b - a);
            }
        } else if (!obs) {
            expr_eval_window(sc, c.e);
            if (lo < hi) gen_num_slice(nullptr, c.e, var, first + lo, first + hi - 1, tid, &missing);
        } else {
            expr_eval_window(sc, c.e);
            for (int64_t k = lo; k < hi; ++k) {
                poll_thread0(tid, &counter);
                if (interp.break_flag) break;
                const int64_t i = obs ? obs[k] : first + k;
                double x;
                if (expr_eval_obs_at(c.e, i, &x)) break;
                dsa_put_number(s, var, static_cast<uint64_t>(i), type, x);
                if (!(x < MISS)) ++missing;
            }
        }
        if (c.e->stop_code) slots->exp_kind[t] = static_cast<int32_t>(c.e->stop_code);
        counts[t] = count ? missing : 0;
    });
    int64_t total = 0;
    for (int t = 0; t < threads; ++t) total += counts[t];
    return total;
}

namespace {

// The text of a short value at d into a cell of width w, whole (the bytes
// after the text zeroed); the text's block holds more than w bytes after d
// (a cell is at most 2,045 bytes wide), so it is read eight bytes at a time
// and the end of the text found in each word. Returns the bytes of text.
int64_t put_short_whole(char *cell, uint16_t w, const char *d)
{
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    uint64_t i = 0;
    for (; i + 8 <= w; i += 8) {
        uint64_t x;
        std::memcpy(&x, d + i, sizeof x);
        const uint64_t zero = (x - ONES) & ~x & HIGHS;  // the lowest marked byte is the first NUL
        if (zero) {
            const int b = __builtin_ctzll(zero) >> 3;
            x &= (zero ^ (zero - 1)) >> 8;  // the bytes before the NUL
            std::memcpy(cell + i, &x, sizeof x);
            // The rest of the cell: zero words, the last one overlapping
            // (below eight bytes: the word just written, shifted).
            const uint64_t rest = w - i - 8;
            if (rest > 16) {
                std::memset(cell + i + 8, 0, rest);
            } else if (rest >= 8) {
                const uint64_t z = 0;
                std::memcpy(cell + i + 8, &z, sizeof z);
                std::memcpy(cell + w - 8, &z, sizeof z);
            } else if (rest > 0) {
                const uint64_t y = x >> (8 * rest);
                std::memcpy(cell + w - 8, &y, sizeof y);
            }
            return static_cast<int64_t>(i) + b;
        }
        std::memcpy(cell + i, &x, sizeof x);
    }
    int64_t n = static_cast<int64_t>(i);
    while (n < w && d[n]) {
        cell[n] = d[n];
        ++n;
    }
    for (int64_t k = n; k < w; ++k) cell[k] = 0;
    return n;
}

}  // namespace

int64_t genrep_put_str_cell(char *cell, uint16_t w, strval v, bool fresh)
{
    const char *d = strval_data(v);
    if (fresh && strval_is_short(v)) return put_short_whole(cell, w, d);
    // A short value is a text: only its bytes up to the cell's width count.
    const int64_t n = strval_is_short(v) ? static_cast<int64_t>(strnlen(d, w)) : std::min<int64_t>(strval_length(v), w);
    if (n > 0) std::memcpy(cell, d, static_cast<size_t>(n));
    if (n < w) {
        if (fresh) std::memset(cell + n, 0, static_cast<size_t>(w - n));
        else cell[n] = 0;
    }
    return n;
}

namespace {

// Observations of a slice whose cells the string store looks up at a time.
constexpr int64_t STR_BLOCK = 256;

// Observations ahead whose record is fetched.
constexpr int64_t STR_AHEAD = 8;

// The stores' consumers of a run over one block of a slice: the cells of
// observations first.. are cells[0..count-1].
struct slice_sink {
    char *const *cells = nullptr;  // set by store_blocks
    int64_t first = 0;
    int64_t count = 0;
    compiled_expr *if_e = nullptr;
    int tid = 0;
    int32_t counter = 0;
    int64_t missing = 0;
};
struct str_slice_sink : slice_sink {
    uint16_t w = 0;
    int pool = -1;
    void unselected(char *cell) const { std::memset(cell, 0, w); }
    // Writes v (and releases it); true for an empty value.
    bool put(char *cell, double, strval v) const
    {
        const bool empty = (strval_is_short(v) ? put_short_whole(cell, w, v + 1) : genrep_put_str_cell(cell, w, v, true)) == 0;
        strval_free(pool, v);
        return empty;
    }
};
struct num_slice_sink : slice_sink {
    storage_type type = ST_DOUBLE;
    void unselected(char *cell) const { dsa_put_number_at(cell, type, MISS); }
    bool put(char *cell, double x, strval) const
    {
        dsa_put_number_at(cell, type, x);
        return !(x < MISS);
    }
};

// With an if-condition: the Break and the condition before each
// observation (an unselected one gets "" or "."), as the serial loops have
// them.
template <typename K>
int slice_before(void *ctx, int64_t i)
{
    K &k = *static_cast<K *>(ctx);
    if (interp.break_flag) return -1;
    if (k.if_e->stop_code) return -1;
    const double c = expr_eval_scalar(k.if_e, i);
    if (k.if_e->stop_code) return -1;
    if (c != 0) return 1;
    k.unselected(k.cells[i - k.first]);
    ++k.missing;
    return 0;
}

template <typename K>
bool slice_take(void *ctx, int64_t i, double x, strval v)
{
    K &k = *static_cast<K *>(ctx);
    // The record a few observations on (its cells are read and written
    // soon): fetched while this one is written.
    const int64_t j = i - k.first;
    if (j + STR_AHEAD < k.count) __builtin_prefetch(k.cells[j + STR_AHEAD], 1);
    if (k.put(k.cells[j], x, v)) ++k.missing;
    // Without a condition the Break is looked at after each value, which
    // is before the next observation's.
    return k.if_e || !interp.break_flag;
}

// Runs exp_e over lo..hi a block of cells at a time into one of the sinks
// (whose own fields k holds): the records of a block are looked up once,
// for the store's cells and for the evaluator's reads. The slice's count
// of missing values is added to *missing.
template <typename K>
void run_slice(compiled_expr *if_e, compiled_expr *exp_e, int var, int64_t lo, int64_t hi, int tid, K &k,
               int64_t *missing)
{
    dsa_store *s = dsa_sys.cur;
    k.if_e = if_e;
    k.tid = tid;
    expr_value_sink sink{if_e ? slice_before<K> : nullptr, slice_take<K>, &k};
    char *cells[STR_BLOCK], *records[STR_BLOCK];
    const uint32_t off = s->off[var - 1];
    k.cells = cells;
    sink.records = records;
    for (int64_t a = lo; a <= hi; a += STR_BLOCK) {
        // The window system is polled once a block, as the block
        // evaluator's loops poll it.
        poll_thread0(k.tid, &k.counter);
        if (interp.break_flag || exp_e->stop_code || (if_e && if_e->stop_code)) break;
        const int64_t b = std::min(hi, a + STR_BLOCK - 1);
        dsa_for_cells(s, var, a, b, [&](char *cell, int64_t j) {
            cells[j] = cell;
            records[j] = cell - off;
        });
        for (int64_t j = 0; j < STR_AHEAD && j <= b - a; ++j) __builtin_prefetch(cells[j], 1);
        k.first = a;
        k.count = b - a + 1;
        expr_eval_values(exp_e, a, b, sink);
    }
    *missing += k.missing;
}

}  // namespace

void gen_num_slice(compiled_expr *if_e, compiled_expr *exp_e, int var, int64_t lo, int64_t hi, int tid,
                   int64_t *missing)
{
    num_slice_sink k;
    k.type = dsa_sys.cur->typ[var - 1];
    run_slice(if_e, exp_e, var, lo, hi, tid, k, missing);
}

void gen_str_slice(compiled_expr *if_e, compiled_expr *exp_e, int var, int64_t lo, int64_t hi, int tid,
                   int64_t *missing)
{
    str_slice_sink k;
    k.w = dsa_sys.cur->typ[var - 1];
    k.pool = exp_e->pool_id;
    run_slice(if_e, exp_e, var, lo, hi, tid, k, missing);
}

int64_t gen_str_pass(const compiled_expr *if_e, const compiled_expr *exp_e, int64_t first, int64_t n,
                     int64_t chunk, int32_t threads, int var, genrep_slots *slots)
{
    if (n <= 0) return 0;
    genrep_fit_threads(n, &threads, &chunk);
    int64_t counts[GENREP_MAX_THREADS] = {};
    run_region(threads, [&](int t, int tid) {
        private_copy ife(if_e, tid), exe(exp_e, tid);
        if (ife.failed || exe.failed) {
            slots->exp_kind[t] = KIND_MEMORY;
            return;
        }
        const int64_t lo = first + t * chunk;
        const int64_t hi = std::min(first + n - 1, first + (t + 1) * chunk - 1);
        if (lo <= hi) gen_str_slice(ife.e, exe.e, var, lo, hi, tid, &counts[t]);
        if (ife.e && ife.e->stop_code) slots->if_kind[t] = static_cast<int32_t>(ife.e->stop_code);
        else if (exe.e->stop_code) slots->exp_kind[t] = static_cast<int32_t>(exe.e->stop_code);
    });
    int64_t total = 0;
    for (int t = 0; t < threads; ++t) total += counts[t];
    return total;
}

void replace_double_body(const compiled_expr *if_e, const compiled_expr *exp_e, syntax_ctx *sc, int64_t first,
                         int64_t last, int64_t chunk, int32_t threads, int var, int report, uint64_t *changes,
                         uint64_t *to_missing, genrep_slots *slots)
{
    replace_region(if_e, exp_e, sc, first, last, chunk, threads, var, false, report, changes, to_missing, slots);
}

void replace_float_body(const compiled_expr *if_e, const compiled_expr *exp_e, syntax_ctx *sc, int64_t first,
                        int64_t last, int64_t chunk, int32_t threads, int var, int report, uint64_t *changes,
                        uint64_t *to_missing, genrep_slots *slots)
{
    replace_region(if_e, exp_e, sc, first, last, chunk, threads, var, true, report, changes, to_missing, slots);
}

uint64_t by_generate_body(int64_t chunk, int32_t threads, const gen_job *job, const by_group_split *split,
                          genrep_slots *slots)
{
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    if (N <= 0) return 0;
    genrep_fit_threads(N, &threads, &chunk);
    uint64_t sums[GENREP_MAX_THREADS] = {};
    run_region(threads, [&](int t, int tid) {
        gen_job *copy = static_cast<gen_job *>(std::malloc(sizeof(gen_job)));
        if (!copy) {
            slots->exp_kind[t] = KIND_MEMORY;
            return;
        }
        std::memcpy(static_cast<void *>(copy), job, sizeof(gen_job));
        copy->exp_e.pool_id = thread_pool(tid);
        copy->if_e.pool_id = thread_pool(tid);
        int64_t a = by_slice_begin(split, chunk, t);
        const int64_t end = std::min(N, (t + 1) * chunk);
        uint64_t missing = 0;
        while (a <= end && !interp.break_flag) {
            const int64_t e = after_group_of(split, a) - 1;
            slots->rc[t] = generate_worker(copy, a, e, &missing, tid);
            slots->exp_kind[t] = static_cast<int32_t>(copy->exp_e.stop_code);
            if (copy->has_if) slots->if_kind[t] = static_cast<int32_t>(copy->if_e.stop_code);
            if (slots->exp_kind[t] || slots->if_kind[t]) break;
            a = e + 1;
        }
        slots->rc[t] = interp.break_flag;
        sums[t] = missing;
        std::free(copy);
    });
    uint64_t total = 0;
    for (int t = 0; t < threads; ++t) total += sums[t];
    return total;
}

void by_replace_starts(int64_t chunk, int32_t threads, const by_group_split *split, int64_t *starts)
{
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    genrep_fit_threads(N, &threads, &chunk);
    run_region(threads, [&](int t, int) { starts[t] = by_slice_begin(split, chunk, t) - 1; });
}

void by_replace_body(int64_t chunk, int32_t threads, const int64_t *starts, const rep_job *job,
                     const by_group_split *split, uint64_t sums[4], genrep_slots *slots)
{
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    if (N <= 0) return;
    genrep_fit_threads(N, &threads, &chunk);
    uint64_t part[GENREP_MAX_THREADS][4] = {};
    run_region(threads, [&](int t, int tid) {
        rep_job *copy = static_cast<rep_job *>(std::malloc(sizeof(rep_job)));
        if (!copy) {
            slots->exp_kind[t] = KIND_MEMORY;
            return;
        }
        std::memcpy(static_cast<void *>(copy), job, sizeof(rep_job));
        copy->exp_e.pool_id = thread_pool(tid);
        copy->if_e.pool_id = thread_pool(tid);
        int64_t a = starts[t] + 1;
        const int64_t end = std::min(N, (t + 1) * chunk);
        while (a <= end && !interp.break_flag) {
            const int64_t e = after_group_of(split, a) - 1;
            slots->rc[t] = replace_worker(copy, a, e, &part[t][0], &part[t][1], &part[t][2], &part[t][3], tid);
            slots->exp_kind[t] = static_cast<int32_t>(copy->exp_e.stop_code);
            if (copy->has_if) slots->if_kind[t] = static_cast<int32_t>(copy->if_e.stop_code);
            if (slots->exp_kind[t] || slots->if_kind[t]) break;
            a = e + 1;
        }
        slots->rc[t] = interp.break_flag;
        std::free(copy);
    });
    for (int t = 0; t < threads; ++t)
        for (int k = 0; k < 4; ++k) sums[k] += part[t][k];
}
