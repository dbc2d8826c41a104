// Singular value decompositions: the Golub-Reinsch kernel behind _svd_2()
// and ginvr() (the generalized inverse), and _svd_la() over DGESDD /
// ZGESDD.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

using dgesdd_fn = void (*)(const char *, const int *, const int *, double *, const int *, double *, double *,
                           const int *, double *, const int *, double *, const int *, int *, int *, size_t);
using zgesdd_fn = void (*)(const char *, const int *, const int *, double *, const int *, double *, double *,
                           const int *, double *, const int *, double *, const int *, double *, int *, int *, size_t);

double hyp(double a, double b) { return std::sqrt(a * a + b * b); }

// The Golub-Reinsch decomposition of the m x n (m >= n) row-major a into U
// (over a), the singular values w (not sorted, not negative) and V (n x n),
// with a = U diag(w) V'. 0, 1 (Break) or 3360.
int golub_reinsch(double *a, int64_t m, int64_t n, double *w, double *v)
{
    // Superdiagonal of the bidiagonal form, with the diagonal going to w. rv1[i] couples columns
    // i-1 and i, so rv1[0] is 0, and the QR phase depends on that to stop its scan at l = 0.
    std::vector<double> rv1(static_cast<size_t>(n), 0.0);
    auto A = [&](int64_t i, int64_t j) -> double & { return a[i * n + j]; };
    auto V = [&](int64_t i, int64_t j) -> double & { return v[i * n + j]; };
    double g = 0, scale = 0, anorm = 0;
    int64_t l = 0;
    for (int64_t i = 0; i < n; ++i) {
        // Break is polled once per column here and in the later phases; returning 1 leaves a, w
        // and v half transformed.
        if (kbi_break_pending()) return 1;
        l = i + 1;
        // scale and g still hold the result of the previous row's reflection, so this must be
        // stored before the next line clears them.
        rv1[static_cast<size_t>(i)] = scale * g;
        g = scale = 0;
        double s = 0;
        for (int64_t k = i; k < m; ++k) scale += std::fabs(A(k, i));
        if (scale != 0) {
            for (int64_t k = i; k < m; ++k) {
                A(k, i) /= scale;
                s += A(k, i) * A(k, i);
            }
            const double f = A(i, i);
            // g takes the sign opposite to f, so f - g adds magnitudes and does not cancel. For
            // the column (3, 4): scale = 7, s = 25/49, f = 3/7, g = -5/7, h = -40/49, and w[i]
            // becomes 7 * -5/7 = -5. Diagonal entries may thus be negative until the QR phase
            // flips them.
            g = f >= 0 ? -std::sqrt(s) : std::sqrt(s);
            const double h = f * g - s;
            A(i, i) = f - g;
            for (int64_t j = l; j < n; ++j) {
                double t = 0;
                for (int64_t k = i; k < m; ++k) t += A(k, i) * A(k, j);
                const double ff = t / h;
                for (int64_t k = i; k < m; ++k) A(k, j) += ff * A(k, i);
            }
            for (int64_t k = i; k < m; ++k) A(k, i) *= scale;
        }
        w[i] = scale * g;
        g = s = scale = 0;
        if (i != n - 1) {
            for (int64_t k = l; k < n; ++k) scale += std::fabs(A(i, k));
            if (scale != 0) {
                for (int64_t k = l; k < n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const double f = A(i, l);
                g = f >= 0 ? -std::sqrt(s) : std::sqrt(s);
                const double h = f * g - s;
                A(i, l) = f - g;
                // The tail of rv1 is scratch space for the row vector divided by h. This is
                // harmless because each of those slots receives its real superdiagonal value when
                // its own column is reached.
                for (int64_t k = l; k < n; ++k) rv1[static_cast<size_t>(k)] = A(i, k) / h;
                for (int64_t j = l; j < m; ++j) {
                    double t = 0;
                    for (int64_t k = l; k < n; ++k) t += A(j, k) * A(i, k);
                    for (int64_t k = l; k < n; ++k) A(j, k) += t * rv1[static_cast<size_t>(k)];
                }
                for (int64_t k = l; k < n; ++k) A(i, k) *= scale;
            }
        }
        // Largest sum of a diagonal entry and its superdiagonal neighbour in magnitude. It is the
        // yardstick for the negligibility tests in the QR phase.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[static_cast<size_t>(i)]));
    }
    // Builds V from the row reflections stored right of the diagonal in A, last to first. It has
    // to run before U is formed, because that step zeroes those entries.
    for (int64_t i = n - 1; i >= 0; --i) {
        if (kbi_break_pending()) return 1;
        if (i < n - 1) {
            if (g != 0) {
                // Dividing twice, rather than once by the product A(i, l) * g, avoids an underflow
                // in that product.
                for (int64_t j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
                for (int64_t j = l; j < n; ++j) {
                    double t = 0;
                    for (int64_t k = l; k < n; ++k) t += A(i, k) * V(k, j);
                    for (int64_t k = l; k < n; ++k) V(k, j) += t * V(k, i);
                }
            }
            for (int64_t j = l; j < n; ++j) V(i, j) = V(j, i) = 0;
        }
        V(i, i) = 1;
        // Sets up the next pass: row i-1 has its reflection vector starting at column i and its
        // superdiagonal value in rv1[i]. The first pass skips the block that reads g and l, so
        // their leftover values do no harm.
        g = rv1[static_cast<size_t>(i)];
        l = i;
    }
    // Expands the column reflections into U in place, again last to first, so each step touches
    // just the trailing columns already formed.
    for (int64_t i = n - 1; i >= 0; --i) {
        if (kbi_break_pending()) return 1;
        l = i + 1;
        g = w[i];
        for (int64_t j = l; j < n; ++j) A(i, j) = 0;
        if (g != 0) {
            g = 1 / g;
            for (int64_t j = l; j < n; ++j) {
                double t = 0;
                for (int64_t k = l; k < m; ++k) t += A(k, i) * A(k, j);
                const double f = (t / A(i, i)) * g;
                for (int64_t k = i; k < m; ++k) A(k, j) += f * A(k, i);
            }
            for (int64_t j = i; j < m; ++j) A(j, i) *= g;
        } else {
            // A zero diagonal entry has no reflection to apply; the column is cleared and the += 1
            // below turns it into a unit vector.
            for (int64_t j = i; j < m; ++j) A(j, i) = 0;
        }
        A(i, i) += 1;
    }
    // Implicitly shifted QR on the bidiagonal form, settling one singular value at a time from the
    // last column upwards.
    for (int64_t k = n - 1; k >= 0; --k) {
        if (kbi_break_pending()) return 1;
        for (int its = 0;; ++its) {
            bool cancel = true;
            int64_t nm = 0;
            // Looks upwards for a place where the matrix splits. A value counts as zero when
            // adding it to anorm changes nothing: with anorm = 1, 1e-17 is negligible and 1e-15 is
            // not. Since rv1[0] is 0, the first test ends the loop at l = 0 before w[nm] would be
            // read at index -1.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (std::fabs(rv1[static_cast<size_t>(l)]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            // Here w[l-1] is negligible but rv1[l] is not. Rotations of column nm of U against
            // columns l to k push rv1[l] out of the matrix, so the block l..k separates from the
            // rows above.
            if (cancel) {
                double c = 0, s = 1;
                for (int64_t i = l; i <= k; ++i) {
                    const double f = s * rv1[static_cast<size_t>(i)];
                    rv1[static_cast<size_t>(i)] = c * rv1[static_cast<size_t>(i)];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    double h = hyp(f, g);
                    w[i] = h;
                    h = 1 / h;
                    c = g * h;
                    s = -f * h;
                    for (int64_t j = 0; j < m; ++j) {
                        const double y = A(j, nm), z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // The block has shrunk to one entry, so w[k] has converged. A negative value is made
            // positive by negating column k of V, which leaves the product U diag(w) V' unchanged.
            if (l == k) {
                if (z < 0) {
                    w[k] = -z;
                    for (int64_t j = 0; j < n; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            // Up to 29 sweeps are made for one singular value; if the test above still fails after
            // them, the decomposition is given up.
            if (its == 29) return 3360;
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[static_cast<size_t>(nm)];
            double h = rv1[static_cast<size_t>(k)];
            // Computes the shift from the trailing 2 x 2 part of the block, then the starting
            // value f for the sweep. The shift speeds up the decay of rv1[k].
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = hyp(f, 1);
            f = ((x - z) * (x + z) + h * ((y / (f + (f >= 0 ? g : -g))) - h)) / x;
            double c = 1, s = 1;
            // Each step applies one rotation from the right, gathered in V, and one from the left,
            // gathered in U. Together they move the unwanted off-bidiagonal entry one place down
            // until it leaves the block.
            for (int64_t j = l; j <= nm; ++j) {
                const int64_t i = j + 1;
                g = rv1[static_cast<size_t>(i)];
                y = w[i];
                h = s * g;
                g = c * g;
                z = hyp(f, h);
                rv1[static_cast<size_t>(j)] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int64_t jj = 0; jj < n; ++jj) {
                    const double xv = V(jj, j), zv = V(jj, i);
                    V(jj, j) = xv * c + zv * s;
                    V(jj, i) = zv * c - xv * s;
                }
                z = hyp(f, h);
                w[j] = z;
                // With z = 0 the left rotation is arbitrary, so c and s keep their values from the
                // right rotation and no division by zero occurs.
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int64_t jj = 0; jj < m; ++jj) {
                    const double yv = A(jj, j), zv = A(jj, i);
                    A(jj, j) = yv * c + zv * s;
                    A(jj, i) = zv * c - yv * s;
                }
            }
            rv1[static_cast<size_t>(l)] = 0;
            rv1[static_cast<size_t>(k)] = f;
            w[k] = x;
        }
    }
    return 0;
}

// The kernel on values: checks, output shapes, the decomposition. False
// with the error word set on failure.
bool svd_kernel(KavuValue *A, KavuValue *s, KavuValue *V)
{
    // The three must be distinct objects: s and V are reshaped below while A is still needed as
    // input, and A then receives U.
    if (A == s || A == V || s == V) return kbi_fail(3002), false;
    if (A->rows < A->cols) return kbi_fail(3200), false;
    if (A->eltype != KV_REAL) return kbi_fail(3253), false;
    if (kv_has_missing(A, true)) return kbi_fail(3351), false;
    const int64_t m = A->rows, n = A->cols;
    if (n > 46340) return kbi_fail(3900), false;
    if (kbi_make_output(s, 1, n) || kbi_make_output(V, n, n)) return false;
    // The outputs already have their shapes, so an empty matrix succeeds without entering the
    // kernel: a 3 x 0 A gives a 1 x 0 s and a 0 x 0 V.
    if (m == 0 || n == 0) return true;
    const int rc = golub_reinsch(kv_real(A), m, n, kv_real(s), kv_real(V));
    if (rc) return kbi_fail(rc), false;
    return true;
}

void kbi_svd_2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_svd_2()";
    if (n != 3) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1), *s = kv_arg(n, 2), *V = kv_arg(n, 3);
    for (KavuValue *p : {A, s, V}) {
        if (int rc = kbi_need_value(p)) return kbi_fail(rc);
        if (int rc = kbi_need_array(p)) return kbi_fail(rc);
    }
    // The results are left in the arguments: A now holds U, s is a row vector in the kernel's
    // unsorted order, and V is not transposed.
    if (!svd_kernel(A, s, V)) return;
    kbi_return_empty(n);
}

void kbi_ginvr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ginvr()";
    if (n != 1) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    // The kernel writes U over its input, so it works on this duplicate and not on the argument. A
    // null result carries through s to V, which is why testing V alone covers the three
    // allocations.
    KavuValue *U = kv_dup_value(A);
    KavuValue *s = U ? kv_new_matrix(KV_REAL, 0, 0) : nullptr;
    KavuValue *V = s ? kv_new_matrix(KV_REAL, 0, 0) : nullptr;
    auto release = [&] {
        for (KavuValue *p : {U, s, V})
            if (p) kv_free_value(p);
    };
    if (!V || !svd_kernel(U, s, V)) return release();
    const int64_t m = U->rows, c = U->cols;
    KavuValue *G = kv_new_matrix(KV_REAL, static_cast<uint64_t>(c), static_cast<uint64_t>(m));
    if (!G) return release();
    double *w = kv_real(s);
    double top = 0;
    // The singular values come unsorted, so the largest has to be searched for.
    for (int64_t i = 0; i < c; ++i) top = std::max(top, w[i]);
    // The cutoff is relative to the largest singular value. If the edited factor is 1e-6 and top
    // is 4, values below 4e-6 are dropped. For a zero matrix tol is 0 and the w[i] != 0 test below
    // still prevents the division, giving a zero G.
    const double tol = kv_ginv_edit_value(1e-6) * top;
    for (int64_t i = 0; i < c; ++i)
        if (w[i] < tol) w[i] = 0;
    const double *u = kv_real(U), *v = kv_real(V);
    double *g = kv_real(G);
    std::vector<double> wj(static_cast<size_t>(c));
    // Forms G = V diag(1/w) U' one column at a time, with zeroed singular values contributing 0.
    // For A = (3, 4)' the kernel yields w = 5, U = (-0.6, -0.8)' and V = -1, so G = (0.12, 0.16).
    for (int64_t j = 0; j < m; ++j) {
        for (int64_t i = 0; i < c; ++i) wj[static_cast<size_t>(i)] = w[i] != 0 ? u[j * c + i] / w[i] : 0;
        for (int64_t r = 0; r < c; ++r) {
            double t = 0;
            for (int64_t i = 0; i < c; ++i) t += v[r * c + i] * wj[static_cast<size_t>(i)];
            g[r * m + j] = t;
        }
    }
    release();
    kv_builtin_return(n, G);
}

// ---- _svd_la()

void kbi_svd_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_svd_la()";
    if (n < 2 || n > 4) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1);
    // The argument count picks the form: (A, s), (A, s, Vt) with U written over A, or (A, U, s,
    // Vt). U and Vt stay null where the form lacks them.
    KavuValue *U = n == 4 ? kv_arg(n, 2) : nullptr;
    KavuValue *s = kv_arg(n, n == 4 ? 3 : 2);
    KavuValue *Vt = n >= 3 ? kv_arg(n, n) : nullptr;
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    // An output that is A itself would be reshaped over the block LAPACK
    // factors.
    for (KavuValue *o : {U, s, Vt})
        if (o && o == A) return kbi_fail(3002);
    if ((U && (U == s || U == Vt)) || (Vt && Vt == s)) return kbi_fail(3002);
    if (A->rows > 2147483647 || A->cols > 2147483647) return kbi_fail(3208);
    const int64_t m = A->rows, c = A->cols, k = std::min(m, c);
    const int16_t type = A->eltype;
    const bool complex = type == KV_COMPLEX;
    // Returns true on failure. Complex input needs a second reshape to give U and Vt its element
    // type; s skips this helper because singular values are real.
    auto shape = [&](KavuValue *v, int64_t r, int64_t cc) {
        if (kbi_make_output(v, r, cc)) return true;
        return complex && kv_value_reshape(v, type, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(cc));
    };
    if (kbi_make_output(s, k, 1)) return;
    // With jobz "O", LAPACK overwrites A with columns of U just when m >= c; for a wider matrix it
    // would put rows of Vt there instead. Note that s has already been reshaped by this point.
    if (n == 3 && m < c) return kbi_fail(3200);
    auto fill_outputs = [&] {
        kbi_fill_missing(s);
        if (n == 3) {
            if (shape(Vt, c, c)) return true;
            kbi_fill_missing(Vt);
            kbi_fill_missing(A);
        }
        if (n == 4) {
            if (shape(Vt, c, c) || shape(U, m, m)) return true;
            kbi_fill_missing(Vt);
            kbi_fill_missing(U);
        }
        return false;
    };
    // Outside the three-argument form A is emptied, since LAPACK destroys its contents. With three
    // arguments it is kept, as it carries U.
    auto finish = [&](double code) {
        if (n != 3 && kv_value_reshape(A, type, 0, 0, 0)) return;
        kbi_return_real(n, code);
    };
    // Missing values are not an error here, unlike in _svd_2(): the outputs are filled with
    // missing and the code 1 is returned.
    if (kv_has_missing(A, true)) {
        if (fill_outputs()) return;
        return finish(1);
    }
    if (U && shape(U, m, m)) return;
    if (Vt && shape(Vt, c, c)) return;
    if (m == 0 || c == 0) return finish(0);
    auto dgesdd = complex ? nullptr : kvl_fn<dgesdd_fn>("dgesdd_");
    auto zgesdd = complex ? kvl_fn<zgesdd_fn>("zgesdd_") : nullptr;
    if (!dgesdd && !zgesdd) return;
    if (kv_flopin(A)) return;
    const char *jobz = n == 2 ? "N" : n == 3 ? "O" : "A";
    const int mm = static_cast<int>(m), nn = static_cast<int>(c);
    const int ldvt = nn > 0 ? nn : 1;
    std::vector<int> iwork;
    std::vector<double> work(2), rwork;
    double udummy[2] = {0, 0}, vdummy[2] = {0, 0};
    // These pointers are taken once, so U and Vt must keep their final shape from here until
    // LAPACK is done. The dummies stand in where the chosen jobz does not use the array.
    double *up = U ? kv_real(U) : udummy, *vp = Vt ? kv_real(Vt) : vdummy;
    try {
        iwork.resize(static_cast<size_t>(8 * k));
        if (complex) rwork.resize(static_cast<size_t>(n == 2 ? 7 * k : 5 * k * (k + 1)));
    } catch (...) {
        return kbi_fail(3900);
    }
    int info = 0;
    // work.data() is read anew on each call, so the second run picks up the enlarged buffer.
    auto run = [&](int lwork) {
        const kvl_call call;
        if (complex)
            zgesdd(jobz, &mm, &nn, kv_real(A), &mm, kv_real(s), up, &mm, vp, &ldvt, work.data(), &lwork,
                   rwork.data(), iwork.data(), &info, 1);
        else
            dgesdd(jobz, &mm, &nn, kv_real(A), &mm, kv_real(s), up, &mm, vp, &ldvt, work.data(), &lwork,
                   iwork.data(), &info, 1);
    };
    // An lwork of -1 is a workspace query: the best size comes back in work[0] and nothing is
    // factored.
    run(-1);
    if (kvl_after(info)) {
        fill_outputs();
        return;
    }
    // Written as a negated range test so that a NaN is rejected too; it also keeps the cast to int
    // in range.
    if (info != 0 || !(work[0] >= 1 && work[0] <= 2147483647.0)) return kbi_fail(3930);
    const int lwork = static_cast<int>(work[0]);
    try {
        // LAPACK counts complex work in complex elements, each two doubles, so an lwork of 100
        // needs 200 doubles.
        work.assign(static_cast<size_t>(lwork) * (complex ? 2 : 1), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    run(lwork);
    if (kvl_after(info)) {
        fill_outputs();
        return;
    }
    // A positive info means the iteration did not converge. That is reported like missing input,
    // through missing outputs and code 1, not as an error.
    if (info > 0) {
        if (n == 3 && kv_flopout(A)) return;
        if (fill_outputs()) return;
        return finish(1);
    }
    // Matrix results go through kv_flopout to undo the layout used for LAPACK; s is a vector and
    // needs none. A is included just when it holds U.
    if (n == 3 && kv_flopout(A)) return;
    if (U && kv_flopout(U)) return;
    if (Vt && kv_flopout(Vt)) return;
    finish(0);
}

}  // namespace

// Maps builtin names to their functions; the null pair ends the table and must stay last.
const KavuBuiltinImpl kbi_family_svd[] = {
    {"_svd_2", kbi_svd_2},
    {"ginvr", kbi_ginvr},
    {"_svd_la", kbi_svd_la},
    {nullptr, nullptr},
};
