// The sort engine: puts observations first..last of the current dataset in
// ascending order of the key variables and keeps the dataset's sort list
// true.
//
// Callers (the sort command, the by prefix, sort by index) put the keys and
// the range into the global standard-syntax context, syntax_global:
//   varlist[0 .. var_count-1]  key variable numbers (1-based), in order of
//                              precedence; var_capacity bounds the count
//   first, last                the range (1-based, inclusive); 1.._N when
//                              the command gave no in
// and then call sort_dataset. Ties come out in a pseudo-random order drawn
// from the sort generator (set sortseed); a stable sort keeps tied
// observations in their previous order.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/expr/rng/rng_sort.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"

struct dsa_store;

// Sort methods (the sort command's _ivec, _ivar and _swap options give 1, 2
// and 3; everything else passes 0).
enum : int {
    SORT_METHOD_AUTO = 0,
    SORT_METHOD_PERM = 1,     // permutation array, each record moved once
    SORT_METHOD_TEMPVAR = 2,  // temporary double variable as the permutation
    SORT_METHOD_SWAP = 3,     // quicksort swapping whole records
};

// Records wider than this many bytes are not swapped during the quicksort
// under the automatic method.
constexpr uint64_t SORT_SWAP_WIDTH_MAX = 160;

// The parallel-permission flag: the sort command sets it on each call (on
// when the version in force is 7 or later and noparallel was not given);
// other callers find it as the last sort command left it; off at start-up.
extern uint8_t sort_parallel_allowed;

// Sorts the range on the key list. 0, 1 for a Break, 103 for a stable sort
// whose key array is full, or the code of a failure (adding the temporary
// key, the parallel sort). Increments the interface's change counter after
// every successful sort.
int sort_dataset(int stable, int method);

// The order check, the sort when needed and the sort-list bookkeeping
// (stable: the last key is the temporary observation-number key, left out
// of the sort list). 0, 1 for a Break, or an error.
int sort_if_needed(int stable, int method);

// Sorts observations first..last on the key list with the method chosen as
// described for SORT_METHOD_*, or in parallel when permitted and worth it.
// Returns the Break flag (0 or 1) or the parallel sort's failure code.
int sort_obs_range(int64_t first, int64_t last, int method);

// Compares observations a and b on the key list: negative, 0 or positive.
// Numbers as doubles with missing values last ("." < ".a" < ... < ".z"),
// str# by unsigned bytes (a prefix first), strL by its byte comparison.
int sort_cmp_records(int64_t a, int64_t b);
// The same comparison, used by the permutation-array and temporary
// variable quicksorts.
int sort_cmp_perm(int64_t a, int64_t b);

// The serial quicksorts (one scheme, pivot at hi) and the swap of the
// temporary variable's values. Each stops when a Break is pending.
void sort_records_quicksort(int64_t lo, int64_t hi);
void sort_perm_quicksort(int64_t *perm, int64_t lo, int64_t hi);
void sort_obsvar_quicksort(int64_t lo, int64_t hi);
void sort_swap_obsvar(int64_t a, int64_t b);

// Reorders the whole dataset by a variable (double or long) holding a
// permutation of 1.._N. Returns true when the variable is not a usable
// permutation (wrong type, duplicate or out-of-range value); observations
// already swapped then stay swapped and the caller runs the full sort.
bool sort_var_is_permutation(int var);

// Numeric cell value of variable v (1-based) in record r of the current
// dataset as a double, with every missing code mapped to the double
// missing value of the same letter (the old one-missing types give ".").
double sort_numeric_key(int v, int64_t r);
// The same for variable v of any store s.
double sort_store_numeric_key(const dsa_store *s, int v, uint64_t r);

// ---- shared by the serial, parallel and index sorts ----------------------

// One key variable as the comparisons read it.
struct sort_key {
    int32_t var;       // 1-based
    uint8_t kind;      // how its cells are read (sort_engine.cpp)
    uint32_t off;      // offset in the record
    uint32_t width;    // bytes of a str# cell
};
struct sort_keyset {
    const dsa_store *s = nullptr;
    std::vector<sort_key> keys;
};
// Describes variables vars[0..n-1] of the current dataset.
void sort_keyset_load(sort_keyset *ks, const int32_t *vars, int n);
// Compares observations a and b on the keys (the rules of sort_cmp_records).
int sort_keyset_cmp(const sort_keyset &ks, int64_t a, int64_t b);

// ---- keys as order-preserving words ----------------------------------------
// When no key is a strL, the keys of an observation can be written as a few
// unsigned 64-bit words whose lexicographic order is exactly the order of
// sort_keyset_cmp (a numeric key is one word, a str# key of width w takes
// (w + 7) / 8 words). Sorting an array of such words together with the
// observation number makes the same comparisons, hence the same
// permutation, as sorting the records, while reading contiguous memory.
constexpr int SORT_WORDS_MAX = 8;
// The number of words for the keys, or 0 when they cannot be written so
// (a strL key, or more than SORT_WORDS_MAX words).
int sort_words_count(const sort_keyset &ks);
// Writes the words of observation obs to out.
void sort_words_fill(const sort_keyset &ks, int64_t obs, uint64_t *out);
// The same for the record at rec.
void sort_words_fill_rec(const sort_keyset &ks, const char *rec, uint64_t *out);

// An element of a word array: NW key words and the observation number.
template <int NW>
struct sort_elem {
    uint64_t w[NW];
    int64_t obs;
};
template <int NW>
inline int sort_elem_cmp(const sort_elem<NW> &a, const sort_elem<NW> &b)
{
    for (int k = 0; k < NW; ++k)
        if (a.w[k] != b.w[k])
            return a.w[k] < b.w[k] ? -1 : 1;
    return 0;
}

// Moves records so that observation i (first..last) receives the record
// p[i - first] names, each record once: gathered into fresh segments
// (split among threads when parallel is true and the sort's plan for
// last - first + 1 items says so) when their memory can be had, otherwise
// in place in cycles through the spare record 0. p's contents are not
// kept.
void sort_apply_perm(dsa_store *s, int64_t *p, int64_t first, int64_t last, bool parallel);

// The pre-shuffle: sets the sort generator to [lo, hi] and makes nswaps
// swaps of two drawn positions. The 32-bit path is stepped inline and its
// word saved after every swap; its positions are drawn a few swaps ahead
// and handed to prefetch(pos) first, so that the memory they name is on its
// way when the swap comes. Returns true when a Break stopped it.
template <class Swap, class Prefetch>
bool sort_shuffle_ahead(int64_t lo, int64_t hi, int64_t nswaps, Swap swap, Prefetch prefetch)
{
    sortrng_set_range(lo, hi);
    if (sortrng.path32) {
        constexpr int AHEAD = 16;
        int64_t qa[AHEAD], qb[AHEAD];
        int32_t qx[AHEAD];
        int32_t x = sortrng.x32;
        const int64_t l = sortrng.lo32;
        const double range = sortrng.range32;
        int64_t drawn = 0;
        auto draw = [&](int slot) {
            x = sortrng_step32(x);
            qa[slot] = sortrng_scale32(x, l, range);
            x = sortrng_step32(x);
            qb[slot] = sortrng_scale32(x, l, range);
            qx[slot] = x;
            prefetch(qa[slot]);
            prefetch(qb[slot]);
            ++drawn;
        };
        for (int slot = 0; slot < AHEAD && drawn < nswaps; ++slot)
            draw(slot);
        for (int64_t k = 0; k < nswaps; ++k) {
            const int slot = static_cast<int>(k % AHEAD);
            const int64_t a = qa[slot], b = qb[slot];
            sortrng.x32 = qx[slot];   // the word as it stands after this swap's draws
            if (drawn < nswaps)
                draw(slot);
            swap(a, b);
            if ((k & 0xFFFF) == 0xFFFF && interp_poll_break())
                return true;
        }
        return false;
    }
    for (int64_t k = 0; k < nswaps; ++k) {
        int64_t a = sortrng_kiss64_draw();
        int64_t b = sortrng_kiss64_draw();
        swap(a, b);
        if ((k & 0xFFFF) == 0xFFFF && interp_poll_break())
            return true;
    }
    return false;
}

template <class Swap>
bool sort_shuffle(int64_t lo, int64_t hi, int64_t nswaps, Swap swap)
{
    return sort_shuffle_ahead(lo, hi, nswaps, swap, [](int64_t) {});
}

// The quicksort scheme of every serial sort: positions lo..hi of a
// sequence, pivot always at hi. seq.cmp(i, j) compares the elements at
// positions i and j, seq.swap(i, j) exchanges them, seq.stop() polls and
// tells whether a Break is pending (checked at every partitioning).
template <class Seq>
void sort_quicksort(Seq &seq, int64_t lo, int64_t hi)
{
    if (seq.stop())
        return;
    while (lo < hi) {
        int64_t i = lo - 1, j = hi;
        int c;
        for (;;) {
            ++i;
            while ((c = seq.cmp(i, hi)) < 0)
                ++i;
            --j;
            while (j > i && seq.cmp(j, hi) > 0)
                --j;
            if (j > i)
                seq.swap(i, j);
            else
                break;
        }
        if (c != 0 || i == hi) {
            seq.swap(i, hi);
            sort_quicksort(seq, lo, i - 1);
            lo = i + 1;
        } else {
            int64_t k = i + 1;
            while (k < hi && seq.cmp(k, hi) == 0)
                ++k;
            seq.swap(k, hi);
            sort_quicksort(seq, k + 1, hi);
            hi = i - 1;
            while (hi >= lo && seq.cmp(hi, i) == 0)
                --hi;
        }
        if (seq.stop())
            return;
    }
}
