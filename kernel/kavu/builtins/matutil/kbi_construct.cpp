// Matrix constructors and reshaping: I(), J(), J2(), rowshape(),
// colshape(), diagonal(), _fillmissing(), and the whole-count conversion
// of the Wishart draws.
#include <cmath>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The Break poll that opens I(), J(), J2() and diagonal(): true (error
// word 1) when Break is pending.
void kbi_I(int32_t n, int32_t)
{
    kv_vm.running_builtin = "I()";
    if (kbi_break_pending()) return;
    int64_t rows = 0, cols = 0;
    // The last argument is the column count in both call forms: I(4) reads 4 from argument 1,
    // while I(2, 3) reads 3 from argument 2 and then the row count 2 from argument 1. With two bad
    // sizes, the code for the columns is therefore the one reported.
    if (int rc = kbi_size_arg(kv_arg(n, n), &cols)) return kbi_fail(rc);
    if (n == 2) {
        if (int rc = kbi_size_arg(kv_arg(n, 1), &rows)) return kbi_fail(rc);
    } else {
        rows = cols;
    }
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!r) return;
    double *d = kv_real(r);
    std::memset(d, 0, static_cast<size_t>(rows * cols) * sizeof(double));
    // Ones go on the main diagonal only as far as the shorter side reaches. Elements are stored by
    // rows, so for I(2, 3) k is 2 and the ones land at d[0] and d[1 * 3 + 1] = d[4].
    const int64_t k = rows < cols ? rows : cols;
    for (int64_t i = 0; i < k; ++i) d[i * cols + i] = 1.0;
    kv_builtin_return(n, r);
}

// The r and c arguments of J() (3103, 3204, 3253, then 3300 for both).
int j_sizes(const KavuValue *R, const KavuValue *C, int64_t *r, int64_t *c)
{
    // R passes all three checks before C is looked at, so a fault in R hides one in C.
    for (const KavuValue *v : {R, C}) {
        if (int rc = kbi_need_array(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
        if (int rc = kbi_need_real(v)) return rc;
    }
    // Whatever code kbi_size_arg gives is replaced by 3300 here, whereas J2() passes that code on
    // unchanged.
    if (kbi_size_arg(R, r) || kbi_size_arg(C, c)) return 3300;
    return 0;
}

// An r x c matrix of the 1 x 1 array v's element type, every element a
// copy of v; null with the error word set on failure.
KavuValue *fill_scalar(const KavuValue *v, int64_t r, int64_t c)
{
    const int64_t n = r * c;
    // Types are screened before anything is allocated, so the final else branch below can only be
    // KV_POINTER.
    switch (v->eltype) {
    case KV_REAL:
    case KV_COMPLEX:
    case KV_STRING:
    case KV_POINTER:
    case KV_STRUCT:
    case KV_CLASS:
        break;
    default:
        kv_vm.error_word = 3999;
        return nullptr;
    }
    KavuValue *out = kv_new_matrix(v->eltype, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return nullptr;
    if (v->eltype == KV_REAL) {
        const double x = *static_cast<const double *>(v->data);
        double *d = kv_real(out);
        for (int64_t i = 0; i < n; ++i) d[i] = x;
    } else if (v->eltype == KV_COMPLEX) {
        // A complex matrix keeps all real parts first and all imaginary parts after them. The 1 x
        // 1 source therefore has its parts at 0 and 1, while a 2 x 3 result (n = 6) has real parts
        // at d[0..5] and imaginary parts at d[6..11].
        const double re = static_cast<const double *>(v->data)[0], im = static_cast<const double *>(v->data)[1];
        double *d = kv_real(out);
        for (int64_t i = 0; i < n; ++i) {
            d[i] = re;
            d[n + i] = im;
        }
    } else if (v->eltype == KV_STRING) {
        const void *s = static_cast<void *const *>(v->data)[0];
        void **el = static_cast<void **>(out->data);
        for (int64_t i = 0; i < n; ++i) {
            if (interp.break_flag) break;
            if (kv_str_set(el, i, kv_str_bytes(s), kv_str_len(s))) {
                kv_free_value(out);
                return nullptr;
            }
        }
    } else if (v->eltype == KV_STRUCT || v->eltype == KV_CLASS) {
        // Every element its own instance, a copy of v's members (class
        // instances share their definition records); a failed copy releases
        // the instances already made with the result.
        const KavuValue *inst = static_cast<KavuValue *const *>(v->data)[0];
        KavuValue **el = static_cast<KavuValue **>(out->data);
        // A null instance skips the loop, leaving the elements as kv_new_matrix made them.
        for (int64_t i = 0; i < n && inst; ++i) {
            KavuValue *copy = v->eltype == KV_CLASS ? kv_copy_class_instance(inst) : kv_copy_struct_instance(inst);
            if (!copy) {
                kv_free_value(out);
                return nullptr;
            }
            kv_set_ptr(el, i, copy);
        }
    } else {
        KavuValue *p = static_cast<KavuValue *const *>(v->data)[0];
        KavuValue **el = static_cast<KavuValue **>(out->data);
        // Pointers are not followed: every element refers to the same target p, unlike the struct
        // and class branch, where each gets its own copy.
        for (int64_t i = 0; i < n; ++i) kv_set_ptr(el, i, p);
    }
    return out;
}

void kbi_J(int32_t n, int32_t)
{
    kv_vm.running_builtin = "J()";
    if (kbi_break_pending()) return;
    KavuValue *R = kv_arg(n, 1), *C = kv_arg(n, 2), *V = kv_arg(n, 3);
    for (const KavuValue *a : {R, C, V})
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    int64_t r = 0, c = 0;
    if (int rc = j_sizes(R, C, &r, &c)) return kbi_fail(rc);
    // The quick path reads V's data block directly, so a view is kept out of it, even a 1 x 1 one,
    // and goes through kv_copy_block below.
    if (V->rows == 1 && V->cols == 1 && !V->view) {
        KavuValue *out = fill_scalar(V, r, c);
        if (out) kv_builtin_return(n, out);
        return;
    }
    int64_t rows = 0, cols = 0;
    // The result is r by c tiles of V, so J(2, 3, V) with a 2 x 2 V is 4 x 6. Both products are
    // tested for 64-bit overflow before kv_check_dims sees them, because a wrapped product could
    // look like a valid size.
    if (__builtin_mul_overflow(r, V->rows, &rows) || __builtin_mul_overflow(c, V->cols, &cols) ||
        kv_check_dims(rows, cols))
        return kbi_fail(3300);
    // An empty V still shapes the result: a 0 x 3 V tiled 2 by 2 gives 0 x 6 and nothing is
    // copied. Otherwise tile (i, j) starts at row i * V->rows and column j * V->cols.
    KavuValue *out = kv_new_matrix(V->eltype, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!out) return;
    if (V->rows > 0 && V->cols > 0)
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j)
                if (kv_copy_block(out, i * V->rows, j * V->cols, V, 0, 0, V->rows, V->cols)) {
                    kv_free_value(out);
                    return;
                }
    kv_builtin_return(n, out);
}

void kbi_J2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "J2()";
    if (kbi_break_pending()) return;
    KavuValue *V = kv_arg(n, 1), *R = kv_arg(n, 2), *C = kv_arg(n, 3);
    // Each check runs over all three arguments before the next check starts, so a failed
    // kbi_need_value on C is reported ahead of a failed kbi_need_array on V.
    for (const KavuValue *a : {V, R, C})
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    for (const KavuValue *a : {V, R, C})
        if (int rc = kbi_need_array(a)) return kbi_fail(rc);
    for (const KavuValue *a : {V, R, C})
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
    int64_t r = 0, c = 0;
    if (int rc = kbi_size_arg(R, &r)) return kbi_fail(rc);
    if (int rc = kbi_size_arg(C, &c)) return kbi_fail(rc);
    // This is narrower than fill_scalar, which would also take pointers, structs and classes; J2()
    // refuses those with 3999.
    if (V->eltype != KV_REAL && V->eltype != KV_COMPLEX && V->eltype != KV_STRING) return kbi_fail(3999);
    KavuValue *out = fill_scalar(V, r, c);
    if (out) kv_builtin_return(n, out);
}

// Serves rowshape() and colshape(): k is the requested side, and the other side follows from the
// element count. Elements keep their storage order, so only the two dimensions change: a 2 x 6 X
// with k = 3 becomes 3 x 4 by rows or 4 x 3 by columns.
void reshape(int32_t n, bool by_rows)
{
    KavuValue *X = kv_arg(n, 1), *K = kv_arg(n, 2);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_array(X)) return kbi_fail(rc);
    int64_t k = 0;
    if (int rc = kbi_size_arg(K, &k)) return kbi_fail(rc);
    const int64_t total = X->rows * X->cols;
    int64_t other = 0;
    // Zero is handled apart because the remainder and division below would divide by it. Only an
    // empty X fits, and the result is 0 x 0; an empty X with k = 3 takes the other branch and gets
    // 0 for the other side.
    if (k == 0) {
        if (total != 0) return kbi_fail(3300);
    } else {
        if (total % k != 0) return kbi_fail(3300);
        other = total / k;
        if (other > static_cast<int64_t>(KBI_MAX_SIZE)) return kbi_fail(3300);
    }
    KavuValue *out = kv_new_matrix(X->eltype, 0, 0);
    if (!out) return;
    // A temporary held only by the stack gives its block away.
    if (kv_assign_value(out, X, X->refcount == 1 && !X->name)) {
        kv_free_value(out);
        return;
    }
    // The new shape is written after the assignment has filled out. Its product equals the old
    // element count, so the split between real and imaginary parts of a complex matrix stays where
    // it was.
    out->rows = by_rows ? k : other;
    out->cols = by_rows ? other : k;
    kv_builtin_return(n, out);
}

void kbi_rowshape(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rowshape()";
    reshape(n, true);
}

void kbi_colshape(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colshape()";
    reshape(n, false);
}

void kbi_diagonal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "diagonal()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    if (kbi_break_pending()) return;
    if (int rc = kbi_prepare(A)) return kbi_fail(rc);
    // Non-square input is allowed and the shorter side sets the length: a 3 x 2 matrix gives a 2 x
    // 1 column, and a matrix with no rows or no columns gives 0 x 1.
    const int64_t k = A->rows < A->cols ? A->rows : A->cols;
    KavuValue *out = kv_new_matrix(A->eltype, static_cast<uint64_t>(k), 1);
    if (!out) return;
    double *d = kv_real(out);
    if (A->eltype == KV_COMPLEX) {
        const double *a = static_cast<const double *>(A->data);
        const int64_t an = A->rows * A->cols;
        for (int64_t i = 0; i < k; ++i) {
            d[i] = a[i * A->cols + i];
            // The imaginary part sits a whole matrix further on. For a 3 x 2 A, an is 6, so the
            // second diagonal element is read from a[3] and a[9] and stored at d[1] and d[3].
            d[k + i] = a[an + i * A->cols + i];
        }
    } else {
        for (int64_t i = 0; i < k; ++i) d[i] = kbi_real_at(A, i, i);
    }
    kv_builtin_return(n, out);
}

// X itself is changed, and the caller gets a 0 x 0 real matrix as the return value. Struct and
// class matrices are refused with 3250 before any element is touched.
void kbi_fillmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_fillmissing()";
    KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_array(X)) return kbi_fail(rc);
    if (X->eltype == KV_STRUCT || X->eltype == KV_CLASS) return kbi_fail(3250);
    if (kv_clear_elements(X)) return;
    KavuValue *out = kv_new_matrix(KV_REAL, 0, 0);
    if (out) kv_builtin_return(n, out);
}

}  // namespace

// Returns true on failure, with error word 3300 set and *count left as it was; false means *count
// holds the whole number.
bool kv_count_arg_whole(double x, int64_t *count)
{
    if (!kbi_missing(x)) {
        const double r = std::floor(x + 0.5);
        int64_t k;
        // Converting a double outside the int64_t range is undefined in C++, so such values are
        // clamped first and then rejected by the range test below.
        if (r >= 9223372036854775808.0)
            k = INT64_MAX;
        else if (r < -9223372036854775808.0)
            k = INT64_MIN;
        else
            k = static_cast<int64_t>(r);
        // Comparing with x again rejects fractions: 2.6 rounds to 3, which differs from 2.6, while
        // 3.0 gives 3 and passes. Zero and negative counts fail the lower bound.
        if (k >= 1 && k <= static_cast<int64_t>(KBI_MAX_SIZE) && static_cast<double>(k) == x) {
            *count = k;
            return false;
        }
    }
    kv_vm.error_word = 3300;
    return true;
}

// The two numbers are the fewest and most arguments; I() alone has a range, which is why kbi_I
// tests n. The null row marks the end and must stay last.
const KavuBuiltinImpl kbi_family_construct[] = {
    {"I", kbi_I, 1, 2},
    {"J", kbi_J, 3, 3},
    {"J2", kbi_J2, 3, 3},
    {"rowshape", kbi_rowshape, 2, 2},
    {"colshape", kbi_colshape, 2, 2},
    {"diagonal", kbi_diagonal, 1, 1},
    {"_fillmissing", kbi_fillmissing, 1, 1},
    {nullptr, nullptr},
};
