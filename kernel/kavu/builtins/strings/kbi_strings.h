// What the Kavu string built-ins share: reading string elements of arrays
// and views, the two rules that turn real positions into integers, the
// checks of string-scalar options, conformed shapes, in-place work on a
// temporary, and storing result elements.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/data/store/strval.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtins.h"

// Longest text one Kavu string element holds (its block keeps an int32
// length + 1).
constexpr int64_t KBI_STR_MAX = 2147483646;

// One element's text: bytes and length.
struct kbi_text {
    const char *p;
    int64_t n;
};

// The text of a string-view element, copied: the view accessor's text
// lasts only until its next call, and a built-in may hold the elements of
// several view arguments at once. Each call takes the next of eight
// buffers.
kbi_text kbi_view_text(const KavuValue *v, int64_t k);

// Flat element k (row-major) of a string array (its stored length) or of a
// string view (its text up to the first NUL; valid while fewer than eight
// further view elements are read).
inline kbi_text kbi_text_at(const KavuValue *v, int64_t k)
{
    if (v->view) return kbi_view_text(v, k);
    const void *s = static_cast<void *const *>(v->data)[k];
    return {kv_str_bytes(s), kv_str_len(s)};
}

// The byte built-ins' integer of a position or count: truncated toward
// zero; below -2147483647 gives -2147483647, above 2147483647 (a missing
// value included) 2147483647.
inline int32_t kbi_pos_bytes(double x)
{
    if (!(x < 2147483648.0)) return 2147483647;
    if (x < -2147483647.0) return -2147483647;
    return static_cast<int32_t>(x);
}
// The Unicode built-ins' integer: missing 2147483647, below -2^31 -2^31,
// others truncated toward zero, above the range 2147483647.
inline int32_t kbi_pos_unicode(double x)
{
    if (!(x < 0x1p1023)) return 2147483647;
    if (x < -2147483648.0) return INT32_MIN;
    if (x > 2147483647.0) return 2147483647;
    return static_cast<int32_t>(x);
}

// A string-scalar option: 3102 for a function, 3254 unless string (also
// for a real of any size), 3204 unless 1 x 1.
inline int kbi_need_string_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    return kbi_need_scalar(v);
}
// A real-scalar argument: 3102, 3204, 3253 in that order.
inline int kbi_need_real_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}
// The Unicode shape rule: 1 x 1 or the rows and columns of s (else 3200).
inline int kbi_need_same_or_scalar(const KavuValue *s, const KavuValue *v)
{
    return (v->rows == 1 && v->cols == 1) || (v->rows == s->rows && v->cols == s->cols) ? 0 : 3200;
}
// Element k of s's walk taken from v under that rule.
inline int64_t kbi_same_index(const KavuValue *v, int64_t k) { return v->rows == 1 && v->cols == 1 ? 0 : k; }

// True when v may be rewritten and handed back as the result: an array
// temporary held only by the stack.
inline bool kbi_may_rewrite(const KavuValue *v) { return v->refcount == 1 && !v->name && !v->view; }

// The element block array of a string array.
inline void **kbi_elements(KavuValue *v) { return static_cast<void **>(v->data); }

// Stores n bytes as element k of the string array r; false with the error
// word set (3900) when the block cannot be had or n is longer than an
// element holds.
bool kbi_put_text(KavuValue *r, int64_t k, const char *p, int64_t n);
// The same for a NUL-terminated text.
inline bool kbi_put_cstr(KavuValue *r, int64_t k, const char *p)
{
    return kbi_put_text(r, k, p, static_cast<int64_t>(std::strlen(p)));
}
// Hands a new[] block from the Unicode layer to element k and frees it (the
// block and its length must be had before the call); a
// null block with len -1 (a failure) or len 0 stores the empty string.
bool kbi_put_layer(KavuValue *r, int64_t k, char *block, int32_t len);

// A text copied into a value of the expression layer (pool -1); null when
// memory ran out. Release with strval_free(-1, v).
strval kbi_to_strval(kbi_text t);
// Element k from an expression-layer value; the value is released unless
// it is keep (an argument handed back unchanged).
bool kbi_put_strval(KavuValue *r, int64_t k, strval v, strval keep);

// A new string matrix; null with the error word set.
KavuValue *kbi_new_strings(int64_t rows, int64_t cols);
// A new real matrix; null with the error word set.
KavuValue *kbi_new_reals(int64_t rows, int64_t cols);

// Rewrites every element of s by f(text, out) (out a std::string the
// function fills; false: the element is unchanged) into s itself when it
// may be rewritten, else into a new string matrix, and returns the result
// for n arguments. The built-in's name must be set by the caller.
template <class F>
void kbi_map_strings(int32_t n, KavuValue *s, F f)
{
    KavuValue *r = kbi_may_rewrite(s) ? s : kbi_new_strings(s->rows, s->cols);
    if (!r) return;
    const int64_t m = s->rows * s->cols;
    std::string out;
    for (int64_t k = 0; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        out.clear();
        if (!f(t, out)) {
            if (r != s && !kbi_put_text(r, k, t.p, t.n)) return (void)kv_free_value(r);
            continue;
        }
        if (!kbi_put_text(r, k, out.data(), static_cast<int64_t>(out.size()))) {
            if (r != s) kv_free_value(r);
            return;
        }
    }
    kv_builtin_return(n, r);
}

// 3001 unless the built-in got lo to hi arguments (the name table admits
// any count for these names, so each handler checks its own).
inline bool kbi_arity(int32_t n, int32_t lo, int32_t hi)
{
    if (n >= lo && n <= hi) return false;
    kv_vm.error_word = 3001;
    return true;
}

// Longest locale name handed to the Unicode layer; a longer one names no
// locale (its elements come out empty).
constexpr int KBI_LOCALE_MAX = 159;

// The optional string-scalar option at argument k of n, copied into buf
// (2048 bytes, at most 2047 copied, cut at a NUL): 0 with *text null when
// absent, else the check's code (3102, 3254, 3204).
int kbi_option_text(int32_t n, int32_t k, char *buf, const char **text);
// A locale option: as kbi_option_text; *bad set when the name is longer
// than KBI_LOCALE_MAX bytes.
int kbi_locale_arg(int32_t n, int32_t k, char *buf, const char **name, bool *bad);
