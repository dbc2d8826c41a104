// Generalized SEM linear-predictor products, row by row: a data row times
// a lower-triangular factor (__gsem_XL()), the same with the factor's
// derivative packed in vech order (__gsem_dXL()), and the bilinear form
// x' S_t y with S_t unpacked from row t (__gsem_xpSy()). The data Z may be
// a dataset view; everything else is a real array.
#include <algorithm>
#include <cmath>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// Computes one output row of X per data row and writes straight into the caller's X, so the
// built-ins return empty. Each entry point checks types and shapes, packs raw pointers and strides
// into a job struct, and passes it with a kernel to gsem_parallel_rows. A kernel handles rows
// first to end - 1 and writes only those rows of X, so threads share just read-only inputs. On a
// break the kernel stops early, leaving its later rows untouched, and the entry point exits
// without its normal return.
struct gsem_xl_job {
    KavuValue *Z;
    int64_t p, q, c0, h, fcols;
    bool constant;
    // b serves only as a mask: a zero entry drops that column's term, and its value is never
    // multiplied in.
    const double *b, *L, *V;
    int64_t lcols, vcols, m;
    double *X;
};

int gsem_xl_kernel(void *d, int32_t thread, int64_t first, int64_t end)
{
    const gsem_xl_job &j = *static_cast<const gsem_xl_job *>(d);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        // Column i sums Z[t,c] * L[c,i] over c >= i, the lower triangle only. With p = 2 and a
        // constant, column 1 gets Z[t,1] * L[1,1] + L[2,1].
        for (int64_t i = 0; i < j.h; ++i) {
            double s = 0.0;
            for (int64_t c = i; c < j.p; ++c)
                if (j.b[c] != 0) s += kbi_real_at(j.Z, t, c) * j.L[c * j.lcols + i];
            // The constant acts as a data column of ones at row p of L. For i > p the max keeps
            // the row on the diagonal rather than above it.
            if (j.constant && j.b[j.p] != 0) s += j.L[std::max(i, j.p) * j.lcols + i];
            j.X[t * j.q + j.c0 + i] = s;
        }
    }
    return 0;
}

// r walks the packed triangle column by column. With p = 2 and a constant, column 0 takes rows 0
// to 2 of V, column 1 rows 3 and 4, column 2 row 5.
int gsem_dxl_kernel(void *d, int32_t thread, int64_t first, int64_t end)
{
    const gsem_xl_job &j = *static_cast<const gsem_xl_job *>(d);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        int64_t r = 0;
        for (int64_t i = 0; i < j.fcols; ++i) {
            double s = 0.0;
            // r advances even when b[c] is zero; otherwise every later term would read the wrong
            // packed row.
            for (int64_t c = i; c < j.p; ++c, ++r)
                if (j.b[c] != 0) s += kbi_real_at(j.Z, t, c) * j.V[r * j.vcols + j.m];
            if (j.constant) {
                if (j.b[j.p] != 0) s += j.V[r * j.vcols + j.m];
                ++r;
            }
            j.X[t * j.fcols + i] = s;
        }
    }
    return 0;
}

// 3250 for a non-integral index, 3300 outside 1..hi; the 0-based index.
int gsem_index_arg(double x, int64_t hi, int64_t *out)
{
    // Runs before the range test, so the cast below sees only a whole number within 1..hi.
    if (std::isnan(x) || gsem_is_missing(x) || x != std::trunc(x)) return 3250;
    if (x < 1 || x > static_cast<double>(hi)) return 3300;
    *out = static_cast<int64_t>(x) - 1;
    return 0;
}

void kbi_gsem_XL(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_XL()";
    KavuValue *X = kv_arg(n, 1), *cv = kv_arg(n, 2), *Z = kv_arg(n, 3), *kv = kv_arg(n, 4);
    KavuValue *b = kv_arg(n, 5), *L = kv_arg(n, 6);
    if (int rc = gsem_need_real(X)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(cv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_any(Z)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_row(b)) return kbi_fail(rc);
    if (int rc = gsem_need_real(L)) return kbi_fail(rc);
    const int64_t N = X->rows, q = X->cols, p = Z->cols;
    int64_t c0 = 0;
    if (int rc = gsem_index_arg(gsem_scalar(cv), q, &c0)) return kbi_fail(rc);
    const bool constant = gsem_scalar(kv) != 0;
    // With p = 0 no cell of Z is read, so its row count is not checked.
    if (p > 0 && Z->rows != N) return kbi_fail(3200);
    if (b->cols != p + (constant ? 1 : 0)) return kbi_fail(3200);
    if (L->rows != L->cols) return kbi_fail(3200);
    const int64_t h = L->rows;
    if (!(p > 0 || (h == 1 && constant))) return kbi_fail(3200);
    // The h columns starting at c0 must fit in a row of X, or the kernel would spill into the next
    // row: c0 = 1 with h = 3 needs q >= 4.
    if (h + c0 > q) return kbi_fail(3200);
    // Rows i..p of L are read (p with the constant): its order must reach them.
    if (h < p + (constant ? 1 : 0)) return kbi_fail(3200);
    if (int rc = kbi_prepare(Z)) return kbi_fail(rc);
    // Filled by position, so the values must follow the field order of gsem_xl_job; the zeros and
    // the null are fields this kernel doesn't read.
    gsem_xl_job job{Z, p, q, c0, h, 0, constant, kv_real(b), kv_real(L), nullptr, L->cols, 0, 0, kv_real(X)};
    gsem_parallel_rows(N, gsem_xl_kernel, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_dXL(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_dXL()";
    KavuValue *X = kv_arg(n, 1), *Z = kv_arg(n, 2), *kv = kv_arg(n, 3), *b = kv_arg(n, 4);
    KavuValue *V = kv_arg(n, 5), *mv = kv_arg(n, 6);
    if (int rc = gsem_need_real(X)) return kbi_fail(rc);
    if (int rc = gsem_need_real_any(Z)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_row(b)) return kbi_fail(rc);
    if (int rc = gsem_need_real(V)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(mv)) return kbi_fail(rc);
    const int64_t N = X->rows, p = Z->cols;
    const bool constant = gsem_scalar(kv) != 0;
    const int64_t f = p + (constant ? 1 : 0);
    if (p > 0 && Z->rows != N) return kbi_fail(3200);
    if (X->cols != f || b->cols != f) return kbi_fail(3200);
    // An empty Z is accepted only with a constant, and V then has the single row f = 1 calls for.
    if (p > 0 ? V->rows != f * (f + 1) / 2 : (V->rows != 1 || !constant)) return kbi_fail(3200);
    int64_t m = 0;
    if (int rc = gsem_index_arg(gsem_scalar(mv), V->cols, &m)) return kbi_fail(rc);
    if (int rc = kbi_prepare(Z)) return kbi_fail(rc);
    gsem_xl_job job{Z, p, 0, 0, 0, f, constant, kv_real(b), nullptr, kv_real(V), 0, V->cols, m, kv_real(X)};
    gsem_parallel_rows(N, gsem_dxl_kernel, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

struct gsem_xpsy_job {
    const double *x, *S, *y;
    int64_t nn, scols, q, c0;
    double *X;
};

int gsem_xpsy_kernel(void *d, int32_t thread, int64_t first, int64_t end)
{
    const gsem_xpsy_job &j = *static_cast<const gsem_xpsy_job *>(d);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        const double *St = j.S + t * j.scols;
        double s = 0.0;
        int64_t k = 0;
        for (int64_t i = 0; i < j.nn; ++i)
            for (int64_t c = i; c < j.nn; ++c, ++k) {
                // Each packed element below the diagonal stands for two cells of the symmetric
                // S_t. With nn = 2 the sum is x0*y0*St[0] + (x0*y1 + x1*y0)*St[1] + x1*y1*St[2].
                s += j.x[i] * j.y[c] * St[k];
                if (c > i) s += j.x[c] * j.y[i] * St[k];
            }
        // Adds to what X already holds, unlike the other two kernels, which overwrite.
        j.X[t * j.q + j.c0] += s;
    }
    return 0;
}

void kbi_gsem_xpSy(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_xpSy()";
    KavuValue *X = kv_arg(n, 1), *cv = kv_arg(n, 2), *x = kv_arg(n, 3), *S = kv_arg(n, 4), *y = kv_arg(n, 5);
    if (int rc = gsem_need_real(X)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(cv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(x)) return kbi_fail(rc);
    if (int rc = gsem_need_real(S)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(y)) return kbi_fail(rc);
    const int64_t N = X->rows, q = X->cols, nn = x->rows;
    // A fractional column is truncated here (2.7 selects column 2), where gsem_index_arg would
    // refuse it; NaN becomes 0 and fails the range test with 3200.
    const double c = std::isnan(gsem_scalar(cv)) ? 0 : std::trunc(gsem_scalar(cv));
    if (!(c >= 1 && c <= static_cast<double>(q))) return kbi_fail(3200);
    if (y->rows != nn || S->rows != N || S->cols != nn * (nn + 1) / 2) return kbi_fail(3200);
    gsem_xpsy_job job{kv_real(x), kv_real(S), kv_real(y), nn, S->cols, q, static_cast<int64_t>(c) - 1, kv_real(X)};
    gsem_parallel_rows(N, gsem_xpsy_kernel, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_products[] = {
    {"__gsem_XL", kbi_gsem_XL, 6, 6},
    {"__gsem_dXL", kbi_gsem_dXL, 6, 6},
    {"__gsem_xpSy", kbi_gsem_xpSy, 5, 5},
    {nullptr, nullptr},
};
