// Per-observation moves of first and second derivatives between a
// likelihood F and its logarithm: outer products of rows
// (__gsem_outer()), exponentials of log sums (__gsem_exp_colsum()),
// scaled first derivatives (__gsem_dF_product()) and the second
// derivatives of F from those of ln F (__gsem_d2F_expr()) and back
// (__gsem_d2L_expr()). Missing values and overflow never fail: they raise
// the caller's indicator scalar, and a closing scan turns every infinity
// and NaN into the missing value.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// ------------------------------------------------------- non-finite scan

struct nf_job {
    double *x;
    uint8_t *hit;  // per thread: replaced a value or met a Break
};

bool nf_nonfinite(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return (b & 0x7ff0000000000000ull) == 0x7ff0000000000000ull;
}

int nf_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const nf_job &J = *static_cast<const nf_job *>(pv);
    for (int64_t i = first; i < end; ++i) {
        if ((i & 1023) == 0 && gsem_row_break(thread)) {
            J.hit[thread] = 1;
            return 0;
        }
        if (nf_nonfinite(J.x[i])) {
            J.x[i] = gsem_missing;
            J.hit[thread] = 1;
        }
    }
    return 0;
}

// Replaces every infinity and NaN of x[0..n) by "."; *found tells whether
// any was replaced (or a Break ended the scan, which stays pending).
int gsem_nonfinite_scan(double *x, int64_t n, bool *found)
{
    *found = false;
    std::vector<uint8_t> hit;
    try {
        hit.assign(static_cast<size_t>(gsem_thread_slots()), 0);
    } catch (const std::bad_alloc &) {
        return 3900;
    }
    nf_job job{x, hit.data()};
    gsem_parallel_rows(n, nf_slice, &job);
    for (uint8_t h : hit)
        if (h) *found = true;
    return 0;
}

// ---------------------------------------------------------------- outer

void kbi_gsem_outer(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_outer()";
    KavuValue *X = kv_arg(n, 1), *Y = n > 1 ? kv_arg(n, 2) : nullptr;
    auto fail = [](int rc) {
        kv_vm.error_word = rc;
        kv_vm.running_builtin = nullptr;
    };
    if (int rc = gsem_need_real(X)) return fail(rc);
    const int64_t N = X->rows, p = X->cols;
    if (Y) {
        if (int rc = gsem_need_real(Y)) return fail(rc);
        if (Y->rows != N) return fail(3200);
    }
    const int64_t q = Y ? Y->cols : 0, w = Y ? p * q : p * (p + 1) / 2;
    KavuValue *res = kv_new_matrix(KV_REAL, static_cast<uint64_t>(N), static_cast<uint64_t>(w));
    if (!res) return fail(kv_vm.error_word ? kv_vm.error_word : 3900);
    const double *x = kv_real(X), *y = Y ? kv_real(Y) : nullptr;
    double *r = kv_real(res);
    for (int64_t i = 0; i < N; ++i) {
        if (kbi_break_pending()) {
            kv_free_value(res);
            kv_vm.running_builtin = nullptr;
            return;
        }
        const double *xi = x + i * p;
        double *ri = r + i * w;
        int64_t pos = 0;
        for (int64_t j = 0; j < p; ++j) {
            const bool miss = gsem_is_missing(xi[j]);
            if (Y) {
                const double *yi = y + i * q;
                for (int64_t l = 0; l < q; ++l, ++pos) ri[pos] = miss ? gsem_missing : xi[j] * yi[l];
            } else {
                for (int64_t k = j; k < p; ++k, ++pos) ri[pos] = miss ? gsem_missing : xi[j] * xi[k];
            }
        }
    }
    kv_builtin_return(n, res);
}

// ----------------------------------------------- the row loops with a flag

// The row loops: each thread's flag (cleared before the loop) tells
// whether its slice met a missing value, which stops that slice.
struct dt_job {
    int op;  // 0 exp_colsum, 1 dF_product, 2 d2F_expr, 3 d2L_expr
    double *a;
    const double *b;
    const double *P, *v;
    double *R;
    int64_t m, d;
    double *H;
    const double *f, *G;
    uint8_t *flag;
};

int dt_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const dt_job &J = *static_cast<const dt_job *>(pv);
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 1;
        if (J.op == 0) {
            const double e = gsem_exp(J.a[i] + J.b[i]);
            J.a[i] = e;
            if (gsem_is_missing(e)) {
                J.flag[thread] = 1;
                return 0;
            }
            continue;
        }
        if (J.op == 1) {
            const double vi = J.v[i];
            double *Ri = J.R + i * J.m;
            if (gsem_is_missing(vi)) {
                if (J.m > 0) Ri[0] = gsem_missing;
                J.flag[thread] = 1;
                return 0;
            }
            const double *Pi = J.P + i * J.m;
            for (int64_t j = 0; j < J.m; ++j) {
                if (gsem_is_missing(Pi[j])) {
                    J.flag[thread] = 1;
                    return 0;
                }
                Ri[j] = Pi[j] * vi;
            }
            continue;
        }
        const int64_t d = J.d, hw = d * (d + 1) / 2;
        double *Hi = J.H + i * hw;
        const double fi = J.f[i], *Gi = J.G + i * d;
        if (gsem_is_missing(fi)) {
            if (hw > 0) Hi[0] = gsem_missing;
            J.flag[thread] = 1;
            return 0;
        }
        for (int64_t k = 0; k < hw; ++k)
            if (gsem_is_missing(Hi[k])) {
                J.flag[thread] = 1;
                return 0;
            }
        int64_t pos = 0;
        for (int64_t j = 0; j < d; ++j) {
            const double gj = Gi[j];
            if (gsem_is_missing(gj)) {
                Hi[pos] = gsem_missing;
                J.flag[thread] = 1;
                return 0;
            }
            for (int64_t k = j; k < d; ++k, ++pos)
                Hi[pos] = J.op == 2 ? (gj * Gi[k] + Hi[pos]) * fi : Hi[pos] / fi - gj * Gi[k];
        }
    }
    return 0;
}

// Runs the row loop and the closing scan over x[0..nx); raises the
// indicator. Returns false when the call must end with the error word set.
bool dt_run(dt_job *job, int64_t rows, double *x, int64_t nx, bool scan, KavuValue *ind)
{
    std::vector<uint8_t> flag;
    try {
        flag.assign(static_cast<size_t>(gsem_thread_slots()), 0);
    } catch (const std::bad_alloc &) {
        kv_vm.error_word = 3900;
        return false;
    }
    job->flag = flag.data();
    kv_vm.error_word = 0;
    gsem_parallel_rows(rows, dt_slice, job);
    if (gsem_break_after()) return false;
    bool raised = false;
    for (uint8_t f : flag)
        if (f) raised = true;
    if (scan) {
        bool found = false;
        if (int rc = gsem_nonfinite_scan(x, nx, &found)) {
            kv_vm.error_word = rc;
            return false;
        }
        raised = raised || found;
    }
    if (raised) kv_real(ind)[0] = 1;
    return true;
}

// A real column of n rows, not a view.
int dt_col(const KavuValue *v, int64_t n)
{
    if (int rc = gsem_need_real_col(v)) return rc;
    return v->rows == n ? 0 : 3200;
}

void kbi_gsem_exp_colsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_exp_colsum()";
    KavuValue *a = kv_arg(n, 1), *b = kv_arg(n, 2), *ind = kv_arg(n, 3);
    if (int rc = gsem_need_real_col(a)) return kbi_fail(rc);
    if (int rc = dt_col(b, a->rows)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(ind)) return kbi_fail(rc);
    dt_job job{};
    job.op = 0, job.a = kv_real(a), job.b = kv_real(b);
    if (!dt_run(&job, a->rows, kv_real(a), a->rows, true, ind)) return;
    kbi_return_empty(n);
}

void kbi_gsem_dF_product(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_dF_product()";
    KavuValue *P = kv_arg(n, 1), *v = kv_arg(n, 2), *ind = kv_arg(n, 3);
    if (int rc = gsem_need_real(P)) return kbi_fail(rc);
    if (int rc = dt_col(v, P->rows)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(ind)) return kbi_fail(rc);
    const int64_t N = P->rows, m = P->cols;
    KavuValue *res = kv_new_matrix(KV_REAL, static_cast<uint64_t>(N), static_cast<uint64_t>(m));
    if (!res) return;
    // Entries the loop does not reach after a missing value hold ".".
    double *r = kv_real(res);
    for (int64_t i = 0; i < N * m; ++i) r[i] = gsem_missing;
    dt_job job{};
    job.op = 1, job.P = kv_real(P), job.v = kv_real(v), job.R = r, job.m = m;
    if (!dt_run(&job, N, r, N * m, m > 0, ind)) {
        kv_free_value(res);
        return;
    }
    kv_builtin_return(n, res);
}

void dt_second(int32_t n, int op)
{
    KavuValue *H = kv_arg(n, 1), *f = kv_arg(n, 2), *G = kv_arg(n, 3), *ind = kv_arg(n, 4);
    if (int rc = gsem_need_real(H)) return kbi_fail(rc);
    const int64_t N = H->rows;
    if (int rc = dt_col(f, N)) return kbi_fail(rc);
    if (int rc = gsem_need_real(G)) return kbi_fail(rc);
    const int64_t d = G->cols;
    if (G->rows != N || d * (d + 1) / 2 != H->cols) return kbi_fail(3200);
    if (int rc = gsem_need_real_scalar(ind)) return kbi_fail(rc);
    dt_job job{};
    job.op = op, job.H = kv_real(H), job.f = kv_real(f), job.G = kv_real(G), job.d = d;
    if (!dt_run(&job, N, kv_real(H), N * H->cols, true, ind)) return;
    kbi_return_empty(n);
}

void kbi_gsem_d2F_expr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_d2F_expr()";
    dt_second(n, 2);
}

void kbi_gsem_d2L_expr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_d2L_expr()";
    dt_second(n, 3);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_dtrans[] = {
    {"__gsem_outer", kbi_gsem_outer, 1, 2},
    {"__gsem_exp_colsum", kbi_gsem_exp_colsum, 3, 3},
    {"__gsem_dF_product", kbi_gsem_dF_product, 3, 3},
    {"__gsem_d2F_expr", kbi_gsem_d2F_expr, 4, 4},
    {"__gsem_d2L_expr", kbi_gsem_d2L_expr, 4, 4},
    {nullptr, nullptr},
};
