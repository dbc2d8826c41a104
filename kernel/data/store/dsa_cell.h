// Cell accessors: every value of the dataset is read and written here.
//
// The cell of variable v (1-based) in record r is at
//   segment s's base + (r - s * n_per_S) * width + off[v - 1]
// with s taken from the observation index when it is on and covers r, and
// r / n_per_S otherwise.  All arithmetic is 64-bit, so segments up to the
// documented 32 GiB hold.  No range checks: callers pass valid numbers.
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strval.h"

struct Dsablob;
struct Dsaigso;
struct gso_header;

// Address of record r.
inline char *dsa_record(const dsa_store *s, uint64_t r)
{
    uint64_t seg;
    const dsa_fsa &f = s->fsa;
    if (f.on && r < f.n)
        seg = f.blocks[r >> FSA_BLOCK_SHIFT][r & (FSA_BLOCK_ENTRIES - 1)];
    else
        seg = r / s->n_per_S;
    return s->seg[seg] + (r - seg * s->n_per_S) * s->width;
}

inline char *dsa_cell_at(const dsa_store *s, int v, uint64_t r)
{
    return dsa_record(s, r) + s->off[v - 1];
}

// Address of a cell of the current store.
inline char *dsa_cell(int v, uint64_t r) { return dsa_cell_at(dsa_sys.cur, v, r); }

template <typename T>
inline T dsa_load(const dsa_store *s, int v, uint64_t r)
{
    T x;
    std::memcpy(&x, dsa_cell_at(s, v, r), sizeof x);
    return x;
}
template <typename T>
inline void dsa_store_val(dsa_store *s, int v, uint64_t r, T x)
{
    std::memcpy(dsa_cell_at(s, v, r), &x, sizeof x);
}

inline double dsa_get_double(const dsa_store *s, int v, uint64_t r) { return dsa_load<double>(s, v, r); }
inline void dsa_put_double(dsa_store *s, int v, uint64_t r, double x) { dsa_store_val(s, v, r, x); }
inline float dsa_get_float(const dsa_store *s, int v, uint64_t r) { return dsa_load<float>(s, v, r); }
inline void dsa_put_float(dsa_store *s, int v, uint64_t r, float x) { dsa_store_val(s, v, r, x); }
inline int32_t dsa_get_long(const dsa_store *s, int v, uint64_t r) { return dsa_load<int32_t>(s, v, r); }
inline void dsa_put_long(dsa_store *s, int v, uint64_t r, int32_t x) { dsa_store_val(s, v, r, x); }
inline int16_t dsa_get_int(const dsa_store *s, int v, uint64_t r) { return dsa_load<int16_t>(s, v, r); }
inline void dsa_put_int(dsa_store *s, int v, uint64_t r, int16_t x) { dsa_store_val(s, v, r, x); }
inline int8_t dsa_get_byte(const dsa_store *s, int v, uint64_t r) { return dsa_load<int8_t>(s, v, r); }
inline void dsa_put_byte(dsa_store *s, int v, uint64_t r, int8_t x) { dsa_store_val(s, v, r, x); }

// The double truncated towards zero; a missing or out-of-range value gives
// the smallest 64-bit integer.
inline int64_t dsa_get_double_as_int(const dsa_store *s, int v, uint64_t r)
{
    double d = dsa_get_double(s, v, r);
    if (!(d > -0x1p63 && d < 0x1p63)) return INT64_MIN;
    return static_cast<int64_t>(d);
}
inline void dsa_put_int_as_double(dsa_store *s, int v, uint64_t r, int64_t x)
{
    dsa_put_double(s, v, r, static_cast<double>(x));
}

inline uint64_t dsa_get_filepos(const dsa_store *s, int v, uint64_t r)
{
    if (s->typ[v - 1] != ST_FILEPOS) return 0;
    return dsa_load<uint64_t>(s, v, r);
}
inline void dsa_put_filepos(dsa_store *s, int v, uint64_t r, uint64_t key)
{
    if (s->typ[v - 1] == ST_FILEPOS) dsa_store_val(s, v, r, key);
}
inline void dsa_put_strl_ref(dsa_store *s, int v, uint64_t r, Dsablob *node)
{
    if (storage_type_is_ref(s->typ[v - 1])) dsa_store_val(s, v, r, node);
}
inline Dsablob *dsa_get_strl_cell(const dsa_store *s, int v, uint64_t r)
{
    if (!storage_type_is_ref(s->typ[v - 1])) return nullptr;
    return dsa_load<Dsablob *>(s, v, r);
}

// Node and value object of a strL cell (the shared empty string when there
// is none); other types give a null node and the shared empty string.
void dsa_get_strl(Dsablob **out_node, gso_header **out_value, const dsa_store *s, int v, uint64_t r);

// The 8-byte cell as the (v, o) key of a dataset file of the given release
// (117 'u', 118 'v', 119 'w' and above).
void strl_get_filepos_ref(const dsa_store *s, int v, uint64_t r, uint32_t *out_v, uint64_t *out_o,
                          int release);
void strl_put_filepos_ref(dsa_store *s, int v, uint64_t r, uint32_t key_v, uint64_t key_o,
                          int release);

// ---- strings out ------------------------------------------------------------

// The bytes of a string cell, read in place: a str# field up to its first
// NUL, a strL value whole (a text without its terminating NUL). *binary
// tells a binary strL value. An empty cell, a status in place of a value
// and a numeric variable give an empty text.
const char *dsa_str_cell_bytes(const dsa_store *s, int v, uint64_t r, int64_t *length, bool *binary);

char *dsa_get_str(const dsa_store *s, int v, uint64_t r, char *buffer);
char *dsa_get_str_editor(int v, uint64_t r, char *buffer);
strval dsa_get_strn_tmp(const dsa_store *s, int v, uint64_t r, int *rc);
strval dsa_get_strl_tmp(int slot, const dsa_store *s, int v, uint64_t r, int *rc);
strval dsa_get_str_tmp(int slot, int v, uint64_t r, int *rc);
strval dsa_get_str_for_encode(const dsa_store *s, int v, uint64_t r, int maxlen, int *rc);
strval dsa_get_str_prefix(const dsa_store *s, int v, uint64_t r, int64_t maxlen, int *rc);

// ---- strings in -------------------------------------------------------------
void dsa_put_str(dsa_store *s, int v, uint64_t r, const char *text);
// The same into the cell of a str# variable of type t whose address the
// caller has; n is the text's length.
void dsa_put_str_at(char *cell, storage_type t, const char *text, size_t n);
void dsa_put_str_checked(dsa_store *s, int v, uint64_t r, const char *text);
int dsa_put_str_gso(int v, uint64_t r, strval value);
// Stores value and releases it (a short value back to pool, -1 none).
int dsa_put_str_gso_consume(int v, uint64_t r, strval value, int pool = -1);
int dsa_put_str_any(dsa_store *s, int v, uint64_t r, int type, int64_t length, const void *bytes);
