// Golub-Reinsch singular value decomposition on column-major arrays.
//
// The steps and their arithmetic are those of the classical procedure:
// Householder reduction to bidiagonal form, accumulation of the right-hand
// and left-hand transformations, diagonalisation of the bidiagonal form by
// QR sweeps with a shift from the bottom 2 x 2 minor, and a final sign rule.
// Several independent sums are computed side by side and the update of one
// row or column by another is split from the sum it needs; neither changes
// an operation or the order in which any sum is taken.
#include "kernel/matrix/matfn/svd_kernel.h"

#include <algorithm>
#include <cmath>

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"

namespace {

inline double pythag(double a, double b) { return std::sqrt(a * a + b * b); }

// Sums over k = lo .. hi-1 of x[k] y_q[k] for the columns y_q, each in
// increasing k.
inline void dots4(const double *__restrict x, const double *__restrict y0, const double *__restrict y1,
                  const double *__restrict y2, const double *__restrict y3, int32_t lo, int32_t hi, double out[4])
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int32_t k = lo; k < hi; ++k) {
        const double xk = x[k];
        s0 = s0 + xk * y0[k];
        s1 = s1 + xk * y1[k];
        s2 = s2 + xk * y2[k];
        s3 = s3 + xk * y3[k];
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
}

inline double dot1(const double *__restrict x, const double *__restrict y, int32_t lo, int32_t hi)
{
    double s = 0;
    for (int32_t k = lo; k < hi; ++k) s = s + x[k] * y[k];
    return s;
}

// Rotates the columns p and q (length len): p = p c + q s, q = q c - p s.
inline void rotate(double *__restrict p, double *__restrict q, int32_t len, double c, double s)
{
    for (int32_t r = 0; r < len; ++r) {
        const double y = p[r], z = q[r];
        p[r] = y * c + z * s;
        q[r] = z * c - y * s;
    }
}

}  // namespace

int svd_golub_reinsch(int32_t m, int32_t n, double *a, int64_t lda, double *w, double *v, int64_t ldv,
                      double *rv, double *scratch)
{
#define A(r, c) a[static_cast<int64_t>(c) * lda + (r)]
#define Vm(r, c) v[static_cast<int64_t>(c) * ldv + (r)]
    auto col = [&](int32_t c) { return a + static_cast<int64_t>(c) * lda; };
    auto vcol = [&](int32_t c) { return v + static_cast<int64_t>(c) * ldv; };
    double g = 0, scale = 0, anorm = 0, s = 0, f = 0, h = 0;
    int32_t l = 0;

    // 1. Householder reduction to bidiagonal form.
    for (int32_t i = 0; i < n; ++i) {
        if (interp_poll_break()) return interp.break_flag;
        l = i + 1;
        rv[i] = scale * g;
        g = s = scale = 0;
        if (i < m) {
            double *ci = col(i);
            for (int32_t k = i; k < m; ++k) scale = scale + std::fabs(ci[k]);
            if (scale != 0) {
                for (int32_t k = i; k < m; ++k) {
                    ci[k] = ci[k] / scale;
                    s = s + ci[k] * ci[k];
                }
                f = ci[i];
                g = f >= 0 ? -std::sqrt(s) : std::sqrt(s);
                h = f * g - s;
                ci[i] = f - g;
                int32_t j = l;
                for (; j + 4 <= n; j += 4) {
                    double sum[4];
                    dots4(ci, col(j), col(j + 1), col(j + 2), col(j + 3), i, m, sum);
                    for (int q = 0; q < 4; ++q) {
                        const double fq = sum[q] / h;
                        double *__restrict cj = col(j + q);
                        for (int32_t k = i; k < m; ++k) cj[k] = cj[k] + fq * ci[k];
                    }
                }
                for (; j < n; ++j) {
                    const double fq = dot1(ci, col(j), i, m) / h;
                    double *__restrict cj = col(j);
                    for (int32_t k = i; k < m; ++k) cj[k] = cj[k] + fq * ci[k];
                }
                for (int32_t k = i; k < m; ++k) ci[k] = ci[k] * scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0;
        if (i < m && i != n - 1) {
            for (int32_t k = l; k < n; ++k) scale = scale + std::fabs(A(i, k));
            if (scale != 0) {
                for (int32_t k = l; k < n; ++k) {
                    A(i, k) = A(i, k) / scale;
                    s = s + A(i, k) * A(i, k);
                }
                f = A(i, l);
                g = f >= 0 ? -std::sqrt(s) : std::sqrt(s);
                h = f * g - s;
                A(i, l) = f - g;
                for (int32_t k = l; k < n; ++k) rv[k] = A(i, k) / h;
                // s_j = sum over k >= l of a[j][k] a[i][k] for every row j >= l,
                // each in increasing k; then row j takes s_j rv.
                double *__restrict sj = scratch;
                for (int32_t j = l; j < m; ++j) sj[j] = 0;
                for (int32_t k = l; k < n; ++k) {
                    const double aik = A(i, k);
                    const double *__restrict ck = col(k);
                    for (int32_t j = l; j < m; ++j) sj[j] = sj[j] + ck[j] * aik;
                }
                for (int32_t k = l; k < n; ++k) {
                    const double rk = rv[k];
                    double *__restrict ck = col(k);
                    for (int32_t j = l; j < m; ++j) ck[j] = ck[j] + sj[j] * rk;
                }
                for (int32_t k = l; k < n; ++k) A(i, k) = A(i, k) * scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv[i]));
    }

    // 2. Right-hand transformations into v.
    for (int32_t i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0) {
                double *__restrict vi = vcol(i);
                for (int32_t j = l; j < n; ++j) vi[j] = (A(i, j) / A(i, l)) / g;
                double *__restrict ri = scratch;
                for (int32_t k = l; k < n; ++k) ri[k] = A(i, k);
                for (int32_t j = l; j < n; ++j) {
                    const double sv = dot1(ri, vcol(j), l, n);
                    double *__restrict vj = vcol(j);
                    for (int32_t k = l; k < n; ++k) vj[k] = vj[k] + sv * vi[k];
                }
            }
            for (int32_t j = l; j < n; ++j) Vm(i, j) = Vm(j, i) = 0;
        }
        Vm(i, i) = 1;
        g = rv[i];
        l = i;
    }

    // 3. Left-hand transformations into a.
    for (int32_t i = n - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (int32_t j = l; j < n; ++j) A(i, j) = 0;
        double *ci = col(i);
        if (g != 0) {
            g = 1 / g;
            int32_t j = l;
            for (; j + 4 <= n; j += 4) {
                double sum[4];
                dots4(ci, col(j), col(j + 1), col(j + 2), col(j + 3), l, m, sum);
                for (int q = 0; q < 4; ++q) {
                    const double fq = (sum[q] / ci[i]) * g;
                    double *__restrict cj = col(j + q);
                    for (int32_t k = i; k < m; ++k) cj[k] = cj[k] + fq * ci[k];
                }
            }
            for (; j < n; ++j) {
                const double fq = (dot1(ci, col(j), l, m) / ci[i]) * g;
                double *__restrict cj = col(j);
                for (int32_t k = i; k < m; ++k) cj[k] = cj[k] + fq * ci[k];
            }
            for (int32_t k = i; k < m; ++k) ci[k] = ci[k] * g;
        } else {
            for (int32_t k = i; k < m; ++k) ci[k] = 0;
        }
        ci[i] = ci[i] + 1;
    }

    // 4. Diagonalisation of the bidiagonal form.
    for (int32_t k = n - 1; k >= 0; --k) {
        if (interp_poll_break()) return interp.break_flag;
        for (int its = 0; its < 30; ++its) {
            bool cancel = true;
            int32_t nm = 0;
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                // rv[0] is always 0; testing l == 0 keeps a non-finite
                // anorm from reaching w[-1].
                if (l == 0 || std::fabs(rv[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (cancel) {
                double c = 0;
                s = 1;
                for (int32_t i = l; i <= k; ++i) {
                    f = s * rv[i];
                    rv[i] = c * rv[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    h = 1 / h;
                    c = g * h;
                    s = -f * h;
                    rotate(col(nm), col(i), m, c, s);
                }
            }
            double z = w[k];
            if (l == k) {
                if (z < 0) {
                    w[k] = -z;
                    double *vk = vcol(k);
                    for (int32_t j = 0; j < n; ++j) vk[j] = -vk[j];
                }
                break;
            }
            if (its == 29) return 430;
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv[nm];
            h = rv[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = pythag(f, 1);
            f = ((x - z) * (x + z) + h * ((y / (f + (f >= 0 ? g : -g))) - h)) / x;
            double c = 1;
            s = 1;
            for (int32_t j = l; j <= nm; ++j) {
                const int32_t i = j + 1;
                g = rv[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                rotate(vcol(j), vcol(i), n, c, s);
                z = pythag(f, h);
                w[j] = z;
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotate(col(j), col(i), m, c, s);
            }
            rv[l] = 0;
            rv[k] = f;
            w[k] = x;
        }
    }

    // 5. Signs: a column of U with a negative sum is negated with V's.
    for (int32_t j = 0; j < n; ++j) {
        double *cj = col(j);
        double sum = 0;
        for (int32_t r = 0; r < m; ++r) sum = sum + cj[r];
        if (sum < 0) {
            for (int32_t r = 0; r < m; ++r) cj[r] = -cj[r];
            double *vj = vcol(j);
            for (int32_t r = 0; r < n; ++r) vj[r] = -vj[r];
        }
    }
    return 0;
#undef A
#undef Vm
}
