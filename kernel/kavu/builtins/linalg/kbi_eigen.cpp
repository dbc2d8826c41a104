// _eigen_la(): eigenvalues and right or left eigenvectors of a general real
// or complex square matrix, with the reciprocal condition numbers of the
// eigenvalues, through DGEEVX / ZGEEVX.
#include <cmath>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg_work.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

using dgeevx_fn = void (*)(const char *, const char *, const char *, const char *, const int *, double *, const int *,
                           double *, double *, double *, const int *, double *, const int *, int *, int *, double *,
                           double *, double *, double *, double *, const int *, int *, int *, size_t, size_t, size_t,
                           size_t);
using zgeevx_fn = void (*)(const char *, const char *, const char *, const char *, const int *, double *, const int *,
                           double *, double *, const int *, double *, const int *, int *, int *, double *, double *,
                           double *, double *, double *, const int *, double *, int *, size_t, size_t, size_t, size_t);

// Refuses a function, a view, a non-scalar or a non-real value, so that element 0 can then be read
// as a double.
int scalar_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

// Returns true on failure. The value is first made a real output of the wanted shape, then changed
// to another element type if one is asked for.
bool reshape(KavuValue *v, int16_t type, int64_t r, int64_t c)
{
    if (kbi_make_output(v, r, c)) return true;
    return type != KV_REAL && kv_value_reshape(v, type, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

// The outputs' empty shapes after a failed QR iteration.
bool empty_outputs(KavuValue *X, KavuValue *L, KavuValue *rc, int e, bool conds)
{
    // Left eigenvectors go with a column of eigenvalues, hence 0 x 1; otherwise the shape is 1 x
    // 0. X is left alone when no vectors were asked for.
    const int64_t r = e == 2 ? 0 : 1, c = e == 2 ? 1 : 0;
    if (reshape(L, KV_COMPLEX, r, c)) return true;
    if (conds && reshape(rc, KV_REAL, r, c)) return true;
    if ((e == 1 || e == 2) && reshape(X, KV_COMPLEX, 0, 0)) return true;
    return false;
}

// Takes its settings from side, rc and nobal, runs LAPACK on A and replaces X, L and, if asked,
// rc. A is used up: it is 0 x 0 after each normal return. The value returned is 1 when the QR
// iteration failed, otherwise 0.
void kbi_eigen_la(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_eigen_la()";
    if (n != 6) return kbi_fail(3001);
    KavuValue *side = kv_arg(n, 1), *A = kv_arg(n, 2), *X = kv_arg(n, 3), *L = kv_arg(n, 4), *rc = kv_arg(n, 5),
              *nobal = kv_arg(n, 6);
    if (int code = scalar_arg(side)) return kbi_fail(code);
    if (int code = kbi_need_value(A)) return kbi_fail(code);
    if (int code = kbi_need_array(A)) return kbi_fail(code);
    if (int code = kbi_need_numeric(A)) return kbi_fail(code);
    if (A->rows != A->cols) return kbi_fail(3205);
    if (int code = scalar_arg(rc)) return kbi_fail(code);
    if (int code = scalar_arg(nobal)) return kbi_fail(code);
    // A is destroyed and the others are reshaped as outputs, so one value in two of these places
    // would be overwritten while still needed.
    if (A == X || A == L || A == rc || X == L || X == rc || L == rc) return kbi_fail(3002);
    if (A->rows > 2147483647) return kbi_fail(3208);
    const int64_t dim = A->rows;
    const int16_t type = A->eltype;
    // All three settings are copied out before any output is reshaped; rc is both a setting and an
    // output.
    const double sv = kv_real(side)[0], rv = kv_real(rc)[0], nb = kv_real(nobal)[0];
    // A missing rc is not below MATH_MISSING and so counts as off.
    const bool conds = rv != 0 && rv < MATH_MISSING;
    // LAPACK is not called on missing data. The outputs asked for still get their full shapes,
    // with L and X filled with missing values.
    if (kv_has_missing(A, true)) {
        if (kv_value_reshape(A, type, 0, 0, 0)) return;
        const double rounded = std::floor(sv + 0.5);
        const int64_t r = rounded == 2 ? dim : 1, c = rounded == 2 ? 1 : dim;
        if (reshape(L, KV_COMPLEX, r, c)) return;
        kbi_fill_missing(L);
        if ((rounded == 1 || rounded == 2) && reshape(X, KV_COMPLEX, dim, dim)) return;
        if (rounded == 1 || rounded == 2) kbi_fill_missing(X);
        if (conds && reshape(rc, KV_REAL, r, c)) return;
        return kbi_return_real(n, 0);
    }
    const int e = sv == 1 ? 1 : sv == 2 ? 2 : 0;
    const bool real = type == KV_REAL;
    if (dim == 0) {
        if (kv_value_reshape(A, type, 0, 0, 0)) return;
        if (empty_outputs(X, L, rc, e, conds)) return;
        return kbi_return_real(n, 0);
    }
    // "S" scales without permuting. It is used when nobal is 0 or missing; another value turns
    // balancing off.
    const char *balanc = nb == 0 || !(nb < MATH_MISSING) ? "S" : "N";
    const char *sense = conds ? "E" : "N";
    // LAPACK needs both left and right vectors for the eigenvalue condition numbers, so conds
    // switches both on whichever side was asked for.
    const char *jobvl = conds || e == 2 ? "V" : "N";
    const char *jobvr = conds || e == 1 ? "V" : "N";
    // LAPACK's complex elements are interleaved pairs, two doubles each.
    const size_t nn2 = static_cast<size_t>(dim * dim) * (real ? 1 : 2);
    std::vector<double> vl, vr, wr, wi, w, scale, rconde, work(2), rwork;
    double rcondv = 0, abnrm = 0;
    try {
        // A block that is not computed still gets two doubles, enough for one element of either
        // type, so its pointer is valid.
        vl.assign(*jobvl == 'V' ? nn2 : 2, 0.0);
        vr.assign(*jobvr == 'V' ? nn2 : 2, 0.0);
        if (real) {
            wr.resize(static_cast<size_t>(dim));
            wi.resize(static_cast<size_t>(dim));
        } else {
            w.resize(static_cast<size_t>(2 * dim));
            rwork.resize(static_cast<size_t>(2 * dim));
        }
        scale.resize(static_cast<size_t>(dim));
        rconde.resize(static_cast<size_t>(dim));
    } catch (...) {
        return kbi_fail(3900);
    }
    auto geevx = real ? kvl_fn<dgeevx_fn>("dgeevx_") : nullptr;
    auto zgeevx = real ? nullptr : kvl_fn<zgeevx_fn>("zgeevx_");
    if (!geevx && !zgeevx) return;
    // A goes into LAPACK's element order in place. It is not converted back, since it is emptied
    // after the run.
    if (kv_flopin(A)) return;
    const int nn = static_cast<int>(dim);
    // DGEEVX does not reference its integer workspace when sense is "N" or "E", the two values
    // used here, so one int will do.
    int ilo = 0, ihi = 0, info = 0, iwork = 0;
    // Used for both the size query and the real run, so the two calls pass the same options. The
    // trailing ones are the lengths of the four character arguments.
    auto run = [&](int lwork) {
        const kvl_call call;
        if (real)
            geevx(balanc, jobvl, jobvr, sense, &nn, kv_real(A), &nn, wr.data(), wi.data(), vl.data(), &nn, vr.data(),
                  &nn, &ilo, &ihi, scale.data(), &abnrm, rconde.data(), &rcondv, work.data(), &lwork, &iwork, &info,
                  1, 1, 1, 1);
        else
            zgeevx(balanc, jobvl, jobvr, sense, &nn, kv_real(A), &nn, w.data(), vl.data(), &nn, vr.data(), &nn, &ilo,
                   &ihi, scale.data(), &abnrm, rconde.data(), &rcondv, work.data(), &lwork, rwork.data(), &info, 1, 1,
                   1, 1);
    };
    // A workspace length of -1 only asks for the best size, returned in work[0]; A is not touched
    // yet.
    run(-1);
    if (kvl_after(info)) return;
    // The size is checked before the cast to int; the negated form also refuses NaN.
    if (info != 0 || !(work[0] >= 1 && work[0] <= 2147483647.0)) return kbi_fail(3930);
    const int lwork = static_cast<int>(work[0]);
    try {
        // lwork counts elements, so a complex run with lwork 40 needs 80 doubles.
        work.assign(static_cast<size_t>(lwork) * (real ? 1 : 2), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    run(lwork);
    if (kvl_after(info)) return;
    if (kv_value_reshape(A, type, 0, 0, 0)) return;
    // The QR iteration did not find all eigenvalues. This is reported by the return value 1 and
    // empty outputs, not by an error.
    if (info > 0) {
        if (empty_outputs(X, L, rc, e, conds)) return;
        return kbi_return_real(n, 1);
    }
    const int64_t lr = e == 2 ? dim : 1, lc = e == 2 ? 1 : dim;
    if (reshape(L, KV_COMPLEX, lr, lc)) return;
    // A complex value keeps its whole real plane before its imaginary plane, unlike LAPACK's
    // interleaved pairs.
    double *lre = kv_real(L), *lim = lre + dim;
    for (int64_t j = 0; j < dim; ++j) {
        lre[j] = real ? wr[static_cast<size_t>(j)] : w[static_cast<size_t>(2 * j)];
        lim[j] = real ? wi[static_cast<size_t>(j)] : w[static_cast<size_t>(2 * j + 1)];
    }
    if (conds) {
        if (reshape(rc, KV_REAL, lr, lc)) return;
        for (int64_t j = 0; j < dim; ++j) kv_real(rc)[j] = rconde[static_cast<size_t>(j)];
    }
    if (e == 0) return kbi_return_real(n, 0);
    if (reshape(X, KV_COMPLEX, dim, dim)) return;
    // When conds made LAPACK compute both blocks, the other one is dropped.
    const std::vector<double> &v = e == 1 ? vr : vl;
    double *xr = kv_real(X), *xi = xr + dim * dim;
    // Element k of eigenvector j (complex), from LAPACK's block.
    auto put = [&](int64_t k, int64_t j, double re, double im) {
        if (e == 1) {
            xr[k * dim + j] = re;
            xi[k * dim + j] = im;
        } else {
            // LAPACK's left vectors satisfy u^H A = lambda u^H. Storing the conjugate of u as row
            // j makes each row of X multiply A directly from the left.
            xr[j * dim + k] = re;
            xi[j * dim + k] = -im;
        }
    };
    if (!real) {
        // LAPACK's block is column-major: for dim = 3, element k = 1 of vector j = 2 is at 2 * (1
        // + 2 * 3) = 14, its imaginary part at 15.
        for (int64_t j = 0; j < dim; ++j)
            for (int64_t k = 0; k < dim; ++k)
                put(k, j, v[static_cast<size_t>(2 * (k + j * dim))], v[static_cast<size_t>(2 * (k + j * dim) + 1)]);
        return kbi_return_real(n, 0);
    }
    // A conjugate pair is marked by LAPACK with a non-zero imaginary part:
    // columns j and j + 1 hold its real and imaginary parts.
    for (int64_t j = 0; j < dim; ++j) {
        // The test on the last column keeps the pair branch from reading column j + 1 beyond the
        // block.
        if (wi[static_cast<size_t>(j)] == 0 || j + 1 == dim) {
            for (int64_t k = 0; k < dim; ++k) put(k, j, v[static_cast<size_t>(k + j * dim)], 0);
            continue;
        }
        for (int64_t k = 0; k < dim; ++k) {
            const double a = v[static_cast<size_t>(k + j * dim)], b = v[static_cast<size_t>(k + (j + 1) * dim)];
            put(k, j, a, b);
            // The second member of the pair is the conjugate of the first and has no columns of
            // its own in the block.
            put(k, j + 1, a, -b);
        }
        // Skips the partner just written. With wi = 0, 2, -2 the loop handles j = 0 alone, then 1
        // and 2 together, and ends.
        ++j;
    }
    kbi_return_real(n, 0);
}

}  // namespace

const KavuBuiltinImpl kbi_family_eigen[] = {
    {"_eigen_la", kbi_eigen_la},
    {nullptr, nullptr},
};
