// Adaptive quadrature steps of the estimator's Kavu code: moving the
// abscissas (__gsem_update_abs(), __gsem_adapt_abs()) and the weights
// (__gsem_update_wgt(), __gsem_scale_wgt()) of one column in place, and
// keeping running sums of exponentials on a log scale (__gsem_rescale()).
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// A real array of A's size, not a view.
int q_same(const KavuValue *v, const KavuValue *A)
{
    if (int rc = gsem_need_real(v)) return rc;
    return v->rows == A->rows && v->cols == A->cols ? 0 : 3200;
}

// A column number argument: a real scalar whose truncation lies in 1..m.
int q_column(const KavuValue *v, int64_t m, int64_t *col)
{
    if (int rc = gsem_need_real_scalar(v)) return rc;
    // A value of 2.9 truncates to 2 and is stored as the zero-based column 1, while 0.9 truncates
    // to 0 and gives 3300. With m = 0 no value can pass.
    const int64_t c = gsem_trunc64(gsem_scalar(v));
    if (c < 1 || c > m) return 3300;
    *col = c - 1;
    return 0;
}

// Read-only while the slices run. The matrices are stored row by row with p columns, and k is the
// zero-based column worked on. C is null for op 3 and D for ops 2 and 3, whose cases don't read
// them.
struct q_job {
    int op;  // 0 update_abs, 1 update_wgt, 2 scale_wgt, 3 adapt_abs with k = 1
    double *A;
    const double *B, *C, *D;
    int64_t p, k;
    double root2pi;
};

int q_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const q_job &J = *static_cast<const q_job *>(pv);
    const int64_t p = J.p, k = J.k;
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        const int64_t at = i * p + k;
        switch (J.op) {
        case 0: J.A[at] = J.B[at] * J.C[at] + J.D[at]; break;
        case 1: {
            // Together with sqrt(2 pi) this gives C * D divided by the standard normal density at
            // b; at b = 0 that is about 2.5066 * C * D. A missing e is tested before the product,
            // so gsem_missing is stored whatever C and D hold.
            const double b = J.B[at], e = gsem_exp((b * b) * 0.5);
            J.A[at] = gsem_is_missing(e) ? gsem_missing : ((J.root2pi * J.D[at]) * e) * J.C[at];
            break;
        }
        case 2: {
            const double c = J.C[at];
            // A missing abscissa gives a missing weight rather than 0.
            if (c >= gsem_missing) {
                J.A[at] = gsem_missing;
                break;
            }
            // The standard normal density at c, about 0.3989 for c = 0. The divisor is a literal
            // while op 1 takes std::sqrt(), and exchanging one for the other may change the last
            // bits of the weights.
            const double e = gsem_exp((c * -0.5) * c) / 2.5066282746310007;
            J.A[at] = e * J.B[at];
            break;
        }
        default: J.A[at] = J.B[at]; break;
        }
    }
    return 0;
}

void q_elementwise(int32_t n, int op, const char *name)
{
    kv_vm.running_builtin = name;
    // Arguments 1 to nm are the matrices and nm + 1 is the column number, because op 2 has no D.
    // All checks come before the first write, so a rejected argument leaves A as it was.
    const int32_t nm = op == 2 ? 3 : 4;
    KavuValue *A = kv_arg(n, 1);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    for (int32_t i = 2; i <= nm; ++i)
        if (int rc = q_same(kv_arg(n, i), A)) return kbi_fail(rc);
    int64_t k = 0;
    if (int rc = q_column(kv_arg(n, nm + 1), A->cols, &k)) return kbi_fail(rc);
    q_job job{op,         kv_real(A), kv_real(kv_arg(n, 2)), kv_real(kv_arg(n, 3)),
              op == 2 ? nullptr : kv_real(kv_arg(n, 4)), A->cols, k, std::sqrt(6.283185307179586)};
    kv_vm.error_word = 0;
    gsem_parallel_rows(A->rows, q_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_update_abs(int32_t n, int32_t) { q_elementwise(n, 0, "__gsem_update_abs()"); }
void kbi_gsem_update_wgt(int32_t n, int32_t) { q_elementwise(n, 1, "__gsem_update_wgt()"); }
void kbi_gsem_scale_wgt(int32_t n, int32_t) { q_elementwise(n, 2, "__gsem_scale_wgt()"); }

// Groups of __gsem_adapt_abs(): each group's value is found in parallel,
// then the groups are written in G's order, so that a row covered by
// several groups takes the value of the last of them at every thread
// count, and a bad group stops the writing at that group.
struct adapt_job {
    const double *G, *B, *C, *D;
    int64_t n, p, k, q, ng;
    double *val;
    int64_t *lo, *hi;
    uint8_t *bad;
};

// Only reads the matrices and fills the entries of its own groups; the caller writes A afterwards.
// The values therefore come from B as it was before the call, even if A and B are the same matrix.
int adapt_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const adapt_job &J = *static_cast<const adapt_job *>(pv);
    for (int64_t g = first; g < end; ++g) {
        if (gsem_row_break(thread)) return 0;
        const int64_t f = gsem_trunc64(J.G[g * 2]), l = gsem_trunc64(J.G[g * 2 + 1]);
        if (f < 1 || f > J.n || l < 1 || l > J.n || l < f) {
            J.bad[g] = 1;
            continue;
        }
        const int64_t r0 = f - 1;
        const int64_t v = gsem_trunc64(J.C[r0 * J.p + J.k]);
        if (v < 1 || v > J.q) {
            J.bad[g] = 1;
            continue;
        }
        double x = J.B[r0 * J.p + J.k];
        // Adds the earlier columns of the group's first row, weighted by column v of D. With k = 2
        // and v = 3, x is B[r0,2] + D[0,2] * B[r0,0] + D[1,2] * B[r0,1], so D must have at least k
        // rows.
        for (int64_t j = 0; j < J.k; ++j) x = x + J.D[j * J.q + (v - 1)] * J.B[r0 * J.p + j];
        J.val[g] = x;
        J.lo[g] = r0;
        // The one-based last row serves as the zero-based end: a group 3..5 gets lo = 2 and hi = 5
        // and covers rows 2, 3 and 4.
        J.hi[g] = l;
    }
    return 0;
}

void kbi_gsem_adapt_abs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_adapt_abs()";
    KavuValue *A = kv_arg(n, 1), *kv = kv_arg(n, 2), *B = kv_arg(n, 3), *G = kv_arg(n, 4), *C = kv_arg(n, 5),
              *D = kv_arg(n, 6);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    int64_t k = 0;
    if (int rc = q_column(kv, A->cols, &k)) return kbi_fail(rc);
    if (int rc = q_same(B, A)) return kbi_fail(rc);
    if (int rc = gsem_need_real(G)) return kbi_fail(rc);
    if (G->cols != 2) return kbi_fail(3200);
    if (int rc = q_same(C, A)) return kbi_fail(rc);
    if (int rc = gsem_need_real(D)) return kbi_fail(rc);
    if (D->rows < k) return kbi_fail(3200);
    kv_vm.error_word = 0;
    // The first column has no earlier ones to add, so B's column is copied for every row. The
    // contents of G, C and D are not read, and a bad group raises no error here.
    if (k == 0) {
        q_job job{3, kv_real(A), kv_real(B), nullptr, nullptr, A->cols, 0, 0};
        gsem_parallel_rows(A->rows, q_slice, &job);
        if (gsem_break_after()) return;
        return kbi_return_empty(n);
    }
    const int64_t ng = G->rows;
    std::vector<double> val;
    std::vector<int64_t> lo, hi;
    std::vector<uint8_t> bad;
    try {
        val.assign(static_cast<size_t>(ng), 0.0);
        lo.assign(static_cast<size_t>(ng), 0);
        hi.assign(static_cast<size_t>(ng), 0);
        bad.assign(static_cast<size_t>(ng), 0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    adapt_job job{kv_real(G), kv_real(B), kv_real(C), kv_real(D), A->rows, A->cols, k, D->cols, ng,
                  val.data(), lo.data(),  hi.data(),  bad.data()};
    gsem_parallel_rows_min(ng, par_thresholds.MIN_XTML, adapt_slice, &job);
    // Leaving here after a break keeps A unchanged, since val may be incomplete.
    if (gsem_break_after()) return;
    double *a = kv_real(A);
    const int64_t p = A->cols;
    // With groups 1..3 and 2..4, rows 2 and 3 are written twice and keep the second group's value.
    for (int64_t g = 0; g < ng; ++g) {
        if (bad[static_cast<size_t>(g)]) return kbi_fail(3300);
        const double x = val[static_cast<size_t>(g)];
        for (int64_t r = lo[static_cast<size_t>(g)]; r < hi[static_cast<size_t>(g)]; ++r) a[r * p + k] = x;
    }
    kbi_return_empty(n);
}

// ------------------------------------------------------------- rescaling

struct rs_job {
    double x;
    bool zero_flag, report;
    double *P, *Q, *R, *S;
    uint8_t *under, *rescaled;  // one flag per thread
};

// Turns R into its difference from P. Where a row is rescaled by g, P + R still equals the old R,
// R + x becomes 708, and S shrinks by exp(-g) so that S * exp(P) is kept. With x = 0, P = 0 and R
// = 1000, g is 292: Q = exp(-292), P = 292, R = 708. Beyond g = 708 the factor is taken as 0. Rows
// that aren't rescaled keep their Q.
int rs_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const rs_job &J = *static_cast<const rs_job *>(pv);
    const double x = J.x;
    bool under = false, resc = false;
    double *Pv = J.P, *Qv = J.Q, *Rv = J.R, *Sv = J.S;
    for (int64_t b0 = first; b0 < end; b0 += GSEM_BLOCK) {
        const int64_t b1 = std::min(end, b0 + GSEM_BLOCK);
        // Breaks out of the loop instead of returning, so that the flags of the rows already done
        // are still recorded below.
        if (gsem_block_break(thread, b1 - b0)) break;
        for (int64_t i = b0; i < b1; ++i) {
            const double P = Pv[i], d = Rv[i] - P, dx = d + x;
            // Most rows are in range: only R changes.
            if (dx <= 708 && !(d < -708)) {
                Rv[i] = d;
                continue;
            }
            if (dx > 708) {
                const double g = dx - 708;
                if (g > 708) {
                    Sv[i] = 0;
                    Qv[i] = 0;
                } else {
                    Qv[i] = std::exp(-g);
                    Sv[i] = Qv[i] * Sv[i];
                }
                resc = true;
                Pv[i] = g + P;
                Rv[i] = d - g;
            } else if (dx <= 708 && d < -708 && P >= -708 && P <= 708) {
                const double g = dx - 708;
                // Moves only P and R and leaves Q and S alone, so the row is not counted as
                // rescaled. With x = 0 and R = -800, g is -1508, giving P = -1508 and R = 708.
                if (!J.zero_flag && P == 0) {
                    Pv[i] = g + P;
                    Rv[i] = d - g;
                    if (J.report) under = true;
                } else if (g >= -708 && g <= 708) {
                    // Here g is at most 0 and S grows. With x = 800, P = 100 and R = -650, d is
                    // -750 and g is -658, giving P = -558 and R = -92.
                    Qv[i] = std::exp(-g);
                    Sv[i] = Qv[i] * Sv[i];
                    resc = true;
                    Pv[i] = g + P;
                    Rv[i] = d - g;
                } else {
                    Rv[i] = d;
                    if (J.report) under = true;
                }
            } else {
                Rv[i] = d;
            }
        }
    }
    if (under) J.under[thread] = 1;
    if (resc) J.rescaled[thread] = 1;
    return 0;
}

// On when the value truncated to a 32-bit integer has a non-zero lowest
// byte; a missing value or one beyond the 32-bit range is off.
bool rs_flag(double v)
{
    // The range test must precede the cast, which is undefined for values that don't fit. The
    // lowest byte decides: 1, 257 and -1 are on, 0.5 and 256 are off.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    return (static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xffu) != 0;
}

void kbi_gsem_rescale(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_rescale()";
    KavuValue *v[9];
    for (int32_t i = 0; i < 9; ++i) v[i] = kv_arg(n, i + 1);
    for (int32_t i = 0; i < 5; ++i)
        if (int rc = gsem_need_real_scalar(v[i])) return kbi_fail(rc);
    for (int32_t i = 5; i < 9; ++i) {
        if (int rc = gsem_need_real_col(v[i])) return kbi_fail(rc);
        if (i > 5 && v[i]->rows != v[5]->rows) return kbi_fail(3200);
    }
    const int32_t slots = gsem_thread_slots();
    std::vector<uint8_t> under, resc;
    try {
        under.assign(static_cast<size_t>(slots), 0);
        resc.assign(static_cast<size_t>(slots), 0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    rs_job job{gsem_scalar(v[0]), rs_flag(gsem_scalar(v[1])), rs_flag(gsem_scalar(v[2])), kv_real(v[5]),
               kv_real(v[6]),     kv_real(v[7]),              kv_real(v[8]),              under.data(),
               resc.data()};
    kv_vm.error_word = 0;
    gsem_parallel_rows(v[5]->rows, rs_slice, &job);
    for (int32_t t = 0; t < slots; ++t) {
        // The two output scalars are only ever set to 1, so a 1 from an earlier call remains
        // unless the calling code clears it. This happens before the break test, so they also
        // cover an interrupted run.
        if (under[static_cast<size_t>(t)]) kv_real(v[3])[0] = 1;
        if (resc[static_cast<size_t>(t)]) kv_real(v[4])[0] = 1;
    }
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_quad[] = {
    {"__gsem_update_abs", kbi_gsem_update_abs, 5, 5},
    {"__gsem_update_wgt", kbi_gsem_update_wgt, 5, 5},
    {"__gsem_scale_wgt", kbi_gsem_scale_wgt, 4, 4},
    {"__gsem_adapt_abs", kbi_gsem_adapt_abs, 6, 6},
    {"__gsem_rescale", kbi_gsem_rescale, 9, 9},
    {nullptr, nullptr},
};
