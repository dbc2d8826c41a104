// Kavu value records, their name blocks, the two free pools and the symbol
// lists of globals and functions. Every value and every compiled function is
// one 56-byte record, the payload of a named object (kind '+' for values,
// ',' for functions), so that the store's kind lists are the lists of all
// values and of all functions. Reference counts decide when a record is
// freed: see kv_release.
#pragma once
#include <cstdint>

#include "kernel/interp/core/nobj_store.h"

constexpr int KV_KIND_VALUE = 43;     // '+'
constexpr int KV_KIND_FUNCTION = 44;  // ','

// Element types.
enum KavuEltype : int16_t {
    KV_REAL = 0,
    KV_COMPLEX = -1,
    KV_RAW = -2,
    KV_STRING = -3,
    KV_POINTER = -4,
    KV_STRUCT = -5,
    KV_CLASS = -6,
};

// Pool states.
enum : uint8_t {
    KV_POOL_FREE = 0,
    KV_POOL_USED = 1,
    KV_POOL_SHARED_CLASS = 2,  // one class element sharing its instance with a class matrix
};

struct KavuNameBlock {
    int32_t stamp;          // a function's generation when last entered
    char name[129];
    char subname[129];      // a class member function's member name
    uint8_t member;         // 1 when the function belongs to a scope
    uint8_t spare;
};

struct KavuValue {
    void *data;             // the data block
    KavuNameBlock *name;    // null for temporaries
    uint64_t bytes;         // size of the data block as requested
    int32_t refcount;
    uint8_t no_destructor;  // a class value sharing another's instances: freeing it runs no destructor
    int64_t rows;           // a function: number of code words
    int64_t cols;           // a function: declared return element type
    int32_t level;          // -1 globals and functions, else the call depth at creation
    int16_t eltype;         // a function: declared return organisation
    uint8_t view;           // view kind; a function: the autoloaded flag
    uint8_t pool;
};
static_assert(sizeof(KavuValue) == 56, "a value record is 56 bytes");

constexpr int KV_HEADER_POOL_CAP = 500;
constexpr int KV_SCALAR_POOL_CAP = 250;
constexpr int32_t KV_REF_GUARD = 2147483647;  // refcount while a container's elements go

struct kv_pools {
    KavuValue *headers[KV_HEADER_POOL_CAP];
    int headers_n = 0;
    void *scalars[KV_SCALAR_POOL_CAP];
    int scalars_n = 0;
};
extern kv_pools kv_pool;

extern int64_t m_albytes;       // code bytes of autoloaded functions in memory
extern int32_t kv_generation;   // raised by the statement driver before each statement
extern int32_t kv_stmt_level;   // number of Kavu statements now running

KavuValue *kv_value_alloc(int32_t level, uint64_t bytes);
void kv_free_value(KavuValue *v);
void kv_free_function(KavuValue *v);
void kv_free_by_kind(KavuValue *v);
void kv_free_container(KavuValue *v);
// Drops one reference when that is all there is to do: v stays
// referenced, or it is a real scalar temporary whose record and block go
// back to the pools (done here without a call). False when v is to be
// freed by kv_free_by_kind.
inline bool kv_release_short(KavuValue *v)
{
    if (!v || --v->refcount > 0) return true;
    if (v->eltype == KV_REAL && v->view == 0 && v->bytes == 8 && !v->name && v->pool != KV_POOL_FREE &&
        v->level >= 0 && kv_pool.headers_n < KV_HEADER_POOL_CAP && kv_pool.scalars_n < KV_SCALAR_POOL_CAP) {
        kv_pool.scalars[kv_pool.scalars_n++] = v->data;
        v->data = nullptr;
        v->bytes = 0;
        v->pool = KV_POOL_FREE;
        kv_pool.headers[kv_pool.headers_n++] = v;
        return true;
    }
    return false;
}
// Drops one reference, freeing v when it was the last.
inline void kv_release(KavuValue *v)
{
    if (!kv_release_short(v)) kv_free_by_kind(v);
}
// False on success; true when no memory (data null, bytes 0).
bool kv_value_realloc(KavuValue *v, uint64_t bytes);
void kv_flush_pools();
void kv_set_name(KavuValue *v, const char *name);
KavuValue *kv_new_function(const char *scope, const char *name, const char *subname, uint64_t bytes);
KavuValue *kv_find_function(const char *scope, const char *name, const char *subname);
// The function of that name private to scope only (null for no scope).
KavuValue *kv_find_scoped(const char *scope, const char *name, const char *subname);
// The function scope in force: the scope of the running function when it
// is private to an ado-file, else the ado-file being run ("" for none).
const char *kv_scope();
KavuValue *kv_find_global(const char *name);
KavuValue *kv_find_global_any(const char *name);
KavuValue *kv_next_global(KavuValue *v);
// The debugging listing of Kavu memory for the system report.
// True while Kavu holds a function outside any scope or a value in use;
// otherwise gives the pooled memory back and answers false.
bool kv_any_objects();
void kv_memory_dump();

// True when v's record belongs to the function list.
inline bool kv_is_function(const KavuValue *v)
{
    return nobj_record(const_cast<KavuValue *>(v))->kind == KV_KIND_FUNCTION;
}

// A data block of n bytes (0 taken as 1) with the allocation header, from
// the scalar pool when n is 8; and its release (to the scalar pool when it
// is 8 bytes and the pool has room). While a statement runs, the last
// freed block of 4 MiB or more is kept for the next request of exactly its
// size; the end of the outermost statement (kv_drop_kept_block) and
// kv_flush_pools give it back, so that memory a user frees is free again
// for whatever runs next.
constexpr uint64_t KV_LARGE_BLOCK = uint64_t(4) << 20;  // data blocks kept for reuse from this size up
void *kv_block_take(uint64_t n);
void kv_block_give(void *block, uint64_t n);
void kv_drop_kept_block();
