// Householder QR over LAPACK: kv_hqr_pivoted / _hqrdp_la() (DGEQP3,
// ZGEQP3), kv_hqr_q1 / _hqrdq1() (DORGQR, ZUNGQR) and kv_hqr_mult /
// _hqrdmult() (DORMQR, ZUNMQR).
#include <algorithm>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

using orgqr_fn = void (*)(const int *, const int *, const int *, double *, const int *, const double *, double *,
                          const int *, int *);
using ormqr_fn = void (*)(const char *, const char *, const int *, const int *, const int *, const double *,
                          const int *, const double *, double *, const int *, double *, const int *, int *, size_t,
                          size_t);
using dgeqp3_fn = void (*)(const int *, const int *, double *, const int *, int *, double *, double *, const int *,
                           int *);
using zgeqp3_fn = void (*)(const int *, const int *, double *, const int *, int *, double *, double *, const int *,
                           double *, int *);

int matrix_numeric(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_numeric(v);
}

// LAPACK takes 32-bit dimensions, so this must hold before rows or cols are cast to int.
bool fits(const KavuValue *v) { return v->rows <= 2147483647 && v->cols <= 2147483647; }

}  // namespace

// Overwrites H, which holds n reflectors below its diagonal, with the first n columns of Q. The
// result is 0 or a code; an empty H is left alone with 0. tau is only borrowed and gets its own
// layout back.
int kv_hqr_q1(KavuValue *H, KavuValue *tau, bool real)
{
    const int64_t m = H->rows, n = H->cols;
    if (m == 0 || n == 0) return 0;
    // LAPACK would read past the end of a tau shorter than the reflectors.
    if (tau->rows * tau->cols < n) return kbi_fail(3200), 3200;
    if (!fits(H)) return kbi_fail(3900), 3900;
    auto orgqr = kvl_fn<orgqr_fn>(real ? "dorgqr_" : "zungqr_");
    if (!orgqr) return 3930;
    const int mm = static_cast<int>(m), nn = static_cast<int>(n);
    const int nb = std::max(1, kvl_block_size(real ? "DORGQR" : "ZUNGQR", mm, nn));
    // The workspace is nb elements per column: n = 10 and nb = 32 give 320, held as 640 doubles
    // when complex.
    const int64_t lw = std::max<int64_t>(1, n) * nb;
    if (lw > 2147483647) return kbi_fail(3900), 3900;
    std::vector<double> work;
    try {
        work.resize(static_cast<size_t>(lw) * (real ? 1 : 2));
    } catch (...) {
        return kbi_fail(3900), 3900;
    }
    // The workspace already exists here, so running out of memory for it never leaves H or tau in
    // LAPACK order.
    if (kv_flopin(H)) return kv_vm.error_word;
    if (kv_flopin(tau)) {
        // H was already converted, so it is turned back before the error is reported.
        kv_flopout(H);
        return kv_vm.error_word;
    }
    const int lwork = static_cast<int>(lw);
    int info = 0;
    {
        const kvl_call call;
        orgqr(&mm, &nn, &nn, kv_real(H), &mm, kv_real(tau), work.data(), &lwork, &info);
    }
    const int after = kvl_after(info);
    // tau is turned back before any outcome is tested, so no exit below leaves the caller's tau in
    // LAPACK order.
    kv_flopout(tau);
    if (after == 1) {
        kbi_fill_missing(H);
        return 1;
    }
    if (kv_flopout(H)) {
        kbi_fill_missing(H);
        return kv_vm.error_word;
    }
    if (after || info != 0) return kbi_fail(3930), 3930;
    return 0;
}

// Overwrites X with Q X or Q' X, where Q stays implicit in the reflectors of H and tau and is
// never formed. It returns nothing: callers learn of a failure from the error word.
void kv_hqr_mult(KavuValue *H, KavuValue *tau, KavuValue *trans, KavuValue *X)
{
    if (int rc = matrix_numeric(H)) return kbi_fail(rc);
    if (int rc = matrix_numeric(tau)) return kbi_fail(rc);
    if (tau->rows != 1) return kbi_fail(3202);
    if (int rc = matrix_numeric(X)) return kbi_fail(rc);
    if (int rc = kbi_need_value(trans)) return kbi_fail(rc);
    if (int rc = kbi_need_array(trans)) return kbi_fail(rc);
    if (int rc = kbi_need_real(trans)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(trans)) return kbi_fail(rc);
    if (H->eltype != tau->eltype || H->eltype != X->eltype) return kbi_fail(3250);
    // X is the output: the same variable as H or tau would be changed while
    // LAPACK reads it.
    if (X == H || X == tau) return kbi_fail(3002);
    const int64_t m = H->rows, k = H->cols;
    if (X->rows != m) return kbi_fail(3200);
    const int64_t p = X->cols;
    if (m == 0 || p == 0) return;
    // This comes before the length test on tau, so missing input gives "." even when tau is too
    // short.
    if (kv_has_missing(H, true) || kv_has_missing(tau, true) || kv_has_missing(X, true)) return kbi_fill_missing(X);
    if (tau->cols < k) return kbi_fail(3200);
    if (!fits(H) || !fits(X)) return kbi_fail(3900);
    const bool real = H->eltype == KV_REAL;
    // Zero applies Q itself; a nonzero value applies the transpose, which for complex data is the
    // conjugate transpose "C".
    const char *letter = kv_real(trans)[0] == 0 ? "N" : real ? "T" : "C";
    auto ormqr = kvl_fn<ormqr_fn>(real ? "dormqr_" : "zunmqr_");
    if (!ormqr) return;
    const int mm = static_cast<int>(m), pp = static_cast<int>(p), kk = static_cast<int>(k);
    int info = 0;
    double query[2] = {0, 0};
    // An lwork of -1 asks LAPACK only for the best workspace size, which it puts in query[0].
    // query has two doubles because a complex element is a pair. The matrices are not read, so
    // they need no flop yet.
    int lwork = -1;
    {
        const kvl_call call;
        ormqr("L", letter, &mm, &pp, &kk, kv_real(H), &mm, kv_real(tau), kv_real(X), &mm, query, &lwork, &info, 1, 1);
    }
    if (kvl_after(info) == 1) return;
    // The negated range test also refuses a NaN, which would fail both comparisons.
    if (info != 0 || !(query[0] >= 1 && query[0] <= 2147483647.0)) return kbi_fail(3930);
    lwork = static_cast<int>(query[0]);
    std::vector<double> work;
    try {
        work.resize(static_cast<size_t>(lwork) * (real ? 1 : 2));
    } catch (...) {
        return kbi_fail(3900);
    }
    if (kv_flopin(H)) return;
    // Each failed conversion undoes the earlier ones, so H and tau, which are inputs, do not stay
    // in LAPACK order.
    if (kv_flopin(X)) {
        kv_flopout(H);
        return;
    }
    if (kv_flopin(tau)) {
        kv_flopout(H);
        kv_flopout(X);
        return;
    }
    {
        const kvl_call call;
        ormqr("L", letter, &mm, &pp, &kk, kv_real(H), &mm, kv_real(tau), kv_real(X), &mm, work.data(), &lwork,
              &info, 1, 1);
    }
    const int after = kvl_after(info);
    // The single | matters: || would skip tau's conversion when H's fails.
    const bool back = kv_flopout(H) | kv_flopout(tau);
    if (after == 1) return kbi_fill_missing(X);
    if (kv_flopout(X) || back) return kbi_fail(3900);
    if (after || info != 0) return kbi_fail(3930);
}

// Factors A with column pivoting: A receives R and the reflectors, tau their scalars, p the column
// order. On entry p marks the columns to bring to the front, or is a single "." when none is
// marked.
void kv_hqr_pivoted(KavuValue *A, KavuValue *tau, KavuValue *p)
{
    if (int rc = matrix_numeric(A)) return kbi_fail(rc);
    if (int rc = kbi_need_value(tau)) return kbi_fail(rc);
    if (int rc = kbi_need_array(tau)) return kbi_fail(rc);
    if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (int rc = kbi_need_array(p)) return kbi_fail(rc);
    if (int rc = kbi_need_real(p)) return kbi_fail(rc);
    if (p->rows != 1) return kbi_fail(3202);
    // tau and p are outputs reshaped over whatever they hold: the same
    // variable as A (or as each other) would reshape the matrix factored.
    if (A == tau || A == p || tau == p) return kbi_fail(3002);
    const int64_t m = A->rows, n = A->cols;
    if (m < n) return kbi_fail(3200);
    if (!fits(A)) return kbi_fail(3900);
    const int16_t type = A->eltype;
    const bool real = type == KV_REAL;
    if (tau->eltype == KV_STRING) kv_free_strings(tau);
    if (kv_value_reshape(tau, type, 0, 1, static_cast<uint64_t>(n))) return;
    // A single "." expands to n zeros, which leaves every column free to be pivoted.
    if (p->cols == 1 && kbi_missing(kv_real(p)[0])) {
        if (kv_value_reshape(p, KV_REAL, 0, 1, static_cast<uint64_t>(n))) return;
        for (int64_t j = 0; j < n; ++j) kv_real(p)[j] = 0;
    } else if (p->cols != n) {
        return kbi_fail(3200);
    }
    if (m == 0 || n == 0) return;
    // Taken only now, because the reshape above may have moved p's storage.
    double *pv = kv_real(p);
    // Without a factorization the columns keep their order, so p becomes 1, 2, ..., n.
    if (kv_has_missing(A, true)) {
        kbi_fill_missing(A);
        kbi_fill_missing(tau);
        for (int64_t j = 0; j < n; ++j) pv[j] = static_cast<double>(j + 1);
        return;
    }
    // LAPACK moves a column flagged 1 to the front and pivots those flagged 0 by norm.
    for (int64_t j = 0; j < n; ++j)
        if (pv[j] != 0 && pv[j] != 1) return kbi_fail(3300);
    auto dgeqp3 = real ? kvl_fn<dgeqp3_fn>("dgeqp3_") : nullptr;
    auto zgeqp3 = real ? nullptr : kvl_fn<zgeqp3_fn>("zgeqp3_");
    // Just one of the two routines is looked up, so both are null only when that lookup failed.
    if (!dgeqp3 && !zgeqp3) return;
    const int mm = static_cast<int>(m), nn = static_cast<int>(n);
    const int nb = std::max(1, kvl_block_size(real ? "DGEQRF" : "ZGEQRF", mm, nn));
    // With n = 10 and nb = 32 this is 20 + 11 * 32 = 372 elements; with nb = 1 both terms are 31,
    // the least that the real routine accepts.
    const int64_t lw = std::max<int64_t>(2 * n + (n + 1) * nb, 3 * n + 1);
    if (lw > 2147483647) return kbi_fail(3900);
    std::vector<double> work, rwork;
    std::vector<int> jpvt;
    try {
        work.resize(static_cast<size_t>(lw) * (real ? 1 : 2));
        if (!real) rwork.resize(static_cast<size_t>(2 * n));
        jpvt.resize(static_cast<size_t>(n));
    } catch (...) {
        return kbi_fail(3900);
    }
    for (int64_t j = 0; j < n; ++j) jpvt[static_cast<size_t>(j)] = pv[j] != 0 ? 1 : 0;
    if (kv_flopin(A)) return;
    const int lwork = static_cast<int>(lw);
    int info = 0;
    // tau receives the factors in LAPACK order (interleaved pairs when
    // complex): a work block, split into tau's planes afterwards.
    std::vector<double> t(static_cast<size_t>(n) * (real ? 1 : 2));
    {
        const kvl_call call;
        if (real) dgeqp3(&mm, &nn, kv_real(A), &mm, jpvt.data(), t.data(), work.data(), &lwork, &info);
        else zgeqp3(&mm, &nn, kv_real(A), &mm, jpvt.data(), t.data(), work.data(), &lwork, rwork.data(), &info);
    }
    const int after = kvl_after(info);
    if (after == 1) {
        kbi_fill_missing(A);
        kbi_fill_missing(tau);
        for (int64_t j = 0; j < n; ++j) pv[j] = MATH_MISSING;
        return;
    }
    if (after || info != 0) {
        kv_flopout(A);
        return kbi_fail(3930);
    }
    double *td = kv_real(tau);
    // Splits interleaved pairs into planes: for n = 3 and j = 1, t[2] goes to td[1] and t[3] to
    // td[4].
    for (int64_t j = 0; j < n; ++j) {
        if (real) {
            td[j] = t[static_cast<size_t>(j)];
        } else {
            td[j] = t[static_cast<size_t>(2 * j)];
            td[n + j] = t[static_cast<size_t>(2 * j + 1)];
        }
        // jpvt is 1-based and names sources: 3, 1, 2 means that the first column factored was
        // column 3 of A.
        pv[j] = jpvt[static_cast<size_t>(j)];
    }
    kv_flopout(A);
}

namespace {

void kbi_hqrdp_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_hqrdp_la()";
    if (n != 3) return kbi_fail(3001);
    kv_hqr_pivoted(kv_arg(n, 1), kv_arg(n, 2), kv_arg(n, 3));
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

void kbi_hqrdq1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_hqrdq1()";
    if (n != 2) return kbi_fail(3001);
    KavuValue *H = kv_arg(n, 1), *tau = kv_arg(n, 2);
    if (int rc = matrix_numeric(H)) return kbi_fail(rc);
    if (int rc = matrix_numeric(tau)) return kbi_fail(rc);
    if (tau->rows != 1) return kbi_fail(3202);
    if (H->eltype != tau->eltype) return kbi_fail(3250);
    if (H == tau) return kbi_fail(3002);
    if (kv_has_missing(H, true) || kv_has_missing(tau, true)) {
        kbi_fill_missing(H);
        return kbi_return_empty(n);
    }
    // The returned code is dropped, since the error word tested next decides.
    kv_hqr_q1(H, tau, H->eltype == KV_REAL);
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

void kbi_hqrdmult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_hqrdmult()";
    if (n != 4) return kbi_fail(3001);
    // The built-in takes X third and the transpose flag fourth, the reverse of kv_hqr_mult().
    kv_hqr_mult(kv_arg(n, 1), kv_arg(n, 2), kv_arg(n, 4), kv_arg(n, 3));
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_qr[] = {
    {"_hqrdp_la", kbi_hqrdp_la},
    {"_hqrdq1", kbi_hqrdq1},
    {"_hqrdmult", kbi_hqrdmult},
    {nullptr, nullptr},
};
