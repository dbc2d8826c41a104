// Row helpers of the estimator's Kavu code, all changing a real matrix A
// in place: sums into A (__gsem_sum_arg1()), row scaling
// (__gsem_prod_arg1(), __gsem_div_arg1()), a column fill
// (__gsem_colfill()), per-observation dot products into one column
// (__gsem_colprod(), __gsem_colprod2()) and sums over the observations of
// each panel (__gsem_ps_colprod(), __gsem_ps_colprod2(),
// __gsem_ps_colprod1()). A missing ingredient of a sum makes it missing.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

bool rw_miss(double x) { return x >= gsem_missing; }

// A column number argument: a real scalar whose truncation lies in 1..m.
int rw_column(const KavuValue *v, int64_t m, int64_t *col)
{
    if (int rc = gsem_need_real_scalar(v)) return rc;
    const int64_t c = gsem_trunc64(gsem_scalar(v));
    if (c < 1 || c > m) return 3300;
    *col = c - 1;
    return 0;
}

// ---------------------------------------------------- sums, products, fill

struct rw_job {
    // The fields in use depend on the op: v serves 2 and 3, idx and c serve 1, k and x serve 4.
    // For op 0, m is 1 and i counts entries, not rows.
    int op;  // 0 sum over entries, 1 sum by index, 2 product, 3 quotient, 4 fill
    double *A;
    const double *B;
    const KavuValue *v;
    const int64_t *idx;
    int64_t m, c, k;
    double x;
};

int rw_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const rw_job &J = *static_cast<const rw_job *>(pv);
    const int64_t m = J.m;
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        double *Ai = J.A + i * m;
        switch (J.op) {
        case 0: J.A[i] = J.B[i] + J.A[i]; break;
        case 1: {
            const double *Bi = J.B + i * J.c;
            for (int64_t j = 0; j < J.c; ++j) Ai[J.idx[j]] = Bi[j] + Ai[J.idx[j]];
            break;
        }
        case 2: {
            // The product admits v through gsem_need_real_any() and so reads it by kbi_real_at();
            // the quotient insists on gsem_need_real() and indexes the data directly.
            const double v = kbi_real_at(J.v, i, 0);
            for (int64_t j = 0; j < m; ++j) Ai[j] = Ai[j] * v;
            break;
        }
        case 3: {
            const double v = static_cast<const double *>(J.v->data)[i];
            // A zero or missing divisor makes the entire row missing, instead of leaving
            // infinities or NaN from the division.
            if (rw_miss(v) || v == 0) {
                for (int64_t j = 0; j < m; ++j) Ai[j] = gsem_missing;
            } else {
                for (int64_t j = 0; j < m; ++j) Ai[j] = Ai[j] / v;
            }
            break;
        }
        default: Ai[J.k] = J.x; break;
        }
    }
    return 0;
}

// Shared last step, reached once the arguments have passed their checks. The result of
// gsem_parallel_rows() is dropped because rw_slice() returns only 0.
void rw_go(int32_t n, rw_job *job, int64_t rows)
{
    kv_vm.error_word = 0;
    gsem_parallel_rows(rows, rw_slice, job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_sum_arg1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_sum_arg1()";
    KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 2);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    if (int rc = gsem_need_real(B)) return kbi_fail(rc);
    const int64_t N = A->rows, m = A->cols;
    if (n == 2) {
        if (B->rows != N || B->cols != m) return kbi_fail(3200);
        rw_job job{0, kv_real(A), kv_real(B), nullptr, nullptr, 1, 0, 0, 0};
        return rw_go(n, &job, N * m);
    }
    if (B->rows != N) return kbi_fail(3200);
    KavuValue *I = kv_arg(n, 3);
    if (int rc = gsem_need_real_row(I)) return kbi_fail(rc);
    const int64_t c = B->cols;
    if (I->cols != c) return kbi_fail(3200);
    std::vector<int64_t> idx;
    try {
        idx.resize(static_cast<size_t>(c));
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    const double *iv = kv_real(I);
    for (int64_t j = 0; j < c; ++j) {
        const int64_t t = gsem_trunc64(iv[j]);
        if (t < 1 || t > m) return kbi_fail(3300);
        idx[static_cast<size_t>(j)] = t - 1;
    }
    rw_job job{1, kv_real(A), kv_real(B), nullptr, idx.data(), m, c, 0, 0};
    rw_go(n, &job, N);
}

void rw_scale(int32_t n, bool divide)
{
    KavuValue *A = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    if (int rc = divide ? gsem_need_real(v) : gsem_need_real_any(v)) return kbi_fail(rc);
    if (v->rows != A->rows || v->cols != 1) return kbi_fail(3200);
    // Has to succeed before the threads start reading v; at this point an error can still be
    // returned with A untouched.
    if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    rw_job job{divide ? 3 : 2, kv_real(A), nullptr, v, nullptr, A->cols, 0, 0, 0};
    rw_go(n, &job, A->rows);
}

void kbi_gsem_prod_arg1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_prod_arg1()";
    rw_scale(n, false);
}

void kbi_gsem_div_arg1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_div_arg1()";
    rw_scale(n, true);
}

void kbi_gsem_colfill(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_colfill()";
    KavuValue *A = kv_arg(n, 1), *kv = kv_arg(n, 2), *x = kv_arg(n, 3);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    int64_t k = 0;
    if (int rc = rw_column(kv, A->cols, &k)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(x)) return kbi_fail(rc);
    rw_job job{4, kv_real(A), nullptr, nullptr, nullptr, A->cols, 0, k, gsem_scalar(x)};
    rw_go(n, &job, A->rows);
}

// ------------------------------------------------- dot products and panels

struct cp_job {
    // The callers start from job{}, so what an op doesn't set is zero or null. b, c, cx, cy and cz
    // are column counts that serve as row strides; k, s, jx, jy and jz are zero-based columns; N
    // is the observation count that the ranges in P must stay within.
    int op;  // 0 colprod, 1 colprod2, 2 ps_colprod, 3 ps_colprod2, 4 ps_colprod1
    double *A;
    int64_t m, k;
    const double *B, *C, *W, *w, *P;
    int64_t b, c, s, Wrows, N;
    const double *X, *Y, *Z;
    int64_t cx, cy, cz, jx, jy, jz, nf;  // nf: factors of ps_colprod2
    double sc;
};

// Adds to A[i,k] the dot product of row i of B with its coefficients. The sum starts from the old
// element, so repeated calls accumulate, and an element that is already missing stays missing.
int cp_obs_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const cp_job &J = *static_cast<const cp_job *>(pv);
    const int64_t b = J.b, m = J.m;
    double *A = J.A + J.k;
    const double *B = J.B;
    // The coefficients of row i start at C + i * cstep.
    const double *C = J.op == 0 ? J.C + J.s : J.W;
    // For colprod with b = 2, s = 1 and c = 4, row 3 uses C[3,1] and C[3,2]. A one-row W gets step
    // 0, so all rows share its coefficients.
    const int64_t cstep = J.op == 0 ? J.c : J.Wrows == 1 ? 0 : b;
    for (int64_t b0 = first; b0 < end; b0 += GSEM_BLOCK) {
        const int64_t b1 = std::min(end, b0 + GSEM_BLOCK);
        if (gsem_block_break(thread, b1 - b0)) return 0;
        for (int64_t i = b0; i < b1; ++i) {
            double x = A[i * m];
            if (gsem_is_missing(x)) continue;
            const double *Bi = B + i * b, *Ci = C + i * cstep;
            bool miss = false;
            for (int64_t j = 0; j < b; ++j) {
                const double bj = Bi[j], cj = Ci[j];
                // Tested before multiplying, so that a missing factor makes the sum missing even
                // when the other factor is 0.
                if (rw_miss(bj) || rw_miss(cj)) {
                    miss = true;
                    break;
                }
                x = x + bj * cj;
            }
            A[i * m] = miss ? gsem_missing : x;
        }
    }
    return 0;
}

// Adds to A[p,k] the sum over the observations of panel p. Panels write separate elements and only
// read the data, so their ranges may overlap.
int cp_panel_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const cp_job &J = *static_cast<const cp_job *>(pv);
    for (int64_t p = first; p < end; ++p) {
        if (gsem_row_break(thread)) return 0;
        double &a = J.A[p * J.m + J.k];
        // A missing scalar settles the result before P is read, so a bad range of this panel is
        // not reported.
        if (J.op == 4 && rw_miss(J.sc)) {
            a = gsem_missing;
            continue;
        }
        const int64_t f = gsem_trunc64(J.P[p * 2]), l = gsem_trunc64(J.P[p * 2 + 1]);
        // A range 2..4 gives r = 1, 2, 3. A bad one ends the slice at once, and panels already
        // done keep their new sums.
        if (f < 1 || f > J.N || l < 1 || l > J.N || l < f) return 3300;
        double x = a;
        bool miss = false;
        for (int64_t r = f - 1; r < l && !miss; ++r) {
            if (J.op == 2) {
                const double wr = J.w[r];
                const double *Br = J.B + r * J.b, *Cr = J.C + r * J.c + J.s;
                for (int64_t j = 0; j < J.b; ++j) {
                    // The weight is tested inside the loop over columns, which relies on B having
                    // at least one; kbi_gsem_ps_colprod() turns away a B without columns.
                    if (rw_miss(wr) || rw_miss(Br[j]) || rw_miss(Cr[j])) {
                        miss = true;
                        break;
                    }
                    x = x + (Cr[j] * Br[j]) * wr;
                }
                continue;
            }
            const double xv = J.X[r * J.cx + J.jx];
            if (rw_miss(xv)) {
                miss = true;
                break;
            }
            if (J.op == 4) {
                x = x + xv * J.sc;
                continue;
            }
            double t = xv;
            // With x = 2, y = 3 and z = 4 an observation adds 2, 6 or 24 for nf = 1, 2 or 3. The
            // product is formed as (y * x) * z, and another order could round differently.
            if (J.nf >= 2) {
                const double yv = J.Y[r * J.cy + J.jy];
                if (rw_miss(yv)) {
                    miss = true;
                    break;
                }
                t = yv * xv;
            }
            if (J.nf == 3) {
                const double zv = J.Z[r * J.cz + J.jz];
                if (rw_miss(zv)) {
                    miss = true;
                    break;
                }
                t = t * zv;
            }
            x = x + t;
        }
        a = miss ? gsem_missing : x;
    }
    return 0;
}

// A real array with at least one column (3300 otherwise) and rows rows.
int cp_data(const KavuValue *v, int64_t rows)
{
    if (int rc = gsem_need_real(v)) return rc;
    if (v->cols < 1) return 3300;
    return v->rows == rows ? 0 : 3200;
}

// The optional first and last columns of C; without them the b columns
// from the first still have to lie within C.
int cp_range(int32_t n, int32_t at, int64_t b, int64_t c, int64_t *s)
{
    *s = 0;
    if (n >= at) {
        int64_t c1 = 0;
        if (int rc = rw_column(kv_arg(n, at), c, &c1)) return rc;
        *s = c1;
    }
    if (n >= at + 1) {
        int64_t c2 = 0;
        if (int rc = rw_column(kv_arg(n, at + 1), c, &c2)) return rc;
        // The last column only confirms the width. For b = 3, columns 2 and 4 give s = 1 and c2 =
        // 3 and pass; columns 2 and 5 give c2 = 4 and fail.
        if (c2 != *s - 1 + b) return 3300;
    }
    // Decides when the last column is left out: with c = 4 and b = 3, a first column of 3 gives 2
    // + 3 = 5 and fails. Without either argument, spare columns of C are ignored.
    return *s + b <= c ? 0 : 3300;
}

void cp_go(int32_t n, cp_job *job, int64_t rows, bool panels)
{
    kv_vm.error_word = 0;
    int rc = panels ? gsem_parallel_rows_min(rows, par_thresholds.MIN_XTML, cp_panel_slice, job)
                    : gsem_parallel_rows(rows, cp_obs_slice, job);
    // The break is looked at first, so an interrupted run doesn't go on to raise a slice's error
    // code.
    if (gsem_break_after()) return;
    if (rc) return kbi_fail(rc);
    kbi_return_empty(n);
}

// A and k, the start of every member.
int cp_head(int32_t n, KavuValue **A, int64_t *k)
{
    *A = kv_arg(n, 1);
    if (int rc = gsem_need_real(*A)) return rc;
    return rw_column(kv_arg(n, 2), (*A)->cols, k);
}

// P: panels x 2, one row per row of A.
int cp_panels(const KavuValue *P, const KavuValue *A)
{
    if (int rc = gsem_need_real(P)) return rc;
    return P->rows == A->rows && P->cols == 2 ? 0 : 3200;
}

void kbi_gsem_colprod(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_colprod()";
    KavuValue *A = nullptr;
    cp_job job{};
    if (int rc = cp_head(n, &A, &job.k)) return kbi_fail(rc);
    KavuValue *B = kv_arg(n, 3), *C = kv_arg(n, 4);
    if (int rc = cp_data(B, A->rows)) return kbi_fail(rc);
    if (int rc = cp_data(C, A->rows)) return kbi_fail(rc);
    if (int rc = cp_range(n, 5, B->cols, C->cols, &job.s)) return kbi_fail(rc);
    job.op = 0, job.A = kv_real(A), job.m = A->cols, job.B = kv_real(B), job.b = B->cols;
    job.C = kv_real(C), job.c = C->cols;
    cp_go(n, &job, A->rows, false);
}

void kbi_gsem_colprod2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_colprod2()";
    KavuValue *A = nullptr;
    cp_job job{};
    if (int rc = cp_head(n, &A, &job.k)) return kbi_fail(rc);
    KavuValue *B = kv_arg(n, 3), *W = kv_arg(n, 4);
    if (int rc = cp_data(B, A->rows)) return kbi_fail(rc);
    if (int rc = gsem_need_real(W)) return kbi_fail(rc);
    if (W->cols < 1) return kbi_fail(3300);
    // W holds one set of coefficients for all rows or one set per row of A. Its width must equal
    // B's, as there is no column range to choose from here.
    if ((W->rows != 1 && W->rows != A->rows) || W->cols != B->cols) return kbi_fail(3200);
    job.op = 1, job.A = kv_real(A), job.m = A->cols, job.B = kv_real(B), job.b = B->cols;
    job.W = kv_real(W), job.Wrows = W->rows;
    cp_go(n, &job, A->rows, false);
}

void kbi_gsem_ps_colprod(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_ps_colprod()";
    KavuValue *A = nullptr;
    cp_job job{};
    if (int rc = cp_head(n, &A, &job.k)) return kbi_fail(rc);
    KavuValue *P = kv_arg(n, 3), *B = kv_arg(n, 4), *w = kv_arg(n, 5), *C = kv_arg(n, 6);
    if (int rc = cp_panels(P, A)) return kbi_fail(rc);
    if (int rc = gsem_need_real(B)) return kbi_fail(rc);
    if (B->cols < 1) return kbi_fail(3300);
    // B defines the number of observations; w and C must match it, and the ranges in P are held
    // against it.
    const int64_t N = B->rows;
    if (int rc = gsem_need_real_col(w)) return kbi_fail(rc);
    if (w->rows != N) return kbi_fail(3200);
    if (int rc = cp_data(C, N)) return kbi_fail(rc);
    if (int rc = cp_range(n, 7, B->cols, C->cols, &job.s)) return kbi_fail(rc);
    job.op = 2, job.A = kv_real(A), job.m = A->cols, job.P = kv_real(P), job.N = N;
    job.B = kv_real(B), job.b = B->cols, job.w = kv_real(w), job.C = kv_real(C), job.c = C->cols;
    cp_go(n, &job, A->rows, true);
}

// One data column argument pair (X, jx) of the panel sums.
int cp_var(int32_t n, int32_t at, int64_t N, bool first, const double **X, int64_t *cols, int64_t *j)
{
    KavuValue *v = kv_arg(n, at);
    if (int rc = gsem_need_real(v)) return rc;
    if (v->cols < 1) return 3300;
    // The first variable has none before it to match, so its row count isn't checked and the
    // caller takes N from it.
    if (!first && v->rows != N) return 3200;
    *X = kv_real(v);
    *cols = v->cols;
    return rw_column(kv_arg(n, at + 1), v->cols, j);
}

void kbi_gsem_ps_colprod2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_ps_colprod2()";
    // The registered limits of 5 to 9 also let 6 and 8 through, where a variable would lack its
    // column number. The accepted counts give nf = 1, 2 and 3.
    if (n != 5 && n != 7 && n != 9) return kbi_fail(3001);
    KavuValue *A = nullptr;
    cp_job job{};
    if (int rc = cp_head(n, &A, &job.k)) return kbi_fail(rc);
    KavuValue *P = kv_arg(n, 3);
    if (int rc = cp_panels(P, A)) return kbi_fail(rc);
    if (int rc = cp_var(n, 4, 0, true, &job.X, &job.cx, &job.jx)) return kbi_fail(rc);
    job.N = kv_arg(n, 4)->rows;
    job.nf = (n - 3) / 2;
    if (n >= 7)
        if (int rc = cp_var(n, 6, job.N, false, &job.Y, &job.cy, &job.jy)) return kbi_fail(rc);
    if (n == 9)
        if (int rc = cp_var(n, 8, job.N, false, &job.Z, &job.cz, &job.jz)) return kbi_fail(rc);
    job.op = 3, job.A = kv_real(A), job.m = A->cols, job.P = kv_real(P);
    cp_go(n, &job, A->rows, true);
}

// Adds column jx of X times the scalar, multiplied observation by observation; scaling the
// finished sum instead could round differently.
void kbi_gsem_ps_colprod1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_ps_colprod1()";
    KavuValue *A = nullptr;
    cp_job job{};
    if (int rc = cp_head(n, &A, &job.k)) return kbi_fail(rc);
    KavuValue *P = kv_arg(n, 3), *s = kv_arg(n, 6);
    if (int rc = cp_panels(P, A)) return kbi_fail(rc);
    if (int rc = cp_var(n, 4, 0, true, &job.X, &job.cx, &job.jx)) return kbi_fail(rc);
    job.N = kv_arg(n, 4)->rows;
    if (int rc = gsem_need_real_scalar(s)) return kbi_fail(rc);
    job.op = 4, job.A = kv_real(A), job.m = A->cols, job.P = kv_real(P), job.sc = gsem_scalar(s);
    cp_go(n, &job, A->rows, true);
}

}  // namespace

// Each row gives the name, the function and the smallest and largest argument count, and a null
// row ends the table. The functions read their required arguments without testing n, so the lower
// limits must cover those positions.
const KavuBuiltinImpl kbi_family_gsem_rows[] = {
    {"__gsem_sum_arg1", kbi_gsem_sum_arg1, 2, 3},
    {"__gsem_prod_arg1", kbi_gsem_prod_arg1, 2, 2},
    {"__gsem_div_arg1", kbi_gsem_div_arg1, 2, 2},
    {"__gsem_colfill", kbi_gsem_colfill, 3, 3},
    {"__gsem_colprod", kbi_gsem_colprod, 4, 6},
    {"__gsem_colprod2", kbi_gsem_colprod2, 4, 4},
    {"__gsem_ps_colprod", kbi_gsem_ps_colprod, 6, 8},
    {"__gsem_ps_colprod2", kbi_gsem_ps_colprod2, 5, 9},
    {"__gsem_ps_colprod1", kbi_gsem_ps_colprod1, 6, 6},
    {nullptr, nullptr},
};
