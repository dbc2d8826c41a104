// String values of expressions: reading rules, pools of short blocks,
// constructors, release, copies, order and concatenation.
#include "kernel/data/store/strval.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"

// Creates, copies, compares, joins and releases string values, which are either short texts in
// fixed-size blocks or long objects with a GSO header. Short constructors draw on strval_take,
// which reuses a block from the given pool before allocating, and releases push short blocks back
// while the pool has a free slot. The pools live in strval_sys and take no lock, so each index
// must be used by one thread only. Until a pool is made active, its blocks are simply allocated
// and freed.
strval_state strval_sys;

namespace {

// The shared empty value: a long empty text marked shared, so releases
// leave it alone. Its payload is one NUL byte.
struct empty_value {
    // Alignment to 8 keeps the three low address bits 0; otherwise the address could be taken for
    // a status code.
    alignas(8) GSO header;
    char payload[8];
};
empty_value g_empty = {{GSO_TEXT, 0, GSO_FLAG_BORROWED, 0, 1}, {0}};

inline bool is_ref(strval v) { return v && !gso_is_status(v); }
inline GSO *as_gso(strval v) { return reinterpret_cast<GSO *>(v); }

strval new_pool_block()
{
    char *p = static_cast<char *>(mem_alloc(STRVAL_BLOCK));
    // Byte 0 marks the short form and byte 1 ends its text, so a new block already reads as an
    // empty value.
    if (p) p[0] = p[1] = 0;
    return p;
}

bool pool_usable(int k) { return k >= 0 && k < STRVAL_POOLS && strval_sys.pool[k].active; }

// A long value's header in a block of header + payload bytes.
strval new_long(int k, int type, int64_t n, bool pool_sized)
{
    void *p;
    if (pool_sized) {
        strval b = strval_take(k);
        p = b;
    } else {
        p = mem_alloc(static_cast<size_t>(n) + sizeof(GSO));
    }
    if (!p) return nullptr;
    GSO *g = static_cast<GSO *>(p);
    // A pool block arrives as an empty short value; writing a type other than 0 over its first
    // byte is what turns it into a long one.
    g->type = static_cast<uint8_t>(type);
    g->style = 0;
    g->flags = 0;
    g->unused = 0;
    g->storlen = static_cast<int32_t>(n);
    return static_cast<strval>(p);
}

// Orders by unsigned bytes, with the shorter value first when it is a prefix of the other: "ab"
// against "abc" finds 2 equal bytes and gives -1.
int order_bytes(const char *da, int64_t la, const char *db, int64_t lb)
{
    if (la == 0) return lb == 0 ? 0 : -1;
    if (lb == 0) return 1;
    int c = std::memcmp(da, db, static_cast<size_t>(std::min(la, lb)));
    if (c != 0 || la == lb) return c;
    return la < lb ? -1 : 1;
}

}  // namespace

// ---- pools ------------------------------------------------------------------

bool strval_pool_init(int k)
{
    if (k < 0 || k >= STRVAL_POOLS) return true;
    strval_pool_rec &p = strval_sys.pool[k];
    if (p.active) return false;
    const int nslots = k == 0 ? 50 : 20;
    strval *slots = static_cast<strval *>(mem_alloc(sizeof(strval) * nslots));
    if (!slots) return true;
    p.slots = slots;
    p.bottom = slots;
    // limit is the last slot itself, so pool 0 has room for 50 blocks; top one below bottom means
    // empty and makes strval_pool_count give 0.
    p.limit = slots + nslots - 1;
    p.top = slots - 1;
    p.active = 1;
    return false;
}

void strval_pool_trim(int k)
{
    if (k < 0 || k >= STRVAL_POOLS) return;
    strval_pool_rec &p = strval_sys.pool[k];
    if (!p.active) return;
    while (p.top >= p.bottom) {
        mem_free(*p.top);
        --p.top;
    }
    mem_free(p.slots);
    p = strval_pool_rec{};
}

int strval_pools_start(int nproc)
{
    // Trimming comes first because strval_pool_init leaves an active pool as it is, so old blocks
    // would otherwise survive a restart.
    for (int k = 0; k < STRVAL_POOLS; ++k) strval_pool_trim(k);
    nproc = std::clamp(nproc, 1, STRVAL_POOLS);
    for (int k = 0; k < nproc; ++k) {
        if (strval_pool_init(k)) {
            strval_pools_stop();
            return 909;
        }
    }
    strval_sys.started = nproc;
    return 0;
}

void strval_pools_stop()
{
    for (int k = 0; k < STRVAL_POOLS; ++k) strval_pool_trim(k);
    strval_sys.started = 0;
}

int strval_pool_count(int k)
{
    if (!pool_usable(k)) return 0;
    const strval_pool_rec &p = strval_sys.pool[k];
    return static_cast<int>(p.top - p.bottom + 1);
}

// ---- reading ----------------------------------------------------------------

strval strval_empty() { return reinterpret_cast<strval>(&g_empty.header); }

// ---- constructors and release ---------------------------------------------

strval strval_take_new() { return new_pool_block(); }

strval strval_make_any(int k, int type, int64_t n, const void *bytes)
{
    const bool text = type == STRVAL_TEXT;
    if (n < 0) n = 0;
    if (text && n == 0) n = 1;
    if (n > STRVAL_STORLEN_MAX) n = STRVAL_STORLEN_MAX;
    if (text && n <= STRVAL_SHORT_STORLEN) {
        strval s = strval_take(k);
        if (!s) return nullptr;
        if (bytes && n > 1) std::memcpy(s + 1, bytes, static_cast<size_t>(n - 1));
        // The text starts at s + 1 and n counts its NUL, so the NUL belongs at s[n]: for n = 4 the
        // text fills s[1] to s[3]. The largest short n, 2046, still ends inside the 2048-byte
        // block.
        s[n] = 0;
        return s;
    }
    strval r = new_long(k, type, n, false);
    if (!r) return nullptr;
    char *d = gso_data(as_gso(r));
    if (text) {
        if (bytes) std::memcpy(d, bytes, static_cast<size_t>(n - 1));
        d[n - 1] = 0;
    } else if (bytes && n) {
        std::memcpy(d, bytes, static_cast<size_t>(n));
    }
    return r;
}

strval strval_alloc(int k, int type, int64_t n, const void *bytes)
{
    if (n < 0) n = 0;
    if (n > STRVAL_STORLEN_MAX) n = STRVAL_STORLEN_MAX;
    if (type == STRVAL_TEXT && n <= STRVAL_SHORT_STORLEN) {
        strval s = strval_take(k);
        if (!s) return nullptr;
        if (bytes && n) std::memcpy(s + 1, bytes, static_cast<size_t>(n));
        // An empty source (n = 0) still reads as an empty text.
        if (n == 0) s[1] = 0;
        return s;
    }
    // Short texts have left by now, so a pool block is used here only for other types of up to
    // 2040 bytes, which with the 8-byte header make 2048. On release such a block goes to
    // mem_free, not back to the pool, because its first byte is not 0.
    strval r = new_long(k, type, n, n <= STRVAL_POOLED_LONG);
    if (!r) return nullptr;
    if (bytes && n) std::memcpy(gso_data(as_gso(r)), bytes, static_cast<size_t>(n));
    return r;
}

strval strval_dup(int k, strval v)
{
    if (!v) return nullptr;
    if (gso_is_status(v)) return strval_make(k, STRVAL_TEXT, 1, nullptr);
    if (v[0] == 0) {
        const int64_t n = static_cast<int64_t>(std::strlen(v + 1));
        return strval_alloc(k, STRVAL_TEXT, n + 1, v + 1);
    }
    const GSO *g = as_gso(v);
    // The copy starts with flags 0, so it needs a release even when its source is shared. A long
    // text of storlen 2046 or less comes back in the short form.
    return strval_alloc(k, g->type, std::max<int64_t>(g->storlen, 0), gso_data(as_gso(v)));
}

void strval_free_slow(int k, strval v)
{
    if (!is_ref(v)) return;
    if (v[0] == 0) {
        if (pool_usable(k)) {
            strval_pool_rec &p = strval_sys.pool[k];
            if (p.top < p.limit) {
                ++p.top;
                *p.top = v;
                return;
            }
        }
        mem_free(v);
        return;
    }
    GSO *g = as_gso(v);
    if (g->flags >= 64) return;
    if (g->style & GSO_STYLE_OWNS) gso_free_payload(g);
    mem_free(v);
}

// ---- copies into C buffers -------------------------------------------------

char *strval_copy_n(char *buf, strval v, int64_t size)
{
    if (size < 1 || !buf) return buf;
    const char *d = strval_data(v);
    int64_t n = strval_length(v);
    if (strval_type(v) != STRVAL_TEXT) {
        const void *nul = std::memchr(d, 0, static_cast<size_t>(n));
        if (nul) n = static_cast<const char *>(nul) - d;
    }
    // One byte is kept back for the NUL: size 4 with a 10-byte text copies 3 bytes.
    n = std::min(n, size - 1);
    if (n > 0) std::memcpy(buf, d, static_cast<size_t>(n));
    buf[n] = 0;
    return buf;
}

int64_t strval_cmdline_capacity() { return 129 * static_cast<int64_t>(ksettings.maxvar) + 200; }

char *strval_copy_into(char *buf, strval v, int64_t size)
{
    if (size < 1 || !buf) return buf;
    const char *d = strval_data(v);
    int64_t n = strval_length(v);
    if (strval_type(v) != STRVAL_TEXT) {
        const void *nul = std::memchr(d, 0, static_cast<size_t>(n));
        if (nul) n = static_cast<const char *>(nul) - d;
    }
    int64_t skip = 0;
    while (skip < n && d[skip] == ' ') ++skip;
    const int64_t bound = std::min(size, strval_cmdline_capacity());
    const int64_t m = std::min(n - skip, bound - 1);
    // memmove, unlike memcpy, lets buf overlap the source, as when a text is shifted left over its
    // own leading blanks.
    if (m > 0) std::memmove(buf, d + skip, static_cast<size_t>(m));
    buf[std::max<int64_t>(m, 0)] = 0;
    return buf;
}

// ---- order and concatenation ----------------------------------------------

int strval_order(strval a, strval b)
{
    return order_bytes(strval_data(a), strval_length(a), strval_data(b), strval_length(b));
}

// A short value must not come here, as its text would be read as header fields. Null and status
// values are accepted and count as empty.
int strval_compare(strval a, strval b)
{
    // Both are long values: read them without testing for the short form.
    auto len = [](strval v) -> int64_t {
        if (!is_ref(v)) return 0;
        const GSO *g = as_gso(v);
        int64_t n = std::max<int64_t>(g->storlen, 0);
        if (g->type == GSO_TEXT) n = std::max<int64_t>(n - 1, 0);
        return n;
    };
    auto data = [](strval v) -> const char * { return is_ref(v) ? gso_data(as_gso(v)) : strval_no_text; };
    return order_bytes(data(a), len(a), data(b), len(b));
}

strval strval_concat(int k, strval a, strval b)
{
    const int64_t la = strval_length(a), lb0 = strval_length(b);
    // The result can be an argument itself, not a copy, so a caller that releases a, b and the
    // result must first compare the pointers.
    if (la == 0) return b;
    if (lb0 == 0) return a;
    const int type = (strval_type(a) == STRVAL_BINARY || strval_type(b) == STRVAL_BINARY) ? STRVAL_BINARY
                                                                                         : STRVAL_TEXT;
    const int64_t extra = type == STRVAL_TEXT ? 1 : 0;
    int64_t lb = lb0;
    int64_t n = la + lb + extra;
    if (n > STRVAL_STORLEN_MAX) {
        n = STRVAL_STORLEN_MAX;
        // An overlong result loses bytes from the end of b first, so that the storage length, with
        // a text's NUL included, stays at 2147483647.
        lb = std::max<int64_t>(n - extra - la, 0);
    }
    strval r = strval_make(k, type, n, nullptr);
    if (!r) return nullptr;
    char *d = const_cast<char *>(strval_data(r));
    const int64_t take_a = std::min(la, n - extra);
    std::memcpy(d, strval_data(a), static_cast<size_t>(take_a));
    if (lb > 0) std::memcpy(d + take_a, strval_data(b), static_cast<size_t>(lb));
    if (type == STRVAL_TEXT) d[take_a + lb] = 0;
    return r;
}

