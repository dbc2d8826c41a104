// In-place block kernels of the diagonal-vech estimator (see the header).
#include "kernel/kavu/builtins/geo/dvech_kernels.h"

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Computes small dense-matrix steps in place on row-major double arrays that the caller owns:
// diagonal products, quadratic forms, sums, outer products and elementwise block products. The
// kernels that check their input compare shapes and indices before the first write and leave
// through this helper, which sets 3200 and returns true, so one return statement both reports the
// error and tells the caller to stop. dvech_d2p, dvech_ipput and dvech_iphpk check nothing and
// rely on their callers for shapes and ranges.
bool conform_fail()
{
    kv_vm.error_word = 3200;
    return true;
}

const double *cdata(const KavuValue *v) { return static_cast<const double *>(v->data); }

}  // namespace

void dvech_d2p(const KavuValue *L, double *d)
{
    const int64_t n = L->rows;
    const double *l = cdata(L);
    *d = 1;
    // The row count n also serves as the stride, so L must be square; a diagonal of 2 and 3 gives
    // 4 * 9 = 36.
    for (int64_t i = 0; i < n; ++i) *d = *d * bif_pow(l[i * n + i], 2);
}

bool dvech_ipsqf(const KavuValue *L, const KavuValue *X, int64_t i0, double *q)
{
    const int64_t n = X->cols;
    if (i0 > X->rows - 1 || i0 < 0 || n != L->rows || n != L->cols) return conform_fail();
    const double *l = cdata(L), *x = cdata(X) + i0 * n;
    double sum = 0;
    // Forms L x one row at a time and adds the squares without storing the vector. L = [1 0; 2 3]
    // and x = (1, 1) give 1 and 5, so q = 26.
    for (int64_t r = 0; r < n; ++r) {
        double s = 0;
        for (int64_t j = 0; j <= r; ++j) s += l[r * n + j] * x[j];
        sum += s * s;
    }
    *q = sum;
    return false;
}

bool dvech_ipadd3(const KavuValue *A, const KavuValue *B, const KavuValue *C, KavuValue *D)
{
    const int64_t r = A->rows, c = A->cols;
    if (B->rows != r || C->rows != r || D->rows != r || B->cols != c || C->cols != c || D->cols != c)
        return conform_fail();
    const double *a = cdata(A), *b = cdata(B), *cc = cdata(C);
    double *d = kv_real(D);
    for (int64_t k = 0; k < r * c; ++k) d[k] = (a[k] + b[k]) + cc[k];
    return false;
}

bool dvech_vop(const KavuValue *X, int64_t i0, KavuValue *D)
{
    const int64_t m = X->rows, n = X->cols;
    if (n != D->rows || D->cols != m * n) return conform_fail();
    if (i0 < 0 || i0 >= m) return conform_fail();
    const double *v = cdata(X) + i0 * n;
    double *d = kv_real(D);
    const int64_t stride = D->cols, off = i0 * n;
    for (int64_t j = 0; j < n; ++j)
        for (int64_t k = j; k < n; ++k) {
            // One product serves both mirror positions. With n = 2, m = 3 and i0 = 1 the offset is
            // 2 and the stride 6, so j = 0, k = 1 writes d[3] and d[8].
            const double p = v[j] * v[k];
            d[j * stride + off + k] = p;
            d[k * stride + off + j] = p;
        }
    return false;
}

void dvech_ipput(KavuValue *A, double x)
{
    double *a = kv_real(A);
    for (int64_t k = 0; k < A->rows * A->cols; ++k) a[k] = x;
}

bool dvech_iphp(const KavuValue *A, int64_t r1, int64_t c1, int64_t r2, int64_t c2, const KavuValue *B,
                int64_t rb, int64_t cb, KavuValue *C, int64_t rc, int64_t cc)
{
    const int64_t nrows = r2 - r1 + 1, ncols = c2 - c1 + 1;
    if (A->cols < c2 + 1 || B->cols < cb + ncols || C->cols < cc + ncols || A->rows < r2 + 1 ||
        B->rows < rb + nrows || C->rows < rc + nrows || r1 < 0 || c1 < 0 || rb < 0 || cb < 0 || rc < 0 || cc < 0)
        return conform_fail();
    // Tested after the bounds, so an empty range with a bad start index is still refused.
    if (nrows <= 0 || ncols <= 0) return false;
    const double *a = cdata(A), *b = cdata(B);
    double *c = kv_real(C);
    for (int64_t u = 0; u < nrows; ++u)
        for (int64_t w = 0; w < ncols; ++w)
            c[(rc + u) * C->cols + cc + w] += a[(r1 + u) * A->cols + c1 + w] * b[(rb + u) * B->cols + cb + w];
    return false;
}

void dvech_iphpk(const double *A, int64_t ra, int64_t ca, const double *B, int64_t rb, int64_t cb, int64_t k,
                 double *C, int64_t rc, int64_t cc, int64_t sa, int64_t sb, int64_t sc)
{
    // The lower triangle by rows; each off-diagonal position also updates
    // its mirror from the mirrored elements, so every element once.
    for (int64_t u = 0; u < k; ++u)
        for (int64_t w = 0; w <= u; ++w) {
            C[(rc + u) * sc + cc + w] += A[(ra + u) * sa + ca + w] * B[(rb + u) * sb + cb + w];
            if (w != u) C[(rc + w) * sc + cc + u] += A[(ra + w) * sa + ca + u] * B[(rb + w) * sb + cb + u];
        }
}
