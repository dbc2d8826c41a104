// Value creation, assignment, element setters, the block copy and the
// shared argument checks: see the header.
#include "kernel/kavu/vm/kv_create.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Element types whose data array holds KavuValue pointers with counted references. KV_STRING
// arrays also hold pointers, but to plain memory blocks, so strings are handled apart from these
// everywhere.
bool is_container(int16_t t) { return t == KV_POINTER || t == KV_STRUCT || t == KV_CLASS; }

// Both helpers return true when the result fits. After an overflow *out holds a wrapped number, so
// the size computations chain the calls with && and drop the value on the first failure.
bool mul(uint64_t a, uint64_t b, uint64_t *out) { return !__builtin_mul_overflow(a, b, out); }
bool add(uint64_t a, uint64_t b, uint64_t *out) { return !__builtin_add_overflow(a, b, out); }

// Size of a view's data block (raised to 8 when 0).
bool view_size(uint8_t kind, uint64_t r, uint64_t c, uint64_t *bytes)
{
    // The formulas give 8-byte words per kind. For 3 rows and 4 columns: kind 1 takes 40 bytes,
    // kind 2 takes 56, kind 3 takes 48, kind 4 takes 64, and any other kind takes one word per
    // cell, 96.
    uint64_t n = 0;
    bool ok;
    switch (kind) {
    case 1: ok = mul(8, c, &n) && add(n, 8, &n); break;
    case 2: ok = add(r, c, &n) && mul(n, 8, &n); break;
    case 3: ok = mul(8, c, &n) && add(n, 16, &n); break;
    case 4: ok = add(r, c, &n) && mul(n, 8, &n) && add(n, 8, &n); break;
    default: ok = mul(r, c, &n) && mul(n, 8, &n); break;
    }
    // *bytes stays unset on overflow, so callers must test the result before using it.
    if (!ok) return false;
    *bytes = n ? n : 8;
    return true;
}

// The setters kv_set_ptr, kv_str_set and kv_str_alloc release or free the old element before
// storing, so a new pointer or string array must start out null, or they would free garbage. Real
// and complex elements are left unset here.
void null_elements(KavuValue *v)
{
    if (v->view == 0 && (is_container(v->eltype) || v->eltype == KV_STRING) && v->data)
        std::memset(v->data, 0, static_cast<size_t>(v->rows * v->cols) * sizeof(void *));
}

const char *type_word(int16_t t)
{
    switch (t) {
    case KV_REAL: return "real";
    case KV_COMPLEX: return "complex";
    case KV_STRING: return "string";
    case KV_POINTER: return "pointer";
    case KV_STRUCT: return "struct";
    case KV_CLASS: return "class";
    default: return "unknown";
    }
}

// A value of the given type and size at the given level, or null (nothing
// reported) when the size overflows or memory runs out.
KavuValue *make(int16_t t, uint64_t rows, uint64_t cols, int32_t level)
{
    // The overflow check on the byte size also covers rows * cols, which null_elements and the
    // element loops later compute without checks.
    uint64_t bytes;
    if (!kv_data_size(t, rows, cols, &bytes)) return nullptr;
    KavuValue *v = kv_value_alloc(level, bytes);
    if (!v) return nullptr;
    v->rows = static_cast<int64_t>(rows);
    v->cols = static_cast<int64_t>(cols);
    v->view = 0;
    v->eltype = t;
    null_elements(v);
    return v;
}

// A threshold test, not an equality: every value from MATH_MISSING upwards counts, including
// positive infinity. A NaN compares false and so does not count.
bool is_missing(double x) { return x >= MATH_MISSING; }

// The imaginary part for a real widened to complex: a missing real is missing in both parts, any
// other gets 0.
double fill_imag_of(double re) { return is_missing(re) ? re : 0.0; }

// Lets callers read plain arrays and views alike. Plain arrays lie row by row: in a matrix with 4
// columns, element (2,1) is at index 9.
double real_at(KavuValue *v, int64_t i, int64_t j)
{
    if (v->view) return kv_view_get(v, i, j);
    return kv_real(v)[i * v->cols + j];
}

}  // namespace

bool kv_data_size(int16_t eltype, uint64_t rows, uint64_t cols, uint64_t *bytes)
{
    // Apart from complex, an element takes 8 bytes, be it a double or a pointer. A 2 x 3 complex
    // matrix takes 96 bytes: 48 of real parts, then 48 of imaginary parts.
    const uint64_t s = eltype == KV_COMPLEX ? 16 : 8;
    uint64_t n;
    if (!mul(s, rows, &n) || !mul(n, cols, &n)) return false;
    *bytes = n;
    return true;
}

// Always returns null, so that a creation function can report and leave in one return statement.
// Values without a name appear as <tmp>, for example "unable to allocate real <tmp>[3,4]".
KavuValue *kv_alloc_error(int16_t eltype, const char *name, uint64_t rows, uint64_t cols)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "unable to allocate %s %s[%llu,%llu]", type_word(eltype),
                  name && *name ? name : "<tmp>", static_cast<unsigned long long>(rows),
                  static_cast<unsigned long long>(cols));
    kv_error_msg(3900, buf);
    return nullptr;
}

// The new value belongs to the current depth and nobody holds it yet (refcount 0). Numeric
// elements are not initialised, so the caller has to fill them.
KavuValue *kv_new_matrix(int16_t eltype, uint64_t rows, uint64_t cols)
{
    KavuValue *v = make(eltype, rows, cols, kv_vm.depth);
    if (!v) return kv_alloc_error(eltype, "", rows, cols);
    v->refcount = 0;
    return v;
}

// Only the shape is set; the caller must store the number before anything reads it.
KavuValue *kv_new_real_raw()
{
    KavuValue *v = kv_value_alloc(kv_vm.depth, 8);
    if (!v) return kv_alloc_error(KV_REAL, "", 1, 1);
    v->rows = v->cols = 1;
    v->view = 0;
    v->eltype = KV_REAL;
    return v;
}

KavuValue *kv_new_real_slow(double x)
{
    KavuValue *v = kv_new_real_raw();
    if (v) *kv_real(v) = x;
    return v;
}

// Raw working bytes wrapped in a value. The 1 x 1 shape says nothing about the size, and KV_RAW
// keeps the element code away: kv_copy_block and kv_clear_elements answer it with error 3999.
KavuValue *kv_new_tmp(uint64_t n)
{
    const uint64_t size = n ? n : 8;
    KavuValue *v = kv_value_alloc(kv_vm.depth, size);
    if (!v) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "unable to allocate <tmp> of %lld bytes", static_cast<long long>(size));
        kv_error_msg(3900, buf);
        return nullptr;
    }
    v->rows = v->cols = 1;
    v->view = 0;
    v->eltype = KV_RAW;
    v->refcount = 0;
    return v;
}

KavuValue *kv_new_view(int16_t eltype, uint8_t kind, uint64_t rows, uint64_t cols)
{
    uint64_t bytes;
    // A size overflow and a failed allocation end in the same error 3900.
    KavuValue *v = view_size(kind, rows, cols, &bytes) ? kv_value_alloc(kv_vm.depth, bytes) : nullptr;
    if (!v) return kv_alloc_error(eltype, "", rows, cols);
    std::memset(v->data, 0, static_cast<size_t>(bytes));  // no descriptor, no cells yet
    v->rows = static_cast<int64_t>(rows);
    v->cols = static_cast<int64_t>(cols);
    v->view = kind;
    v->eltype = eltype;
    return v;
}

KavuValue *kv_new_named(const char *name, int16_t eltype, uint64_t rows, uint64_t cols)
{
    // Without a name this is an ordinary value at the current depth; with one it is created at
    // level -1, which kv_drop_named accepts as a level that may be dropped.
    if (!name || !*name) {
        KavuValue *v = make(eltype, rows, cols, kv_vm.depth);
        if (!v) return kv_alloc_error(eltype, "", rows, cols);
        return v;
    }
    KavuValue *v = make(eltype, rows, cols, -1);
    if (v) {
        kv_set_name(v, name);
        // A name that could not be attached counts as running out of memory: the value is freed,
        // and the shared error exit below reports it with the name.
        if (!v->name) {
            kv_free_value(v);
            v = nullptr;
        }
    }
    if (!v) return kv_alloc_error(eltype, name, rows, cols);
    // Created outside running code, the value starts with one reference; inside it starts with
    // none, and whoever keeps it has to add one.
    v->refcount = kv_vm.depth == 0 ? 1 : 0;
    return v;
}

// The result is a plain array even when v is a view, since kv_new_matrix sets view 0. Struct and
// class instances are copied, while pointer elements keep pointing to the same targets. On failure
// the half-filled copy is freed.
KavuValue *kv_dup_value(KavuValue *v)
{
    KavuValue *d = kv_new_matrix(v->eltype, static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols));
    if (!d) return nullptr;
    if (kv_copy_block(d, 0, 0, v, 0, 0, v->rows, v->cols)) {
        kv_free_value(d);
        return nullptr;
    }
    return d;
}

bool kv_value_reshape(KavuValue *v, int16_t eltype, uint8_t view, uint64_t rows, uint64_t cols)
{
    uint64_t bytes;
    // What a view holds has to be let go while the value still carries its old view kind and size;
    // the fields are overwritten further down.
    kv_view_release_ops(v);
    bool ok = view == 0 ? kv_data_size(eltype, rows, cols, &bytes) : view_size(view, rows, cols, &bytes);
    // An empty matrix still gets a block of 8 bytes, as view_size does for views.
    if (ok && view == 0 && bytes == 0) bytes = 8;
    // On failure type, view kind and shape keep their old values, and only the error word is set,
    // without a message.
    if (!ok || kv_value_realloc(v, bytes)) {
        kv_vm.error_word = 3900;
        return true;
    }
    v->eltype = eltype;
    v->view = view;
    v->rows = static_cast<int64_t>(rows);
    v->cols = static_cast<int64_t>(cols);
    // The block may hold old bytes, which must not be taken for pointers under the new type.
    null_elements(v);
    return false;
}

namespace {

// A struct or class value some of whose instances something else holds
// too (an element read out of such a matrix shares its instance):
// assigning it copies them, so that the target shares nothing with the
// matrix.
bool shares_instances(const KavuValue *s)
{
    // Only struct and class arrays can matter: pointer elements are meant to share their targets,
    // so a pointer matrix may be moved whatever its targets' counts.
    if ((s->eltype != KV_STRUCT && s->eltype != KV_CLASS) || !s->data) return false;
    KavuValue *const *el = static_cast<KavuValue *const *>(s->data);
    for (int64_t k = 0, n = s->rows * s->cols; k < n; ++k)
        if (el[k] && el[k]->refcount > 1) return true;
    return false;
}

}  // namespace

// Returns true on failure. There are three ways: a value assigned to itself, a swap of contents
// when s is given up by its only holder, and a copy, which reuses d's block when type and shape
// already match.
bool kv_assign_value(KavuValue *d, KavuValue *s, bool may_move)
{
    if (d == s) {
        if (!d->view) return false;
        // Turn the view into the array it shows now; the scratch takes the
        // lists (and the descriptor reference) and goes afterwards.
        KavuValue *scratch = kv_new_view(d->eltype, d->view, static_cast<uint64_t>(d->rows),
                                         static_cast<uint64_t>(d->cols));
        if (!scratch) return true;
        // The scratch must outlive this call, since it carries the view's lists while d is filled;
        // it is freed whether or not the call succeeds.
        const bool failed = kv_view_materialise(d, scratch);
        kv_free_value(scratch);
        return failed;
    }
    // With one reference and may_move set, nobody else can notice s changing. The swap exchanges
    // the block and everything describing it, but not name, level or refcount, so d keeps its
    // identity and its old contents go away with s.
    if (!s->view && may_move && s->refcount == 1 && !shares_instances(s)) {
        std::swap(d->data, s->data);
        std::swap(d->pool, s->pool);
        std::swap(d->bytes, s->bytes);
        std::swap(d->rows, s->rows);
        std::swap(d->cols, s->cols);
        std::swap(d->view, s->view);
        std::swap(d->eltype, s->eltype);
        return false;
    }
    // A target that is a view is turned into a plain array here, so the copies below write into d
    // itself and not through the view.
    if (d->view || d->rows != s->rows || d->cols != s->cols || d->eltype != s->eltype) {
        if (kv_value_reshape(d, s->eltype, 0, static_cast<uint64_t>(s->rows), static_cast<uint64_t>(s->cols)))
            return true;
    }
    const size_t n = static_cast<size_t>(s->rows * s->cols);
    // Both halves go in one copy, real parts and then imaginary parts, which works because the
    // shapes are equal by now.
    if (!s->view && d->eltype == KV_COMPLEX) {
        std::memcpy(d->data, s->data, 16 * n);
        return false;
    }
    if (!s->view && d->eltype == KV_REAL) {
        std::memcpy(d->data, s->data, 8 * n);
        return false;
    }
    // What is left are views, strings and containers, whose elements must be read through the
    // view, duplicated or counted one by one.
    return kv_copy_block(d, 0, 0, s, 0, 0, s->rows, s->cols);
}

bool kv_clear_elements(KavuValue *v)
{
    // Views are refused with error 3103. For plain values the shape stays and the elements become
    // missing, empty or null.
    if (v->view) {
        kv_vm.error_word = 3103;
        return true;
    }
    const int64_t n = v->rows * v->cols;
    switch (v->eltype) {
    case KV_REAL:
        for (int64_t i = 0; i < n; ++i) kv_real(v)[i] = MATH_MISSING;
        return false;
    case KV_COMPLEX:
        // Twice n, because the imaginary parts follow the n real parts.
        for (int64_t i = 0; i < 2 * n; ++i) kv_real(v)[i] = MATH_MISSING;
        return false;
    case KV_STRING:
        kv_free_strings(v);
        return false;
    case KV_POINTER:
    case KV_STRUCT:
    case KV_CLASS:
        for (int64_t i = 0; i < n; ++i) kv_set_ptr(static_cast<KavuValue **>(v->data), i, nullptr);
        return false;
    default:
        kv_vm.error_word = 3999;
        return true;
    }
}

// Forgets the pointers without releasing them. This suits cases where the targets are freed by
// other means, as in kv_clear_all, where a normal release would reach values already freed. To
// drop references properly, use kv_clear_elements.
void kv_zero_ptrs(KavuValue *v)
{
    if (v->data) std::memset(v->data, 0, static_cast<size_t>(v->rows * v->cols) * sizeof(void *));
}

void kv_zero_strings(KavuValue *v) { kv_zero_ptrs(v); }

void kv_free_strings(KavuValue *v)
{
    if (v->eltype != KV_STRING || v->view || !v->data) return;
    void **el = static_cast<void **>(v->data);
    for (int64_t i = 0, n = v->rows * v->cols; i < n; ++i) {
        mem_free(el[i]);
        // Nulling the slot keeps a later setter or a second call from freeing the same block
        // again.
        el[i] = nullptr;
    }
}

// Makes element i a string of n bytes for the caller to fill. A block is a 4-byte count of n + 1,
// the n bytes and a closing zero: for n = 3 that is 8 bytes with the count 4. The empty string is
// the null pointer.
bool kv_str_alloc(void **el, int64_t i, int32_t n)
{
    if (n <= 0) {
        mem_free(el[i]);
        el[i] = nullptr;
        return false;
    }
    if (n > KV_STR_MAX) {
        kv_vm.error_word = 3492;
        return true;
    }
    // A block of the right length is kept with its old bytes; only a new one is zeroed.
    if (el[i] && kv_str_len(el[i]) == n) return false;
    mem_free(el[i]);
    el[i] = mem_alloc(static_cast<size_t>(n) + 5);
    if (!el[i]) {
        kv_error_msg(3900, "unable to allocate string");
        return true;
    }
    std::memset(el[i], 0, static_cast<size_t>(n) + 5);
    *static_cast<int32_t *>(el[i]) = n + 1;
    return false;
}

// Stores a copy of the bytes, in the block layout of kv_str_alloc. The bytes must not lie inside
// el[i] itself, because a block of another length is freed before they are read.
bool kv_str_set(void **el, int64_t i, const char *bytes, int32_t n)
{
    if (!bytes || n <= 0) {
        mem_free(el[i]);
        el[i] = nullptr;
        return false;
    }
    if (n > KV_STR_MAX) {
        kv_vm.error_word = 3492;
        return true;
    }
    // The bytes are written once: a new block is not cleared first.
    if (!el[i] || kv_str_len(el[i]) != n) {
        mem_free(el[i]);
        el[i] = mem_alloc(static_cast<size_t>(n) + 5);
        if (!el[i]) {
            kv_error_msg(3900, "unable to allocate string");
            return true;
        }
        *static_cast<int32_t *>(el[i]) = n + 1;
    }
    char *p = static_cast<char *>(el[i]) + 4;
    std::memcpy(p, bytes, static_cast<size_t>(n));
    p[n] = '\0';
    return false;
}

void kv_set_ptr(KavuValue **el, int64_t i, KavuValue *v)
{
    // The new value is counted before the old one is released: storing the value already in the
    // slot, with a count of 1, would otherwise free it.
    if (v) ++v->refcount;
    KavuValue *old = el[i];
    // The slot is updated before the release, so it never points to a freed value.
    el[i] = v;
    if (old) kv_release(old);
}

// Null is the empty string and sorts before all others. Bytes compare as unsigned and zeros inside
// the text count too; when one string is the start of the other the shorter comes first, so "ab"
// is below "abc".
int kv_strcmp(const void *a, const void *b)
{
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const int32_t la = kv_str_len(a), lb = kv_str_len(b);
    const int c = std::memcmp(kv_str_bytes(a), kv_str_bytes(b), static_cast<size_t>(la < lb ? la : lb));
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// Copies a rows x cols block from (sr,sc) of s to (dr,dc) of d; true on failure. Positions are not
// checked against either matrix, so callers must keep the block inside both. Which types go
// together is decided by the chain of tests below.
bool kv_copy_block(KavuValue *d, int64_t dr, int64_t dc, KavuValue *s, int64_t sr, int64_t sc, int64_t rows,
                   int64_t cols)
{
    // A block without elements copies nothing (the type checks below still
    // apply), however many rows or columns its other side counts.
    if (rows <= 0 || cols <= 0) rows = cols = 0;
    const int16_t dt = d->eltype, st = s->eltype;
    if (dt == KV_REAL && st == KV_REAL) {
        for (int64_t i = 0; i < rows; ++i) {
            // Rows of two plain arrays are copied whole, so source and target rows must not
            // overlap in memory. As soon as one side is a view, each cell goes through the view
            // functions.
            if (!d->view && !s->view) {
                std::memcpy(kv_real(d) + (dr + i) * d->cols + dc, kv_real(s) + (sr + i) * s->cols + sc,
                            static_cast<size_t>(cols) * 8);
                continue;
            }
            for (int64_t j = 0; j < cols; ++j) {
                const double x = real_at(s, sr + i, sc + j);
                if (d->view)
                    kv_view_put(d, dr + i, dc + j, x);
                else
                    kv_real(d)[(dr + i) * d->cols + dc + j] = x;
            }
        }
        return false;
    }
    if (dt == KV_COMPLEX && (st == KV_COMPLEX || st == KV_REAL)) {
        // Complex cells are reached by plain indexing only, so complex views are refused; a real
        // view as source is fine, since real_at reads it.
        if (d->view || (st == KV_COMPLEX && s->view)) {
            kv_vm.error_word = 3250;
            return true;
        }
        // The imaginary part lies one full matrix after the real part, measured by each side's own
        // size. In a 2 x 3 target, cell (1,2) has its real part at 5 and its imaginary part at 11.
        const int64_t dn = d->rows * d->cols, sn = s->rows * s->cols;
        double *dre = kv_real(d), *dim = dre + dn;
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) {
                const int64_t di = (dr + i) * d->cols + dc + j;
                if (st == KV_COMPLEX) {
                    const int64_t si = (sr + i) * s->cols + sc + j;
                    dre[di] = kv_real(s)[si];
                    dim[di] = kv_real(s)[sn + si];
                } else {
                    dre[di] = real_at(s, sr + i, sc + j);
                    dim[di] = fill_imag_of(dre[di]);
                }
            }
        return false;
    }
    if (dt == KV_STRING && st == KV_STRING) {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) {
                const char *text;
                int32_t n;
                if (s->view) {
                    text = kv_sview_get_at(s, sr + i, sc + j);
                    // The view hands back zero-terminated text, so the length is taken up to the
                    // first zero byte; stored strings carry their own length.
                    n = static_cast<int32_t>(std::strlen(text));
                } else {
                    const void *e = static_cast<void **>(s->data)[(sr + i) * s->cols + sc + j];
                    text = kv_str_bytes(e);
                    n = kv_str_len(e);
                }
                if (d->view) {
                    // The view setter takes zero-terminated text, so a string with a zero byte
                    // inside ends there.
                    kv_sview_put(d, dr + i, dc + j, std::string(text, static_cast<size_t>(n)).c_str());
                    continue;
                }
                if (kv_str_set(static_cast<void **>(d->data), (dr + i) * d->cols + dc + j, text, n)) return true;
            }
        return false;
    }
    // A pointer target takes the references themselves: from a struct or class matrix it gets
    // pointers to the same instances, each counted once more, and no copies.
    if (dt == KV_POINTER && is_container(st)) {
        KavuValue **del = static_cast<KavuValue **>(d->data);
        KavuValue **sel = static_cast<KavuValue **>(s->data);
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j)
                kv_set_ptr(del, (dr + i) * d->cols + dc + j, sel[(sr + i) * s->cols + sc + j]);
        return false;
    }
    if ((dt == KV_STRUCT || dt == KV_CLASS) && dt == st) {
        // Instances are copied deeply (each member copied; the definition
        // records of class instances are shared).
        KavuValue **del = static_cast<KavuValue **>(d->data);
        KavuValue **sel = static_cast<KavuValue **>(s->data);
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) {
                KavuValue *from = sel[(sr + i) * s->cols + sc + j];
                KavuValue *copy = nullptr;
                // Null instances stay null. If a copy fails, the cells already assigned keep their
                // new instances, so d is left partly changed.
                if (from) {
                    copy = dt == KV_CLASS ? kv_copy_class_instance(from) : kv_copy_struct_instance(from);
                    if (!copy) return true;
                }
                kv_set_ptr(del, (dr + i) * d->cols + dc + j, copy);
            }
        return false;
    }
    // A known element type with an unsuitable source gives 3250, while raw or unknown targets give
    // 3999. The range test relies on the type codes running from KV_CLASS up to KV_REAL.
    kv_vm.error_word = (dt >= KV_CLASS && dt <= KV_REAL && dt != KV_RAW) ? 3250 : 3999;
    return true;
}

bool kv_copy_elem(KavuValue *d, int64_t dr, int64_t dc, KavuValue *s, int64_t sr, int64_t sc)
{
    // Stricter than the block copy, which would let a struct or class element become a pointer to
    // its instance.
    if (d->eltype == KV_POINTER && s->eltype != KV_POINTER) {
        kv_vm.error_word = 3250;
        return true;
    }
    return kv_copy_block(d, dr, dc, s, sr, sc, 1, 1);
}

bool kv_has_missing(KavuValue *v, bool allow_empty)
{
    // Strings are reported as having missings, so a caller that rejects missings rejects them too.
    // An empty matrix also counts as missing unless allow_empty is set.
    if (v->eltype == KV_STRING) return true;
    const int64_t n = v->rows * v->cols;
    if (n == 0) return !allow_empty;
    if (v->view) {
        for (int64_t i = 0; i < v->rows; ++i)
            for (int64_t j = 0; j < v->cols; ++j)
                if (is_missing(kv_view_get(v, i, j))) return true;
        return false;
    }
    // For complex values either part being missing is enough.
    const int64_t m = v->eltype == KV_COMPLEX ? 2 * n : n;
    for (int64_t i = 0; i < m; ++i)
        if (is_missing(kv_real(v)[i])) return true;
    return false;
}

bool kv_c_conformable(int64_t r, int64_t c, const KavuValue *v)
{
    // Accepts the full r x c shape, a scalar, a column of r rows or a row of c columns.
    return (v->rows == r && v->cols == c) || (v->rows == 1 && v->cols == 1) || (v->rows == r && v->cols == 1) ||
           (v->rows == 1 && v->cols == c);
}

// Maps cell (i,j) of an r x c result to the element of v that serves it; valid only for shapes
// kv_c_conformable accepts. With r = 2, c = 3 and cell (1,2), a full matrix gives 5, a scalar 0, a
// column 1 and a row 2.
int64_t kv_c_index(int64_t r, int64_t c, int64_t i, int64_t j, const KavuValue *v)
{
    if (v->rows == r && v->cols == c) return i * v->cols + j;
    if (v->rows == 1 && v->cols == 1) return 0;
    if (v->cols == 1) return i;
    return j;
}

bool kv_check_dims(int64_t rows, int64_t cols)
{
    int64_t p;
    // A zero side skips the product, so the other side may be as large as it likes. Only the
    // element count is checked here; kv_data_size checks the bytes.
    if (rows >= 0 && cols >= 0 && (rows == 0 || cols == 0 || !__builtin_mul_overflow(rows, cols, &p)))
        return false;
    kv_vm.error_word = 3300;
    return true;
}

// Returns the count, or -1 with the error word set. Type is tested before shape and shape before
// value, so the first mismatch decides the code.
int64_t kv_get_count_arg(KavuValue *v)
{
    int32_t code = 0;
    double x = 0;
    if (kv_is_function(v))
        code = 3102;
    else if (v->eltype != KV_REAL)
        code = 3253;
    else if (v->rows != 1 || v->cols != 1)
        code = 3204;
    else {
        x = v->view ? kv_view_get(v, 0, 0) : *kv_real(v);
        // Fractions are cut downwards: 2.7 gives 2, but -0.5 gives -1 and is refused. Writing !(f
        // >= 0) also catches NaN, and the upper bound, 2^40 - 1, keeps the final cast in range.
        const double f = std::floor(x);
        if (is_missing(x) || !(f >= 0) || f > 1099511627775.0) code = 3300;
        x = f;
    }
    if (code) {
        kv_vm.error_word = code;
        return -1;
    }
    return static_cast<int64_t>(x);
}

void *kv_work_alloc(uint64_t n)
{
    // The subtraction leaves room for the allocator's header, so adding it cannot wrap around. A
    // request for 0 bytes still gets a block, which makes null mean failure and nothing else.
    void *p = n > SIZE_MAX - MEM_HEADER_SIZE ? nullptr : mem_alloc(static_cast<size_t>(n ? n : 8));
    if (!p) kv_error_msg(3900, "unable to allocate working space");
    return p;
}

double kv_ginv_edit_value(double tol)
{
    // A global of this name replaces the caller's tolerance, but only as a plain real scalar; a
    // string, a view or a larger matrix is ignored and tol is returned unchanged.
    KavuValue *g = kv_find_global("_ginvEditVal");
    if (g && g->eltype == KV_REAL && g->view == 0 && g->rows == 1 && g->cols == 1) return *kv_real(g);
    return tol;
}
