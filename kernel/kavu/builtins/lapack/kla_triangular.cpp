// _invlower_u() and _solvelower_u(): the inverse of a lower-triangular
// matrix in place, and L^-1 B through it; with the triangular kernels of
// kla_kernels.h.
#include <cmath>
#include <complex>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_kernels.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

// A negative t is an absolute threshold, returned as -t. Otherwise the threshold is 1e-13 times
// the mean absolute diagonal element, multiplied by t when t is positive. Diagonal 1, 2, 3 gives
// 2e-13 for t = 0 and 2e-12 for t = 10.
double kv_rank_threshold(int64_t n, const double *u, int64_t ld, double t)
{
    if (t < 0) return -t;
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += std::fabs(u[i * ld + i]);
    const double h = n > 0 ? 1e-13 / static_cast<double>(n) * s : 0;
    return t > 0 ? h * t : h;
}

int64_t kv_backsolve_upper(int64_t n, int64_t c, const double *u, int64_t ldu, const double *b, int64_t ldb,
                           double *x, int64_t ldx, double t)
{
    const double h = kv_rank_threshold(n, u, ldu, t);
    int64_t rank = 0;
    for (int64_t i = n - 1; i >= 0; --i) {
        const double p = u[i * ldu + i];
        // The comparison is strict, so a zero pivot fails even when the threshold is 0. A failed
        // row of X becomes zero, adds nothing to the rows above it and is left out of the returned
        // rank.
        const bool ok = std::fabs(p) > h && !kbi_missing(p);
        rank += ok;
        for (int64_t j = 0; j < c; ++j) {
            if (!ok) {
                x[i * ldx + j] = 0;
                continue;
            }
            double s = b[i * ldb + j];
            for (int64_t l = i + 1; l < n; ++l) s -= u[i * ldu + l] * x[l * ldx + j];
            x[i * ldx + j] = s / p;
        }
    }
    return rank;
}

namespace {

using cplx = std::complex<double>;

// Elements of a real or two-plane complex matrix as std::complex.
struct kla_planes {
    // Both planes share the row stride ld. A null im marks a real matrix: at() then supplies a
    // zero imaginary part and put() drops the one it is given.
    double *re, *im;
    int64_t ld;
    cplx at(int64_t i, int64_t j) const { return {re[i * ld + j], im ? im[i * ld + j] : 0.0}; }
    void put(int64_t i, int64_t j, cplx z) const
    {
        re[i * ld + j] = z.real();
        if (im) im[i * ld + j] = z.imag();
    }
};

// The absolute value of a real pivot, the modulus of a complex one
// (missing when it is not a number).
double kla_modulus(cplx p, bool complex)
{
    if (!complex) return std::fabs(p.real());
    const double q = std::abs(p);
    return q >= 0 ? q : MATH_MISSING;
}

}  // namespace

int64_t kv_invert_lower(int64_t n, double *re, double *im, int64_t ld, double tol, bool unit, double dre, double dim)
{
    const kla_planes a{re, im, ld};
    const cplx d(dre, dim);
    int64_t rank = 0;
    for (int64_t i = 0; i < n; ++i) {
        // With unit set, d stands in for every diagonal element and the stored diagonal is not
        // used as a pivot.
        const cplx p = unit ? d : a.at(i, i);
        if (kla_modulus(p, im != nullptr) > tol) {
            // j must ascend: the sum for column j needs the original elements of row i from column
            // j on, and only columns left of j have been overwritten by then.
            for (int64_t j = 0; j < i; ++j) {
                cplx s = 0;
                for (int64_t l = j; l < i; ++l) s += a.at(i, l) * a.at(l, j);
                a.put(i, j, -s / p);
            }
            // The reciprocal is the conjugate over the squared modulus: 3 + 4i gives (3 - 4i) / 25
            // = 0.12 - 0.16i.
            if (im)
                a.put(i, i, std::conj(p) / (p.real() * p.real() + p.imag() * p.imag()));
            else
                re[i * ld + i] = 1 / p.real();
            ++rank;
        } else {
            for (int64_t j = 0; j < i; ++j) a.put(i, j, 0);
        }
    }
    return rank;
}

// Sums the logs of the absolute values of the first r diagonal elements, so signs are lost.
// Elements of at most 2^-1022, zero included, are skipped: 2, 0, -4 gives log 8.
double kv_sum_log_diag(int64_t r, const double *a, int64_t ld)
{
    double s = 0;
    for (int64_t i = 0; i < r; ++i) {
        const double x = std::fabs(a[i * ld + i]);
        if (x <= 0x1p-1022) continue;
        const double l = std::log(x);
        if (kbi_missing(x) || !std::isfinite(l)) return MATH_MISSING;
        s += l;
    }
    return s;
}

void kv_symmetrize(int64_t n, double *a, int64_t ld)
{
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) a[i * ld + j] = a[j * ld + i] = (a[i * ld + j] + a[j * ld + i]) / 2;
}

// The two blocks must not overlap, because an element could be overwritten before it is read.
void kv_transpose_copy(int64_t r, int64_t c, const double *p, int64_t ldp, double *q, int64_t ldq)
{
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) q[j * ldq + i] = p[i * ldp + j];
}

double kv_trace(int64_t n, const double *a, int64_t ld)
{
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += a[i * ld + i];
    return std::isfinite(s) && !kbi_missing(s) ? s : MATH_MISSING;
}

void kv_copy_rows(int64_t r, int64_t c, const double *src, int64_t lds, double *dst, int64_t ldd)
{
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) dst[i * ldd + j] = src[i * lds + j];
}

namespace {

// A 1 x 1 real argument: 3102, 3103, 3204, 3253 in that order.
int kla_real_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

// The imaginary plane of a complex value, or null for a real one.
double *kla_imag(KavuValue *v)
{
    // The imaginary plane follows the whole real plane: a 2 x 3 value has real parts at 0 to 5 and
    // imaginary parts at 6 to 11.
    return v->eltype == KV_COMPLEX ? kv_real(v) + v->rows * v->cols : nullptr;
}

// The checks and the inversion of _invlower_u(rank, A, tol [, d]); 0 or
// the error code.
int kla_invlower(KavuValue *rank, KavuValue *A, KavuValue *tol, KavuValue *d)
{
    if (d) {
        if (int rc = kbi_need_value(d)) return rc;
        if (int rc = kbi_need_array(d)) return rc;
        if (int rc = kbi_need_scalar(d)) return rc;
        if (d->eltype != A->eltype) return 3250;
    }
    if (int rc = kbi_need_value(A)) return rc;
    if (int rc = kbi_need_array(A)) return rc;
    if (int rc = kla_real_scalar(rank)) return rc;
    if (int rc = kla_real_scalar(tol)) return rc;
    if (A->eltype != KV_REAL && A->eltype != KV_COMPLEX) return 3250;
    // The inverse is formed over an n x n block with n the rows of A.
    if (A->rows != A->cols) return 3205;
    const double *dv = d ? kv_real(d) : nullptr;
    // A missing d counts as no d, and the pivots then come from the diagonal of A.
    const bool unit = dv && !kbi_missing(dv[0]);
    const double dre = unit ? dv[0] : 0, dim = unit && d->eltype == KV_COMPLEX ? dv[1] : 0;
    // A is overwritten by its inverse. The tolerance is compared with the pivots as given, without
    // the scaling of kv_rank_threshold.
    const int64_t r =
        kv_invert_lower(A->rows, kv_real(A), kla_imag(A), A->cols, kv_real(tol)[0], unit, dre, dim);
    kv_real(rank)[0] = static_cast<double>(r);
    return 0;
}

void kla_invlower_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_invlower_u()";
    if (int rc = kla_invlower(kv_arg(n, 1), kv_arg(n, 2), kv_arg(n, 3), n >= 4 ? kv_arg(n, 4) : nullptr))
        return kbi_fail(rc);
    kbi_return_empty(n);
}

void kla_solvelower_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_solvelower_u()";
    KavuValue *L = kv_arg(n, 1), *B = kv_arg(n, 2), *X = kv_arg(n, 3);
    KavuValue *rank = n >= 4 ? kv_arg(n, 4) : nullptr, *tol = n >= 5 ? kv_arg(n, 5) : nullptr,
              *d = n >= 6 ? kv_arg(n, 6) : nullptr;
    if (int rc = kbi_need_value(L)) return kbi_fail(rc);
    if (int rc = kbi_need_array(L)) return kbi_fail(rc);
    if (L->rows != L->cols) return kbi_fail(3205);
    for (KavuValue *v : {B, X}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    }
    if (L->eltype != B->eltype || L->eltype != X->eltype) return kbi_fail(3200);
    if (L->eltype != KV_REAL && L->eltype != KV_COMPLEX) return kbi_fail(3250);
    for (KavuValue *v : {rank, tol, d})
        if (v) {
            if (int rc = kla_real_scalar(v)) return kbi_fail(rc);
        }
    const int64_t dim = L->rows, c = B->cols;
    if (B->rows != dim) return kbi_fail(3200);
    const bool cx = L->eltype == KV_COMPLEX;
    // The inverse is formed in a copy of L; the product goes to a scratch
    // block first, so that X may be L or B.
    std::vector<double> inv, out;
    try {
        inv.assign(kv_real(L), kv_real(L) + dim * dim * (cx ? 2 : 1));
        out.assign(static_cast<size_t>(dim * c * (cx ? 2 : 1)), 0.0);
    } catch (...) {
        return kbi_fail(3900);
    }
    // d has passed the real scalar check above, so it can only serve a real L, and the imaginary
    // part handed on below is 0.
    if (d && cx) return kbi_fail(3250);
    const bool unit = d && !kbi_missing(kv_real(d)[0]);
    // Without a tolerance the limit is 0, which rejects zero pivots but keeps tiny ones.
    const int64_t r = kv_invert_lower(dim, inv.data(), cx ? inv.data() + dim * dim : nullptr, dim,
                                      tol ? kv_real(tol)[0] : 0, unit, unit ? kv_real(d)[0] : 0, 0);
    const double *bre = kv_real(B), *bim = cx ? bre + dim * c : nullptr;
    const double *lre = inv.data(), *lim = cx ? lre + dim * dim : nullptr;
    double *ore = out.data(), *oim = cx ? ore + dim * c : nullptr;
    for (int64_t i = 0; i < dim; ++i)
        for (int64_t j = 0; j < c; ++j) {
            cplx s = 0;
            // The sum stops at l = i because the copy still holds the elements of L above its
            // diagonal, which are not part of the inverse.
            for (int64_t l = 0; l <= i; ++l)
                s += cplx(lre[i * dim + l], lim ? lim[i * dim + l] : 0) * cplx(bre[l * c + j], bim ? bim[l * c + j] : 0);
            ore[i * c + j] = s.real();
            if (oim) oim[i * c + j] = s.imag();
        }
    // The reshape has to wait until the product is complete, since bre and bim point into B, which
    // may be X itself.
    if (kv_value_reshape(X, L->eltype, 0, static_cast<uint64_t>(dim), static_cast<uint64_t>(c))) return;
    for (size_t k = 0; k < out.size(); ++k) kv_real(X)[k] = out[k];
    if (rank) kv_real(rank)[0] = static_cast<double>(r);
    kbi_return_empty(n);
}

}  // namespace

// The argument ranges must agree with the functions, which fetch arguments 1 to 3 untested and the
// later ones only after checking n.
const KavuBuiltinImpl kbi_family_lapack_triangular[] = {
    {"_invlower_u", kla_invlower_u, 3, 4},
    {"_solvelower_u", kla_solvelower_u, 3, 6},
    {nullptr, nullptr},
};
