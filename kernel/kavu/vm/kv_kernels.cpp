// The dense real kernels: see the header.
#include "kernel/kavu/vm/kv_kernels.h"

#include <dlfcn.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"

namespace {

using daxpy_fn = void (*)(const int *n, const double *alpha, const double *x, const int *incx, double *y,
                          const int *incy);

// daxpy of the system BLAS (libblas.so.3), looked up once; null when the
// library cannot be loaded, and then the unrolled loop below does the same.
daxpy_fn blas_daxpy()
{
    // Initialized on the first call, which C++ guarantees to happen once even with several
    // threads. The library is never closed, so the pointer stays valid; it is also null when the
    // library loads but lacks the symbol.
    static daxpy_fn fn = [] {
        void *lib = dlopen("libblas.so.3", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<daxpy_fn>(dlsym(lib, "daxpy_")) : nullptr;
    }();
    return fn;
}

// y += alpha x over m elements.
void axpy(int64_t m, double alpha, const double *x, double *y)
{
    static const daxpy_fn fn = blas_daxpy();
    // The BLAS takes its length as an int, so a longer vector goes to the loop below instead of
    // being cut.
    if (fn && m <= 2147483647) {
        const int n = static_cast<int>(m), one = 1;
        fn(&n, &alpha, x, &one, y, &one);
        return;
    }
    // Four elements a round, then the rest one by one: m = 10 takes two rounds for 0 to 7 and the
    // tail loop for 8 and 9.
    int64_t q = 0;
    for (; q + 4 <= m; q += 4) {
        y[q] += alpha * x[q];
        y[q + 1] += alpha * x[q + 1];
        y[q + 2] += alpha * x[q + 2];
        y[q + 3] += alpha * x[q + 3];
    }
    for (; q < m; ++q) y[q] += alpha * x[q];
}

// y = alpha x, overwriting y, so the row needs no clearing first. A zero alpha writes plain zeros
// even where x holds an infinity or NaN, which a multiplication would turn into NaN.
void set_row(double *y, int64_t m, double alpha, const double *x)
{
    if (alpha == 0) {
        std::memset(y, 0, static_cast<size_t>(m) * sizeof(double));
        return;
    }
    for (int64_t q = 0; q < m; ++q) y[q] = alpha * x[q];
}


double pivot_tolerance(int64_t n, const double *L, int64_t l, double t) { return kv_kern_pivot_tolerance(n, L, l, t); }

}  // namespace

// C = A B, negated or added to C by the flags, with A r x n, B n x m and a, b, c the distances
// between rows in elements. Row j of C is built from whole rows of B: with row j of A as {2, 0, 3}
// it gets 2 times row 0 plus 3 times row 2. The zero is skipped, so an infinity or NaN in row 1 of
// B does not reach C through it.
void kv_kern_mult_axpy(int32_t flags, int64_t r, int64_t n, const double *A, int64_t a, int64_t m,
                       const double *B, int64_t b, double *C, int64_t c)
{
    const double sign = (flags & KV_KERN_NEGATE) ? -1 : 1;
    for (int64_t j = 0; j < r; ++j) {
        double *cj = C + j * c;
        if (!(flags & KV_KERN_ADD)) std::memset(cj, 0, static_cast<size_t>(m) * sizeof(double));
        for (int64_t k = 0; k < n; ++k) {
            const double x = A[j * a + k];
            if (x != 0) axpy(m, sign * x, B + k * b, cj);
        }
    }
}

// The same product with A transposed: A is n x r and is read down its column i. Note that n comes
// before r here.
void kv_kern_mult_axpy2(int32_t flags, int64_t n, int64_t r, const double *A, int64_t a, int64_t m,
                        const double *B, int64_t b, double *C, int64_t c)
{
    const double sign = (flags & KV_KERN_NEGATE) ? -1 : 1;
    for (int64_t i = 0; i < r; ++i) {
        double *ci = C + i * c;
        if (!(flags & KV_KERN_ADD)) std::memset(ci, 0, static_cast<size_t>(m) * sizeof(double));
        for (int64_t k = 0; k < n; ++k) {
            const double x = A[k * a + i];
            if (x != 0) axpy(m, sign * x, B + k * b, ci);
        }
    }
}

// C = X Y', where the rows of X and Y hold k elements each and C is packed with len columns. k
// must be at least 1, as the first term is assigned without a check and so also initializes the
// row.
void kv_kern_outer2(int64_t count, int64_t k, int64_t len, const double *X, const double *Y, double *C)
{
    for (int64_t i = 0; i < count; ++i) {
        double *ci = C + i * len;
        const double x0 = X[i * k];
        for (int64_t t = 0; t < len; ++t) ci[t] = x0 == 0 ? 0 : x0 * Y[t * k];
        for (int64_t q = 1; q < k; ++q) {
            const double x = X[i * k + q];
            if (x == 0) continue;
            for (int64_t t = 0; t < len; ++t) ci[t] += x * Y[t * k + q];
        }
    }
}

// C = V'V for an n x m V. Both triangles are computed in full, with no mirroring.
void kv_kern_outer(int64_t n, int64_t m, const double *V, double *C)
{
    for (int64_t i = 0; i < m; ++i) {
        double *ci = C + i * m;
        // Without rows there is no V[i] for set_row to read, and the sum is zero.
        if (n == 0) {
            std::memset(ci, 0, static_cast<size_t>(m) * sizeof(double));
            continue;
        }
        set_row(ci, m, V[i], V);
        for (int64_t r = 1; r < n; ++r) {
            const double x = V[r * m + i];
            if (x != 0) axpy(m, x, V + r * m, ci);
        }
    }
}

void kv_kern_outer_strided(int64_t count, int64_t n, const double *W, int64_t w, double *C, int64_t c)
{
    kv_kern_outer_strided_n<0>(count, n, W, w, C, c);
}

// C may be A or B itself with the same row distance, since each element is read before its place
// is written.
void kv_kern_add(int64_t r, int64_t m, const double *A, int64_t a, const double *B, int64_t b, double *C, int64_t c)
{
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < m; ++j) C[i * c + j] = A[i * a + j] + B[i * b + j];
}

// C may not share storage with B: writing C[0][1] would change the B[0][1] that element (1, 0)
// still needs. Any kind other than 0, 1 or 2 subtracts from C.
void kv_kern_add_transpose(int32_t kind, int64_t m, const double *A, int64_t a, const double *B, int64_t b,
                           double *C, int64_t c)
{
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < m; ++j) {
            const double t = A[i * a + j] + B[j * b + i];
            double &out = C[i * c + j];
            switch (kind) {
            case 0: out = t; break;
            case 1: out += t; break;
            case 2: out = -t; break;
            default: out -= t; break;
            }
        }
}

void kv_kern_scale(double x, int64_t r, int64_t m, const double *A, int64_t a, double *C, int64_t c)
{
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < m; ++j) C[i * c + j] = x * A[i * a + j];
}

double kv_kern_sum_log(int64_t n, const double *v, int64_t s) { return kv_kern_sum_log_n<0>(n, v, s); }

int64_t kv_kern_solve_lower(int64_t n, int64_t m, const double *L, int64_t l, const double *B, int64_t b, double *X,
                            int64_t x, double tol)
{
    return kv_kern_solve_lower_n<0>(n, m, L, l, B, b, X, x, tol);
}

// Inverts a packed lower triangle in place, row by row from the top, and returns how many pivots
// exceeded the tolerance.
int64_t kv_invlower(int64_t n, double *L, double tol)
{
    if (n <= 0) return 0;
    // Taken before the first pivot is inverted, so that one threshold, drawn from the original
    // matrix, serves all rows.
    const double d = pivot_tolerance(n, L, n, tol);
    int64_t used = 0;
    if (std::fabs(L[0]) > d) {
        L[0] = 1 / L[0];
        ++used;
    }
    for (int64_t i = 1; i < n; ++i) {
        const double v = L[i * n + i];
        if (!(std::fabs(v) > d)) {
            for (int64_t j = 0; j < i; ++j) L[i * n + j] = 0;
            continue;
        }
        // Rows above i already hold the inverse while row i still holds L. j must ascend: the sum
        // reads row i only from column j on, which is not yet overwritten. For rows {2, 0} and {3,
        // 4}, L[0] is 0.5, s = 3 * 0.5 = 1.5, and the element becomes -1.5 / 4 = -0.375.
        for (int64_t j = 0; j < i; ++j) {
            double s = 0;
            for (int64_t k = j; k < i; ++k) s += L[i * n + k] * L[k * n + j];
            L[i * n + j] = -s / v;
        }
        L[i * n + i] = 1 / v;
        ++used;
    }
    return used;
}
