// String accessors of cells, the strL cell reader and the file-position keys.
#include "kernel/data/store/dsa_cell.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"

// Moves string values between callers and the cells of a dataset store, and packs the 8-byte
// file-position keys. The accessors branch on the variable's storage type: a str# cell holds its
// bytes in place, with a NUL only when the text is shorter than the field, while a strL cell holds
// a pointer to a node whose record leads to the value. Readers return a pointer, fill a caller's
// buffer or build a temporary strval; writers end in dsa_put_str_at or put_fixed for str# and in
// the dsa_put_strl functions for strL. Entry points without a store argument work on dsa_sys.cur.
void dsa_get_strl(Dsablob **out_node, gso_header **out_value, const dsa_store *s, int v, uint64_t r)
{
    Dsablob *n = dsa_get_strl_cell(s, v, r);
    *out_node = n;
    GSO *g = (n && n->rec) ? n->rec->gso : nullptr;
    *out_value = g ? g : reinterpret_cast<GSO *>(strval_empty());
}

const char *dsa_str_cell_bytes(const dsa_store *s, int v, uint64_t r, int64_t *length, bool *binary)
{
    *binary = false;
    *length = 0;
    const storage_type t = s->typ[v - 1];
    if (storage_type_is_str(t)) {
        // The pointer goes straight into the record, so a full field has no NUL after it: "abcde"
        // in a str5 gives length 5 and the next byte belongs to something else. Callers must go by
        // *length.
        const char *p = dsa_cell_at(s, v, r);
        *length = static_cast<int64_t>(strnlen(p, t));
        return p;
    }
    if (t != ST_STRL) return "";
    const Dsablob *n = dsa_get_strl_cell(s, v, r);
    if (!n || strl_is_status(n) || !n->rec || !n->rec->gso) return "";
    // For a text storlen counts the terminating NUL, so a stored 6 is reported as 5, and 0 stays
    // 0; a binary value's length is taken as it is.
    GSO *g = n->rec->gso;
    *binary = g->type != GSO_TEXT;
    *length = *binary ? g->storlen : (g->storlen > 0 ? g->storlen - 1 : 0);
    return gso_data(g);
}

void strl_get_filepos_ref(const dsa_store *s, int v, uint64_t r, uint32_t *out_v, uint64_t *out_o,
                          int release)
{
    *out_v = 0;
    *out_o = 0;
    if (!storage_type_is_ref(s->typ[v - 1]) || release < 117) return;
    unsigned char b[8];
    std::memcpy(b, dsa_cell_at(s, v, r), 8);
    auto le = [&](int from, int n) {
        uint64_t x = 0;
        for (int i = n - 1; i >= 0; --i) x = (x << 8) | b[from + i];
        return x;
    };
    // The key is split 4+4 bytes in release 117, 2+6 in 118 and 3+5 above. The 4-byte o and the
    // 2-byte v are sign-extended, so FF FF as v in release 118 reads as 4294967295; the other
    // parts are zero-extended.
    if (release == 117) {
        *out_v = static_cast<uint32_t>(le(0, 4));
        *out_o = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(le(4, 4))));
    } else if (release == 118) {
        *out_v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(le(0, 2))));
        *out_o = le(2, 6);
    } else {
        *out_v = static_cast<uint32_t>(le(0, 3));
        *out_o = le(3, 5);
    }
}

void strl_put_filepos_ref(dsa_store *s, int v, uint64_t r, uint32_t key_v, uint64_t key_o,
                          int release)
{
    // Writing is limited to ST_FILEPOS cells, a narrower test than the storage_type_is_ref used
    // for reading.
    if (s->typ[v - 1] != ST_FILEPOS) return;
    unsigned char b[8] = {};
    // Stores the low n bytes of x, lowest first, whatever the host's byte order. In release 118, v
    // = 3 and o = 258 become 03 00 02 01 00 00 00 00. Below 117 nothing is put and the cell is
    // zeroed.
    auto put = [&](int from, int n, uint64_t x) {
        for (int i = 0; i < n; ++i) b[from + i] = static_cast<unsigned char>(x >> (8 * i));
    };
    if (release >= 117) {
        if (release == 117) {
            put(0, 4, key_v);
            put(4, 4, key_o);
        } else if (release == 118) {
            put(0, 2, key_v);
            put(2, 6, key_o);
        } else {
            put(0, 3, key_v);
            put(3, 5, key_o);
        }
    }
    std::memcpy(dsa_cell_at(s, v, r), b, 8);
}

// ---- strings out ------------------------------------------------------------

// Copies at most max bytes of a strL value and a NUL into buffer.
static char *strl_into(const dsa_store *s, int v, uint64_t r, char *buffer, int64_t max)
{
    // Set first so that each early return below leaves a valid empty text.
    buffer[0] = 0;
    Dsablob *n = dsa_get_strl_cell(s, v, r);
    if (!n || !n->rec || n->rec->Filepos) return buffer;
    const Dsaigso *rec = n->rec;
    if (!rec->gso) return buffer;
    int64_t len = gso_text_len(rec->GSOtype, rec->GSOstorlen);
    // At most max bytes are copied and the NUL goes after them, so the buffer needs max + 1 bytes.
    int64_t k = std::min(len, max);
    std::memcpy(buffer, gso_data(rec->gso), static_cast<size_t>(k));
    buffer[k] = 0;
    return buffer;
}

char *dsa_get_str(const dsa_store *s, int v, uint64_t r, char *buffer)
{
    storage_type t = s->typ[v - 1];
    if (storage_type_is_str(t)) {
        // The type code of a str# variable is its width in bytes. The whole field is copied and
        // closed at buffer[t], which also terminates a full field; the buffer needs t + 1 bytes,
        // or ST_STR_MAX + 1 for a strL.
        std::memcpy(buffer, dsa_cell_at(s, v, r), t);
        buffer[t] = 0;
        return buffer;
    }
    if (t == ST_STRL) return strl_into(s, v, r, buffer, ST_STR_MAX);
    buffer[0] = 0;
    return buffer;
}

char *dsa_get_str_editor(int v, uint64_t r, char *buffer)
{
    const dsa_store *s = dsa_sys.cur;
    if (s->typ[v - 1] == ST_STRL) return strl_into(s, v, r, buffer, 10001);
    return dsa_get_str(s, v, r, buffer);
}

static strval mem_failed(int *rc)
{
    // An error already in *rc is kept, so a caller can pass one rc through several calls and test
    // it once.
    if (rc && *rc == 0) *rc = 1;
    return strval_empty();
}

static strval tmp_text(int slot, const char *bytes, size_t n, int *rc)
{
    strval t = strval_take(slot);
    if (!t) return mem_failed(rc);
    if (n) std::memcpy(t + 1, bytes, n);
    t[1 + n] = 0;
    return t;
}

static size_t str_field_len(const char *p, size_t w)
{
    return strnlen(p, w);
}

strval dsa_get_strn_tmp(const dsa_store *s, int v, uint64_t r, int *rc)
{
    storage_type t = s->typ[v - 1];
    if (!storage_type_is_str(t)) return tmp_text(-1, "", 0, rc);
    const char *p = dsa_cell_at(s, v, r);
    return tmp_text(-1, p, str_field_len(p, t), rc);
}

strval dsa_get_strl_tmp(int slot, const dsa_store *s, int v, uint64_t r, int *rc)
{
    if (s->typ[v - 1] != ST_STRL) return tmp_text(slot, "", 0, rc);
    Dsablob *n = dsa_get_strl_cell(s, v, r);
    if (!n || !n->rec->gso) return strval_empty();
    const Dsaigso *rec = n->rec;
    strval out = strval_alloc(slot, rec->GSOtype, rec->GSOstorlen, gso_data(rec->gso));
    if (!out) return mem_failed(rc);
    return out;
}

strval dsa_get_str_tmp(int slot, int v, uint64_t r, int *rc)
{
    const dsa_store *s = dsa_sys.cur;
    storage_type t = s->typ[v - 1];
    if (t == ST_STRL) return dsa_get_strl_tmp(slot, s, v, r, rc);
    if (!storage_type_is_str(t)) return tmp_text(slot, "", 0, rc);
    const char *p = dsa_cell_at(s, v, r);
    return tmp_text(slot, p, str_field_len(p, t), rc);
}

strval dsa_get_str_for_encode(const dsa_store *s, int v, uint64_t r, int maxlen, int *rc)
{
    storage_type t = s->typ[v - 1];
    if (!storage_type_is_str(t)) return tmp_text(-1, "", 0, rc);
    const char *p = dsa_cell_at(s, v, r);
    // The limit counts bytes: "abcdef" with maxlen 4 gives "abcd", and a maxlen of 0 or less gives
    // an empty text.
    size_t w = std::min<size_t>(t, maxlen > 0 ? static_cast<size_t>(maxlen) : 0);
    return tmp_text(-1, p, str_field_len(p, w), rc);
}

strval dsa_get_str_prefix(const dsa_store *s, int v, uint64_t r, int64_t maxlen, int *rc)
{
    if (s->typ[v - 1] != ST_STRL) return tmp_text(-1, "", 0, rc);
    Dsablob *n = dsa_get_strl_cell(s, v, r);
    if (!n) return tmp_text(-1, "", 0, rc);
    // A text value also gets its NUL within maxlen.
    int64_t want = n->rec->GSOtype == GSO_TEXT ? maxlen + 1 : maxlen;
    strval out = nullptr;
    int st = strl_get_text(&out, n->rec, want);
    // The result goes back as strl_get_text left it, possibly null, so the caller has to look at
    // it or at *rc before use.
    if (rc && *rc == 0) *rc = st;
    return out;
}

// ---- strings in -------------------------------------------------------------

void dsa_put_str_at(char *cell, storage_type t, const char *text, size_t n)
{
    // The n bytes and a NUL (text[n] need not be one: a field of a record).
    if (n < t) {
        std::memcpy(cell, text, n);
        cell[n] = '\0';
    } else {
        // A text as wide as the field or wider is cut to t bytes and gets no NUL, which is why
        // readers bound their scan by the width.
        std::memcpy(cell, text, t);
    }
}

void dsa_put_str(dsa_store *s, int v, uint64_t r, const char *text)
{
    storage_type t = s->typ[v - 1];
    if (!storage_type_is_str(t)) return;
    dsa_put_str_at(dsa_cell_at(s, v, r), t, text, std::strlen(text));
}

void dsa_put_str_checked(dsa_store *s, int v, uint64_t r, const char *text)
{
    dsa_put_str(s, v, r, text);
}

static void put_fixed(dsa_store *s, int v, uint64_t r, const char *bytes, int64_t len)
{
    storage_type t = s->typ[v - 1];
    char *p = dsa_cell_at(s, v, r);
    int64_t k = std::min<int64_t>(len, t);
    if (k > 0) std::memcpy(p, bytes, static_cast<size_t>(k));
    // Bytes behind the NUL keep their old contents, so two equal strings may differ there and
    // whole fields can't be compared bytewise.
    if (k < t) p[k] = 0;
}

static int64_t value_length(strval value)
{
    // Null and status values must be ruled out before value[0] is read. A zero first byte marks a
    // short value whose text starts at value + 1; otherwise value is a GSO.
    if (!value || gso_is_status(value)) return 0;
    if (value[0] == 0) return static_cast<int64_t>(std::strlen(value + 1));
    GSO *g = reinterpret_cast<GSO *>(value);
    return g->type == GSO_TEXT ? std::max<int64_t>(g->storlen - 1, 0) : g->storlen;
}

int dsa_put_str_gso(int v, uint64_t r, strval value)
{
    dsa_store *s = dsa_sys.cur;
    storage_type t = s->typ[v - 1];
    if (t > ST_STR_MAX) {
        if (t == ST_STRL) return dsa_put_strl_text(s, v, r, value);
        return 0;
    }
    if (t == 0) return 0;
    put_fixed(s, v, r, strval_data(value), value_length(value));
    return 0;
}

int dsa_put_str_gso_consume(int v, uint64_t r, strval value, int pool)
{
    dsa_store *s = dsa_sys.cur;
    storage_type t = s->typ[v - 1];
    // The strL path hands value itself on, so strval_free is reached only on the other paths,
    // numeric variables included.
    if (t == ST_STRL) return dsa_put_strl_gso(s, v, r, value);
    if (storage_type_is_str(t)) put_fixed(s, v, r, strval_data(value), value_length(value));
    strval_free(pool, value);
    return 0;
}

int dsa_put_str_any(dsa_store *s, int v, uint64_t r, int type, int64_t length, const void *bytes)
{
    storage_type t = s->typ[v - 1];
    if (t == ST_STRL) return dsa_put_strl_bytes(s, v, r, type, length, bytes);
    if (!storage_type_is_str(t)) return 0;
    const char *b = static_cast<const char *>(bytes);
    if (type == GSO_TEXT) {
        dsa_put_str(s, v, r, b ? b : "");
        return 0;
    }
    if (length <= 0 || !b) {
        dsa_put_str(s, v, r, "");
        return 0;
    }
    if (std::memchr(b, 0, static_cast<size_t>(length))) {
        dsa_put_str(s, v, r, b);
        return 0;
    }
    // These bytes contain no NUL, and dsa_put_str measures with strlen, so they need a terminated
    // copy. Cutting at ST_STR_MAX loses nothing that a str# field could hold.
    char buf[ST_STR_MAX + 1] = {};
    std::memcpy(buf, b, static_cast<size_t>(std::min<int64_t>(length, ST_STR_MAX)));
    dsa_put_str(s, v, r, buf);
    return 0;
}
