// LU factors with partial pivoting over LAPACK: _lusolve_la(), _luinv_la()
// and _lud2_la() (DGETRF/DGETRS/DGETRI and the complex twins).
#include <cmath>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

using getrf_fn = void (*)(const int *, const int *, double *, const int *, int *, int *);
using getrs_fn = void (*)(const char *, const int *, const int *, const double *, const int *, const int *, double *,
                          const int *, int *, size_t);
using getri_fn = void (*)(const int *, double *, const int *, const int *, double *, const int *, int *);

// LAPACK takes its dimensions as 32-bit int, while rows and cols are 64-bit, so the casts to int
// below hold only for a matrix that passed fits().
constexpr int64_t MAX_INT = 2147483647;

bool fits(const KavuValue *v) { return v->rows <= MAX_INT && v->cols <= MAX_INT; }

// Factors the flopped A in place. 0; 1 Break or a LAPACK refusal (error
// word set: A filled with "."); -3900 no pivots. *blocked tells whether the
// blocked algorithm ran.
int lu_factor(KavuValue *A, int **pivots, bool *blocked)
{
    const bool complex = A->eltype == KV_COMPLEX;
    const int m = static_cast<int>(A->rows), n = static_cast<int>(A->cols);
    auto getrf = kvl_fn<getrf_fn>(complex ? "zgetrf_" : "dgetrf_");
    if (!getrf) return 1;
    *pivots = static_cast<int *>(kv_work_alloc(static_cast<uint64_t>(m > 0 ? m : 1) * sizeof(int)));
    // The sign tells the callers that they must store the code, negated to 3900, in the error word
    // themselves.
    if (!*pivots) return -3900;
    // The blocked flag needs nb below the smaller dimension: with nb 64 a 100 x 80 matrix counts
    // as blocked, a 100 x 64 one does not.
    const int nb = kvl_block_size(complex ? "ZGETRF" : "DGETRF", m, n);
    *blocked = nb > 1 && nb < (m < n ? m : n);
    // LAPACK wants a leading dimension of at least 1, even for a matrix with no rows.
    const int lda = m > 0 ? m : 1;
    int info = 0;
    {
        // The inner braces end this object's life before kvl_after() looks at info.
        const kvl_call call;
        getrf(&m, &n, kv_real(A), &lda, *pivots, &info);
    }
    if (kvl_after(info)) {
        kbi_fill_missing(A);
        return 1;
    }
    // info is not passed on, so an exactly zero pivot does not show in the return value; the solve
    // and the inverse judge the diagonal with lu_is_singular().
    return 0;
}

// True when the factor's diagonal must be taken as singular: an element
// below (mean |U_ii|) * tol * 1e-13, or below -tol when tol <= 0.
bool lu_is_singular(KavuValue *A, double tol)
{
    // n must be above 0, since the mean divides by it; both callers deal with an empty matrix
    // first.
    const int64_t n = A->rows;
    const bool complex = A->eltype == KV_COMPLEX;
    const double *d = kv_real(A);
    auto modulus = [&](int64_t i) {
        // The diagonal of a square matrix has the same index in row and in column order. After the
        // flop a complex element is a pair: for n = 3 and i = 1, k is 4 and the parts are d[8] and
        // d[9].
        const int64_t k = i * n + i;
        return complex ? pythag(d[2 * k], d[2 * k + 1]) : std::fabs(d[k]);
    };
    double eta;
    if (tol > 0) {
        double s = 0;
        for (int64_t i = 0; i < n; ++i) s += modulus(i);
        // The bound scales with the matrix: a diagonal of 4, 2, 0 with tol 1 has mean 2 and eta
        // 2e-13, so the 0 makes it singular.
        eta = s / static_cast<double>(n) * tol * 1e-13;
    } else {
        // A tolerance of -1e-10 is the absolute bound 1e-10. With tol 0 eta is 0, and no modulus
        // lies below that.
        eta = -tol;
    }
    for (int64_t i = 0; i < n; ++i)
        if (modulus(i) < eta) return true;
    return false;
}

// The optional tolerance at argument 3: 1 when absent or missing.
int read_tol(int32_t n, double *tol)
{
    *tol = 1;
    if (n < 3) return 0;
    KavuValue *t = kv_arg(n, 3);
    if (int rc = kbi_need_value(t)) return rc;
    if (int rc = kbi_need_scalar(t)) return rc;
    if (int rc = kbi_need_array(t)) return rc;
    if (int rc = kbi_need_real(t)) return rc;
    const double x = kv_real(t)[0];
    // A missing code is not below MATH_MISSING, so it leaves the default of 1 in place.
    if (x < MATH_MISSING) *tol = x;
    return 0;
}

int square_numeric(const KavuValue *A)
{
    if (int rc = kbi_need_value(A)) return rc;
    if (int rc = kbi_need_array(A)) return rc;
    if (int rc = kbi_need_numeric(A)) return rc;
    return A->rows == A->cols ? 0 : 3205;
}

void finish_code(int32_t n, double code)
{
    // A result must not be returned once the error word is set, so every success path can end here
    // without its own test.
    if (kv_vm.error_word) return;
    kbi_return_real(n, code);
}

// Solves A X = B and leaves X in B. Returns 0, or 1 with B all "." when A is singular. Arguments
// are checked in full before either matrix is changed, because A is overwritten by its factors and
// then emptied.
void kbi_lusolve_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lusolve_la()";
    if (n != 2 && n != 3) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 2);
    if (int rc = square_numeric(A)) return kbi_fail(rc);
    // The solution written over B would reshape the matrix being factored.
    if (A == B) return kbi_fail(3002);
    if (int rc = kbi_need_value(B)) return kbi_fail(rc);
    if (int rc = kbi_need_array(B)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(B)) return kbi_fail(rc);
    double tol;
    if (int rc = read_tol(n, &tol)) return kbi_fail(rc);
    if (A->rows != B->rows) return kbi_fail(3200);
    if (A->eltype != B->eltype) return kbi_fail(3250);
    if (!fits(A) || !fits(B)) return kbi_fail(3900);
    double code = 0;
    const int64_t dim = A->rows;
    // Missing input is not an error: B becomes ".", the code stays 0 and A is still emptied at the
    // end.
    if (kv_has_missing(A, true) || kv_has_missing(B, true)) {
        kbi_fill_missing(B);
    } else if (dim > 0) {
        // A is never flopped back: it holds only factors from here on, and a completed call drops
        // them by reshaping A to 0 x 0.
        if (kv_flopin(A)) return;
        int *piv = nullptr;
        bool blocked = false;
        const int rc = lu_factor(A, &piv, &blocked);
        if (rc != 0) {
            mem_free(piv);
            if (rc < 0) kv_vm.error_word = -rc;
            kbi_fill_missing(B);
            return;
        }
        if (lu_is_singular(A, tol)) {
            mem_free(piv);
            // B has not been flopped yet at this point, so the fill needs no layout change
            // afterwards.
            kbi_fill_missing(B);
            code = 1;
        } else {
            // B is flopped only once A has passed the singularity test, and from here each exit
            // has to release piv.
            if (kv_flopin(B)) {
                mem_free(piv);
                return;
            }
            const bool complex = A->eltype == KV_COMPLEX;
            auto getrs = kvl_fn<getrs_fn>(complex ? "zgetrs_" : "dgetrs_");
            if (!getrs) {
                mem_free(piv);
                kbi_fill_missing(B);
                return;
            }
            const int nn = static_cast<int>(dim), nrhs = static_cast<int>(B->cols);
            int info = 0;
            {
                const kvl_call call;
                // Both leading dimensions are nn because the flopped A and B have dim rows each.
                // The last argument is the hidden length of the string "N", which solves with A
                // itself and not its transpose.
                getrs("N", &nn, &nrhs, kv_real(A), &nn, piv, kv_real(B), &nn, &info, 1);
            }
            mem_free(piv);
            if (kvl_after(info)) {
                kbi_fill_missing(B);
                return;
            }
            if (kv_flopout(B)) return;
        }
    }
    if (kv_vm.error_word) return;
    // A is consumed: it becomes 0 x 0 of its element type.
    if (kv_value_reshape(A, A->eltype, 0, 0, 0)) return;
    finish_code(n, code);
}

// Replaces A by its inverse in two LAPACK steps, factors and then inversion from the factors.
// Returns 0, or 1 with A all "." when A is singular; d receives the blocked flag of the inversion
// and is left alone when A has missing values or is singular.
void kbi_luinv_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_luinv_la()";
    if (n != 2 && n != 3) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1), *d = kv_arg(n, 2);
    if (int rc = square_numeric(A)) return kbi_fail(rc);
    if (A == d) return kbi_fail(3002);
    if (int rc = kbi_need_value(d)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(d)) return kbi_fail(rc);
    if (int rc = kbi_need_real(d)) return kbi_fail(rc);
    // d is written straight through kv_real(d)[0], so a view is refused.
    if (d->view) return kbi_fail(3103);
    double tol;
    if (int rc = read_tol(n, &tol)) return kbi_fail(rc);
    if (!fits(A)) return kbi_fail(3900);
    const int64_t dim = A->rows;
    if (kv_has_missing(A, true)) {
        kbi_fill_missing(A);
        return finish_code(n, 0);
    }
    if (dim == 0) {
        kv_real(d)[0] = 0;
        return finish_code(n, 0);
    }
    const bool complex = A->eltype == KV_COMPLEX;
    if (kv_flopin(A)) return;
    int *piv = nullptr;
    bool blocked = false;
    const int rc = lu_factor(A, &piv, &blocked);
    if (rc != 0) {
        mem_free(piv);
        // Only the failed pivot allocation comes back negative, and it left A flopped but
        // unfactored; the fill replaces that content with ".".
        if (rc < 0) {
            kv_vm.error_word = -rc;
            kbi_fill_missing(A);
        }
        return;
    }
    if (lu_is_singular(A, tol)) {
        mem_free(piv);
        kbi_fill_missing(A);
        return finish_code(n, 1);
    }
    auto getri = kvl_fn<getri_fn>(complex ? "zgetri_" : "dgetri_");
    if (!getri) {
        mem_free(piv);
        kbi_fill_missing(A);
        return;
    }
    const int nn = static_cast<int>(dim);
    const int nb = kvl_block_size(complex ? "ZGETRI" : "DGETRI", nn, -1);
    // The workspace is nb columns of n elements, computed in 64 bits: nb 64 and n 33554432 give
    // 2147483648, one more than an int can pass to LAPACK.
    const int64_t lwork = nb >= 1 ? static_cast<int64_t>(nb) * nn : 1;
    if (lwork > MAX_INT) {
        mem_free(piv);
        kbi_fill_missing(A);
        return kbi_fail(3900);
    }
    // An element takes 8 bytes when real and 16 when complex, while lwork counts elements.
    double *work = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(lwork) * (complex ? 16 : 8)));
    if (!work) {
        mem_free(piv);
        kbi_fill_missing(A);
        return kbi_fail(3900);
    }
    const int lw = static_cast<int>(lwork);
    int info = 0;
    {
        const kvl_call call;
        getri(&nn, kv_real(A), &nn, piv, work, &lw, &info);
    }
    // Both blocks are released before the outcome is examined, so the exits below have nothing to
    // free.
    mem_free(piv);
    mem_free(work);
    if (kvl_after(info)) {
        kbi_fill_missing(A);
        return;
    }
    // A zero pivot can still arrive here: with tol 0, or with a diagonal that is all zero and so
    // has mean 0, eta is 0 and lu_is_singular() passes it. LAPACK reports it as a positive info.
    if (info > 0) {
        kbi_fill_missing(A);
        return finish_code(n, 1);
    }
    kv_real(d)[0] = nb >= 2 && nb < nn ? 1 : 0;
    if (kv_flopout(A)) return;
    finish_code(n, 0);
}

bool make_column(KavuValue *p, int64_t m) { return kbi_make_output(p, m, 1); }

// Leaves both factors packed in A, the row interchanges in p and the blocked flag in q. A may be
// rectangular, so p has min(rows, cols) elements.
void kbi_lud2_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lud2_la()";
    if (n != 3) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1), *p = kv_arg(n, 2), *q = kv_arg(n, 3);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    // p or q the same variable as A would be reshaped over the factors.
    if (A == p || A == q || p == q) return kbi_fail(3002);
    if (int rc = kbi_need_value(q)) return kbi_fail(rc);
    if (int rc = kbi_need_array(q)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(q)) return kbi_fail(rc);
    if (int rc = kbi_need_real(q)) return kbi_fail(rc);
    if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (!fits(A)) return kbi_fail(3900);
    const int64_t m = A->rows < A->cols ? A->rows : A->cols;
    if (kv_has_missing(A, true)) {
        kbi_fill_missing(A);
        // Missing input gives p a single 1, or no rows when A is empty, and q keeps its value.
        if (make_column(p, m > 0 ? 1 : 0)) return;
        if (m > 0) kv_real(p)[0] = 1;
        return kbi_return_empty(n);
    }
    // p is sized before A is touched, so a failed reshape leaves A as it was.
    if (make_column(p, m)) return;
    if (m == 0) return kbi_return_empty(n);
    if (kv_flopin(A)) return;
    int *piv = nullptr;
    bool blocked = false;
    const int rc = lu_factor(A, &piv, &blocked);
    kv_real(q)[0] = blocked ? 1 : 0;
    if (kv_vm.error_word) {
        mem_free(piv);
        return;
    }
    // No pivots were allocated on this path, so there is nothing to free. A only needs its own
    // layout back, and 3900 is stored unless that step set an error of its own.
    if (rc < 0) {
        if (!kv_flopout(A)) kv_vm.error_word = -rc;
        return;
    }
    if (kv_flopout(A)) {
        mem_free(piv);
        return;
    }
    // The pivots are 1-based interchanges to apply in order, not a permutation: 3, 3, 3 means swap
    // rows 1 and 3, then rows 2 and 3, then leave row 3.
    for (int64_t i = 0; i < m; ++i) kv_real(p)[i] = piv[i];
    mem_free(piv);
    kbi_return_empty(n);
}

}  // namespace

// The null pair closes the table, so new entries go above it.
const KavuBuiltinImpl kbi_family_lu[] = {
    {"_lusolve_la", kbi_lusolve_la},
    {"_luinv_la", kbi_luinv_la},
    {"_lud2_la", kbi_lud2_la},
    {nullptr, nullptr},
};
