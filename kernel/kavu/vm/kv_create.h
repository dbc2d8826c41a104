// Making Kavu values and changing their elements: constructors of
// temporaries, named values, views and raw work blocks; duplication and
// assignment (moving a temporary's contents when nobody else holds it);
// reshaping; element setters; the block copy; and the argument checks that
// built-ins share. Constructors return values that nobody references
// (refcount 0) and that belong to the caller; on failure they report the
// error (3900) and return null with nothing left allocated.
#pragma once
#include <cstdint>

#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

// Data-block size of an ordinary value, checking every product for
// overflow; false when the size does not fit 64 bits.
bool kv_data_size(int16_t eltype, uint64_t rows, uint64_t cols, uint64_t *bytes);

KavuValue *kv_new_matrix(int16_t eltype, uint64_t rows, uint64_t cols);
KavuValue *kv_new_real_slow(double x);
// A real scalar temporary of the running depth from the two pools, which
// the caller saw both hold one.
inline KavuValue *kv_new_pooled_real(double x)
{
    KavuValue *v = kv_pool.headers[--kv_pool.headers_n];
    v->data = kv_pool.scalars[--kv_pool.scalars_n];
    v->bytes = 8;
    v->name = nullptr;
    v->level = kv_vm.depth;
    v->pool = KV_POOL_USED;
    v->refcount = 0;
    v->rows = v->cols = 1;
    v->view = 0;
    v->eltype = KV_REAL;
    *static_cast<double *>(v->data) = x;
    return v;
}
// A real scalar temporary; from the two pools without a call when both
// hold one.
inline KavuValue *kv_new_real(double x)
{
    if (kv_pool.headers_n > 0 && kv_pool.scalars_n > 0 && kv_vm.depth >= 0) return kv_new_pooled_real(x);
    return kv_new_real_slow(x);
}
KavuValue *kv_new_real_raw();
KavuValue *kv_new_tmp(uint64_t n);
KavuValue *kv_new_view(int16_t eltype, uint8_t kind, uint64_t rows, uint64_t cols);
KavuValue *kv_new_named(const char *name, int16_t eltype, uint64_t rows, uint64_t cols);
KavuValue *kv_alloc_error(int16_t eltype, const char *name, uint64_t rows, uint64_t cols);

KavuValue *kv_dup_value(KavuValue *v);
// False on success, true on failure with the error word set.
bool kv_assign_value(KavuValue *d, KavuValue *s, bool may_move);
bool kv_value_reshape(KavuValue *v, int16_t eltype, uint8_t view, uint64_t rows, uint64_t cols);

bool kv_clear_elements(KavuValue *v);
void kv_zero_ptrs(KavuValue *v);
void kv_zero_strings(KavuValue *v);
void kv_free_strings(KavuValue *v);
// String elements: a null element is the empty string; a block holds an
// int32 length + 1, the bytes and a NUL. So the longest string an element
// holds is KV_STR_MAX bytes; a longer one is refused with 3492 (the two
// routines return true then, as they do when memory runs out).
constexpr int32_t KV_STR_MAX = 2147483646;
bool kv_str_alloc(void **el, int64_t i, int32_t n);
bool kv_str_set(void **el, int64_t i, const char *bytes, int32_t n);
inline int32_t kv_str_len(const void *s) { return s ? *static_cast<const int32_t *>(s) - 1 : 0; }
inline const char *kv_str_bytes(const void *s) { return s ? static_cast<const char *>(s) + 4 : ""; }
void kv_set_ptr(KavuValue **el, int64_t i, KavuValue *v);
int kv_strcmp(const void *a, const void *b);

bool kv_copy_block(KavuValue *d, int64_t dr, int64_t dc, KavuValue *s, int64_t sr, int64_t sc, int64_t rows,
                   int64_t cols);
bool kv_copy_elem(KavuValue *d, int64_t dr, int64_t dc, KavuValue *s, int64_t sr, int64_t sc);

bool kv_has_missing(KavuValue *v, bool allow_empty);
bool kv_c_conformable(int64_t r, int64_t c, const KavuValue *v);
int64_t kv_c_index(int64_t r, int64_t c, int64_t i, int64_t j, const KavuValue *v);
bool kv_check_dims(int64_t rows, int64_t cols);
int64_t kv_get_count_arg(KavuValue *v);
void *kv_work_alloc(uint64_t n);
double kv_ginv_edit_value(double tol);

inline double *kv_real(KavuValue *v) { return static_cast<double *>(v->data); }
