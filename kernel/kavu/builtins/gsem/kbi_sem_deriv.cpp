// Second-derivative built-ins of the linear (normal-theory) SEM estimator:
// the Hessian of the normal log likelihood in the covariance elements
// (__sem_d2L_dS2()) or in the means and the covariance elements together
// (__sem_d2L_dth2()), the symmetric product P A with missing-value
// propagation (__sem_AtBA()) and a packed inner product added to one
// element of a matrix (__sem_dLdt_vechD()). They run on the kernel's
// thread; the Hessian blocks come from the dense kernels.
#include <cmath>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_sem.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A scale or count scalar: 1 x 1 first, then not a view, real, not missing.
int sem_scalar(const KavuValue *v, double *x)
{
    if (v->rows != 1 || v->cols != 1) return 3204;
    if (kv_is_function(v)) return 3102;
    if (v->view) return 3103;
    if (v->eltype != KV_REAL) return 3253;
    *x = gsem_scalar(v);
    return gsem_is_missing(*x) ? 3351 : 0;
}

// k truncated toward zero within 1..n.
int sem_count(double x, int64_t n, int64_t *k)
{
    const int64_t t = gsem_trunc64(x);
    if (t < 1 || t > n) return 3300;
    *k = t;
    return 0;
}

// A real array, not a view, of r x c (3200 otherwise).
int sem_sized(const KavuValue *v, int64_t r, int64_t c)
{
    if (int rc = gsem_need_real(v)) return rc;
    return v->rows == r && v->cols == c ? 0 : 3200;
}

void kbi_sem_d2L_dS2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__sem_d2L_dS2()";
    KavuValue *Nv = kv_arg(n, 1), *kv = kv_arg(n, 2), *S = kv_arg(n, 3), *W = n > 3 ? kv_arg(n, 4) : nullptr;
    double N = 0, kx = 0;
    if (int rc = sem_scalar(Nv, &N)) return kbi_fail(rc);
    if (int rc = sem_scalar(kv, &kx)) return kbi_fail(rc);
    if (int rc = gsem_need_real(S)) return kbi_fail(rc);
    const int64_t p = S->rows;
    if (S->cols != p) return kbi_fail(3200);
    int64_t k = 0;
    if (int rc = sem_count(kx, p, &k)) return kbi_fail(rc);
    if (W)
        if (int rc = sem_sized(W, p, p)) return kbi_fail(rc);
    const int64_t f = p * (p + 1) / 2;
    KavuValue *H = kv_new_matrix(KV_REAL, static_cast<uint64_t>(f), static_cast<uint64_t>(f));
    if (!H) return;
    kv_vm.error_word = 0;
    sem_d2L_dS2_block(H, kv_real(S), W ? kv_real(W) : nullptr, N, k, p, 0);
    kv_builtin_return(n, H);
}

void kbi_sem_d2L_dth2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__sem_d2L_dth2()";
    KavuValue *Nv = kv_arg(n, 1), *kv = kv_arg(n, 2), *a = kv_arg(n, 3), *S = kv_arg(n, 4);
    KavuValue *W = n > 4 ? kv_arg(n, 5) : nullptr;
    double N = 0, kx = 0;
    if (int rc = sem_scalar(Nv, &N)) return kbi_fail(rc);
    if (int rc = sem_scalar(kv, &kx)) return kbi_fail(rc);
    if (int rc = gsem_need_real(a)) return kbi_fail(rc);
    if (a->rows != 1) return kbi_fail(3200);
    const int64_t p = a->cols;
    int64_t k = 0;
    if (int rc = sem_count(kx, p, &k)) return kbi_fail(rc);
    if (int rc = sem_sized(S, p, p)) return kbi_fail(rc);
    if (W)
        if (int rc = sem_sized(W, p, p)) return kbi_fail(rc);
    const int64_t g = p + p * (p + 1) / 2;
    KavuValue *H = kv_new_matrix(KV_REAL, static_cast<uint64_t>(g), static_cast<uint64_t>(g));
    if (!H) return;
    double *h = kv_real(H);
    const double *s = kv_real(S);
    for (int64_t i = 0; i < p; ++i)
        for (int64_t j = i; j < p; ++j) h[i * g + j] = h[j * g + i] = -(N * s[i * p + j]);
    kv_vm.error_word = 0;
    sem_d2L_dth2_block(H, kv_real(a), s, N, k, p, p);
    if (kv_vm.error_word == 0) sem_d2L_dS2_block(H, s, W ? kv_real(W) : nullptr, N, k, p, p);
    kv_builtin_return(n, H);
}

bool sem_poll(int32_t which)
{
    if (!interp_poll_break(winpoll.pollrate[which])) return false;
    kv_vm.error_word = 1;
    return true;
}

bool sem_nonfinite(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return (b & 0x7ff0000000000000ull) == 0x7ff0000000000000ull;
}

// C = P A for P a x n and A n x a, with "." where row i of P or column j
// of A holds a missing value or the sum is not finite; symmetric by
// construction from its lower triangle.
void sem_atba_fill(const double *P, const double *A, int64_t a, int64_t n, double *C)
{
    for (int64_t i = 0; i < a; ++i) {
        if (sem_poll(1)) return;
        const double *Pi = P + i * n;
        bool miss = false;
        for (int64_t r = 0; r < n; ++r)
            if (gsem_is_missing(Pi[r])) miss = true;
        double *Ci = C + i * a;
        for (int64_t c = 0; c <= i; ++c) Ci[c] = miss ? gsem_missing : 0;
        if (miss) continue;
        for (int64_t r = 0; r < n; ++r) {
            if (sem_poll(0)) return;
            const double x = Pi[r];
            if (x == 0) continue;
            const double *Ar = A + r * a;
            for (int64_t c = 0; c <= i; ++c) Ci[c] += x * Ar[c];
        }
    }
    if (sem_poll(0)) return;
    for (int64_t c = 0; c < a; ++c) {
        bool miss = false;
        for (int64_t r = 0; r < n && !miss; ++r) miss = gsem_is_missing(A[r * a + c]);
        if (miss)
            for (int64_t i = 0; i < a; ++i) C[i * a + c] = gsem_missing;
    }
    if (sem_poll(0)) return;
    for (int64_t i = 0; i < a; ++i)
        for (int64_t j = 0; j <= i; ++j)
            if (sem_nonfinite(C[i * a + j])) C[i * a + j] = gsem_missing;
    for (int64_t i = 0; i < a; ++i)
        for (int64_t j = 0; j < i; ++j) C[j * a + i] = C[i * a + j];
}

void kbi_sem_AtBA(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__sem_AtBA()";
    KavuValue *P = kv_arg(n, 1), *A = kv_arg(n, 2);
    if (int rc = gsem_need_real(P)) return kbi_fail(rc);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    if (P->cols != A->rows || P->rows != A->cols) return kbi_fail(3200);
    const int64_t a = P->rows;
    KavuValue *C = kv_new_matrix(KV_REAL, static_cast<uint64_t>(a), static_cast<uint64_t>(a));
    if (!C) return;
    kv_vm.error_word = 0;
    sem_atba_fill(kv_real(P), kv_real(A), a, P->cols, kv_real(C));
    kv_builtin_return(n, C);
}

void kbi_sem_dLdt_vechD(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__sem_dLdt_vechD()";
    KavuValue *D = kv_arg(n, 1), *iv = kv_arg(n, 2), *jv = kv_arg(n, 3), *v = kv_arg(n, 4), *Q = kv_arg(n, 5);
    if (int rc = gsem_need_real(D)) return kbi_fail(rc);
    const int64_t nd = D->rows;
    if (D->cols != nd) return kbi_fail(3200);
    double ix = 0, jx = 0;
    int64_t i = 0, j = 0;
    if (int rc = sem_scalar(iv, &ix)) return kbi_fail(rc);
    if (int rc = sem_count(ix, nd, &i)) return kbi_fail(rc);
    if (int rc = sem_scalar(jv, &jx)) return kbi_fail(rc);
    if (int rc = sem_count(jx, nd, &j)) return kbi_fail(rc);
    if (int rc = gsem_need_real(Q)) return kbi_fail(rc);
    const int64_t f = Q->rows;
    if (Q->cols != f) return kbi_fail(3200);
    if (int rc = gsem_need_real(v)) return kbi_fail(rc);
    if (v->rows != 1 || v->cols != f * (f + 1) / 2) return kbi_fail(3200);
    const double *q = kv_real(Q), *vv = kv_real(v);
    double *d = kv_real(D);
    double s = d[(i - 1) * nd + (j - 1)];
    int64_t pos = 0;
    for (int64_t c = 0; c < f; ++c)
        for (int64_t r = c; r < f; ++r, ++pos)
            if (q[r * f + c] != 0) s += q[r * f + c] * vv[pos];
    d[(i - 1) * nd + (j - 1)] = s;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_sem_deriv[] = {
    {"__sem_d2L_dS2", kbi_sem_d2L_dS2, 3, 4},
    {"__sem_d2L_dth2", kbi_sem_d2L_dth2, 4, 5},
    {"__sem_AtBA", kbi_sem_AtBA, 2, 2},
    {"__sem_dLdt_vechD", kbi_sem_dLdt_vechD, 5, 5},
    {nullptr, nullptr},
};
