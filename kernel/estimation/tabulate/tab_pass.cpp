// The threaded data passes of tabulate; see tab_pass.h.
#include "kernel/estimation/tabulate/tab_pass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include <unistd.h>

#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"

int64_t tab_pass_span = int64_t{1} << 22;

namespace {

constexpr double MISS = TAB_MISSING;
// The sample codes of an observation before its variables are looked at:
// left out (if condition, weight missing or 0), or a weight that stops the
// command when the observation is otherwise in the sample.
constexpr double W_OUT = -1;
constexpr double W_STOP = -2;
// Column indexes of a piece's two-way cell code (row * COLS_CODE + column).
constexpr int32_t COLS_CODE = 128;
static_assert(COLS_CODE > 80, "a cell code holds every column index");

bool is_string_var(int v)
{
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

// The key of a number as the registry keeps it: its bits, -0 as 0.
uint64_t number_key(double x) { return std::bit_cast<uint64_t>(x == 0 ? 0.0 : x); }

uint64_t mix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}

// The distinct values of one variable met by one piece, each with the
// observation where the piece met it first. Whole numbers of small
// magnitude are found through a direct table, other values through a
// hash index over their keys.
struct piece_values {
    static constexpr int32_t HALF = 32768;
    int32_t limit = 0;
    std::vector<int32_t> direct, slots;
    uint64_t mask = 0;
    std::vector<uint64_t> keys;
    std::vector<int64_t> first;
    int32_t n = 0;

    void init(int32_t lim)
    {
        limit = lim;
        n = 0;
        direct.assign(2 * HALF, -1);
        uint64_t size = 64;
        while (size < 2 * static_cast<uint64_t>(lim)) size <<= 1;
        slots.assign(size, -1);
        mask = size - 1;
        keys.assign(static_cast<size_t>(lim), 0);
        first.assign(static_cast<size_t>(lim), 0);
    }
    int32_t add(uint64_t key, int64_t obs)
    {
        if (n >= limit) return -1;
        keys[static_cast<size_t>(n)] = key;
        first[static_cast<size_t>(n)] = obs;
        return n++;
    }
    // The index of x, met at obs, added when new; -1 past the limit.
    int32_t find(double x, int64_t obs)
    {
        const double r = x + HALF;
        if (r >= 0 && r < 2.0 * HALF) {
            const int32_t d = static_cast<int32_t>(r);
            if (d - HALF == x) {
                int32_t &e = direct[static_cast<size_t>(d)];
                if (e < 0) e = add(number_key(x), obs);
                return e;
            }
        }
        const uint64_t key = number_key(x);
        for (uint64_t s = mix(key) & mask;; s = (s + 1) & mask) {
            const int32_t idx = slots[s];
            if (idx < 0) {
                const int32_t k = add(key, obs);
                if (k >= 0) slots[s] = k;
                return k;
            }
            if (keys[static_cast<size_t>(idx)] == key) return idx;
        }
    }
};

// The values (or cells) of all pieces: a global index for every key in
// the order the values are first met, and per piece the global index of
// each of its values.
template <typename Key>
struct merged_values {
    std::map<Key, int32_t> index;
    std::vector<int64_t> first;
    std::vector<std::vector<int32_t>> to_global;
    int32_t limit = 0;

    // Takes in the values the pieces met since the last call (piece k's
    // keys[k] and first[k], n[k] of them), all first met after every value
    // taken in before. False past the limit.
    bool take(const std::vector<const std::vector<Key> *> &keys, const std::vector<const std::vector<int64_t> *> &firsts,
              const std::vector<int32_t> &n)
    {
        struct fresh {
            Key key;
            int64_t first;
        };
        std::vector<fresh> add;
        for (size_t k = 0; k < keys.size(); ++k)
            for (int32_t l = static_cast<int32_t>(to_global[k].size()); l < n[k]; ++l)
                if (!index.count((*keys[k])[static_cast<size_t>(l)]))
                    add.push_back({(*keys[k])[static_cast<size_t>(l)], (*firsts[k])[static_cast<size_t>(l)]});
        // One entry per key at its earliest observation, in observation order.
        std::sort(add.begin(), add.end(), [](const fresh &a, const fresh &b) {
            return a.key != b.key ? a.key < b.key : a.first < b.first;
        });
        add.erase(std::unique(add.begin(), add.end(), [](const fresh &a, const fresh &b) { return a.key == b.key; }),
                  add.end());
        std::sort(add.begin(), add.end(), [](const fresh &a, const fresh &b) { return a.first < b.first; });
        if (first.size() + add.size() > static_cast<size_t>(limit)) return false;
        for (const fresh &f : add) {
            index.emplace(f.key, static_cast<int32_t>(first.size()));
            first.push_back(f.first);
        }
        for (size_t k = 0; k < keys.size(); ++k)
            for (int32_t l = static_cast<int32_t>(to_global[k].size()); l < n[k]; ++l)
                to_global[k].push_back(index.at((*keys[k])[static_cast<size_t>(l)]));
        return true;
    }
    bool take(const std::vector<piece_values *> &pv)
    {
        std::vector<const std::vector<Key> *> keys;
        std::vector<const std::vector<int64_t> *> firsts;
        std::vector<int32_t> n;
        for (const piece_values *p : pv) {
            keys.push_back(&p->keys);
            firsts.push_back(&p->first);
            n.push_back(p->n);
        }
        return take(keys, firsts, n);
    }
};

// A piece of a span: observations base + lo .. base + hi - 1.
struct piece_span {
    int64_t lo, hi;
    int32_t piece;
};

// The pieces of a span of n observations on the partitioner's threads.
std::vector<piece_span> split_span(int64_t n, int32_t *threads)
{
    int64_t chunk = n;
    bool parallel = false;
    par_partition(n, par_thresholds.MIN_SUMM, &chunk, &parallel);
    *threads = parallel ? par.threads : 1;
    if (!parallel || chunk < 1) chunk = n;
    std::vector<piece_span> out;
    for (int64_t lo = 0, k = 0; lo < n; lo += chunk, ++k) out.push_back({lo, std::min(n, lo + chunk), static_cast<int32_t>(k)});
    return out;
}

// The sample codes of observations a .. b (the if condition and the
// weights as the frequency tables or the summary cells test them) into
// code[0 .. b-a]. False when an expression stops.
bool sample_codes(syntax_ctx *ctx, int64_t a, int64_t b, bool frequency_tests, bool whole_weights,
                  double *cond, double *code)
{
    const int64_t n = b - a + 1;
    const int32_t threads = par_processors();
    std::fill(code, code + n, 1.0);
    if (ctx->has_if) {
        if (expr_eval_obs_range(ctx, ctx->if_expr, a, b, cond, threads) != 0) return false;
        for (int64_t i = 0; i < n; ++i)
            if (cond[i] == 0) code[i] = W_OUT;
    }
    if (ctx->has_weight) {
        if (expr_eval_obs_range(ctx, ctx->exp_expr, a, b, cond, threads) != 0) return false;
        for (int64_t i = 0; i < n; ++i) {
            if (code[i] == W_OUT) continue;
            const double x = cond[i];
            if (frequency_tests) {
                if (!(x < MISS) || x == 0) code[i] = W_OUT;
                else if (x < 0 || (whole_weights && x != std::floor(x))) code[i] = W_STOP;
                else code[i] = x;
            } else {
                if (!(x < MISS) || x <= 0) code[i] = W_OUT;
                else if (whole_weights && x != std::floor(x)) code[i] = W_STOP;
                else code[i] = x;
            }
        }
    }
    return true;
}

// Whether a range of n observations is worth the pieces' tables: below 160
// times the summarize threshold (16,000 observations as it starts; lowered
// with it, as the tests do to send small data through the pieces) their
// set-up costs more than the pass saves, under by with many small groups
// above all.
bool worth_pieces(int64_t n) { return n >= 160 * par_thresholds.MIN_SUMM; }

// Polls the window system for a span; true after a Break.
bool poll_span(int64_t n)
{
    win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(n));
    return interp.break_flag != 0;
}

// A large array on large pages where the system gives them: its first
// touch then costs a fraction of the page faults.
template <typename T>
void make_array(pass_array<T> *a, size_t n)
{
    a->make(n);
    mem_large_pages(a->data(), n * sizeof(T));
}

// ---- frequency tables ----------------------------------------------------------------

struct freq_piece {
    piece_values v[2];
    bool ready = false;   // set up by the thread that first runs it
    std::vector<int64_t> count;   // by cell code, without weights
    int64_t counted = 0;
    bool trouble = false;
};

struct freq_job {
    const dsa_store *s = nullptr;
    int nvars = 1, var[2] = {0, 0}, subpop = 0;
    int32_t limit[2] = {0, 0};
    bool keep_missing = false;
    int64_t base = 0;                 // the span's first observation
    const double *code = nullptr;     // sample codes of the span, or null
    int32_t *cell = nullptr;          // cell codes of the span (with weights), or null
    const piece_span *spans = nullptr;
    freq_piece *pieces = nullptr;
};

void freq_run(int64_t a, int64_t b, int32_t k, void *data)
{
    const auto *j = static_cast<const freq_job *>(data);
    freq_piece &p = j->pieces[j->spans[k].piece];
    const bool two = j->nvars == 2;
    if (!p.ready) {
        for (int v = 0; v < j->nvars; ++v) p.v[v].init(j->limit[v]);
        // Without weights a count for every cell code there can be.
        if (!j->cell) p.count.assign(static_cast<size_t>(two ? j->limit[0] * COLS_CODE : j->limit[0]), 0);
        p.ready = true;
    }
    // The job's fields in locals: the stores of the loop could otherwise
    // be taken to change them.
    const dsa_store *s = j->s;
    const double *code = j->code;
    int32_t *cell_out = j->cell;
    const bool keep_missing = j->keep_missing;
    const int subpop = j->subpop;
    const int64_t base = j->base;
    piece_values &v0 = p.v[0], &v1 = p.v[1];
    int64_t *count = p.count.data();
    int64_t counted = 0;
    bool trouble = p.trouble;
    double x0[TAB_BLOCK], x1[TAB_BLOCK], sp[TAB_BLOCK];
    for (int64_t o = a; o < b && !trouble; o += TAB_BLOCK) {
        const int n = static_cast<int>(std::min<int64_t>(TAB_BLOCK, b - o));
        const int64_t obs0 = base + o;
        dsa_read_numbers(s, j->var[0], obs0, obs0 + n - 1, x0);
        if (two) dsa_read_numbers(s, j->var[1], obs0, obs0 + n - 1, x1);
        if (subpop) dsa_read_numbers(s, subpop, obs0, obs0 + n - 1, sp);
        for (int i = 0; i < n; ++i) {
            const int64_t off = o + i;
            if (cell_out) cell_out[off] = -1;
            double w = 1;
            if (code) {
                w = code[off];
                if (w == W_OUT) continue;
            }
            if (!keep_missing && (!(x0[i] < MISS) || (two && !(x1[i] < MISS)))) continue;
            if (w < 0) {
                trouble = true;
                break;
            }
            const int32_t r = v0.find(x0[i], obs0 + i);
            const int32_t c = two ? v1.find(x1[i], obs0 + i) : 0;
            if (r < 0 || c < 0) {
                trouble = true;
                break;
            }
            if (subpop && sp[i] == 0) continue;
            const int32_t cell = two ? r * COLS_CODE + c : r;
            ++counted;
            if (cell_out) cell_out[off] = cell;
            else ++count[cell];
        }
    }
    p.counted += counted;
    p.trouble = trouble;
}

// A thread body lets no exception out of the parallel region: memory that
// runs out marks the piece.
void freq_body(int64_t a, int64_t b, int32_t k, void *data)
{
    try {
        freq_run(a, b, k, data);
    } catch (const std::bad_alloc &) {
        auto *j = static_cast<freq_job *>(data);
        j->pieces[j->spans[k].piece].trouble = true;
    }
}

int freq_pass(syntax_ctx *ctx, bool keep_missing, int subpop, tab_registry *regs, double *cells, int stride,
              int64_t *counted)
{
    const int nvars = ctx->var_count;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    if (hi < lo || !worth_pieces(hi - lo + 1)) return TAB_PASS_SERIAL;
    const bool weighted = ctx->has_weight != 0;
    const bool coded = ctx->has_if || weighted;
    const int32_t most = par_processors();
    std::vector<freq_piece> pieces(static_cast<size_t>(most));
    merged_values<uint64_t> merged[2];
    for (int v = 0; v < nvars; ++v) {
        merged[v].limit = regs[v].limit;
        merged[v].to_global.resize(static_cast<size_t>(most));
    }
    const int64_t span_max = std::min<int64_t>(tab_pass_span, hi - lo + 1);
    pass_array<double> cond, code;
    pass_array<int32_t> cell;
    if (coded) {
        make_array(&cond, static_cast<size_t>(span_max));
        make_array(&code, static_cast<size_t>(span_max));
    }
    if (weighted) make_array(&cell, static_cast<size_t>(span_max));
    freq_job job;
    job.s = dsa_sys.cur;
    job.nvars = nvars;
    job.var[0] = ctx->varlist[0];
    job.var[1] = nvars == 2 ? ctx->varlist[1] : 0;
    job.subpop = subpop;
    for (int v = 0; v < nvars; ++v) job.limit[v] = regs[v].limit;
    job.keep_missing = keep_missing;
    job.pieces = pieces.data();
    job.code = coded ? code.data() : nullptr;
    job.cell = weighted ? cell.data() : nullptr;
    std::vector<piece_values *> pv[2];
    for (int v = 0; v < nvars; ++v)
        for (freq_piece &p : pieces) pv[v].push_back(&p.v[v]);
    for (int64_t a = lo; a <= hi; a += tab_pass_span) {
        const int64_t b = std::min(hi, a + tab_pass_span - 1), n = b - a + 1;
        if (poll_span(n)) return TAB_PASS_SERIAL;
        if (coded && !sample_codes(ctx, a, b, true, tab_weights_frequency(ctx), cond.data(), code.data()))
            return TAB_PASS_SERIAL;
        int32_t threads = 1;
        const std::vector<piece_span> spans = split_span(n, &threads);
        job.base = a;
        job.spans = spans.data();
        par_for_chunks(n, spans[0].hi - spans[0].lo, threads, freq_body, &job);
        for (const freq_piece &p : pieces)
            if (p.trouble) return TAB_PASS_SERIAL;
        for (int v = 0; v < nvars; ++v)
            if (!merged[v].take(pv[v])) return TAB_PASS_SERIAL;
        if (!weighted) continue;
        // The weights in observation order, each onto its cell.
        for (const piece_span &sp : spans) {
            const std::vector<int32_t> &g0 = merged[0].to_global[static_cast<size_t>(sp.piece)];
            const std::vector<int32_t> &g1 = merged[nvars - 1].to_global[static_cast<size_t>(sp.piece)];
            for (int64_t i = sp.lo; i < sp.hi; ++i) {
                const int32_t c = cell.data()[i];
                if (c < 0) continue;
                const size_t at = nvars == 2 ? static_cast<size_t>(g0[static_cast<size_t>(c / COLS_CODE)]) * stride +
                                                   static_cast<size_t>(g1[static_cast<size_t>(c % COLS_CODE)])
                                             : static_cast<size_t>(g0[static_cast<size_t>(c)]);
                cells[at] += code.data()[i];
            }
        }
    }
    // The registries, filled in the order the values were first met.
    for (int v = 0; v < nvars; ++v)
        for (int64_t obs : merged[v].first) {
            const int idx = tab_value_slot_number(&regs[v], tab_number_at(regs[v].var, obs), obs);
            if (idx < 0) return TAB_PASS_SERIAL;
        }
    int64_t total = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const freq_piece &p = pieces[k];
        total += p.counted;
        for (size_t c = 0; c < p.count.size(); ++c) {
            if (!p.count[c]) continue;
            const std::vector<int32_t> &g0 = merged[0].to_global[k];
            const size_t at = nvars == 2 ? static_cast<size_t>(g0[c / COLS_CODE]) * stride +
                                               static_cast<size_t>(merged[1].to_global[k][c % COLS_CODE])
                                         : static_cast<size_t>(g0[c]);
            cells[at] += static_cast<double>(p.count[c]);
        }
    }
    *counted = total;
    return 0;
}

// ---- summary cells -------------------------------------------------------------------

constexpr int32_t PAIR_SLOTS = 1024;
static_assert(PAIR_SLOTS >= 2 * SUMCELL_MAX, "room in the pair index");

using pair_key = std::pair<uint64_t, uint64_t>;

struct sum_piece {
    piece_values v[2];
    bool ready = false;   // set up by the thread that first runs it
    // The cells met: with two keys the pairs of row and column indexes,
    // with one the row values; each cell's key pair and first observation.
    std::vector<int32_t> pslots = std::vector<int32_t>(PAIR_SLOTS, -1);
    std::vector<int32_t> pcode;
    std::vector<pair_key> keys;
    std::vector<int64_t> first;
    bool trouble = false;
    int32_t pair(int32_t r, int32_t c, int64_t obs)
    {
        const int32_t code = r * 512 + c;
        for (uint32_t s = mix(static_cast<uint64_t>(code)) & (PAIR_SLOTS - 1);; s = (s + 1) & (PAIR_SLOTS - 1)) {
            const int32_t idx = pslots[s];
            if (idx < 0) {
                if (static_cast<int32_t>(pcode.size()) >= SUMCELL_MAX) return -1;
                pslots[s] = static_cast<int32_t>(pcode.size());
                pcode.push_back(code);
                keys.push_back({v[0].keys[static_cast<size_t>(r)], v[1].keys[static_cast<size_t>(c)]});
                first.push_back(obs);
                return pslots[s];
            }
            if (pcode[static_cast<size_t>(idx)] == code) return idx;
        }
    }
    // With one key the cells are the row values.
    void row_cells()
    {
        for (int32_t l = static_cast<int32_t>(keys.size()); l < v[0].n; ++l) {
            keys.push_back({v[0].keys[static_cast<size_t>(l)], number_key(MISS)});
            first.push_back(v[0].first[static_cast<size_t>(l)]);
        }
    }
    int32_t cells() const { return static_cast<int32_t>(keys.size()); }
};

struct sum_job {
    const dsa_store *s = nullptr;
    int sumvar = 0, row = 0, col = 0;
    bool keep_missing = false;
    int64_t base = 0, offset = 0;    // the span's first observation and its place in the arrays
    const double *code = nullptr;
    int32_t *cell = nullptr;          // whole in range
    double *x = nullptr;              // whole in range
    const piece_span *spans = nullptr;
    sum_piece *pieces = nullptr;
};

void sum_run(int64_t a, int64_t b, int32_t k, void *data)
{
    auto *j = static_cast<sum_job *>(data);
    sum_piece &p = j->pieces[j->spans[k].piece];
    if (!p.ready) {
        p.v[0].init(SUMCELL_MAX);
        if (j->col) p.v[1].init(SUMCELL_MAX);
        p.ready = true;
    }
    double rk[TAB_BLOCK], ck[TAB_BLOCK];
    for (int64_t o = a; o < b && !p.trouble; o += TAB_BLOCK) {
        const int n = static_cast<int>(std::min<int64_t>(TAB_BLOCK, b - o));
        const int64_t obs0 = j->base + o;
        double *x = j->x + j->offset + o;
        int32_t *cell = j->cell + j->offset + o;
        dsa_read_numbers(j->s, j->sumvar, obs0, obs0 + n - 1, x);
        dsa_read_numbers(j->s, j->row, obs0, obs0 + n - 1, rk);
        if (j->col) dsa_read_numbers(j->s, j->col, obs0, obs0 + n - 1, ck);
        for (int i = 0; i < n; ++i) {
            cell[i] = -1;
            if (j->code && j->code[o + i] == W_OUT) continue;
            if (!(x[i] < MISS)) continue;
            if (!j->keep_missing && (!(rk[i] < MISS) || (j->col && !(ck[i] < MISS)))) continue;
            // A value that is not a number has no place in the order of the cells.
            if (std::isnan(rk[i]) || (j->col && std::isnan(ck[i])) || (j->code && j->code[o + i] == W_STOP)) {
                p.trouble = true;
                break;
            }
            const int32_t r = p.v[0].find(rk[i], obs0 + i);
            int32_t c = r;
            if (r >= 0 && j->col) {
                const int32_t ci = p.v[1].find(ck[i], obs0 + i);
                c = ci < 0 ? -1 : p.pair(r, ci, obs0 + i);
            }
            if (c < 0) {
                p.trouble = true;
                break;
            }
            cell[i] = c;
        }
    }
}

void sum_body(int64_t a, int64_t b, int32_t k, void *data)
{
    try {
        sum_run(a, b, k, data);
    } catch (const std::bad_alloc &) {
        auto *j = static_cast<sum_job *>(data);
        j->pieces[j->spans[k].piece].trouble = true;
    }
}

// The cells' buckets: the summarized values (and weights) of each cell in
// observation order, one cell after another. Entry e of the pieces covers
// observations base[e] + lo .. base[e] + hi - 1 of the arrays.
struct bucket_job {
    int32_t *cell = nullptr;
    const double *x = nullptr, *w = nullptr;
    double *xs = nullptr, *ws = nullptr;
    const piece_span *spans = nullptr;
    const int64_t *base = nullptr;
    const std::vector<int32_t> *to_cell = nullptr;   // per piece: its cells' places in the order of the cells
    std::vector<int64_t> *at = nullptr;               // per entry: its counts by cell, then the next place of each
};

// Each observation's cell in the order of the cells, and the counts of
// the entry's observations by cell.
void remap_body(int64_t a, int64_t b, int32_t, void *data)
{
    auto *j = static_cast<bucket_job *>(data);
    for (int64_t e = a; e < b; ++e) {
        const piece_span &sp = j->spans[e];
        const std::vector<int32_t> &m = j->to_cell[sp.piece];
        std::vector<int64_t> &count = j->at[e];
        int32_t *cell = j->cell + j->base[e];
        for (int64_t i = sp.lo; i < sp.hi; ++i) {
            if (cell[i] < 0) continue;
            const int32_t c = m[static_cast<size_t>(cell[i])];
            cell[i] = c;
            ++count[static_cast<size_t>(c)];
        }
    }
}

void scatter_body(int64_t a, int64_t b, int32_t, void *data)
{
    auto *j = static_cast<bucket_job *>(data);
    for (int64_t e = a; e < b; ++e) {
        const piece_span &sp = j->spans[e];
        std::vector<int64_t> &at = j->at[e];
        const int64_t base = j->base[e];
        for (int64_t i = base + sp.lo; i < base + sp.hi; ++i) {
            const int32_t c = j->cell[i];
            if (c < 0) continue;
            const int64_t p = at[static_cast<size_t>(c)]++;
            j->xs[p] = j->x[i];
            if (j->ws) j->ws[p] = j->w[i];
        }
    }
}

// Whether arrays of the given size fit in half the memory the system has
// free: the summary pass keeps about 20 bytes per observation, where the
// observation-at-a-time passes need none.
bool memory_for(double bytes)
{
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) return bytes <= 0.5 * static_cast<double>(pages) * static_cast<double>(size);
#endif
    (void)bytes;
    return true;
}

int summary_pass(summary_cells *sc)
{
    syntax_ctx *ctx = &syntax_global;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    if (hi < lo || !worth_pieces(hi - lo + 1)) return TAB_PASS_SERIAL;
    const int64_t range = hi - lo + 1;
    if (!memory_for(static_cast<double>(range) * (sc->weights ? 36.0 : 20.0))) return TAB_PASS_SERIAL;
    const bool coded = ctx->has_if || sc->weights;
    const bool two = sc->col.var != 0;
    const int32_t most = par_processors();
    std::vector<sum_piece> pieces(static_cast<size_t>(most));
    make_array(&sc->pass_cell, static_cast<size_t>(range));
    make_array(&sc->pass_x, static_cast<size_t>(range));
    if (sc->weights) make_array(&sc->pass_w, static_cast<size_t>(range));
    sc->pass_lo = lo;
    const int64_t span_max = std::min<int64_t>(tab_pass_span, range);
    pass_array<double> cond, code;
    if (coded) {
        make_array(&cond, static_cast<size_t>(span_max));
        make_array(&code, static_cast<size_t>(span_max));
    }
    sum_job job;
    job.s = dsa_sys.cur;
    job.sumvar = sc->sumvar;
    job.row = sc->row.var;
    job.col = sc->col.var;
    job.keep_missing = sc->keep_missing;
    job.cell = sc->pass_cell.data();
    job.x = sc->pass_x.data();
    job.pieces = pieces.data();
    job.code = coded ? code.data() : nullptr;
    merged_values<pair_key> merged;
    merged.limit = SUMCELL_MAX;
    merged.to_global.resize(static_cast<size_t>(most));
    std::vector<const std::vector<pair_key> *> keys;
    std::vector<const std::vector<int64_t> *> firsts;
    for (sum_piece &p : pieces) {
        keys.push_back(&p.keys);
        firsts.push_back(&p.first);
    }
    std::vector<piece_span> all_spans;
    std::vector<int64_t> span_base;
    for (int64_t a = lo; a <= hi; a += tab_pass_span) {
        const int64_t b = std::min(hi, a + tab_pass_span - 1), n = b - a + 1;
        if (poll_span(n)) return TAB_PASS_SERIAL;
        if (coded && !sample_codes(ctx, a, b, false, sc->weights && !sc->analytic, cond.data(), code.data()))
            return TAB_PASS_SERIAL;
        if (sc->weights) std::copy(code.data(), code.data() + n, sc->pass_w.data() + (a - lo));
        int32_t threads = 1;
        const std::vector<piece_span> spans = split_span(n, &threads);
        job.base = a;
        job.offset = a - lo;
        job.spans = spans.data();
        par_for_chunks(n, spans[0].hi - spans[0].lo, threads, sum_body, &job);
        for (const sum_piece &p : pieces)
            if (p.trouble) return TAB_PASS_SERIAL;
        for (const piece_span &sp : spans) all_spans.push_back(sp), span_base.push_back(a - lo);
        std::vector<int32_t> counts;
        for (sum_piece &p : pieces) {
            if (!two) p.row_cells();
            counts.push_back(p.cells());
        }
        if (!merged.take(keys, firsts, counts)) return TAB_PASS_SERIAL;
    }
    const size_t G = merged.first.size();
    std::vector<double> rv(G), cv(G);
    for (size_t g = 0; g < G; ++g) {
        rv[g] = tab_number_at(sc->row.var, merged.first[g]);
        cv[g] = two ? tab_number_at(sc->col.var, merged.first[g]) : MISS;
    }
    std::vector<int32_t> order(G);
    for (size_t g = 0; g < G; ++g) order[g] = static_cast<int32_t>(g);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (rv[static_cast<size_t>(a)] != rv[static_cast<size_t>(b)]) return rv[static_cast<size_t>(a)] < rv[static_cast<size_t>(b)];
        return cv[static_cast<size_t>(a)] < cv[static_cast<size_t>(b)];
    });
    for (size_t i = 1; i < G; ++i) {
        const size_t a = static_cast<size_t>(order[i - 1]), b = static_cast<size_t>(order[i]);
        if (!(rv[a] < rv[b] || (rv[a] == rv[b] && cv[a] < cv[b]))) return TAB_PASS_SERIAL;
    }
    std::vector<int32_t> position(G);
    sc->cells.clear();
    for (size_t i = 0; i < G; ++i) {
        const size_t g = static_cast<size_t>(order[i]);
        position[g] = static_cast<int32_t>(i);
        summary_cell c;
        c.obs = merged.first[g];
        c.rv = rv[g];
        c.cv = cv[g];
        sc->cells.push_back(c);
    }
    std::vector<std::vector<int32_t>> to_cell(static_cast<size_t>(most));
    for (size_t k = 0; k < to_cell.size(); ++k)
        for (int32_t g : merged.to_global[k]) to_cell[k].push_back(position[static_cast<size_t>(g)]);
    // Each observation's cell in the order of the cells, and the buckets.
    const size_t E = all_spans.size();
    std::vector<std::vector<int64_t>> at(E, std::vector<int64_t>(G, 0));
    bucket_job bj;
    bj.cell = sc->pass_cell.data();
    bj.x = sc->pass_x.data();
    bj.spans = all_spans.data();
    bj.base = span_base.data();
    bj.to_cell = to_cell.data();
    bj.at = at.data();
    const int32_t threads = std::min<int32_t>(most, static_cast<int32_t>(E));
    par_for_chunks(static_cast<int64_t>(E), 1, threads, remap_body, &bj);
    sc->pass_begin.assign(G + 1, 0);
    int64_t place = 0;
    for (size_t k = 0; k < G; ++k) {
        sc->pass_begin[k] = place;
        for (size_t e = 0; e < E; ++e) {
            const int64_t n = at[e][k];
            at[e][k] = place;
            place += n;
        }
    }
    sc->pass_begin[G] = place;
    make_array(&sc->pass_xs, static_cast<size_t>(place));
    bj.xs = sc->pass_xs.data();
    if (sc->weights) {
        make_array(&sc->pass_ws, static_cast<size_t>(place));
        bj.w = sc->pass_w.data();
        bj.ws = sc->pass_ws.data();
    }
    par_for_chunks(static_cast<int64_t>(E), 1, threads, scatter_body, &bj);
    return 0;
}

}  // namespace

int tab_pass_frequencies(syntax_ctx *ctx, bool keep_missing, int subpop, tab_registry *regs, double *cells,
                         int stride, int64_t *counted)
{
    for (int k = 0; k < ctx->var_count; ++k)
        if (is_string_var(ctx->varlist[k])) return TAB_PASS_SERIAL;
    try {
        return freq_pass(ctx, keep_missing, subpop, regs, cells, stride, counted);
    } catch (const std::bad_alloc &) {
        return TAB_PASS_SERIAL;
    }
}

int tab_pass_summary(summary_cells *sc)
{
    if (sc->row.is_str || (sc->col.var && sc->col.is_str)) return TAB_PASS_SERIAL;
    int rc;
    try {
        rc = summary_pass(sc);
    } catch (const std::bad_alloc &) {
        rc = TAB_PASS_SERIAL;
    }
    if (rc) {
        sc->cells.clear();
        sc->pass_cell.clear();
        sc->pass_x.clear();
        sc->pass_w.clear();
        sc->pass_begin = {};
        sc->pass_xs.clear();
        sc->pass_ws.clear();
    }
    return rc;
}
