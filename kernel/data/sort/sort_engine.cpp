// The sort engine: order check, reversal, the three serial methods, the
// hand-over to the parallel sample sort, and the sort-list bookkeeping.
#include "kernel/data/sort/sort_engine.h"

#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_move.h"
#include "kernel/data/sort/sort_parallel.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/parse/syntax_ctx.h"

// cmd_sort stores this before it sorts and sort_obs_range reads it; while it is 0 the serial
// methods are used there. The value persists, so a sort made without cmd_sort goes by the last one
// stored.
uint8_t sort_parallel_allowed = 0;

namespace {

// How a key's cells are read.
enum : uint8_t {
    K_DOUBLE,
    K_OLD_DOUBLE,
    K_FLOAT,
    K_OLD_FLOAT,
    K_LONG,
    K_OLD_LONG,
    K_INT,
    K_OLD_INT,
    K_BYTE,
    K_OLD_BYTE,
    K_STR,
    K_STRL,
    K_OTHER,
};

uint8_t kind_of(storage_type t)
{
    switch (t) {
    case ST_DOUBLE: return K_DOUBLE;
    case ST_OLD_DOUBLE: return K_OLD_DOUBLE;
    case ST_FLOAT: return K_FLOAT;
    case ST_OLD_FLOAT: return K_OLD_FLOAT;
    case ST_LONG: return K_LONG;
    case ST_OLD_LONG: return K_OLD_LONG;
    case ST_INT: return K_INT;
    case ST_OLD_INT: return K_OLD_INT;
    case ST_BYTE: return K_BYTE;
    case ST_OLD_BYTE: return K_OLD_BYTE;
    case ST_STRL: return K_STRL;
    default: return storage_type_is_str(t) ? K_STR : K_OTHER;
    }
}

inline double dot() { return missing_double(0); }

// The numeric value of a cell at p as a double with missing values mapped.
inline double numeric_at(uint8_t kind, const char *p)
{
    switch (kind) {
    case K_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    case K_OLD_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        // The old types have a single missing value, so everything from 2^1023 up becomes ".".
        return d >= 0x1p1023 ? dot() : d;
    }
    case K_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        if (!(f >= 0x1p127f))
            return f;
        // A float missing keeps its letter bits (the mantissa) under the
        // double exponent of 2^1023.
        uint32_t fb;
        std::memcpy(&fb, p, 4);
        // A float's mantissa has 23 bits and a double's 52, hence the shift by 29: the float bits
        // 0x800 become 0x10000000000, and the order among missing values is kept.
        uint64_t db = MV_DOUBLE_BITS | (static_cast<uint64_t>(fb & 0x7FFFFFu) << 29);
        double d;
        std::memcpy(&d, &db, 8);
        return d;
    }
    case K_OLD_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f >= 0x1p127f ? dot() : f;
    }
    case K_LONG: {
        int32_t v;
        std::memcpy(&v, p, 4);
        // The distance from MV_LONG numbers the missing value, 0 for ".", so that the missing
        // codes of the different integer types land on the same doubles.
        return v >= MV_LONG ? missing_double(v - MV_LONG) : v;
    }
    case K_OLD_LONG: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v == 2147483647 ? dot() : v;
    }
    case K_INT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v >= MV_INT ? missing_double(v - MV_INT) : v;
    }
    case K_OLD_INT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v == 32767 ? dot() : v;
    }
    case K_BYTE: {
        int8_t v = static_cast<int8_t>(*p);
        return v >= MV_BYTE ? missing_double(v - MV_BYTE) : v;
    }
    case K_OLD_BYTE: {
        int8_t v = static_cast<int8_t>(*p);
        return v == 127 ? dot() : v;
    }
    default:
        return 0;
    }
}

// strL order: the value's bytes without a text's trailing NUL; empty first;
// the common prefix as unsigned bytes; then the shorter first.
int strl_cmp(const dsa_store *s, int v, int64_t a, int64_t b)
{
    Dsablob *na, *nb;
    gso_header *ga, *gb;
    dsa_get_strl(&na, &ga, s, v, static_cast<uint64_t>(a));
    dsa_get_strl(&nb, &gb, s, v, static_cast<uint64_t>(b));
    int64_t la = ga ? gso_text_len(ga->type, ga->storlen) : 0;
    int64_t lb = gb ? gso_text_len(gb->type, gb->storlen) : 0;
    // Settled before gso_data is called, because a null header counts as length 0 and has no bytes
    // to point to.
    if (la == 0 || lb == 0)
        return la == lb ? 0 : (la == 0 ? -1 : 1);
    int64_t m = la < lb ? la : lb;
    int c = std::memcmp(gso_data(ga), gso_data(gb), static_cast<size_t>(m));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Goes through the keys in order and lets the first that differs decide, giving -1 or 1; 0 means a
// tie on all of them, or no keys. It reads the offsets stored in the key set, which must match the
// store's present layout.
inline int cmp_keys(const sort_keyset &ks, int64_t a, int64_t b)
{
    const dsa_store *s = ks.s;
    const char *ra = dsa_record(s, static_cast<uint64_t>(a));
    const char *rb = dsa_record(s, static_cast<uint64_t>(b));
    for (const sort_key &k : ks.keys) {
        if (k.kind == K_STR) {
            // The width bounds the comparison, since a text that fills its field has no NUL to
            // stop at.
            int c = std::strncmp(ra + k.off, rb + k.off, k.width);
            if (c != 0)
                return c < 0 ? -1 : 1;
        } else if (k.kind == K_STRL) {
            int c = strl_cmp(s, k.var, a, b);
            if (c != 0)
                return c;
        } else {
            double x = numeric_at(k.kind, ra + k.off);
            double y = numeric_at(k.kind, rb + k.off);
            if (x < y)
                return -1;
            if (x > y)
                return 1;
        }
    }
    return 0;
}

// The engine's keys while one sort runs.
sort_keyset g_keys;

// Must run again whenever the sort keys or the layout of the current store change, because g_keys
// caches each key's offset and type.
void load_syntax_keys()
{
    const syntax_ctx &sx = syntax_global;
    sort_keyset_load(&g_keys, sx.varlist, sx.var_count);
}

// ---- the sequences the quicksort scheme runs over ------------------------

struct record_seq {
    // Positions are observation numbers and each swap moves whole records, so a stopped sort
    // leaves the data partly sorted.
    dsa_store *s;
    int cmp(int64_t i, int64_t j) const { return cmp_keys(g_keys, i, j); }
    void swap(int64_t i, int64_t j) const
    {
        if (i != j)
            dsa_swap_records(s, static_cast<uint64_t>(i), static_cast<uint64_t>(j));
    }
    bool stop() const { return interp_poll_break(); }
};

struct perm_seq {
    int64_t *p;
    int cmp(int64_t i, int64_t j) const { return cmp_keys(g_keys, p[i], p[j]); }
    void swap(int64_t i, int64_t j) const
    {
        int64_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    bool stop() const { return interp_poll_break(); }
};

// The temporary variable of method 2, 0 when none.
int g_obsvar = 0;

struct obsvar_seq {
    dsa_store *s;
    int v;
    int64_t at(int64_t i) const { return dsa_get_double_as_int(s, v, static_cast<uint64_t>(i)); }
    int cmp(int64_t i, int64_t j) const { return cmp_keys(g_keys, at(i), at(j)); }
    void swap(int64_t i, int64_t j) const { sort_swap_obsvar(i, j); }
    bool stop() const { return interp_poll_break(); }
};

// Observation i receives the record that perm names for it; cycles are
// followed through the spare record 0, so that each record moves once.
template <class Get, class Set>
void apply_permutation(dsa_store *s, int64_t first, int64_t last, Get get, Set set)
{
    // With the numbers 3 1 2 for observations 1 to 3, record 1 goes to the spare, record 3 to
    // place 1, record 2 to place 3 and the spare to place 2.
    const size_t len = static_cast<size_t>(s->lrec);
    char *spare = dsa_record(s, 0);
    for (int64_t i = first; i <= last; ++i) {
        if (get(i) == i)
            continue;
        std::memcpy(spare, dsa_record(s, static_cast<uint64_t>(i)), len);
        int64_t idx = i;
        for (;;) {
            int64_t nxt = get(idx);
            if (nxt == i)
                break;
            // In method_tempvar the number travels inside the record, so get(idx) has to be read
            // before this copy overwrites it, and set must follow the copy to mark the place as
            // done.
            std::memcpy(dsa_record(s, static_cast<uint64_t>(idx)), dsa_record(s, static_cast<uint64_t>(nxt)), len);
            set(idx, idx);
            idx = nxt;
        }
        std::memcpy(dsa_record(s, static_cast<uint64_t>(idx)), spare, len);
        set(idx, idx);
    }
}

// Sorts an array of observation numbers and moves the records only at the end, so a Break during
// the sort leaves the data as it was. -1 tells sort_obs_range that the array could not be had.
int method_perm(dsa_store *s, int64_t first, int64_t last)
{
    int64_t n1 = static_cast<int64_t>(dsa_nobs(s)) + 1;
    int64_t *p = static_cast<int64_t *>(mem_alloc(static_cast<size_t>(n1) * sizeof(int64_t)));
    if (!p)
        return -1;
    for (int64_t i = first; i <= last; ++i)
        p[i] = i;
    bool stopped = sort_shuffle(first, last, last - first + 1, [p](int64_t a, int64_t b) {
        int64_t t = p[a];
        p[a] = p[b];
        p[b] = t;
    });
    if (!stopped) {
        perm_seq seq{p};
        sort_quicksort(seq, first, last);
    }
    if (!interp.break_flag)
        apply_permutation(
            s, first, last, [p](int64_t i) { return p[i]; }, [p](int64_t i, int64_t v) { p[i] = v; });
    mem_free(p);
    // A Break noticed only now also gives 1, although the records are in place; sort_if_needed
    // then leaves the sort list empty.
    interp_poll_break();
    return interp.break_flag ? 1 : 0;
}

// The same scheme as method_perm with the numbers in a temporary variable of the dataset, used on
// request or when the array cannot be had. It returns -1 when the variable cannot be added, before
// any record moves.
int method_tempvar(dsa_store *s, int64_t first, int64_t last)
{
    int was_noisy = s->noisy;
    dsa_set_noisy(s, 0);
    uint32_t k0 = s->K;
    int rc = dsa_add_var(s, ST_DOUBLE, "__sortobs", "%10.0g");
    dsa_set_noisy(s, was_noisy);
    if (rc)
        return -1;
    int v = static_cast<int>(s->K);
    g_obsvar = v;
    load_syntax_keys();   // the store may have been laid out anew
    for (int64_t i = first; i <= last; ++i)
        dsa_put_int_as_double(s, v, static_cast<uint64_t>(i), i);
    bool stopped = sort_shuffle(first, last, last - first + 1, [](int64_t a, int64_t b) { sort_swap_obsvar(a, b); });
    if (!stopped) {
        obsvar_seq seq{s, v};
        sort_quicksort(seq, first, last);
    }
    if (!interp.break_flag)
        apply_permutation(
            s, first, last, [s, v](int64_t i) { return dsa_get_double_as_int(s, v, static_cast<uint64_t>(i)); },
            [s, v](int64_t i, int64_t x) { dsa_put_int_as_double(s, v, static_cast<uint64_t>(i), x); });
    // Cleared before the variable goes, so that sort_swap_obsvar and sort_obsvar_quicksort do
    // nothing rather than reach for a dropped variable.
    g_obsvar = 0;
    dsa_drop_vars_after(s, k0, 1);
    load_syntax_keys();
    interp_poll_break();
    return interp.break_flag ? 1 : 0;
}

// The last resort in sort_obs_range: it adds neither an array nor a variable and so never returns
// -1. A Break leaves the records shuffled or partly sorted.
int method_swap(dsa_store *s, int64_t first, int64_t last)
{
    bool stopped = sort_shuffle(first, last, last - first + 1, [s](int64_t a, int64_t b) {
        if (a != b)
            dsa_swap_records(s, static_cast<uint64_t>(a), static_cast<uint64_t>(b));
    });
    if (!stopped) {
        record_seq seq{s};
        sort_quicksort(seq, first, last);
    }
    interp_poll_break();
    return interp.break_flag ? 1 : 0;
}

// The order-preserving word of a mapped double: -0 taken as 0, negative
// numbers with every bit flipped, others with the sign bit set.
inline uint64_t double_word(double d)
{
    if (d == 0)
        d = 0;
    uint64_t u;
    std::memcpy(&u, &d, 8);
    // For example, -2 gives 0x3FFFFFFFFFFFFFFF, -1 gives 0x400FFFFFFFFFFFFF, 0 gives
    // 0x8000000000000000 and 1 gives 0xBFF0000000000000, so unsigned order is numeric order.
    return (u >> 63) ? ~u : (u | (1ull << 63));
}

template <int NW>
struct elem_seq {
    sort_elem<NW> *e;
    int cmp(int64_t i, int64_t j) const { return sort_elem_cmp(e[i], e[j]); }
    void swap(int64_t i, int64_t j) const
    {
        sort_elem<NW> t = e[i];
        e[i] = e[j];
        e[j] = t;
    }
    bool stop() const { return interp_poll_break(); }
};

// The serial sort through a word array: the same shuffle draws over
// first..last and the same quicksort as the record methods, then each
// record moved once. -1 when the array cannot be had.
template <int NW>
int words_serial(dsa_store *s, int64_t first, int64_t last)
{
    const int64_t n = last - first + 1;
    auto *e = static_cast<sort_elem<NW> *>(mem_alloc(static_cast<size_t>(n) * sizeof(sort_elem<NW>)));
    if (!e)
        return -1;
    mem_large_pages(e, static_cast<size_t>(n) * sizeof(sort_elem<NW>));
    bool stopped;
    // The order array holds 32-bit offsets, so it is tried only when n fits; without it the
    // elements themselves are shuffled below.
    if (uint32_t *order = n <= UINT32_MAX ? static_cast<uint32_t *>(mem_alloc(static_cast<size_t>(n) * 4)) : nullptr) {
        mem_large_pages(order, static_cast<size_t>(n) * 4);
        // The shuffle made on compact offsets, then the words read once in
        // the shuffled order: the same array as shuffling the words.
        stopped = sort_shuffle_order(first, last, order);
        if (!stopped)
            sort_words_gather<NW>(g_keys, first, order, e, n, n, 1);
        mem_free(order);
    } else {
        for (int64_t j = 0; j < n; ++j) {
            sort_words_fill(g_keys, first + j, e[j].w);
            e[j].obs = first + j;
        }
        stopped = sort_shuffle_ahead(
            first, last, n,
            [e, first](int64_t a, int64_t b) {
                sort_elem<NW> t = e[a - first];
                e[a - first] = e[b - first];
                e[b - first] = t;
            },
            [e, first](int64_t a) { __builtin_prefetch(e + (a - first), 1); });
    }
    if (!stopped) {
        elem_seq<NW> seq{e};
        sort_quicksort(seq, 0, n - 1);
    }
    if (!interp.break_flag) {
        // The observation numbers, packed to the front of the same block.
        int64_t *p = reinterpret_cast<int64_t *>(e);
        // The loop must run upwards: p[j] takes 8 bytes at 8 * j, while an element has at least
        // 16, so element j + 1 is still intact when its turn comes. The number is read into o
        // first because p[0] lies on e[0].
        for (int64_t j = 0; j < n; ++j) {
            int64_t o = e[j].obs;
            p[j] = o;
        }
        sort_apply_perm(s, p, first, last, false);
    }
    mem_free(e);
    interp_poll_break();
    return interp.break_flag ? 1 : 0;
}

// Turns the run-time word count into the template argument that fixes the element size. A count
// outside 1 to 8 gives -1, like a lack of memory, and sort_obs_range goes on to a record method.
int method_words(dsa_store *s, int64_t first, int64_t last, int nw)
{
    switch (nw) {
    case 1: return words_serial<1>(s, first, last);
    case 2: return words_serial<2>(s, first, last);
    case 3: return words_serial<3>(s, first, last);
    case 4: return words_serial<4>(s, first, last);
    case 5: return words_serial<5>(s, first, last);
    case 6: return words_serial<6>(s, first, last);
    case 7: return words_serial<7>(s, first, last);
    case 8: return words_serial<8>(s, first, last);
    default: return -1;
    }
}

void empty_sort_list(dsa_store *s)
{
    if (s->srt)
        s->srt[0] = 0;
}

}  // namespace

// p[i - first] names the observation whose record belongs at i, and the array must hold each
// number from first to last once. The in-place way overwrites p with the identity; the caller
// still has to free the array.
void sort_apply_perm(dsa_store *s, int64_t *p, int64_t first, int64_t last, bool parallel)
{
    // Out of place into fresh segments when the memory can be had: reads
    // are independent of each other and the pieces can run on threads.
    int64_t chunk;
    int32_t threads;
    sort_pass_plan(last - first + 1, parallel, &chunk, &threads);
    if (sort_move_records(s, p, first, last, chunk, threads) == 0)
        return;
    // Otherwise in place: the cycles of apply_permutation, with the entry
    // and the record of the step after next asked for ahead of time. Record
    // addresses come from the segment arithmetic that the observation index
    // caches, so that finding the address ahead does not itself wait on
    // memory.
    const size_t len = static_cast<size_t>(s->lrec);
    char *spare = dsa_record(s, 0);
    const uint64_t per = s->n_per_S, width = s->width;
    char *const *seg = s->seg;
    auto rec = [per, width, seg](int64_t i) {
        // With 1,000 records to a segment and a width of 20, observation 2,500 is in segment 2 at
        // byte 500 * 20 = 10,000.
        const uint64_t r = static_cast<uint64_t>(i), g = r / per;
        return seg[g] + (r - g * per) * width;
    };
    for (int64_t i = first; i <= last; ++i) {
        int64_t nxt = p[i - first];
        if (nxt == i)
            continue;
        std::memcpy(spare, rec(i), len);
        int64_t idx = i;
        while (nxt != i) {
            // Read ahead because it becomes the next nxt; it equals i when the cycle closes after
            // this step.
            const int64_t nn = p[nxt - first];
            __builtin_prefetch(p + (nn - first));
            const char *ahead = rec(nn);
            __builtin_prefetch(ahead);
            if (len > 64)
                __builtin_prefetch(ahead + 64);
            std::memcpy(rec(idx), rec(nxt), len);
            p[idx - first] = idx;
            idx = nxt;
            nxt = nn;
        }
        std::memcpy(rec(idx), spare, len);
        p[idx - first] = idx;
    }
}

// ---- keys -----------------------------------------------------------------

void sort_keyset_load(sort_keyset *ks, const int32_t *vars, int n)
{
    const dsa_store *s = dsa_sys.cur;
    ks->s = s;
    ks->keys.resize(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        int v = vars[i];
        storage_type t = s->typ[v - 1];
        sort_key &k = ks->keys[static_cast<size_t>(i)];
        k.var = v;
        k.kind = kind_of(t);
        k.off = s->off[v - 1];
        k.width = storage_type_is_str(t) ? t : 0;
    }
}

int sort_keyset_cmp(const sort_keyset &ks, int64_t a, int64_t b) { return cmp_keys(ks, a, b); }

// Counts one word for a number and width / 8 rounded up for a string, so a number and a str10 need
// 1 + 2 = 3. 0 means the keys cannot be read as words: a strL or other kind, more than
// SORT_WORDS_MAX words, or no keys.
int sort_words_count(const sort_keyset &ks)
{
    int nw = 0;
    for (const sort_key &k : ks.keys) {
        if (k.kind == K_STRL || k.kind == K_OTHER)
            return 0;
        nw += k.kind == K_STR ? static_cast<int>((k.width + 7) / 8) : 1;
        if (nw > SORT_WORDS_MAX)
            return 0;
    }
    return nw;
}

void sort_words_fill(const sort_keyset &ks, int64_t obs, uint64_t *out)
{
    sort_words_fill_rec(ks, dsa_record(ks.s, static_cast<uint64_t>(obs)), out);
}

// Writes as many words as sort_words_count gives for these keys, so out must have that room and
// the count must not have been 0.
void sort_words_fill_rec(const sort_keyset &ks, const char *rec, uint64_t *out)
{
    for (const sort_key &k : ks.keys) {
        const char *p = rec + k.off;
        if (k.kind != K_STR) {
            *out++ = double_word(numeric_at(k.kind, p));
            continue;
        }
        // The text up to its first NUL, big-endian in words, zeros after:
        // word order is then the order of the unsigned bytes.
        bool ended = false;
        // For "ab" in a str10 the words are 0x6162000000000000 and 0. Bytes after the first NUL
        // are left out because strncmp in cmp_keys ignores them too, and the two orders must
        // agree.
        for (uint32_t b = 0; b < k.width; b += 8) {
            uint64_t w = 0;
            for (uint32_t i = 0; i < 8; ++i) {
                unsigned char c = 0;
                if (!ended && b + i < k.width) {
                    c = static_cast<unsigned char>(p[b + i]);
                    ended = c == 0;
                }
                w = (w << 8) | c;
            }
            *out++ = w;
        }
    }
}

// Takes the store as an argument, unlike sort_numeric_key, which reads the current dataset. A
// string variable gives 0.
double sort_store_numeric_key(const dsa_store *s, int v, uint64_t r)
{
    return numeric_at(kind_of(s->typ[v - 1]), dsa_cell_at(s, v, r));
}

double sort_numeric_key(int v, int64_t r)
{
    const dsa_store *s = dsa_sys.cur;
    return numeric_at(kind_of(s->typ[v - 1]), dsa_cell_at(s, v, static_cast<uint64_t>(r)));
}

// Reloads the keys from syntax_global on each call, so it follows any change to them but also
// overwrites g_keys.
int sort_cmp_records(int64_t a, int64_t b)
{
    load_syntax_keys();
    return cmp_keys(g_keys, a, b);
}

int sort_cmp_perm(int64_t a, int64_t b) { return sort_cmp_records(a, b); }

// ---- the serial quicksorts ---------------------------------------------------

void sort_records_quicksort(int64_t lo, int64_t hi)
{
    load_syntax_keys();
    record_seq seq{dsa_sys.cur};
    sort_quicksort(seq, lo, hi);
}

void sort_perm_quicksort(int64_t *perm, int64_t lo, int64_t hi)
{
    load_syntax_keys();
    perm_seq seq{perm};
    sort_quicksort(seq, lo, hi);
}

void sort_obsvar_quicksort(int64_t lo, int64_t hi)
{
    if (!g_obsvar)
        return;
    load_syntax_keys();
    obsvar_seq seq{dsa_sys.cur, g_obsvar};
    sort_quicksort(seq, lo, hi);
}

void sort_swap_obsvar(int64_t a, int64_t b)
{
    dsa_store *s = dsa_sys.cur;
    int v = g_obsvar;
    if (!v || a == b)
        return;
    double x = dsa_get_double(s, v, static_cast<uint64_t>(a));
    dsa_put_double(s, v, static_cast<uint64_t>(a), dsa_get_double(s, v, static_cast<uint64_t>(b)));
    dsa_put_double(s, v, static_cast<uint64_t>(b), x);
}

// ---- choosing the method -------------------------------------------------------

int sort_obs_range(int64_t first, int64_t last, int method)
{
    dsa_store *s = dsa_sys.cur;
    load_syntax_keys();
    // The parallel sort is considered first, whatever method was asked for, and its result is
    // final: no serial method follows if it fails.
    if (sort_parallel_allowed && first < last && par_processors() != 1) {
        int64_t min = par_processors() <= 32 ? par_thresholds.MIN_SORT : par_thresholds.MIN_SORT_HIGHTHREADS;
        int64_t chunk = 0;
        bool parallel = false;
        par_partition(last - first + 1, min, &chunk, &parallel);
        if (parallel)
            return sort_dataset_parallel(first, last);
    }
    if (method == SORT_METHOD_AUTO) {
        // The automatic choice reads the keys as words when it can; the
        // order, ties included, is the one the record methods give.
        if (int nw = sort_words_count(g_keys)) {
            int rc = method_words(s, first, last, nw);
            if (rc >= 0)
                return rc;
        }
    }
    int m;
    // Wide records make swaps costly, so past SORT_SWAP_WIDTH_MAX the automatic choice swaps
    // observation numbers instead.
    if (method == SORT_METHOD_PERM || (method == SORT_METHOD_AUTO && s->lrec > SORT_SWAP_WIDTH_MAX))
        m = SORT_METHOD_PERM;
    else if (method == SORT_METHOD_TEMPVAR)
        m = SORT_METHOD_TEMPVAR;
    else
        m = SORT_METHOD_SWAP;
    if (m == SORT_METHOD_PERM) {
        int rc = method_perm(s, first, last);
        if (rc >= 0)
            return rc;
        // Without the array the numbers go into a temporary variable, and failing that too the
        // records are swapped directly.
        m = SORT_METHOD_TEMPVAR;
    }
    if (m == SORT_METHOD_TEMPVAR) {
        int rc = method_tempvar(s, first, last);
        if (rc >= 0)
            return rc;
    }
    return method_swap(s, first, last);
}

// ---- order check and bookkeeping ---------------------------------------------------

int sort_if_needed(int stable, int method)
{
    dsa_store *s = dsa_sys.cur;
    syntax_ctx &sx = syntax_global;
    const int64_t first = sx.first, last = sx.last;
    load_syntax_keys();

    int64_t i = first;
    int d = 0;
    // Skips leading ties to find the direction of the first unequal pair; d stays 0 when all pairs
    // tie, and then no record moves.
    for (; i < last; ++i) {
        if (interp_poll_break())
            return 1;
        d = cmp_keys(g_keys, i, i + 1);
        if (d != 0)
            break;
    }
    if (d != 0) {
        bool mixed = false;
        for (++i; i < last; ++i) {
            if (interp_poll_break())
                return 1;
            int c = cmp_keys(g_keys, i, i + 1);
            // A pair going the other way calls for a real sort: 1 1 2 3 and 3 2 2 1 run one way
            // only, 1 3 2 does not.
            if (c != 0 && (c < 0) != (d < 0)) {
                mixed = true;
                break;
            }
        }
        // Emptied before anything moves, so that a Break or an error cannot leave a list claiming
        // an order the data no longer has.
        empty_sort_list(s);
        if (mixed) {
            if (int rc = sort_obs_range(first, last, method))
                return rc;
        } else if (d > 0) {
            // Falling data is only turned round: of five records 1 and 5 swap, then 2 and 4, and
            // the middle one stays. Ties come out reversed; a stable sort avoids this because its
            // last key rises within a tie, which makes the run mixed.
            int64_t half = (last - first + 1) / 2;
            for (int64_t j = 0; j < half; ++j) {
                if ((j & 0xFFFF) == 0xFFFF && interp_poll_break())
                    return 1;
                dsa_swap_records(s, static_cast<uint64_t>(first + j), static_cast<uint64_t>(last - j));
            }
        }
    }
    // The list describes the dataset as a whole, so sorting only a part of the observations writes
    // no keys to it.
    if (first == 1 && static_cast<uint64_t>(last) == dsa_nobs(s) && s->srt) {
        // The temporary variable that makes the sort stable is the last key and is about to be
        // dropped, so it stays off the list.
        int n = sx.var_count - (stable ? 1 : 0);
        int k = 0;
        // One entry is kept for the closing 0: with srt_na at 3, at most two keys are recorded.
        for (; k < n && static_cast<uint32_t>(k) + 1 < s->srt_na; ++k)
            s->srt[k] = sx.varlist[k];
        s->srt[k] = 0;
    }
    return 0;
}

// A stable sort adds the observation number as one more key while it runs, and takes both the
// variable and the key away again even when sort_if_needed fails.
int sort_dataset(int stable, int method)
{
    dsa_store *s = dsa_sys.cur;
    syntax_ctx &sx = syntax_global;
    if (sx.first == sx.last)
        stable = 0;
    uint32_t k0 = s->K;
    if (stable) {
        if (sx.var_count + 1 >= sx.var_capacity)
            return err_report(103);
        storage_type t = sx.last <= 2147483620 ? ST_LONG : ST_DOUBLE;
        if (int rc = dsa_add_var(s, t, "_delete", t == ST_LONG ? "%12.0g" : "%10.0g"))
            return rc;
        int v = static_cast<int>(s->K);
        for (int64_t i = sx.first; i <= sx.last; ++i) {
            if (t == ST_LONG)
                dsa_put_long(s, v, static_cast<uint64_t>(i), static_cast<int32_t>(i));
            else
                dsa_put_double(s, v, static_cast<uint64_t>(i), static_cast<double>(i));
        }
        sx.varlist[sx.var_count++] = v;
    }
    int rc = sort_if_needed(stable, method);
    if (stable) {
        dsa_truncate_vars(s, k0);
        --sx.var_count;
    }
    if (rc == 0)
        data_change_count(SORT_CHANGE_COUNTER);
    return rc;
}

// Returns false when var held a permutation of 1 to _N, which has then been undone by moving the
// records, and true when it did not. On true some records may already have been swapped, except
// for types other than double and long, where nothing moves.
bool sort_var_is_permutation(int var)
{
    dsa_store *s = dsa_sys.cur;
    storage_type t = s->typ[var - 1];
    if (t != ST_DOUBLE && t != ST_LONG)
        return true;
    const int64_t n = static_cast<int64_t>(dsa_nobs(s));
    auto value = [&](int64_t i) -> int64_t {
        return t == ST_DOUBLE ? dsa_get_double_as_int(s, var, static_cast<uint64_t>(i))
                              : dsa_get_long(s, var, static_cast<uint64_t>(i));
    };
    for (int64_t i = 1; i <= n; ++i) {
        for (int64_t v = value(i); v != i; v = value(i)) {
            // If record v already holds v, then record i holds a duplicate, and swapping the two
            // would go on for ever.
            if (v < 1 || v > n || value(v) == v)
                return true;
            // Each swap puts one record at its own number: 2 3 1 becomes 3 2 1 and then 1 2 3.
            dsa_swap_records(s, static_cast<uint64_t>(i), static_cast<uint64_t>(v));
        }
    }
    return false;
}
