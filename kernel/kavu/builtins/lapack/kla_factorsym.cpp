// _factorsym(): the Cholesky factor of a symmetric matrix in place that
// turns every pivot not clearly positive into a zero column and returns
// the rank; over kv_chol_rank.
#include <cmath>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_kernels.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

int64_t kv_chol_rank(int64_t n, double *a, int64_t ld, double tol)
{
    static const double sixteen_eps = 16 * 0x1p-52;
    double thr = tol;
    if (tol < 0) {
        double s = 0;
        for (int64_t i = 0; i < n; ++i) s += std::fabs(a[i * ld + i]);
        thr = sixteen_eps * s;
    }
    int64_t rank = n;
    for (int64_t i = 0; i < n; ++i) {
        double l = a[i * ld + i];
        for (int64_t k = 0; k < i; ++k) l -= a[i * ld + k] * a[i * ld + k];
        // A missing pivot compares above every number: it is accepted and
        // its missing value spreads.
        if (l > thr) {
            const double p = std::sqrt(l);
            a[i * ld + i] = p;
            for (int64_t r = i + 1; r < n; ++r) {
                double s = a[r * ld + i];
                for (int64_t k = 0; k < i; ++k) s -= a[r * ld + k] * a[i * ld + k];
                a[r * ld + i] = s / p;
            }
        } else {
            --rank;
            for (int64_t r = i; r < n; ++r) a[r * ld + i] = 0;
        }
        for (int64_t j = i + 1; j < n; ++j) a[i * ld + j] = 0;
    }
    return rank;
}

namespace {

void kla_factorsym(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_factorsym()";
    KavuValue *A = kv_arg(n, 1), *tol = n >= 2 ? kv_arg(n, 2) : nullptr;
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_real(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    if (tol) {
        if (int rc = kbi_need_value(tol)) return kbi_fail(rc);
        if (int rc = kbi_need_array(tol)) return kbi_fail(rc);
        if (int rc = kbi_need_real(tol)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(tol)) return kbi_fail(rc);
    }
    const double t = tol ? kv_real(tol)[0] : -1;
    const int64_t r = kv_chol_rank(A->rows, kv_real(A), A->cols, t);
    kbi_return_real(n, static_cast<double>(r));
}

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_factorsym[] = {
    {"_factorsym", kla_factorsym, 1, 2},
    {nullptr, nullptr},
};
