// Products with an elementary unit matrix E(i,j) (a single 1 in row i,
// column j) without forming it: _crmult() gives X E(i,j) Y (column i of X
// times row j of Y), _crmultI() X E(i,j) and _crImult() E(i,j) X for an
// n x m E, each on request symmetrised (E(i,j) + E(j,i)). One element rule
// replaces plain arithmetic so that a zero factor never gives a missing
// result: a zero source is skipped, a missing one marks its target
// missing. The row loops of the first two run on threads in pieces of
// rows, each result row written by one thread, so the result does not
// depend on the processors setting.
#if KORVA_PARALLEL
#include <omp.h>
#endif

#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A real matrix operand: 3102, 3103, 3253.
int kla_matrix_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

// A real scalar operand: 3204, 3103, 3253 (a function is not 1 x 1 data).
int kla_scalar_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

// The optional symmetrise flag: on when not missing and not zero (NaN off).
int kla_flag_arg(int32_t n, int32_t k, bool *on)
{
    *on = false;
    if (n < k) return 0;
    const KavuValue *s = kv_arg(n, k);
    if (int rc = kla_scalar_arg(s)) return rc;
    const double x = static_cast<const double *>(s->data)[0];
    *on = !std::isnan(x) && !kbi_missing(x) && x != 0;
    return 0;
}

// Between rows: thread 0 pumps the window layer, every thread stops once
// Break is pending.
bool kla_rows_stop()
{
#if KORVA_PARALLEL
    const bool first = omp_get_thread_num() == 0;
#else
    const bool first = true;
#endif
    if (first) win_poll(winpoll.pollrate[0]);
    return interp.break_flag != 0;
}

// The element rule without a factor: t := a + t unless a is 0; "." when a
// is missing.
inline void kla_add(double *t, double a)
{
    if (kbi_missing(a))
        *t = MATH_MISSING;
    else if (a != 0)
        *t = a + *t;
}

// Rows [lo, hi) of X E(c, k0) Y into R (cols(Y) = ny columns).
void crmult_rows(int64_t lo, int64_t hi, const double *x, int64_t ldx, int64_t c, const double *y, int64_t ny,
                 int64_t k0, double *r)
{
    const double *yrow = y + k0 * ny;
    for (int64_t i = lo; i < hi; ++i) {
        if (kla_rows_stop()) return;
        const double a = x[i * ldx + c];
        double *t = r + i * ny;
        if (kbi_missing(a)) {
            for (int64_t k = 0; k < ny; ++k) t[k] = MATH_MISSING;
            continue;
        }
        if (a == 0) continue;
        for (int64_t k = 0; k < ny; ++k) {
            const double b = yrow[k];
            if (b == 0) continue;
            t[k] = kbi_missing(b) ? MATH_MISSING : b * a + t[k];
        }
    }
}

// Rows [lo, hi) of column c of X into column tc of R (m columns).
void crmultI_rows(int64_t lo, int64_t hi, const double *x, int64_t ldx, int64_t c, double *r, int64_t m, int64_t tc)
{
    for (int64_t i = lo; i < hi; ++i) {
        if (kla_rows_stop()) return;
        kla_add(r + i * m + tc, x[i * ldx + c]);
    }
}

// The integer of an index or size argument (already known not missing).
int64_t kla_index(const KavuValue *v) { return static_cast<int64_t>(std::trunc(kv_real(const_cast<KavuValue *>(v))[0])); }

// The result's end: Break discards it; otherwise it replaces the arguments.
void kla_unit_return(int32_t n, KavuValue *r)
{
    if (interp.break_flag) {
        kv_free_value(r);
        kv_vm.error_word = interp.break_flag;
        return;
    }
    kv_builtin_return(n, r);
}

KavuValue *kla_zero_result(int64_t rows, int64_t cols)
{
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!r) return nullptr;
    for (int64_t k = 0; k < rows * cols; ++k) kv_real(r)[k] = 0;
    return r;
}

void kla_crmult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_crmult()";
    KavuValue *X = kv_arg(n, 1), *I = kv_arg(n, 2), *J = kv_arg(n, 3), *Y = kv_arg(n, 4);
    if (int rc = kla_matrix_arg(X)) return kbi_fail(rc);
    if (int rc = kla_scalar_arg(I)) return kbi_fail(rc);
    if (int rc = kla_scalar_arg(J)) return kbi_fail(rc);
    if (int rc = kla_matrix_arg(Y)) return kbi_fail(rc);
    if (kbi_missing(kv_real(I)[0]) || kbi_missing(kv_real(J)[0])) return kbi_fail(3301);
    const int64_t i = kla_index(I), j = kla_index(J);
    if (i < 1 || i > X->cols || j < 1 || j > Y->rows) return kbi_fail(3200);
    bool sym = false;
    if (int rc = kla_flag_arg(n, 5, &sym)) return kbi_fail(rc);
    if (sym && X->cols != Y->rows) return kbi_fail(3200);
    KavuValue *R = kla_zero_result(X->rows, Y->cols);
    if (!R) return;
    if (X->rows > 0 && Y->cols > 0) {
        const double *x = kv_real(X), *y = kv_real(Y);
        double *r = kv_real(R);
        const mopt_plan plan = mopt_partition(X->rows, par_thresholds.MIN_MOPT);
        mopt_run(plan, [&](int64_t lo, int64_t hi, int32_t) { crmult_rows(lo, hi, x, X->cols, i - 1, y, Y->cols, j - 1, r); });
        if (sym)
            mopt_run(plan,
                     [&](int64_t lo, int64_t hi, int32_t) { crmult_rows(lo, hi, x, X->cols, j - 1, y, Y->cols, i - 1, r); });
    }
    kla_unit_return(n, R);
}

// The checks shared by _crmultI() and _crImult(): X, then i, j, n, m.
int kla_unit_args(int32_t n, int64_t idx[4])
{
    if (int rc = kla_matrix_arg(kv_arg(n, 1))) return rc;
    for (int k = 0; k < 4; ++k)
        if (int rc = kla_scalar_arg(kv_arg(n, 2 + k))) return rc;
    for (int k = 0; k < 4; ++k)
        if (kbi_missing(kv_real(kv_arg(n, 2 + k))[0])) return 3301;
    for (int k = 0; k < 4; ++k) idx[k] = kla_index(kv_arg(n, 2 + k));
    return 0;
}

void kla_crmultI(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_crmultI()";
    int64_t a[4];
    if (int rc = kla_unit_args(n, a)) return kbi_fail(rc);
    KavuValue *X = kv_arg(n, 1);
    const int64_t i = a[0], j = a[1], nn = a[2], m = a[3];
    if (i < 1 || i > X->cols || j < 1 || j > m) return kbi_fail(3200);
    bool sym = false;
    if (int rc = kla_flag_arg(n, 6, &sym)) return kbi_fail(rc);
    // The second pass reads column j of X and writes column i of the
    // result: both exist when E is square and as wide as X.
    if (sym && (nn != m || nn != X->cols)) return kbi_fail(3200);
    KavuValue *R = kla_zero_result(X->rows, m);
    if (!R) return;
    if (X->rows > 0) {
        const double *x = kv_real(X);
        double *r = kv_real(R);
        const mopt_plan plan = mopt_partition(X->rows, par_thresholds.MIN_MOPT);
        mopt_run(plan, [&](int64_t lo, int64_t hi, int32_t) { crmultI_rows(lo, hi, x, X->cols, i - 1, r, m, j - 1); });
        if (sym)
            mopt_run(plan, [&](int64_t lo, int64_t hi, int32_t) { crmultI_rows(lo, hi, x, X->cols, j - 1, r, m, i - 1); });
    }
    kla_unit_return(n, R);
}

void kla_crImult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_crImult()";
    int64_t a[4];
    if (int rc = kla_unit_args(n, a)) return kbi_fail(rc);
    KavuValue *X = kv_arg(n, 1);
    const int64_t i = a[0], j = a[1], nn = a[2], m = a[3];
    if (i < 1 || i > nn || j < 1 || j > X->rows) return kbi_fail(3200);
    bool sym = false;
    if (int rc = kla_flag_arg(n, 6, &sym)) return kbi_fail(rc);
    // The second pass reads row i of X and writes row j of the result:
    // both exist when E is square and as tall as X.
    if (sym && (nn != m || m != X->rows)) return kbi_fail(3200);
    KavuValue *R = kla_zero_result(nn, X->cols);
    if (!R) return;
    const int64_t c = X->cols;
    const double *x = kv_real(X);
    double *r = kv_real(R);
    for (int64_t k = 0; k < c; ++k) kla_add(r + (i - 1) * c + k, x[(j - 1) * c + k]);
    if (sym)
        for (int64_t k = 0; k < c; ++k) kla_add(r + (j - 1) * c + k, x[(i - 1) * c + k]);
    kv_builtin_return(n, R);
}

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_unitmult[] = {
    {"_crmult", kla_crmult, 4, 5},
    {"_crmultI", kla_crmultI, 5, 6},
    {"_crImult", kla_crImult, 5, 6},
    {nullptr, nullptr},
};
