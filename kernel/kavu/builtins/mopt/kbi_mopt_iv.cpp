// The derivative loops of the instrumental-variables probit and tobit
// estimators: __ivfprobit_DlnrDV_loop(), __ivfprobit_DxbDV_loop() and
// __ivtobit_dl2dV22_loop(). Each fills, for every observation, the row of
// derivative terms with respect to the distinct elements of a symmetric
// c x c matrix, pairs (i, j), i <= j, numbered with i outer and j inner,
// into an output the caller has sized. An element that is not a finite
// number (a zero divisor) is stored as ".". Rows are split over threads by
// MIN_MOPT.
#include <algorithm>
#include <cmath>

#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// 3102, 3103, 3253: every argument is a real array.
int real_array(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

// Runs row(t) over the N rows, then the Break test and the void result.
template <class F>
void iv_rows(int32_t n, int64_t N, F &&row)
{
    const mopt_plan plan = mopt_partition(N, par_thresholds.MIN_MOPT);
    mopt_run(plan, [&](int64_t r0, int64_t r1, int32_t piece) {
        for (int64_t t = r0; t < r1; ++t) {
            if (mopt_poll(piece)) return;
            row(t);
        }
    });
    if (interp.break_flag) return kbi_fail(1);
    kbi_return_empty(n);
}

void kbi_ivfprobit_dlnrdv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__ivfprobit_DlnrDV_loop()";
    KavuValue *Q = kv_arg(n, 1), *R = kv_arg(n, 2), *P = kv_arg(n, 3);
    if (int rc = real_array(Q)) return kbi_fail(rc);
    const int64_t N = Q->rows, d = Q->cols;
    if (int rc = real_array(R)) return kbi_fail(rc);
    const int64_t c = R->cols;
    // R is read at rows 0 .. N-1: fewer rows do not conform.
    if (c * (c + 1) / 2 != d || R->rows < N) return kbi_fail(3200);
    if (int rc = real_array(P)) return kbi_fail(rc);
    if (P->rows != 1 || P->cols != d) return kbi_fail(3200);
    double *q = kv_real(Q);
    const double *r = kv_real(R), *p = kv_real(P);
    iv_rows(n, N, [&](int64_t t) {
        const double *rt = r + t * c;
        double *qt = q + t * d;
        int64_t k = 0;
        for (int64_t i = 0; i < c; ++i)
            for (int64_t j = i; j < c; ++j, ++k) {
                const double h = i == j ? 0.5 : 1.0;
                qt[k] = mopt_clean(rt[j] * rt[i] * h - p[k]);
            }
    });
}

void kbi_ivfprobit_dxbdv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__ivfprobit_DxbDV_loop()";
    KavuValue *Q = kv_arg(n, 1), *A = kv_arg(n, 2), *E = kv_arg(n, 3), *S = kv_arg(n, 4), *Z = kv_arg(n, 5),
              *P = kv_arg(n, 6);
    if (int rc = real_array(Q)) return kbi_fail(rc);
    const int64_t N = Q->rows, d = Q->cols;
    if (int rc = real_array(A)) return kbi_fail(rc);
    const int64_t c = A->cols;
    if (A->rows != 1 || c * (c + 1) / 2 != d) return kbi_fail(3200);
    if (int rc = real_array(E)) return kbi_fail(rc);
    if (E->rows != N || E->cols != c) return kbi_fail(3200);
    if (int rc = real_array(S)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(S)) return kbi_fail(rc);
    if (int rc = real_array(Z)) return kbi_fail(rc);
    if (Z->rows != N || Z->cols != 1) return kbi_fail(3200);
    if (int rc = real_array(P)) return kbi_fail(rc);
    if (P->rows != 1 || P->cols != d) return kbi_fail(3200);
    double *q = kv_real(Q);
    const double *a = kv_real(A), *e = kv_real(E), *z = kv_real(Z), *p = kv_real(P);
    const double s = kv_real(S)[0];
    iv_rows(n, N, [&](int64_t t) {
        const double *et = e + t * c;
        double *qt = q + t * d;
        int64_t k = 0;
        for (int64_t i = 0; i < c; ++i)
            for (int64_t j = i; j < c; ++j, ++k) {
                const double num = i == j ? et[j] * a[i] : et[j] * a[i] + et[i] * a[j];
                qt[k] = mopt_clean(-(num / s - p[k] * z[t]));
            }
    });
}

void kbi_ivtobit_dl2dv22(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__ivtobit_dl2dV22_loop()";
    KavuValue *E = kv_arg(n, 1), *A = kv_arg(n, 2), *B = kv_arg(n, 3), *Q = kv_arg(n, 4);
    if (int rc = real_array(E)) return kbi_fail(rc);
    const int64_t N = E->rows, c = E->cols, d = c * (c + 1) / 2;
    if (int rc = real_array(A)) return kbi_fail(rc);
    if (A->rows != d || A->cols != 1) return kbi_fail(3200);
    if (int rc = real_array(B)) return kbi_fail(rc);
    if (B->rows != d || B->cols != 1) return kbi_fail(3200);
    if (int rc = real_array(Q)) return kbi_fail(rc);
    if (Q->rows != N || Q->cols != d) return kbi_fail(3200);
    double *q = kv_real(Q);
    const double *e = kv_real(E), *av = kv_real(A);
    iv_rows(n, N, [&](int64_t t) {
        const double *et = e + t * c;
        double *qt = q + t * d;
        int64_t k = 0;
        for (int64_t i = 0; i < c; ++i)
            for (int64_t j = i; j < c; ++j, ++k) {
                const double h = i == j ? 0.5 : 1.0;
                qt[k] = mopt_clean(et[j] * et[i] * h + av[k]);
            }
    });
}

}  // namespace

const KavuBuiltinImpl kbi_family_mopt_iv[] = {
    {"__ivfprobit_DlnrDV_loop", kbi_ivfprobit_dlnrdv, 3, 3},
    {"__ivfprobit_DxbDV_loop", kbi_ivfprobit_dxbdv, 6, 6},
    {"__ivtobit_dl2dV22_loop", kbi_ivtobit_dl2dv22, 4, 4},
    {nullptr, nullptr},
};
