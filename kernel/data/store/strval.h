// String values of expressions.
//
// A `strval` is a pointer that is one of:
//   - null: the empty text;
//   - a pointer whose three low bits are not all 0: a strL status code; it
//     reads as the empty text, is never released and never dereferenced;
//   - a short value: byte 0, then a NUL-terminated text of at most 2,045
//     bytes, in a 2,048-byte pool block;
//   - a long value: a GSO object (kernel/data/store/strl_gso.h), text (type 130,
//     storlen counts a trailing NUL) or binary (any other type).
//
// Short blocks are recycled through per-thread free lists ("pools"): every
// constructor and release takes the pool index first; -1 bypasses the pools.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/strl_gso.h"

using strval = char *;

constexpr int STRVAL_TEXT = 130;
constexpr int STRVAL_BINARY = 129;
constexpr int STRVAL_POOLS = 64;
constexpr size_t STRVAL_BLOCK = 2048;          // usable bytes of a pool block
constexpr int64_t STRVAL_SHORT_STORLEN = 2046; // texts up to this storage length (NUL included) are short
constexpr int64_t STRVAL_SHORT_MAX = 2045;     // longest short text
constexpr int64_t STRVAL_POOLED_LONG = 2040;   // strval_alloc puts long values this small in a pool block
constexpr int64_t STRVAL_STORLEN_MAX = 2147483647;

// Kept for callers that size a buffer for one short value's text.
constexpr int STRVAL_TMP_SIZE = 2056;

// One free list of short blocks. Each pool is taken from and given back to
// by one thread only: a record of its own cache line keeps the threads'
// counters apart.
struct alignas(64) strval_pool_rec {
    strval *slots = nullptr;   // the slot array (a kernel memory block)
    strval *bottom = nullptr;  // first slot
    strval *top = nullptr;     // last filled slot; bottom - 1 when empty
    strval *limit = nullptr;   // last slot
    uint8_t active = 0;
};

struct strval_state {
    strval_pool_rec pool[STRVAL_POOLS];
    int32_t started = 0;  // pools made by strval_pools_start
};
extern strval_state strval_sys;

// ---- pools ------------------------------------------------------------------

// Makes pool k (50 slots for pool 0, 20 otherwise), empty and active.
// True on failure (no memory), false on success.
bool strval_pool_init(int k);
// Releases every block pool k holds and its slot array; the pool becomes
// inactive. Nothing happens to an inactive pool.
void strval_pool_trim(int k);
// Start-up: clears the pool table and makes pools 0 to nproc - 1 (nproc is
// clamped to 1..64). On failure every active pool is trimmed and 909 is
// returned; 0 otherwise.
int strval_pools_start(int nproc);
// Shutdown: trims every active pool.
void strval_pools_stop();
// Number of blocks pool k holds now (0 for an inactive pool).
int strval_pool_count(int k);

// ---- reading ----------------------------------------------------------------
// The readers and the pool fast paths are inline: the evaluator calls them
// for every string of every observation.

// The text that null and status references read as.
inline constexpr char strval_no_text[1] = {0};

// True for a real address (not null, not a status reference).
inline bool strval_is_ref(strval v) { return v && !gso_is_status(v); }

// The shared empty value: a read-only long empty text marked shared, so
// that releasing it does nothing.
strval strval_empty();
// True for a short value (a real address whose first byte is 0).
inline bool strval_is_short(strval v) { return strval_is_ref(v) && v[0] == 0; }
// True for a long value (a real address whose first byte is not 0).
inline bool strval_is_long(strval v) { return strval_is_ref(v) && v[0] != 0; }
// The bytes of v (the static empty text for null and status references).
inline const char *strval_data(strval v)
{
    if (!strval_is_ref(v)) return strval_no_text;
    if (v[0] == 0) return v + 1;
    return gso_data(reinterpret_cast<GSO *>(v));
}
// The length of v's text or bytes (a text's NUL not counted).
inline int64_t strval_length(strval v)
{
    if (!strval_is_ref(v)) return 0;
    if (v[0] == 0) return static_cast<int64_t>(std::strlen(v + 1));
    const GSO *g = reinterpret_cast<const GSO *>(v);
    int64_t n = g->storlen > 0 ? g->storlen : 0;
    if (g->type == GSO_TEXT && n > 0) --n;
    return n;
}
// 130 for null, status and short values; else the value's own type.
inline int strval_type(strval v)
{
    if (!strval_is_ref(v) || v[0] == 0) return STRVAL_TEXT;
    return reinterpret_cast<const GSO *>(v)->type;
}

// ---- constructors and release ---------------------------------------------

// The out-of-line halves of strval_take and strval_free: a new pool block,
// and the release of a long value or of a short one that its pool has no
// room for.
strval strval_take_new();
void strval_free_slow(int k, strval v);

// An empty short value: the top block of pool k, or a new pool block.
inline strval strval_take(int k)
{
    if (k >= 0 && k < STRVAL_POOLS) {
        strval_pool_rec &p = strval_sys.pool[k];
        if (p.active && p.top >= p.bottom) {
            strval b = *p.top--;
            b[0] = b[1] = 0;
            return b;
        }
    }
    return strval_take_new();
}
// The built-ins' constructor: n is the storage length (a text's counts its
// NUL, 0 taken as 1). Bytes may be null (content left to the caller; a
// text's NUL is written in any case).
strval strval_make_any(int k, int type, int64_t n, const void *bytes);
inline strval strval_make(int k, int type, int64_t n, const void *bytes)
{
    // A short text of at least its NUL: a pool block (the common case).
    if (type == STRVAL_TEXT && n >= 1 && n <= STRVAL_SHORT_STORLEN) {
        strval s = strval_take(k);
        if (!s) return nullptr;
        if (bytes && n > 1) std::memcpy(s + 1, bytes, static_cast<size_t>(n - 1));
        s[n] = 0;
        return s;
    }
    return strval_make_any(k, type, n, bytes);
}
// The copying constructor for a source that already ends with its NUL: n
// bytes copied, no terminator added.
strval strval_alloc(int k, int type, int64_t n, const void *bytes);
// A copy of v; null for null, an empty text for a status reference.
strval strval_dup(int k, strval v);
// Releases v: short values back to pool k when it has room, long values
// unless shared or static (flags >= 64); null and status references ignored.
inline void strval_free(int k, strval v)
{
    if (!strval_is_ref(v)) return;
    if (v[0] != 0) {
        // A shared or static long value stays.
        if (reinterpret_cast<const GSO *>(v)->flags >= 64) return;
    } else if (k >= 0 && k < STRVAL_POOLS) {
        strval_pool_rec &p = strval_sys.pool[k];
        if (p.active && p.top < p.limit) {
            *++p.top = v;
            return;
        }
    }
    strval_free_slow(k, v);
}

// ---- copies into C buffers -------------------------------------------------

// Copies v's text into buf of size bytes: at most size - 1 bytes, always
// NUL-terminated; a binary value is cut at its first NUL. Nothing is
// written when size < 1. Returns buf.
char *strval_copy_n(char *buf, strval v, int64_t size);
// The command-line capacity: 129 bytes per variable of maxvar, plus 200.
int64_t strval_cmdline_capacity();
// As strval_copy_n with leading blanks skipped, bounded by both the
// destination's size and the command-line capacity. Returns buf.
char *strval_copy_into(char *buf, strval v, int64_t size);

// ---- order and concatenation ----------------------------------------------

// Order of two values of any form: negative, 0 or positive.
int strval_order(strval a, strval b);
// The same order for two long values (GSO objects) only.
int strval_compare(strval a, strval b);
// a followed by b; returns a or b itself when the other is empty.
strval strval_concat(int k, strval a, strval b);
