// Symmetric eigen decomposition: tred2, tql2 and their chaining.
//
// Both stages are written over the transpose T of the matrix they work on
// (T[c][r] holds V[r][c]): the column walks of the row-oriented algorithms
// then run along rows of T. Every operation and every order of summation is
// that of the algorithms as stated; splitting a loop that updates one array
// while it sums another, or computing several independent sums side by side,
// changes no result.
#include "kernel/matrix/matfn/mat_eigen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// tred2 over T, the transpose of V, whose rows j hold the lower triangle's
// columns (T[j][k] = A[k][j] for k >= j) on entry.
int tred2_t(int32_t n, double *T, int64_t ld, double *d, double *e)
{
// With c fixed, consecutive r are neighbours in memory, so &V(0, j) serves the inner loops as a
// plain array holding column j.
#define V(r, c) T[static_cast<int64_t>(c) * ld + (r)]
    for (int32_t j = 0; j < n; ++j) {
        // d starts as the last row of the lower triangle, the first row to be reduced.
        d[j] = V(n - 1, j);
        if (interp_poll_break()) return interp.break_flag;
    }
    if (n == 1) {
        d[0] = V(0, 0);
        V(0, 0) = 1;
        e[0] = 0;
        return 0;
    }
    // Each pass takes row i, held in d[0..i-1], and builds the reflection that zeroes all of it
    // but the last element. The active block then shrinks to i x i, and its last row is loaded
    // into d for the next pass.
    for (int32_t i = n - 1; i >= 1; --i) {
        if (interp_poll_break()) return interp.break_flag;
        double scale = 0, h = 0;
        // Dividing by the sum of magnitudes keeps the squares in range. The row (3, 4) has scale 7
        // and becomes (3/7, 4/7), so h = 25/49, g = -5/7 and e[i] = -5.
        for (int32_t k = 0; k < i; ++k) scale = scale + std::fabs(d[k]);
        // The row is zero already, so no reflection is needed. h stays 0 and goes into d[i], which
        // tells the accumulation below to skip this step.
        if (scale == 0) {
            e[i] = d[i - 1];
            for (int32_t j = 0; j < i; ++j) {
                d[j] = V(i - 1, j);
                V(j, i) = 0;
                V(i, j) = 0;
            }
        } else {
            for (int32_t k = 0; k < i; ++k) {
                d[k] = d[k] / scale;
                h = h + d[k] * d[k];
            }
            double f = d[i - 1];
            double g = std::sqrt(h);
            // g takes the sign opposite to f, so that f - g adds two magnitudes instead of
            // cancelling digits.
            if (f >= 0) g = -g;
            e[i] = scale * g;
            // h is now half the squared length of the reflection vector u, the divisor used
            // throughout. In the example above u = (3/7, 9/7) and h = 45/49.
            h = h - f * g;
            d[i - 1] = f - g;
            for (int32_t j = 0; j < i; ++j) e[j] = 0;
            for (int32_t j = 0; j < i; ++j) {
                f = d[j];
                // The vector u is kept in column i, where the accumulation finds it again.
                V(j, i) = f;
                const double *__restrict col = &V(0, j);
                // Only the lower triangle is held, so each column serves twice: its product with d
                // completes e[j], and f times the column is added to the later elements of e.
                g = e[j] + col[j] * f;
                for (int32_t k = j + 1; k < i; ++k) g = g + col[k] * d[k];
                double *__restrict ek = e;
                for (int32_t k = j + 1; k < i; ++k) ek[k] = ek[k] + col[k] * f;
                e[j] = g;
                if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            }
            f = 0;
            for (int32_t j = 0; j < i; ++j) {
                e[j] = e[j] / h;
                f = f + e[j] * d[j];
            }
            // Subtracting hh * u from e makes one symmetric update, by u e' + e u', apply the
            // reflection from both sides.
            const double hh = f / (h + h);
            for (int32_t j = 0; j < i; ++j) e[j] = e[j] - hh * d[j];
            for (int32_t j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                double *__restrict col = &V(0, j);
                for (int32_t k = j; k < i; ++k) col[k] = col[k] - (f * e[k] + g * d[k]);
                // Column j of the smaller block is final here, so its element in row i - 1 can be
                // picked up for the next pass.
                d[j] = V(i - 1, j);
                V(i, j) = 0;
                if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            }
        }
        d[i] = h;
    }
    // Multiplies the stored reflections together, from the smallest block to the largest, turning
    // V into the orthogonal transformation.
    for (int32_t i = 0; i < n - 1; ++i) {
        if (interp_poll_break()) return interp.break_flag;
        // The diagonal of the tridiagonal matrix is parked in the last row, because V(i, i) must
        // become 1 and d is needed as workspace.
        V(n - 1, i) = V(i, i);
        V(i, i) = 1;
        const double h = d[i + 1];
        const double *__restrict u = &V(0, i + 1);
        if (h != 0) {
            // This overwrites only d[0..i]; the h values of later steps sit at higher indices and
            // are still intact.
            for (int32_t k = 0; k <= i; ++k) d[k] = u[k] / h;
            // g_j = sum over k <= i of V(k, i+1) V(k, j), then column j takes
            // g_j d; four columns at a time, each sum in its own order (no
            // column's update touches another column or column i+1).
            int32_t j = 0;
            for (; j + 3 <= i; j += 4) {
                double *__restrict c0 = &V(0, j), *__restrict c1 = &V(0, j + 1);
                double *__restrict c2 = &V(0, j + 2), *__restrict c3 = &V(0, j + 3);
                double g0 = 0, g1 = 0, g2 = 0, g3 = 0;
                for (int32_t k = 0; k <= i; ++k) {
                    g0 = g0 + u[k] * c0[k];
                    g1 = g1 + u[k] * c1[k];
                    g2 = g2 + u[k] * c2[k];
                    g3 = g3 + u[k] * c3[k];
                }
                for (int32_t k = 0; k <= i; ++k) c0[k] = c0[k] - g0 * d[k];
                for (int32_t k = 0; k <= i; ++k) c1[k] = c1[k] - g1 * d[k];
                for (int32_t k = 0; k <= i; ++k) c2[k] = c2[k] - g2 * d[k];
                for (int32_t k = 0; k <= i; ++k) c3[k] = c3[k] - g3 * d[k];
                // One poll per column, as in the single-column loop below, keeps the polling rate
                // independent of the grouping.
                for (int q = 0; q < 4; ++q)
                    if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            }
            for (; j <= i; ++j) {
                double *__restrict c0 = &V(0, j);
                double g = 0;
                for (int32_t k = 0; k <= i; ++k) g = g + u[k] * c0[k];
                for (int32_t k = 0; k <= i; ++k) c0[k] = c0[k] - g * d[k];
                if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
            }
        }
        // The reflection vector has been used up; clearing it leaves the unit column that the next
        // step starts from.
        for (int32_t k = 0; k <= i; ++k) V(k, i + 1) = 0;
    }
    for (int32_t j = 0; j < n; ++j) {
        // The parked diagonal moves to d, and the last row becomes a row of the identity.
        d[j] = V(n - 1, j);
        V(n - 1, j) = 0;
    }
    V(n - 1, n - 1) = 1;
    e[0] = 0;
    if (interp_poll_break()) return interp.break_flag;
    return 0;
#undef V
}

// tql2 over ZT, the transpose of Z: row i of ZT is column i of Z.
int tql2_t(int32_t n, double *d, double *e, double *ZT, int64_t ld)
{
    if (n <= 1) return 0;
    // After the shift e[i] couples elements i and i + 1, and the closing zero ends the search for
    // a split.
    for (int32_t i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0;
    // f collects the shifts taken off the diagonal so far; tst1 is the largest |d| + |e| met, the
    // yardstick for a negligible e.
    double f = 0, tst1 = 0;
    for (int32_t l = 0; l < n; ++l) {
        tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
        // An element of e counts as zero when adding it to tst1 leaves the double unchanged. If m
        // stays at l, d[l] needs no iteration.
        int32_t m = l;
        while (m < n - 1 && tst1 + std::fabs(e[m]) != tst1) ++m;
        if (m > l) {
            int iter = 0;
            do {
                if (iter == 30) return 1;
                ++iter;
                double g = d[l];
                // The shift comes from the leading 2 x 2 block. With diagonal (2, 5) and e = 2: p
                // = 0.75, r = 1.25, pr = 2, so the pair becomes (1, 4) and h = 1, an eigenvalue of
                // that block.
                double p = (d[l + 1] - g) / (2 * e[l]);
                double r = eigen_pythag(p, 1);
                const double pr = p >= 0 ? p + r : p - r;
                d[l] = e[l] / pr;
                d[l + 1] = e[l] * pr;
                const double dl1 = d[l + 1];
                double h = g - d[l];
                // The first two elements were shifted by the assignments above, so the loop begins
                // at l + 2.
                for (int32_t i = l + 2; i < n; ++i) d[i] = d[i] - h;
                f = f + h;
                p = d[m];
                double c = 1, c2 = 1, c3 = 1;
                const double el1 = e[l + 1];
                double s = 0, s2 = 0;
                for (int32_t i = m - 1; i >= l; --i) {
                    // The cosines and the sine of earlier rotations are kept because the closing
                    // formula for e[l] after the sweep needs them.
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = eigen_pythag(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    double *__restrict zi = ZT + static_cast<int64_t>(i) * ld;
                    double *__restrict zi1 = zi + ld;
                    // Applies the rotation to eigenvector columns i and i + 1; t holds the old
                    // element, since both new values depend on it.
                    for (int32_t k = 0; k < n; ++k) {
                        const double t = zi1[k];
                        zi1[k] = s * zi[k] + c * t;
                        zi[k] = c * zi[k] - s * t;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (tst1 + std::fabs(e[l]) > tst1);
        }
        // Gives back the accumulated shift, which turns d[l] into an eigenvalue of the original
        // matrix.
        d[l] = d[l] + f;
        e[l] = 0;
    }
    // Descending order by selection, the first of equal values kept first.
    for (int32_t h = 0; h < n - 1; ++h) {
        int32_t best = h;
        for (int32_t k = h + 1; k < n; ++k)
            if (d[k] > d[best]) best = k;
        if (best != h) {
            // Value and vector move together, so row h of ZT still belongs to d[h].
            std::swap(d[h], d[best]);
            std::swap_ranges(ZT + static_cast<int64_t>(h) * ld, ZT + static_cast<int64_t>(h) * ld + n,
                             ZT + static_cast<int64_t>(best) * ld);
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        double *z = ZT + static_cast<int64_t>(j) * ld;
        double sum = 0;
        for (int32_t k = 0; k < n; ++k) sum = sum + z[k];
        // An eigenvector is determined only up to its sign: (-0.8, 0.6) sums to -0.2 and becomes
        // (0.8, -0.6). A sum of exactly 0 is left alone.
        if (sum < 0)
            for (int32_t k = 0; k < n; ++k) z[k] = -z[k];
    }
    return 0;
}

}  // namespace

// Starts from the larger magnitude and corrects it by the ratio of the two, which is at most 1, so
// neither argument is squared. For 3 and 4 the first step takes p from 4 to about 4.986, on its
// way to 5.
double eigen_pythag(double a, double b)
{
    const double aa = std::fabs(a), ab = std::fabs(b);
    double p = std::max(aa, ab);
    if (p == 0) return p;
    const double q = std::min(aa, ab) / p;
    double r = q * q;
    for (;;) {
        const double t = 4 + r;
        // The correction has become too small to change 4, and further rounds would leave p as it
        // is.
        if (t == 4) break;
        const double s = r / t;
        const double u = 1 + 2 * s;
        p = u * p;
        const double su = s / u;
        r = su * su * r;
    }
    return p;
}

void mat_transpose_square(double *A, int64_t ld, int32_t n)
{
    // In blocks, so that both sides of a swap stay in cache.
    constexpr int32_t B = 32;
    // Only blocks on or below the diagonal are visited, and inside a diagonal block j stops before
    // i. Each pair is thus swapped once; a second swap would undo the first.
    for (int32_t i0 = 0; i0 < n; i0 += B)
        for (int32_t j0 = 0; j0 <= i0; j0 += B)
            for (int32_t i = i0; i < std::min(n, i0 + B); ++i)
                for (int32_t j = j0; j < std::min(j0 == i0 ? i : j0 + B, n); ++j)
                    std::swap(A[static_cast<int64_t>(i) * ld + j], A[static_cast<int64_t>(j) * ld + i]);
}

// Without V == A, only the lower triangle is copied, so A is left unchanged. The second transpose
// runs after a Break too, and the code is passed on.
int eigen_kernel_stride(int32_t n, double *A, int64_t lda, double *d, double *e, double *V, int64_t ldv)
{
    if (n <= 0) return 0;
    if (V != A)
        for (int32_t j = 0; j < n; ++j)
            for (int32_t k = j; k < n; ++k) V[static_cast<int64_t>(k) * ldv + j] = A[static_cast<int64_t>(k) * lda + j];
    mat_transpose_square(V, ldv, n);
    const int rc = tred2_t(n, V, ldv, d, e);
    mat_transpose_square(V, ldv, n);
    return rc;
}

int eigen_kernel(int32_t n, double *A, double *d, double *e, double *V)
{
    return eigen_kernel_stride(n, A, ksettings.matsize, d, e, V, ksettings.matsize);
}

// Z is turned back also when the iteration fails, so the caller finds its usual layout in either
// case.
int tridiag_ql_eigen_stride(int32_t n, double *d, double *e, double *Z, int64_t ldz)
{
    if (n <= 1) return 0;
    mat_transpose_square(Z, ldz, n);
    const int rc = tql2_t(n, d, e, Z, ldz);
    mat_transpose_square(Z, ldz, n);
    return rc;
}

int tridiag_ql_eigen(int32_t n, double *d, double *e, double *Z)
{
    return tridiag_ql_eigen_stride(n, d, e, Z, ksettings.matsize);
}

int mat_symeigen_stride(int32_t n, double *A, int64_t lda, double *values)
{
    if (n <= 0) return 0;
    const int64_t len = std::max<int64_t>(ksettings.matsize, n);
    double *e = static_cast<double *>(mem_alloc(static_cast<size_t>(len) * sizeof(double)));
    if (!e) return err_report(909);
    // One transpose in, one out: both stages work on the transpose.
    mat_transpose_square(A, lda, n);
    // values serves as d for both stages, and the iteration starts only from a finished reduction.
    int rc = tred2_t(n, A, lda, values, e);
    if (rc == 0) rc = tql2_t(n, values, e, A, lda);
    mat_transpose_square(A, lda, n);
    mem_free(e);
    // A Break and a failed iteration both come out as 1; only the refused work vector has a code
    // of its own.
    return rc ? 1 : 0;
}

int mat_symeigen(int32_t n, double *A, double *values)
{
    return mat_symeigen_stride(n, A, ksettings.matsize, values);
}
