// Truth and missing-value tests: any(), all(), anyof(), allof(), the
// missing counts by row, by column and in total, and hasmissing().
#include <string>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_ops.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// any() and all() of a real matrix.
void kv_anyall(int32_t n, bool all)
{
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    const int64_t m = x->rows * x->cols;
    // An empty x gives 0 for both functions, so all() of an empty matrix is 0 and not 1.
    if (m == 0) return kbi_return_real(n, 0);
    if (kbi_break_pending()) return;
    if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    // The scan starts from the answer that holds if nothing contradicts it and stops at the first
    // element that does. For all() of (3, 0, 5) the result starts true, and the zero at k = 1
    // turns it to 0.
    bool result = all;
    if (x->view) {
        // A view is read element by element through the accessor; the other branch can walk one
        // contiguous array of doubles.
        for (int64_t k = 0; k < m; ++k)
            if ((kbi_real_flat(x, k) != 0.0) != all) {
                result = !all;
                break;
            }
    } else {
        const double *d = kv_real(x);
        for (int64_t k = 0; k < m; ++k)
            if ((d[k] != 0.0) != all) {
                result = !all;
                break;
            }
    }
    kbi_return_real(n, result ? 1 : 0);
}

// Copies element k, counted along the rows, into a string of its own. The length is passed
// explicitly, so zero bytes inside the text survive.
std::string string_at(const KavuValue *v, int64_t k)
{
    // A view wants row and column: with 3 columns, k = 5 is row 1, column 2. The division needs
    // cols > 0, which holds because callers have already turned empty matrices away.
    if (v->view) return kv_sview_get_at(v, k / v->cols, k % v->cols);
    const void *e = static_cast<void *const *>(v->data)[k];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// anyof(x, v) and allof(x, v).
void kv_anyof_allof(int32_t n, bool all)
{
    if (kbi_break_pending()) return;
    KavuValue *x = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    const int64_t m = x->rows * x->cols;
    const bool x_empty = m == 0, v_empty = v->rows * v->cols == 0;
    // Two empty arguments give 1 and a single empty one gives 0, for anyof() and allof() alike.
    // This precedes the scalar check, so an empty v yields a result and not an error.
    if (x_empty || v_empty) return kbi_return_real(n, x_empty && v_empty ? 1 : 0);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    const int16_t a = x->eltype, b = v->eltype;
    const bool num_a = a == KV_REAL || a == KV_COMPLEX, num_b = b == KV_REAL || b == KV_COMPLEX;
    // equal(k): element k of x equals v.
    auto decide = [&](auto equal) {
        // One element can settle the answer: a match for anyof(), a mismatch for allof(). As m > 0
        // here, reaching the end means no match for anyof() and a full match for allof().
        for (int64_t k = 0; k < m; ++k) {
            const bool eq = equal(k);
            if (!all && eq) return 1.0;
            if (all && !eq) return 0.0;
        }
        return all ? 1.0 : 0.0;
    };
    // Type pairs that no branch below handles, such as a string x with a real v, keep this 0 and
    // raise no error.
    double result = 0;
    if (a == KV_STRING && b == KV_STRING) {
        const std::string want = string_at(v, 0);
        result = decide([&](int64_t k) { return string_at(x, k) == want; });
    } else if (a == KV_POINTER && b == KV_POINTER) {
        // Pointers are equal when they hold the same address; what they point to is not compared.
        const void *want = static_cast<void *const *>(v->data)[0];
        result = decide([&](int64_t k) { return static_cast<void *const *>(x->data)[k] == want; });
    } else if ((a == KV_STRUCT && b == KV_STRUCT) || (a == KV_CLASS && b == KV_CLASS)) {
        KavuValue *want = static_cast<KavuValue *const *>(v->data)[0];
        result = decide([&](int64_t k) { return kv_struct_equal(static_cast<KavuValue *const *>(x->data)[k], want); });
    } else if (num_a && num_b) {
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
        if (int rc = kbi_prepare(x)) return kbi_fail(rc);
        const double f = kbi_real_at(v, 0, 0);
        // Complex data holds all real parts, then all imaginary parts. v has one element, so its
        // imaginary part is at index 1.
        const double o = b == KV_COMPLEX ? static_cast<const double *>(v->data)[1] : 0.0;
        if (a == KV_COMPLEX) {
            const double *d = kv_real(x);
            // Both parts must match. In a 2 x 3 x, m is 6 and element 4 is the pair d[4], d[10].
            result = decide([&](int64_t k) { return d[k] == f && d[m + k] == o; });
        } else if (o != 0) {
            // A real x cannot equal a v with a nonzero imaginary part, so no scan is needed. A
            // complex v whose imaginary part is 0 is compared as a real number.
            result = 0;
        } else {
            result = decide([&](int64_t k) { return kbi_real_flat(x, k) == f; });
        }
    }
    kbi_return_real(n, result);
}

// Selects both the direction of counting and the result's shape: R x 1, 1 x C or 1 x 1.
enum class count_by { rows, cols, total };

void kv_missing_counts(int32_t n, count_by by, bool nonmissing)
{
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(x)) return kbi_fail(rc);
    if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    const int64_t R = x->rows, C = x->cols;
    KavuValue *out = by == count_by::rows   ? kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), 1)
                     : by == count_by::cols ? kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(C))
                                            : kv_new_matrix(KV_REAL, 1, 1);
    if (!out) return;
    double *o = kv_real(out);
    // Until kv_builtin_return() takes it, out belongs to this function, so an interrupted count
    // must free it before leaving with the error word set.
    auto stop = [&] {
        kv_free_value(out);
        kv_vm.error_word = 1;
    };
    if (by == count_by::rows) {
        for (int64_t i = 0; i < R; ++i) {
            int64_t c = 0;
            for (int64_t j = 0; j < C; ++j) {
                if (kbi_break_pending()) return stop();
                c += kbi_missing(kbi_real_at(x, i, j));
            }
            // Only missing elements are counted; the other count is the remainder. A row of 5 with
            // 2 missing gives 3.
            o[i] = static_cast<double>(nonmissing ? C - c : c);
        }
    } else if (by == count_by::cols) {
        for (int64_t j = 0; j < C; ++j) {
            if (kbi_break_pending()) return stop();
            int64_t c = 0;
            for (int64_t i = 0; i < R; ++i) c += kbi_missing(kbi_real_at(x, i, j));
            o[j] = static_cast<double>(nonmissing ? R - c : c);
        }
    } else {
        // An empty x leaves c at 0 and R * C is 0, so both totals are 0.
        int64_t c = 0;
        for (int64_t i = 0; i < R; ++i) {
            if (kbi_break_pending()) return stop();
            for (int64_t j = 0; j < C; ++j) c += kbi_missing(kbi_real_at(x, i, j));
        }
        o[0] = static_cast<double>(nonmissing ? R * C - c : c);
    }
    kv_builtin_return(n, out);
}

void kbi_any(int32_t n, int32_t)
{
    // The name is set before the shared routine runs its checks, so it is already in place when
    // one of them fails. The wrappers below do the same.
    kv_vm.running_builtin = "any()";
    kv_anyall(n, false);
}
void kbi_all(int32_t n, int32_t)
{
    kv_vm.running_builtin = "all()";
    kv_anyall(n, true);
}
void kbi_anyof(int32_t n, int32_t)
{
    kv_vm.running_builtin = "anyof()";
    kv_anyof_allof(n, false);
}
void kbi_allof(int32_t n, int32_t)
{
    kv_vm.running_builtin = "allof()";
    kv_anyof_allof(n, true);
}
void kbi_rowmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rowmissing()";
    kv_missing_counts(n, count_by::rows, false);
}
void kbi_rownonmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rownonmissing()";
    kv_missing_counts(n, count_by::rows, true);
}
void kbi_colmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colmissing()";
    kv_missing_counts(n, count_by::cols, false);
}
void kbi_colnonmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colnonmissing()";
    kv_missing_counts(n, count_by::cols, true);
}
// Not to be confused with kbi_missing(), the test of a single element that kv_missing_counts()
// calls.
void kbi_missing_fn(int32_t n, int32_t)
{
    kv_vm.running_builtin = "missing()";
    kv_missing_counts(n, count_by::total, false);
}
void kbi_nonmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "nonmissing()";
    kv_missing_counts(n, count_by::total, true);
}

void kbi_hasmissing(int32_t n, int32_t)
{
    kv_vm.running_builtin = "hasmissing()";
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(x)) return kbi_fail(rc);
    KavuValue *out = kv_new_matrix(KV_REAL, 1, 1);
    if (!out) return;
    // The flag only ever goes from false to true, so an empty x gives 0 and a missing value in any
    // row gives 1.
    bool any = false;
    for (int64_t i = 0; i < x->rows; ++i) {
        if (kbi_break_pending()) {
            kv_free_value(out);
            kv_vm.error_word = 1;
            return;
        }
        for (int64_t j = 0; j < x->cols; ++j)
            if (kbi_missing(kbi_real_at(x, i, j))) {
                any = true;
                break;
            }
    }
    kv_real(out)[0] = any ? 1 : 0;
    kv_builtin_return(n, out);
}

}  // namespace

// Each entry holds the name, the handler and the least and greatest number of arguments. The
// handlers read their arguments without checking n, so the bounds must agree with what they read.
// The null entry ends the table.
const KavuBuiltinImpl kbi_family_truth[] = {
    {"any", kbi_any, 1, 1},
    {"all", kbi_all, 1, 1},
    {"anyof", kbi_anyof, 2, 2},
    {"allof", kbi_allof, 2, 2},
    {"rowmissing", kbi_rowmissing, 1, 1},
    {"rownonmissing", kbi_rownonmissing, 1, 1},
    {"colmissing", kbi_colmissing, 1, 1},
    {"colnonmissing", kbi_colnonmissing, 1, 1},
    {"missing", kbi_missing_fn, 1, 1},
    {"nonmissing", kbi_nonmissing, 1, 1},
    {"hasmissing", kbi_hasmissing, 1, 1},
    {nullptr, nullptr},
};
