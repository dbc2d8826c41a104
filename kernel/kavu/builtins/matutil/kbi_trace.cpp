// Traces of products with a diagonal matrix given as a vector v:
// trace_ABBAV(A, B, v) = trace(diag(v) (BA)'(BA)) and trace_AVBV(A, B, v) =
// 2 sum over i < j of A[j,i] B[j,i] v_i v_j; the within-panel demeaning
// _DMD_PDmean_u(P, X, w, m) and the bin interactions _DMD_GETvarsb_u(X, x,
// q, Z), both in place.
//
// A missing element of v makes either trace "." (as a missing element of A
// or B makes trace_ABBAV "."). The two in-place built-ins check their
// arguments (types, shapes, panel rows) before writing anything; a panel
// without a counted row gets the mean ".".
#include <cmath>
#include <cstdint>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

constexpr double M = MATH_MISSING;

int real_array(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

const double *cd(const KavuValue *v) { return static_cast<const double *>(v->data); }

// Checks A, B and v of the traces in order; n the common size.
bool trace_args(int32_t n, int64_t *size)
{
    const KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 2), *v = kv_arg(n, 3);
    for (const KavuValue *x : {A, B})
        if (int rc = real_array(x)) {
            kbi_fail(rc);
            return false;
        }
    if (int rc = kbi_need_value(v)) {
        kbi_fail(rc);
        return false;
    }
    if (int rc = kbi_need_array(v)) {
        kbi_fail(rc);
        return false;
    }
    if (v->cols != 1) {
        kbi_fail(3203);
        return false;
    }
    if (int rc = kbi_need_real(v)) {
        kbi_fail(rc);
        return false;
    }
    const int64_t s = A->rows;
    if (v->rows != s || B->cols != s || B->rows != s || A->cols != s) {
        kbi_fail(3200);
        return false;
    }
    *size = s;
    return true;
}

bool any_missing(const double *v, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        if (kbi_missing(v[i])) return true;
    return false;
}

void kbi_trace_abbav(int32_t n, int32_t)
{
    kv_vm.running_builtin = "trace_ABBAV()";
    int64_t s = 0;
    if (!trace_args(n, &s)) return;
    const double *a = cd(kv_arg(n, 1)), *b = cd(kv_arg(n, 2)), *v = cd(kv_arg(n, 3));
    if (any_missing(v, s)) return kbi_return_real(n, M);
    double sum = 0;
    for (int64_t i = 0; i < s; ++i) {
        double g = 0;
        for (int64_t j = 0; j < s; ++j) {
            double h = 0;
            for (int64_t k = 0; k < s; ++k) {
                const double x = a[k * s + i], y = b[j * s + k];
                if (kbi_missing(x) || kbi_missing(y)) return kbi_return_real(n, M);
                h += y * x;
            }
            g += h * h;
        }
        sum += g * v[i];
    }
    kbi_return_real(n, std::isfinite(sum) ? sum : M);
}

void kbi_trace_avbv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "trace_AVBV()";
    int64_t s = 0;
    if (!trace_args(n, &s)) return;
    const double *a = cd(kv_arg(n, 1)), *b = cd(kv_arg(n, 2)), *v = cd(kv_arg(n, 3));
    if (any_missing(v, s)) return kbi_return_real(n, M);
    double sum = 0;
    for (int64_t i = 0; i < s; ++i)
        for (int64_t j = i + 1; j < s; ++j) sum += a[j * s + i] * b[j * s + i] * v[i] * v[j];
    kbi_return_real(n, 2 * sum);
}

bool checked_arrays(int32_t n)
{
    for (int k = 1; k <= 4; ++k)
        if (int rc = real_array(kv_arg(n, k))) {
            kbi_fail(rc);
            return false;
        }
    return true;
}

bool is_vector_of(const KavuValue *v, int64_t len)
{
    return (v->rows == 1 || v->cols == 1) && v->rows * v->cols == len;
}

void kbi_dmd_pdmean(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_DMD_PDmean_u()";
    if (!checked_arrays(n)) return;
    const KavuValue *P = kv_arg(n, 1), *w = kv_arg(n, 3);
    KavuValue *X = kv_arg(n, 2), *m = kv_arg(n, 4);
    const int64_t N = X->rows, k = X->cols;
    if (P->cols < 2 || !is_vector_of(w, N) || !is_vector_of(m, k)) return kbi_fail(3200);
    const double *p = cd(P), *wt = cd(w);
    // Every panel names rows inside X before any row is changed.
    for (int64_t g = 0; g < P->rows; ++g) {
        const double f = std::trunc(p[g * P->cols]), l = std::trunc(p[g * P->cols + 1]);
        if (!(f >= 1) || !(f <= l) || !(l <= static_cast<double>(N))) return kbi_fail(3300);
    }
    double *x = kv_real(X), *mean = kv_real(m);
    for (int64_t g = 0; g < P->rows; ++g) {
        const int64_t first = static_cast<int64_t>(p[g * P->cols]) - 1, last = static_cast<int64_t>(p[g * P->cols + 1]);
        for (int64_t c = 0; c < k; ++c) mean[c] = 0;
        int64_t count = 0;
        for (int64_t r = first; r < last; ++r) {
            if (wt[r] == 0) continue;
            for (int64_t c = 0; c < k; ++c) mean[c] += x[r * k + c];
            ++count;
        }
        if (count == 0) {
            // No counted row: no mean, and no row to demean.
            for (int64_t c = 0; c < k; ++c) mean[c] = M;
            continue;
        }
        for (int64_t c = 0; c < k; ++c) mean[c] /= static_cast<double>(count);
        for (int64_t r = first; r < last; ++r) {
            if (wt[r] == 0) continue;
            for (int64_t c = 0; c < k; ++c) x[r * k + c] -= mean[c];
        }
    }
    kbi_return_empty(n);
}

void kbi_dmd_getvarsb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_DMD_GETvarsb_u()";
    if (!checked_arrays(n)) return;
    const KavuValue *X = kv_arg(n, 1), *xv = kv_arg(n, 2), *q = kv_arg(n, 3);
    KavuValue *Z = kv_arg(n, 4);
    const int64_t N = X->rows, d = X->cols, s = q->cols;
    if (!is_vector_of(xv, N) || q->rows != 1 || Z->rows != N || Z->cols < (s + 1) * d) return kbi_fail(3200);
    const double *x = cd(X), *t = cd(xv), *cut = cd(q);
    double *z = kv_real(Z);
    const int64_t stride = Z->cols;
    for (int64_t i = 0; i < N; ++i) {
        const double ti = t[i];
        for (int64_t j = 1; j <= s; ++j) {
            const bool in = j == 1 ? ti <= cut[0] : (cut[j - 2] < ti && ti <= cut[j - 1]);
            for (int64_t c = 0; c < d; ++c) z[i * stride + (j - 1) * d + c] = in ? x[i * d + c] : 0;
        }
        // The last bin: above the last cut point (every value without cut
        // points).
        const bool last = s == 0 || ti > cut[s - 1];
        for (int64_t c = 0; c < d; ++c) z[i * stride + s * d + c] = last ? x[i * d + c] : 0;
    }
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_trace[] = {
    {"trace_ABBAV", kbi_trace_abbav, 3, 3},
    {"trace_AVBV", kbi_trace_avbv, 3, 3},
    {"_DMD_PDmean_u", kbi_dmd_pdmean, 4, 4},
    {"_DMD_GETvarsb_u", kbi_dmd_getvarsb, 4, 4},
    {nullptr, nullptr},
};
