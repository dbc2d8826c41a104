// Group bounds of a by loop in one pass over the data.
#include "kernel/data/genrep/by_bounds.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/data/genrep/by_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/parallel.h"

namespace {

constexpr int BITS = 64;
// Words found at a time: 65,536 observations, whose records still fit the
// caches when their group's command runs.
constexpr int64_t SPAN_WORDS = 1024;

struct key_var {
    uint64_t off;
    storage_type type;
};

struct pass {
    const dsa_store *s;
    std::vector<key_var> keys;
    const int32_t *vars;
    int32_t n;
    int64_t nobs;
    uint64_t *last;      // the span's first word
    int64_t word0 = 0;   // its number in the whole table
};

// Equal cells of one variable in records ra and rb, as by_same_group
// compares them for the types it compares by their stored bytes.
bool same_cell(const char *ra, const char *rb, const key_var &k)
{
    const char *a = ra + k.off, *b = rb + k.off;
    switch (k.type) {
    case ST_DOUBLE: {
        double x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return !(x < y || y < x);
    }
    case ST_FLOAT: {
        float x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return !(x < y || y < x);
    }
    case ST_LONG: return std::memcmp(a, b, 4) == 0;
    case ST_INT: return std::memcmp(a, b, 2) == 0;
    case ST_BYTE: return *a == *b;
    default: return std::strncmp(a, b, k.type) == 0;   // str#, up to the terminating NUL
    }
}

// Whether the stored bytes decide equality of every key (the modern numeric
// types and str#); other keys are compared by by_same_group itself.
bool compared_by_bytes(storage_type t)
{
    return t == ST_DOUBLE || t == ST_FLOAT || t == ST_LONG || t == ST_INT || t == ST_BYTE ||
           storage_type_is_str(t);
}

// Walks the records from one on: within a segment the next record lies one
// stride further, so the segment is looked up only where a segment ends.
// Records some way ahead are fetched early: the walk reads a few bytes of
// every record, so it waits on memory rather than on work.
constexpr uint64_t AHEAD = 32;

struct record_walk {
    const dsa_store *s;
    uint64_t r;
    const char *at;
    uint64_t left;   // records of the segment from r on
    record_walk(const dsa_store *store, uint64_t first) : s(store), r(first) { seek(); }
    void seek()
    {
        at = dsa_record(s, r);
        left = s->n_per_S - r % s->n_per_S;
    }
    const char *next()
    {
        ++r;
        if (--left == 0) {
            seek();
        } else {
            at += s->width;
            if (left > AHEAD)
                __builtin_prefetch(at + AHEAD * s->width);
        }
        return at;
    }
};

// Words [lo, hi) of a span: observations 64 (word0 + lo) + 1 .. 64 (word0 + hi).
void mark_words(int64_t lo, int64_t hi, int32_t, void *data)
{
    const pass &p = *static_cast<const pass *>(data);
    const bool by_bytes = !p.keys.empty();
    int64_t first = (p.word0 + lo) * BITS + 1;
    const int64_t end = std::min<int64_t>((p.word0 + hi) * BITS, p.nobs);
    record_walk walk(p.s, static_cast<uint64_t>(first));
    const char *ra = walk.at;
    for (int64_t w = lo; w < hi; ++w) {
        uint64_t word = 0;
        const int64_t stop = std::min<int64_t>((p.word0 + w + 1) * BITS, end);
        for (int64_t i = first; i <= stop; ++i) {
            bool same;
            if (i == p.nobs) {
                same = false;
            } else if (by_bytes) {
                const char *rb = walk.next();
                same = true;
                for (const key_var &k : p.keys)
                    if (!same_cell(ra, rb, k)) {
                        same = false;
                        break;
                    }
                ra = rb;
            } else {
                same = by_same_group(i, i + 1, p.vars, p.n);
            }
            if (!same) word |= uint64_t(1) << ((i - 1) % BITS);
        }
        p.last[w] = word;
        first = stop + 1;
    }
}

// Fills words [b->done, b->done + count) of the bit table.
void mark_span(by_bounds *b, int64_t count)
{
    const dsa_store *s = dsa_sys.cur;
    const int32_t n = static_cast<int32_t>(b->vars.size());
    pass p{s, {}, b->vars.data(), n, b->n, b->last.data() + b->done};
    bool by_bytes = n > 0;
    for (int32_t i = 0; i < n && by_bytes; ++i) by_bytes = compared_by_bytes(s->typ[b->vars[i] - 1]);
    if (by_bytes)
        for (int32_t i = 0; i < n; ++i) p.keys.push_back({s->off[b->vars[i] - 1], s->typ[b->vars[i] - 1]});
    // Keys that need decoding (strL values, the old types) share one
    // thread's string pool: that pass stays on this thread.
    int64_t chunk = count;
    int32_t threads = 1;
    if (by_bytes) {
        bool parallel = false;
        par_partition(count * BITS, par_thresholds.MIN_BY, &chunk, &parallel);
        threads = parallel ? par.threads : 1;
        chunk = parallel ? (chunk + BITS - 1) / BITS : count;
    }
    p.word0 = b->done;
    par_for_chunks(count, chunk, threads, mark_words, &p);
    b->done += count;
}

}  // namespace

bool by_bounds_start(by_bounds *b, const int32_t *vars, int32_t n)
{
    const dsa_store *s = dsa_sys.cur;
    b->n = s ? static_cast<int64_t>(dsa_nobs(s)) : 0;
    b->done = 0;
    const int64_t words = (b->n + BITS - 1) / BITS;
    try {
        b->vars.assign(vars, vars + (n > 0 ? n : 0));
        b->last.assign(static_cast<size_t>(words), 0);
    } catch (const std::bad_alloc &) {
        b->last.clear();
        b->n = 0;
        return false;
    }
    return true;
}

int64_t by_bounds_group_end(by_bounds *b, int64_t s)
{
    const int64_t words = static_cast<int64_t>(b->last.size());
    int64_t w = (s - 1) / BITS;
    uint64_t mask = ~uint64_t(0) << ((s - 1) % BITS);
    for (;;) {
        if (w >= b->done) mark_span(b, std::min<int64_t>(SPAN_WORDS, words - b->done));
        const uint64_t word = b->last[static_cast<size_t>(w)] & mask;
        if (word) return w * BITS + __builtin_ctzll(word) + 1;
        if (++w >= words) return b->n;
        mask = ~uint64_t(0);
    }
}
