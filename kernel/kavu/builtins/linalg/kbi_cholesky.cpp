// Cholesky factors: kv_cholesky (DPOTRF / ZPOTRF) and _cholesky().
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_order.h"

void kv_cholesky(KavuValue *A, int32_t *failed)
{
    *failed = 0;
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    const int64_t n = A->rows;
    if (n == 0) return;
    if (n > 2147483647) return kbi_fail(3900);
    if (kv_has_missing(A, true)) {
        *failed = 1;
        return;
    }
    const bool complex = A->eltype == KV_COMPLEX;
    // The row-major block read column-major is A': DPOTRF's upper triangle
    // is A's lower one, and the U'U it leaves there reads as L L'.
    // The library stays loaded once found, so the routines are looked up
    // once (a symbol lookup costs more than factoring a small matrix).
    static kvl_potrf real_potrf = nullptr, complex_potrf = nullptr;
    kvl_potrf &cached = complex ? complex_potrf : real_potrf;
    if (!cached) cached = kvl_fn<kvl_potrf>(complex ? "zpotrf_" : "dpotrf_");
    const kvl_potrf potrf = cached;
    if (!potrf) {
        *failed = 1;
        return;
    }
    if (complex && kv_flopin(A)) return;
    const int nn = static_cast<int>(n);
    int info = 0;
    {
        const kvl_call call;
        potrf(complex ? "L" : "U", &nn, kv_real(A), &nn, &info, 1);
    }
    if (kvl_after(info) || info > 0) {
        *failed = 1;
        return;
    }
    if (complex && kv_flopout(A)) return;
    double *a = kv_real(A);
    const int64_t planes = complex ? 2 : 1;
    for (int64_t p = 0; p < planes; ++p)
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = i + 1; j < n; ++j) a[p * n * n + i * n + j] = 0;
}

namespace {

void kbi_cholesky(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_cholesky()";
    if (n != 1) return kbi_fail(3001);
    KavuValue *A = kv_arg(n, 1);
    int32_t failed = 0;
    kv_cholesky(A, &failed);
    if (failed) {
        // A complex A left in LAPACK order by a failed call has the same
        // size; the marking overwrites every element of both planes.
        const int64_t m = A->rows;
        double *a = kv_real(A);
        const int64_t planes = A->eltype == KV_COMPLEX ? 2 : 1;
        for (int64_t p = 0; p < planes; ++p)
            for (int64_t i = 0; i < m; ++i)
                for (int64_t j = 0; j < m; ++j) a[p * m * m + i * m + j] = j <= i ? MATH_MISSING : 0.0;
    }
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_cholesky[] = {
    {"_cholesky", kbi_cholesky},
    {nullptr, nullptr},
};
