// Numerical kernels of the matrix functions: see the header.
#include "kernel/matrix/matfn/mat_kernels.h"
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The hot loops are compiled for the wider vector unit too and picked at
// run time; lanes only carry independent elements, so every variant gives
// the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define MAT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MAT_CLONES
#endif

namespace {

typedef double v4 __attribute__((vector_size(32), aligned(8), may_alias));

// Always inlined: a vector passed by value between a function built for the
// wider unit and one built without it would not agree on where it lives.
#define MAT_INLINE inline __attribute__((always_inline))

MAT_INLINE v4 load4(const double *p)
{
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
MAT_INLINE void store4(double *p, v4 v) { std::memcpy(p, &v, sizeof v); }
MAT_INLINE v4 splat4(double x) { return v4{x, x, x, x}; }

// ---- product -------------------------------------------------------------------

constexpr int32_t MM_KB = 128;   // inner indices per pass: a block of B rows stays in cache
constexpr int32_t MM_JB = 512;   // columns per pass

// acc(r, j) += a(r, k) * b(k, j) over k = k0 .. k1-1 for rows r0 .. r0+nr-1
// and columns j0 .. j0+nc-1; C holds the accumulators between passes.
MAT_CLONES
void mm_block(double *C, int64_t ldc, const double *A, int64_t lda, const double *B, int64_t ldb, int32_t r0,
              int32_t nr, int64_t k0, int64_t k1, int32_t j0, int32_t nc)
{
    int32_t r = 0;
    for (; r + 4 <= nr; r += 4) {
        const double *a0 = A + (r0 + r) * lda, *a1 = a0 + lda, *a2 = a1 + lda, *a3 = a2 + lda;
        double *c0 = C + (r0 + r) * ldc, *c1 = c0 + ldc, *c2 = c1 + ldc, *c3 = c2 + ldc;
        int32_t j = j0;
        for (; j + 8 <= j0 + nc; j += 8) {
            v4 x00 = load4(c0 + j), x01 = load4(c0 + j + 4), x10 = load4(c1 + j), x11 = load4(c1 + j + 4);
            v4 x20 = load4(c2 + j), x21 = load4(c2 + j + 4), x30 = load4(c3 + j), x31 = load4(c3 + j + 4);
            for (int64_t k = k0; k < k1; ++k) {
                const double *b = B + k * ldb + j;
                const v4 b0 = load4(b), b1 = load4(b + 4);
                v4 s = splat4(a0[k]);
                x00 = x00 + s * b0;
                x01 = x01 + s * b1;
                s = splat4(a1[k]);
                x10 = x10 + s * b0;
                x11 = x11 + s * b1;
                s = splat4(a2[k]);
                x20 = x20 + s * b0;
                x21 = x21 + s * b1;
                s = splat4(a3[k]);
                x30 = x30 + s * b0;
                x31 = x31 + s * b1;
            }
            store4(c0 + j, x00);
            store4(c0 + j + 4, x01);
            store4(c1 + j, x10);
            store4(c1 + j + 4, x11);
            store4(c2 + j, x20);
            store4(c2 + j + 4, x21);
            store4(c3 + j, x30);
            store4(c3 + j + 4, x31);
        }
        for (; j < j0 + nc; ++j) {
            double y0 = c0[j], y1 = c1[j], y2 = c2[j], y3 = c3[j];
            for (int64_t k = k0; k < k1; ++k) {
                const double b = B[k * ldb + j];
                y0 = y0 + a0[k] * b;
                y1 = y1 + a1[k] * b;
                y2 = y2 + a2[k] * b;
                y3 = y3 + a3[k] * b;
            }
            c0[j] = y0;
            c1[j] = y1;
            c2[j] = y2;
            c3[j] = y3;
        }
    }
    for (; r < nr; ++r) {
        const double *a = A + (r0 + r) * lda;
        double *c = C + (r0 + r) * ldc;
        for (int64_t k = k0; k < k1; ++k) {
            const v4 s = splat4(a[k]);
            const double *b = B + k * ldb;
            int32_t j = j0;
            for (; j + 4 <= j0 + nc; j += 4) store4(c + j, load4(c + j) + s * load4(b + j));
            for (; j < j0 + nc; ++j) c[j] = c[j] + a[k] * b[j];
        }
    }
}

// One element by the checked rule: the accumulator is "." from the first
// step at which it is at or above ".".
double mm_checked(const double *a, const double *B, int64_t ldb, int64_t n, int32_t j)
{
    double acc = 0;
    for (int64_t k = 0; k < n; ++k) {
        const double b = B[k * ldb + j];
        if (mat_is_missing(a[k]) || mat_is_missing(b)) return MAT_MISSING;
        acc = acc + a[k] * b;
        if (!(acc < MAT_MISSING)) return MAT_MISSING;
    }
    return acc;
}

}  // namespace

double mm_column_missing(const double *B, int64_t ldb, int64_t n, int32_t cb, uint8_t *col_missing)
{
    std::fill(col_missing, col_missing + cb, 0);
    std::vector<double> colmax(static_cast<size_t>(cb), 0.0);
    for (int64_t k = 0; k < n; ++k) {
        const double *b = B + k * ldb;
        for (int32_t j = 0; j < cb; ++j) {
            if (mat_is_missing(b[j])) col_missing[j] = 1;
            colmax[static_cast<size_t>(j)] = std::max(colmax[static_cast<size_t>(j)], std::fabs(b[j]));
        }
    }
    double bmax = 0;
    for (int32_t j = 0; j < cb; ++j)
        if (!col_missing[j]) bmax = std::max(bmax, colmax[static_cast<size_t>(j)]);
    return bmax;
}

void mm_product_rows(double *C, int64_t ldc, const double *A, int64_t lda, const double *B, int64_t ldb,
                     int32_t i0, int32_t i1, int64_t n, int32_t cb, const uint8_t *col_missing, double bmax)
{
    if (i1 <= i0) return;
    // A row whose partial sums cannot reach "." runs in the fast blocks: its
    // accumulators are bounded by n * max|a| * max|b| (with room for the
    // rounding of n additions), bmax being max|b| over the columns without
    // missing values. Other rows take the checked path.
    const double bound = 0x1p1000;
    std::vector<uint8_t> row_state(static_cast<size_t>(i1 - i0));   // 0 fast, 1 missing, 2 checked
    for (int32_t i = i0; i < i1; ++i) {
        const double *a = A + i * lda;
        double amax = 0;
        uint8_t st = 0;
        for (int64_t k = 0; k < n; ++k) {
            if (mat_is_missing(a[k])) {
                st = 1;
                break;
            }
            amax = std::max(amax, std::fabs(a[k]));
        }
        if (st == 0 && !(amax * bmax * static_cast<double>(n + 1) < bound)) st = 2;
        row_state[static_cast<size_t>(i - i0)] = st;
    }
    for (int32_t i = i0; i < i1; ++i) std::fill(C + i * ldc, C + i * ldc + cb, 0.0);
    for (int32_t j0 = 0; j0 < cb; j0 += MM_JB) {
        const int32_t nc = std::min(MM_JB, cb - j0);
        for (int64_t k0 = 0; k0 < n; k0 += MM_KB)
            mm_block(C, ldc, A, lda, B, ldb, i0, i1 - i0, k0, std::min<int64_t>(n, k0 + MM_KB), j0, nc);
    }
    for (int32_t i = i0; i < i1; ++i) {
        double *c = C + i * ldc;
        const uint8_t st = row_state[static_cast<size_t>(i - i0)];
        if (st == 1) {
            std::fill(c, c + cb, MAT_MISSING);
            continue;
        }
        for (int32_t j = 0; j < cb; ++j) {
            if (col_missing[j]) c[j] = MAT_MISSING;
            else if (st == 2) c[j] = mm_checked(A + i * lda, B, ldb, n, j);
            c[j] = mat_result(c[j]);
        }
    }
}

// ---- sweep ---------------------------------------------------------------------

namespace {

// element(i, j) of the swept matrix read from the upper triangle: negated
// when j < i and exactly one of the two is swept.
inline double sweep_el(const double *A, int64_t lda, const uint8_t *status, int32_t i, int32_t j)
{
    if (i <= j) return A[i * lda + j];
    const double v = A[j * lda + i];
    return ((status[i] == 1) != (status[j] == 1)) ? -v : v;
}

MAT_CLONES
void axpy_neg(double *x, const double *p, double c, int32_t lo, int32_t hi)
{
    const v4 s = splat4(c);
    int32_t j = lo;
    for (; j + 4 <= hi; j += 4) store4(x + j, load4(x + j) - load4(p + j) * s);
    for (; j < hi; ++j) x[j] = x[j] - p[j] * c;
}

}  // namespace

void sweep_pivot_row(const double *A, int64_t lda, int32_t n, const uint8_t *status, int32_t k, double *pk)
{
    for (int32_t j = 0; j < n; ++j) pk[j] = sweep_el(A, lda, status, k, j);
}

void sweep_update_rows(double *A, int64_t lda, int32_t n, const uint8_t *status, int32_t k, const double *pk,
                       int32_t rlo, int32_t rhi)
{
    const double d = pk[k];
    for (int32_t i = rlo; i < rhi; ++i) {
        if (i == k) continue;
        double *row = A + i * lda;
        if (i < k) {
            const double c = row[k] / d;
            axpy_neg(row, pk, c, i, k);
            axpy_neg(row, pk, c, k + 1, n);
        } else {
            // element(i, k) is the stored (k, i), which pk holds unchanged.
            const double e = (status[i] == 1) != (status[k] == 1) ? -pk[i] : pk[i];
            axpy_neg(row, pk, e / d, i, n);
        }
    }
}

void sweep_finish_pivot(double *A, int64_t lda, int32_t n, uint8_t *status, int32_t k)
{
    const double d = A[k * lda + k];
    for (int32_t i = 0; i < k; ++i) A[i * lda + k] = -A[i * lda + k] / d;
    for (int32_t j = k + 1; j < n; ++j) A[k * lda + j] = A[k * lda + j] / d;
    A[k * lda + k] = 1 / d;
    status[k] = status[k] == 1 ? 0 : 1;
}

// ---- LU ------------------------------------------------------------------------

namespace {

void transpose_square(double *A, int64_t lda, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) std::swap(A[i * lda + j], A[j * lda + i]);
}

}  // namespace

int lu_decompose(double *A, int64_t lda, int32_t n, int32_t *pivot, double *scale)
{
    for (int32_t i = 0; i < n; ++i) {
        double big = 0;
        for (int32_t j = 0; j < n; ++j) {
            const double t = std::fabs(A[i * lda + j]);
            if (t > big) big = t;
        }
        if (big == 0) return 504;
        scale[i] = 1 / big;
    }
    // The work runs on the transpose, W[c][i] = a_ic, so that a column of A
    // is a contiguous row: column j's sums are then subtractions of whole
    // earlier columns, each element still receiving its terms in increasing k.
    transpose_square(A, lda, n);
    int rc = 0;
    for (int32_t j = 0; j < n && rc == 0; ++j) {
        double *w = A + j * lda;
        for (int32_t k = 0; k < j; ++k) axpy_neg(w, A + k * lda, w[k], k + 1, n);
        double big = 0;
        int32_t p = j;
        for (int32_t i = j; i < n; ++i) {
            const double cand = scale[i] * std::fabs(w[i]);
            if (cand >= big) {
                big = cand;
                p = i;
            }
        }
        if (p != j) {
            for (int32_t c = 0; c < n; ++c) std::swap(A[c * lda + p], A[c * lda + j]);
            scale[p] = scale[j];
        }
        pivot[j] = p;
        if (w[j] == 0) {
            rc = 504;
            break;
        }
        if (j != n - 1) {
            const double dum = 1 / w[j];
            for (int32_t i = j + 1; i < n; ++i) w[i] *= dum;
        }
    }
    transpose_square(A, lda, n);
    return rc;
}

void lu_backsubst(const double *A, int64_t lda, int32_t n, const int32_t *pivot, double *b)
{
    int32_t f = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t ip = pivot[i];
        double s = b[ip];
        b[ip] = b[i];
        if (f >= 0) {
            for (int32_t k = f; k < i; ++k) s -= A[i * lda + k] * b[k];
        } else if (s != 0) {
            f = i;
        }
        b[i] = s;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int32_t k = i + 1; k < n; ++k) s -= A[i * lda + k] * b[k];
        b[i] = s / A[i * lda + i];
    }
}

namespace {

typedef int64_t v4i __attribute__((vector_size(32), aligned(8), may_alias));

constexpr int32_t LU_CB = 128;   // right-hand sides solved together

// lu_backsubst for the right-hand sides c0 .. c0+nc-1 of X at once: lane c
// of row i holds b_i of right-hand side c; first[c] is that side's first
// non-zero index f (n while none was met).
MAT_CLONES
void lu_solve_block(const double *A, int64_t lda, int32_t n, const int32_t *pivot, double *X, int64_t ldx,
                    int32_t c0, int32_t nc, double *first)
{
    for (int32_t c = 0; c < nc; ++c) first[c] = n;
    double fmin = n;
    for (int32_t i = 0; i < n; ++i) {
        double *xi = X + i * ldx + c0, *xp = X + pivot[i] * ldx + c0;
        // s = b[ip]; b[ip] = b[i]: the lanes of row ip and row i trade.
        if (xp != xi)
            for (int32_t c = 0; c < nc; ++c) std::swap(xi[c], xp[c]);
        // From f on, s -= a_ik b_k; before it nothing (a masked term is +0,
        // and s - (+0) is s for every s).
        for (int32_t k = static_cast<int32_t>(fmin); k < i; ++k) {
            const double a = A[i * lda + k];
            const v4 av = splat4(a), kv = splat4(k);
            const double *xk = X + k * ldx + c0;
            int32_t c = 0;
            for (; c + 4 <= nc; c += 4) {
                const v4i m = load4(first + c) <= kv;
                const v4 t = av * load4(xk + c);
                v4i tb;
                std::memcpy(&tb, &t, sizeof tb);
                tb &= m;
                v4 tm;
                std::memcpy(&tm, &tb, sizeof tm);
                store4(xi + c, load4(xi + c) - tm);
            }
            for (; c < nc; ++c)
                if (first[c] <= k) xi[c] -= a * xk[c];
        }
        for (int32_t c = 0; c < nc; ++c)
            if (first[c] >= n && xi[c] != 0) {
                first[c] = i;
                if (i < fmin) fmin = i;
            }
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        double *xi = X + i * ldx + c0;
        for (int32_t k = i + 1; k < n; ++k) {
            const double a = A[i * lda + k];
            const v4 av = splat4(a);
            const double *xk = X + k * ldx + c0;
            int32_t c = 0;
            for (; c + 4 <= nc; c += 4) store4(xi + c, load4(xi + c) - av * load4(xk + c));
            for (; c < nc; ++c) xi[c] -= a * xk[c];
        }
        const double d = A[i * lda + i];
        for (int32_t c = 0; c < nc; ++c) xi[c] = xi[c] / d;
    }
}

}  // namespace

void lu_inverse(const double *A, int64_t lda, int32_t n, const int32_t *pivot, double *X, int64_t ldx,
                double *work)
{
    for (int32_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < n; ++c) X[i * ldx + c] = i == c ? 1.0 : 0.0;
    for (int32_t c0 = 0; c0 < n; c0 += LU_CB)
        lu_solve_block(A, lda, n, pivot, X, ldx, c0, std::min(LU_CB, n - c0), work + c0);
}

// ---- determinant ---------------------------------------------------------------

double det_eliminate(double *A, int64_t lda, int32_t n)
{
    double det = 1;
    for (int32_t i = 0; i < n; ++i) {
        double *ai = A + i * lda;
        for (int32_t j = i + 1; j < n; ++j) {
            double *aj = A + j * lda;
            if (std::fabs(aj[i]) > std::fabs(ai[i])) {
                std::swap_ranges(ai, ai + n, aj);
                det = -det;
            }
        }
        if (ai[i] == 0) return 0;
        det = det * ai[i];
        // Columns up to i are never read again (the pivot search and the
        // product look at the columns after i only): the update starts
        // after i.
        for (int32_t j = i + 1; j < n; ++j) {
            double *aj = A + j * lda;
            const double o = aj[i] / ai[i];
            axpy_neg(aj, ai, o, i + 1, n);
        }
    }
    return det;
}
