// Symmetric eigensystems and Wishart draws over LAPACK: _symeigen_la()
// (DSYEVX / ZHEEVX), rwishart() and riwishart() (the Bartlett
// decomposition with DPOTRF, DPOTRI, DTRTRI and DLAUUM).
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/expr/rvlib/rv_library.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

// Solves symmetric and Hermitian eigenproblems and draws Wishart and inverse Wishart matrices.
// Real matrices are stored by rows while LAPACK reads columns, so "L" in a real call means the
// upper triangle of the stored rows, and "U" the lower. The eigen routine asks LAPACK for its
// workspace size, solves, and hands results back through its arguments. Both draws go through
// wishart_draw, which checks the input and gives a helper a scratch copy to factor and combine
// with a random triangular factor. A helper that fails with the error word clear yields a matrix
// of missings, not an error.
constexpr double M = MATH_MISSING;
// Half the largest finite double, just under 2^1023; wishart_draw refuses entries of V outside
// plus or minus this.
constexpr double MAXD = 0x1.fffffffffffffp+1022;

using dsyevx_fn = void (*)(const char *, const char *, const char *, const int *, double *, const int *,
                           const double *, const double *, const int *, const int *, const double *, int *, double *,
                           double *, const int *, double *, const int *, int *, int *, int *, size_t, size_t, size_t);
using zheevx_fn = void (*)(const char *, const char *, const char *, const int *, double *, const int *,
                           const double *, const double *, const int *, const int *, const double *, int *, double *,
                           double *, const int *, double *, const int *, double *, int *, int *, int *, size_t, size_t,
                           size_t);
using dlamch_fn = double (*)(const char *, size_t);
using potri_fn = void (*)(const char *, const int *, double *, const int *, int *, size_t);

// Makes v an r x c array of the element type, releasing what it held.
bool remake(KavuValue *v, int16_t eltype, int64_t r, int64_t c)
{
    // True means failure here, the reverse of the draw helpers below, so callers return at once on
    // true.
    if (kbi_make_output(v, r, c)) return true;
    if (eltype == KV_REAL) return false;
    return kv_value_reshape(v, eltype, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

// Takes a flag, A, X and L. Eigenvalues go to L as a 1 x n row, and eigenvectors to X only when
// the flag is exactly 1. A is consumed: whenever 0 or 1 is returned, A is 0 x 0. The value 1
// reports failed convergence; input with missings still returns 0.
void kbi_symeigen_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_symeigen_la()";
    if (n != 4) return kbi_fail(3001);
    KavuValue *vec = kv_arg(n, 1), *A = kv_arg(n, 2), *X = kv_arg(n, 3), *L = kv_arg(n, 4);
    if (int rc = kbi_need_value(vec)) return kbi_fail(rc);
    if (int rc = kbi_need_array(vec)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(vec)) return kbi_fail(rc);
    if (int rc = kbi_need_real(vec)) return kbi_fail(rc);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    // L and X are remade before A is solved, so a shared matrix would destroy the input.
    if (A == X || A == L || X == L) return kbi_fail(3002);
    if (A->rows > 2147483647) return kbi_fail(3208);
    const int64_t dim = A->rows;
    const int16_t type = A->eltype;
    const bool complex = type == KV_COMPLEX;
    const bool vectors = kv_real(vec)[0] == 1;
    if (kv_has_missing(A, true)) {
        if (kv_value_reshape(A, type, 0, 0, 0)) return;
        if (vectors && remake(X, type, dim, dim)) return;
        if (vectors) kbi_fill_missing(X);
        if (kbi_make_output(L, 1, dim)) return;
        return kbi_return_real(n, 0);
    }
    // LAPACK refuses a leading dimension of 0, so an empty matrix is answered without calling it.
    if (dim == 0) {
        if (kbi_make_output(L, 1, 0)) return;
        if (vectors && remake(X, type, 0, 0)) return;
        return kbi_return_real(n, 0);
    }
    auto lamch = kvl_fn<dlamch_fn>("dlamch_");
    if (!lamch) return;
    // Twice the safe minimum is the tolerance at which these routines find eigenvalues most
    // accurately.
    const double abstol = 2 * lamch("S", 1);
    if (kbi_make_output(L, 1, dim)) return;
    if (vectors && remake(X, type, dim, dim)) return;
    // A real symmetric A equals its transpose and can be passed as stored; a complex one must
    // first be put in LAPACK's layout. X is converted back at the end for both types.
    if (complex && kv_flopin(A)) return;
    const int nn = static_cast<int>(dim), one = 1;
    const double none = 0;
    int found = 0, info = 0;
    std::vector<int> iwork, ifail;
    // The size query writes its answer to work[0]. Two doubles are needed because ZHEEVX writes a
    // complex number there.
    std::vector<double> rwork, work(2);
    double zdummy[2] = {0, 0};
    double *z = vectors ? kv_real(X) : zdummy;
    const int ldz = vectors ? nn : 1;
    try {
        iwork.resize(static_cast<size_t>(5 * dim));
        ifail.resize(static_cast<size_t>(dim));
        if (complex) rwork.resize(static_cast<size_t>(8 * dim));
    } catch (...) {
        return kbi_fail(3900);
    }
    const char *jobz = vectors ? "V" : "N";
    double *w = kv_real(L);
    auto syevx = complex ? nullptr : kvl_fn<dsyevx_fn>("dsyevx_");
    auto heevx = complex ? kvl_fn<zheevx_fn>("zheevx_") : nullptr;
    if (!syevx && !heevx) return;
    // Runs twice: lwork -1 only asks for the size, the second call solves. work is captured by
    // reference, so the second call sees the enlarged buffer.
    auto run = [&](int lwork) {
        const kvl_call call;
        if (complex)
            heevx(jobz, "A", "L", &nn, kv_real(A), &nn, &none, &none, &one, &one, &abstol, &found, w, z, &ldz,
                  work.data(), &lwork, rwork.data(), iwork.data(), ifail.data(), &info, 1, 1, 1);
        else
            syevx(jobz, "A", "L", &nn, kv_real(A), &nn, &none, &none, &one, &one, &abstol, &found, w, z, &ldz,
                  work.data(), &lwork, iwork.data(), ifail.data(), &info, 1, 1, 1);
    };
    run(-1);
    if (kvl_after(info)) return;
    const double optimal = work[0];
    // Written as a negated range test so that a NaN is refused too, before the cast to int.
    if (info != 0 || !(optimal >= 1 && optimal <= 2147483647.0)) return kbi_fail(3930);
    const int lwork = static_cast<int>(optimal);
    try {
        // ZHEEVX counts lwork in complex elements of two doubles each, so an answer of 660
        // allocates 1320 doubles.
        work.assign(static_cast<size_t>(lwork) * (complex ? 2 : 1), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    run(lwork);
    if (kvl_after(info)) return;
    // The solver has overwritten A, so its contents are dropped whether or not it converged.
    if (kv_value_reshape(A, type, 0, 0, 0)) return;
    if (info > 0) {
        if (kbi_make_output(L, 1, 0)) return;
        if (vectors && remake(X, type, 0, 0)) return;
        return kbi_return_real(n, 1);
    }
    if (vectors && kv_flopout(X)) return;
    kbi_return_real(n, 0);
}

// ---- Wishart draws

// The Bartlett factor into B (n x n row-major, upper triangular): the
// diagonal sqrt(chi2(df - u)) from df - u squared normals, then the normals
// to its right, row by row. False when no buffer or the generator failed.
bool bartlett(int64_t n, int64_t df, double *B)
{
    // Caps the buffer for a large df: 2,500,000 normals for the first diagonal element come as
    // 1,000,000, 1,000,000 and 500,000. The buffer itself is never shorter than n.
    const int64_t room = std::min<int64_t>(df, 1000000);
    std::vector<double> buf;
    try {
        buf.resize(static_cast<size_t>(std::max<int64_t>(room, n)));
    } catch (...) {
        kv_vm.error_word = 3900;
        return false;
    }
    std::fill(B, B + n * n, 0.0);
    for (int64_t u = 0; u < n; ++u) {
        double ss = 0;
        // With n = 3 and df = 5 the rows sum 5, 4 and 3 squares. The caller guarantees df >= n, so
        // the last row still gets at least one.
        for (int64_t left = df - u; left > 0;) {
            const int64_t take = std::min(left, room);
            rv_normal(0, 1, take, buf.data(), 1, 0);
            if (kv_vm.error_word) return false;
            for (int64_t k = 0; k < take; ++k) ss += buf[static_cast<size_t>(k)] * buf[static_cast<size_t>(k)];
            left -= take;
        }
        B[u * n + u] = std::sqrt(ss);
        const int64_t right = n - 1 - u;
        if (right > 0) {
            // Normals are taken diagonal first, then rightwards; another order would give
            // different draws from the same generator state.
            rv_normal(0, 1, right, B + u * n + u + 1, 1, 0);
            if (kv_vm.error_word) return false;
        }
    }
    return true;
}

// DPOTRF "L" on the symmetric row-major copy: U upper in the stored rows
// with V = U'U. 0; 1 not positive definite; -1 LAPACK error.
int factor_lower(double *a, int64_t n)
{
    auto potrf = kvl_fn<kvl_potrf>("dpotrf_");
    if (!potrf) return -1;
    const int nn = static_cast<int>(n);
    int info = 0;
    {
        const kvl_call call;
        potrf("L", &nn, a, &nn, &info, 1);
    }
    if (kvl_after(info)) return -1;
    // Both nonzero results stop the callers, but only -1 comes with the error word set. That is
    // how wishart_draw tells a real error from a matrix that is not positive definite.
    return info > 0 ? 1 : 0;
}

// Computes U'B'BU as C'C with C = BU, overwriting c. Factoring comes before bartlett, so a V that
// is not positive definite uses up no random numbers.
bool draw_wishart(int64_t n, int64_t df, double *c, double *res)
{
    if (factor_lower(c, n)) return false;
    std::vector<double> B(static_cast<size_t>(n * n));
    if (!bartlett(n, df, B.data())) return false;
    // C = B U in the copy's upper triangle, row by row.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i; j < n; ++j) {
            double s = 0;
            // Row i reads only rows i and below of U, which are not yet overwritten by earlier
            // rows; working upwards would read finished rows of C instead.
            for (int64_t k = i; k <= j; ++k) s += B[static_cast<size_t>(i * n + k)] * c[k * n + j];
            c[i * n + j] = s;
        }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i; j < n; ++j) {
            double s = 0;
            // C is upper triangular, so the sum stops at row i. With U = [2 1; 0 2] and B = [2 1;
            // 0 1], C is [4 4; 0 2] and the result [16 16; 16 20].
            for (int64_t r = 0; r <= i; ++r) s += c[r * n + i] * c[r * n + j];
            res[i * n + j] = res[j * n + i] = s;
        }
    return true;
}

// Draws a Wishart matrix with scale inverse(V) and returns its inverse, without forming the matrix
// itself: with T = inverse(B U2), the result is TT'.
bool draw_iwishart(int64_t n, int64_t df, double *c, double *res)
{
    if (factor_lower(c, n)) return false;
    auto potri = kvl_fn<potri_fn>("dpotri_");
    // Each lookup waits for the one before, so only the first routine that cannot be had is
    // reported.
    auto trtri = potri ? kvl_fn<kvl_trtri>("dtrtri_") : nullptr;
    auto lauum = trtri ? kvl_fn<kvl_lauum>("dlauum_") : nullptr;
    if (!lauum) return false;
    const int nn = static_cast<int>(n);
    int info = 0;
    {
        const kvl_call call;
        // Turns the factor of V into inverse(V), in the stored upper triangle only; the loop below
        // mirrors it before U2 is factored from it.
        potri("L", &nn, c, &nn, &info, 1);
    }
    if (kvl_after(info) || info > 0) return false;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) c[i * n + j] = c[j * n + i];
    if (factor_lower(c, n)) return false;
    std::vector<double> B(static_cast<size_t>(n * n));
    if (!bartlett(n, df, B.data())) return false;
    std::fill(res, res + n * n, 0.0);
    // (B U2)' in the stored lower triangle: LAPACK's upper triangle is B U2.
    for (int64_t j = 0; j < n; ++j)
        for (int64_t k = j; k < n; ++k) {
            double s = 0;
            for (int64_t m = j; m <= k; ++m) s += B[static_cast<size_t>(j * n + m)] * c[m * n + k];
            res[k * n + j] = s;
        }
    {
        const kvl_call call;
        trtri("U", "N", &nn, res, &nn, &info, 1, 1);
    }
    if (kvl_after(info) || info > 0) return false;
    {
        const kvl_call call;
        // Forms TT' from the inverted triangle in place, again filling only the stored lower
        // triangle, hence the final mirroring.
        lauum("U", &nn, res, &nn, &info, 1);
    }
    if (kvl_after(info) || info > 0) return false;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) res[i * n + j] = res[j * n + i];
    return true;
}

void wishart_draw(int32_t n, bool inverse)
{
    kv_vm.running_builtin = inverse ? "riwishart()" : "rwishart()";
    if (n != 2) return kbi_fail(3001);
    KavuValue *df = kv_arg(n, 1), *V = kv_arg(n, 2);
    if (int rc = kbi_need_value(df)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(df)) return kbi_fail(rc);
    if (int rc = kbi_need_real(df)) return kbi_fail(rc);
    if (int rc = kbi_need_value(V)) return kbi_fail(rc);
    if (int rc = kbi_need_real(V)) return kbi_fail(rc);
    if (int rc = kbi_need_array(V)) return kbi_fail(rc);
    if (V->rows != V->cols) return kbi_fail(3205);
    if (V->rows > 2147483647) return kbi_fail(3208);
    const int64_t dim = V->rows;
    if (dim == 0) return kbi_fail(3200);
    if (int rc = kbi_prepare(df)) return kbi_fail(rc);
    const double d = kbi_scalar_value(df);
    if (kbi_missing(d)) return kbi_fail(3200);
    int64_t count = 0;
    if (kv_count_arg_whole(d, &count)) return;
    // Fewer degrees of freedom than rows would leave a zero on the Bartlett diagonal, a singular
    // factor.
    if (count < dim) return kbi_fail(3200);
    KavuValue *res = kv_new_matrix(KV_REAL, static_cast<uint64_t>(dim), static_cast<uint64_t>(dim));
    if (!res) return;
    std::vector<double> c;
    try {
        c.resize(static_cast<size_t>(dim * dim));
    } catch (...) {
        kv_free_value(res);
        return kbi_fail(3900);
    }
    // The work copy is made symmetric from V's lower triangle; V itself is
    // left as the caller passed it.
    const double *v = kv_real(V);
    bool usable = true;
    for (int64_t i = 0; i < dim; ++i)
        for (int64_t j = 0; j <= i; ++j) {
            const double x = v[i * dim + j];
            // The negated form also catches NaN. One such entry in the lower triangle skips the
            // draw and makes the whole result missing.
            if (!(x >= -MAXD && x <= MAXD)) usable = false;
            c[static_cast<size_t>(i * dim + j)] = c[static_cast<size_t>(j * dim + i)] = x;
        }
    const bool ok = usable && (inverse ? draw_iwishart(dim, count, c.data(), kv_real(res))
                                       : draw_wishart(dim, count, c.data(), kv_real(res)));
    if (!ok) kbi_fill_missing(res);
    if (kv_vm.error_word) {
        kv_free_value(res);
        return;
    }
    kv_builtin_return(n, res);
}

void kbi_rwishart(int32_t n, int32_t) { wishart_draw(n, false); }
void kbi_riwishart(int32_t n, int32_t) { wishart_draw(n, true); }

}  // namespace

// The null row ends the table, so new entries go above it.
const KavuBuiltinImpl kbi_family_symeigen[] = {
    {"_symeigen_la", kbi_symeigen_la},
    {"rwishart", kbi_rwishart},
    {"riwishart", kbi_riwishart},
    {nullptr, nullptr},
};
