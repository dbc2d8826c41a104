// Linear predictors of the optimiser's equations and the in-place edits of
// one predictor column: _mopt_xbmat(), _mopt_xb(), _mopt_holdxbi(),
// _mopt_unholdxbi(), _mopt_xbdelta() and _negate().
//
// An equation is a design (a real matrix or dataset view, or none), a
// constant flag, an offset or exposure column (or none) and a range of the
// coefficient row b:
//   xb[t] = sum_k X[t,k] * b[first + k] + constant + offset term + delta.
// A missing design value or a missing offset term (an exposure that is not
// positive, or missing) makes the row exactly ".". Rows are split over
// threads by MIN_MOPT; every row is computed by the same arithmetic in the
// same order whatever the thread count.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"

namespace {

constexpr double M = MOPT_MISSING;

// One equation as the row workers see it.
struct mopt_eq {
    mopt_mat X;            // design (absent: no columns)
    mopt_mat off;          // offset or exposure column (absent: none)
    bool exposure = false;
    int64_t first = 0;     // 0-based position of the first coefficient in b
    double c = 0;          // the constant's coefficient, or 0
    double delta = 0;
};

// The term an offset adds at row t: the value, or ln(value) with the
// exposure flag ("." for a value that is not positive or is missing).
inline double offset_term(const mopt_eq &e, int64_t t)
{
    const double v = e.off.at(t, 0);
    if (!e.exposure) return v;
    return v > 0 && !mopt_miss(v) ? std::log(v) : M;
}

// The end of a predictor: "." for a row with a missing design value, else
// the constant, the offset term and the delta added in that order.
inline double eq_finish(const mopt_eq &e, double s, bool complete, int64_t t)
{
    if (!complete) return M;
    s += e.c;
    if (e.off.present()) {
        const double o = offset_term(e, t);
        if (mopt_miss(o)) return M;
        s += o;
    }
    return s + e.delta;
}

// The predictor of equation e at row t.
inline double eq_row(const mopt_eq &e, const double *b, int64_t t)
{
    double s = 0;
    const int64_t m = e.X.cols;
    if (!e.X.view) {
        const double *x = e.X.d ? e.X.d + t * m : nullptr;
        for (int64_t k = 0; k < m; ++k) {
            if (mopt_miss(x[k])) return M;
            s += x[k] * b[e.first + k];
        }
    } else {
        for (int64_t k = 0; k < m; ++k) {
            const double x = kv_view_get(e.X.v, t, k);
            if (mopt_miss(x)) return M;
            s += x * b[e.first + k];
        }
    }
    return eq_finish(e, s, true, t);
}

// Rows of a block of the xbmat loop.
constexpr int64_t XB_BLOCK = 64;

// The predictors of equation e at rows [t0, t0 + n) (n <= XB_BLOCK) into
// o[r * ld] for row t0 + r: rows of a plain design read in place, of a
// view through its block read into buf (XB_BLOCK rows of the design).
// Four rows are summed side by side, each in the order eq_row sums it.
void eq_rows(const mopt_eq &e, const double *b, int64_t t0, int64_t n, double *buf, double *o, int64_t ld)
{
    const int64_t m = e.X.cols;
    const double *X = buf;
    if (m > 0) {
        if (!e.X.view) {
            X = e.X.d + t0 * m;
        } else {
            kv_view_get_rows(e.X.v, t0, n, buf, m);
        }
    }
    const double *__restrict bb = b + e.first;
    int64_t r = 0;
    for (; r + 4 <= n; r += 4) {
        const double *__restrict x0 = X + r * m;
        const double *__restrict x1 = x0 + m;
        const double *__restrict x2 = x1 + m;
        const double *__restrict x3 = x2 + m;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        bool c0 = true, c1 = true, c2 = true, c3 = true;
        for (int64_t k = 0; k < m; ++k) {
            const double bk = bb[k];
            c0 &= !mopt_miss(x0[k]);
            c1 &= !mopt_miss(x1[k]);
            c2 &= !mopt_miss(x2[k]);
            c3 &= !mopt_miss(x3[k]);
            s0 += x0[k] * bk;
            s1 += x1[k] * bk;
            s2 += x2[k] * bk;
            s3 += x3[k] * bk;
        }
        o[r * ld] = eq_finish(e, s0, c0, t0 + r);
        o[(r + 1) * ld] = eq_finish(e, s1, c1, t0 + r + 1);
        o[(r + 2) * ld] = eq_finish(e, s2, c2, t0 + r + 2);
        o[(r + 3) * ld] = eq_finish(e, s3, c3, t0 + r + 3);
    }
    for (; r < n; ++r) {
        const double *__restrict x = X + r * m;
        double s = 0;
        bool c = true;
        for (int64_t k = 0; k < m; ++k) {
            c &= !mopt_miss(x[k]);
            s += x[k] * bb[k];
        }
        o[r * ld] = eq_finish(e, s, c, t0 + r);
    }
}

// 3102 for a function, 3253 unless real, 3203 for an offset of more than
// one column: the values a design or offset pointer may reach.
int reached_value(const KavuValue *v, bool column)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (column && v->cols != 1) return 3203;
    return 0;
}

// 3102, 3103, 3253 (or 3257 for pointers), then 3201 unless a vector.
int vector_arg(const KavuValue *v, bool pointers)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (pointers ? v->eltype != KV_POINTER : v->eltype != KV_REAL) return pointers ? 3257 : 3253;
    return v->rows == 1 || v->cols == 1 ? 0 : 3201;
}

// 3102, 3103, 3253, then 3202 unless one row: the coefficient row.
int row_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return v->rows == 1 ? 0 : 3202;
}

inline KavuValue *ptr_elem(const KavuValue *v, int64_t e) { return static_cast<KavuValue *const *>(v->data)[e]; }

void kbi_mopt_xbmat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_xbmat()";
    KavuValue *designs = kv_arg(n, 1), *consts = kv_arg(n, 2), *bv = kv_arg(n, 3), *offs = kv_arg(n, 4);
    KavuValue *expos = kv_arg(n, 5), *deltas = kv_arg(n, 6), *xb = kv_arg(n, 7);
    if (int rc = vector_arg(designs, true)) return kbi_fail(rc);
    if (int rc = vector_arg(consts, false)) return kbi_fail(rc);
    if (int rc = row_arg(bv)) return kbi_fail(rc);
    if (int rc = vector_arg(offs, true)) return kbi_fail(rc);
    if (int rc = vector_arg(expos, false)) return kbi_fail(rc);
    if (int rc = vector_arg(deltas, false)) return kbi_fail(rc);
    if (int rc = kbi_need_value(xb)) return kbi_fail(rc);
    if (int rc = kbi_need_real(xb)) return kbi_fail(rc);
    const int64_t E = designs->cols;
    for (const KavuValue *a : {consts, offs, expos, deltas})
        if (a->rows != 1 || a->cols != E) return kbi_fail(3200);
    // The output is written through the view store, which stores nothing
    // into a view of operated variables: refused rather than left unwritten.
    if (int rc = kbi_need_plain_view(xb)) return kbi_fail(rc);
    std::vector<mopt_eq> eqs(static_cast<size_t>(E));
    const double *cf = kv_real(consts), *ex = kv_real(expos);
    double *dl = kv_real(deltas);
    int64_t K = 0, N = 0;
    std::vector<bool> has_c(static_cast<size_t>(E));
    for (int64_t e = 0; e < E; ++e) {
        mopt_eq &q = eqs[static_cast<size_t>(e)];
        KavuValue *X = ptr_elem(designs, e), *off = ptr_elem(offs, e);
        q.first = K;
        if (X) {
            if (int rc = reached_value(X, false)) return kbi_fail(rc);
            q.X = mopt_mat(X);
            K += X->cols;
            if (N == 0)
                N = X->rows;
            else if (X->rows != N)
                return kbi_fail(3200);
        } else if (cf[e] == 0) {
            return kbi_fail(3200);  // an equation needs a design or a constant
        }
        has_c[static_cast<size_t>(e)] = cf[e] != 0;
        if (cf[e] != 0) ++K;
        if (off) {
            if (int rc = reached_value(off, true)) return kbi_fail(rc);
            if (int rc = kbi_need_plain_view(off)) return kbi_fail(rc);
            q.off = mopt_mat(off);
            q.exposure = ex[e] != 0;
            if (N == 0)
                N = off->rows;
            else if (off->rows != N)
                return kbi_fail(3200);
        }
        if (mopt_miss(dl[e])) dl[e] = 0;
        q.delta = dl[e];
    }
    if (N == 0)
        N = xb->rows;
    else if (xb->rows != N)
        return kbi_fail(3200);
    if (xb->cols != E || bv->cols != K) return kbi_fail(3200);
    const double *b = kv_real(bv);
    for (int64_t e = 0; e < E; ++e) {
        mopt_eq &q = eqs[static_cast<size_t>(e)];
        q.c = has_c[static_cast<size_t>(e)] ? b[q.first + q.X.cols] : 0;
    }
    // Pieces of rows, each taken by the next free thread: a thread slowed
    // by other work holds up only the piece it has.
    const int64_t chunk = kbi_chunk_size(N, MOPT_CHUNK_OBS, 0);
    const int32_t threads = kbi_chunk_threads(N, chunk, par_thresholds.MIN_MOPT);
    for (const mopt_eq &q : eqs)
        if (q.X.present())
            if (int rc = kbi_prepare(const_cast<KavuValue *>(q.X.v))) return kbi_fail(rc);
    double *out = xb->view ? nullptr : kv_real(xb);
    int64_t wide = 0;  // the most columns of a view design
    for (const mopt_eq &q : eqs)
        if (q.X.view) wide = std::max(wide, q.X.cols);
    kbi_run_chunks(N, chunk, threads, [&](int64_t r0, int64_t r1, int64_t, int32_t) {
        if (out) {
            std::vector<double> buf(static_cast<size_t>(XB_BLOCK * wide));
            for (int64_t t0 = r0; t0 < r1; t0 += XB_BLOCK) {
                const int64_t nb = std::min(XB_BLOCK, r1 - t0);
                for (int64_t e = 0; e < E; ++e)
                    eq_rows(eqs[static_cast<size_t>(e)], b, t0, nb, buf.data(), out + t0 * E + e, E);
            }
            return;
        }
        for (int64_t e = 0; e < E; ++e) {
            const mopt_eq &q = eqs[static_cast<size_t>(e)];
            for (int64_t t = r0; t < r1; ++t) kv_view_put(xb, t, e, eq_row(q, b, t));
        }
    });
    kbi_return_empty(n);
}

void kbi_mopt_xb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_xb()";
    KavuValue *X = nullptr, *off = nullptr;
    if (int rc = mopt_ptr_arg(kv_arg(n, 1), &X)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    KavuValue *bv = kv_arg(n, 3);
    if (int rc = row_arg(bv)) return kbi_fail(rc);
    for (int k : {4, 5})
        if (int rc = mopt_scalar_arg(kv_arg(n, k))) return kbi_fail(rc);
    if (int rc = mopt_ptr_arg(kv_arg(n, 6), &off)) return kbi_fail(rc);
    for (int k : {7, 8})
        if (int rc = mopt_scalar_arg(kv_arg(n, k))) return kbi_fail(rc);
    const bool constant = mopt_scalar(kv_arg(n, 2)) != 0;
    const double first = std::trunc(mopt_scalar(kv_arg(n, 4))) - 1;
    const double last = std::trunc(mopt_scalar(kv_arg(n, 5))) - 1;
    if (!(first >= 0) || !(last >= first) || !(last < static_cast<double>(bv->cols))) return kbi_fail(3200);
    mopt_eq q;
    q.first = static_cast<int64_t>(first);
    int64_t N = 0;
    bool have_n = false;
    if (X) {
        if (int rc = reached_value(X, false)) return kbi_fail(rc);
        if (static_cast<double>(X->cols + (constant ? 1 : 0)) != last - first + 1) return kbi_fail(3200);
        N = X->rows;
        have_n = true;
        if (int rc = kbi_prepare(X)) return kbi_fail(rc);
        q.X = mopt_mat(X);
    }
    if (off) {
        if (int rc = reached_value(off, true)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(off)) return kbi_fail(rc);
        if (!have_n) {
            N = off->rows;
            have_n = true;
        } else if (off->rows != N) {
            return kbi_fail(3200);
        }
        q.off = mopt_mat(off);
        q.exposure = mopt_scalar(kv_arg(n, 7)) != 0;
    }
    const double d = mopt_scalar(kv_arg(n, 8));
    q.delta = mopt_miss(d) ? 0 : d;
    const double *b = kv_real(bv);
    q.c = constant ? b[q.first + q.X.cols] : 0;
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(have_n ? N : 1), 1);
    if (!R) return kbi_fail(3996);
    double *r = kv_real(R);
    const int64_t rows = R->rows;
    if (q.X.cols > 0 || q.off.present()) {
        const mopt_plan plan = mopt_partition(rows, par_thresholds.MIN_MOPT);
        mopt_run(plan, [&](int64_t r0, int64_t r1, int32_t) {
            for (int64_t t = r0; t < r1; ++t) r[t] = eq_row(q, b, t);
        });
    } else {
        const double v = q.c + q.delta;
        for (int64_t t = 0; t < rows; ++t) r[t] = v;
    }
    if (!kv_builtin_return(n, R)) kv_free_value(R);
}

// Argument 2 of the column edits: 3102, 3103, 3253, 3204, then 3300 unless
// the truncated number lies in 1 .. cols. The column, 0-based.
int column_arg(const KavuValue *v, int64_t cols, int64_t *col)
{
    if (int rc = mopt_scalar_arg(v)) return rc;
    const double i = std::trunc(mopt_scalar(v));
    if (!(i >= 1) || !(i <= static_cast<double>(cols))) return 3300;
    *col = static_cast<int64_t>(i) - 1;
    return 0;
}

int matrix_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_real(v);
}

// Runs f over rows [0, N) split by MIN_MOPT.
template <class F>
void rows_run(int64_t N, F &&f)
{
    mopt_run(mopt_partition(N, par_thresholds.MIN_MOPT), [&](int64_t r0, int64_t r1, int32_t) {
        for (int64_t t = r0; t < r1; ++t) f(t);
    });
}

void kbi_mopt_holdxbi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_holdxbi()";
    KavuValue *A = kv_arg(n, 1), *h = kv_arg(n, 3);
    if (int rc = matrix_arg(A)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    if (int rc = matrix_arg(h)) return kbi_fail(rc);
    int64_t i = 0;
    if (int rc = column_arg(kv_arg(n, 2), A->cols, &i)) return kbi_fail(rc);
    // The hold vector is given a new block: it cannot be the matrix copied.
    if (h == A) return kbi_fail(3002);
    const int64_t N = A->rows, E = A->cols;
    if (static_cast<uint64_t>(N) > UINT64_MAX / 8) return kbi_fail(3900);
    if (kv_value_reshape(h, KV_REAL, 0, static_cast<uint64_t>(N), 1)) return kbi_fail(3900);
    double *hd = kv_real(h);
    if (A->view)
        rows_run(N, [&](int64_t t) { hd[t] = kv_view_get(A, t, i); });
    else {
        const double *a = kv_real(A);
        rows_run(N, [&](int64_t t) { hd[t] = a[t * E + i]; });
    }
    kbi_return_empty(n);
}

void kbi_mopt_unholdxbi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_unholdxbi()";
    KavuValue *A = kv_arg(n, 1), *h = kv_arg(n, 3);
    if (int rc = matrix_arg(A)) return kbi_fail(rc);
    if (int rc = mopt_scalar_arg(kv_arg(n, 2))) return kbi_fail(rc);
    if (int rc = matrix_arg(h)) return kbi_fail(rc);
    if (int rc = kbi_need_array(h)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(A)) return kbi_fail(rc);
    int64_t i = 0;
    if (int rc = column_arg(kv_arg(n, 2), A->cols, &i)) return kbi_fail(rc);
    if (h->rows != A->rows || h->cols != 1) return kbi_fail(3200);
    const int64_t N = A->rows, E = A->cols;
    const double *hd = kv_real(h);
    if (A->view)
        rows_run(N, [&](int64_t t) { kv_view_put(A, t, i, hd[t]); });
    else {
        double *a = kv_real(A);
        rows_run(N, [&](int64_t t) { a[t * E + i] = hd[t]; });
    }
    kbi_return_empty(n);
}

void kbi_mopt_xbdelta(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_mopt_xbdelta()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = matrix_arg(A)) return kbi_fail(rc);
    for (int k : {2, 3})
        if (int rc = mopt_scalar_arg(kv_arg(n, k))) return kbi_fail(rc);
    // A view of operated variables cannot be stored into.
    if (int rc = kbi_need_plain_view(A)) return kbi_fail(rc);
    int64_t i = 0;
    if (int rc = column_arg(kv_arg(n, 2), A->cols, &i)) return kbi_fail(rc);
    const double d = mopt_scalar(kv_arg(n, 3));
    if (!mopt_miss(d) && d != 0) {
        const int64_t N = A->rows, E = A->cols;
        if (A->view)
            rows_run(N, [&](int64_t t) { kv_view_put(A, t, i, kv_view_get(A, t, i) + d); });
        else {
            double *a = kv_real(A);
            rows_run(N, [&](int64_t t) { a[t * E + i] += d; });
        }
    }
    kbi_return_empty(n);
}

void kbi_negate(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_negate()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = matrix_arg(A)) return kbi_fail(rc);
    if (!A->view) {
        double *a = kv_real(A);
        const int64_t cnt = A->rows * A->cols;
        mopt_run(mopt_partition(cnt, par_thresholds.MIN_OPT_NEGATE), [&](int64_t e0, int64_t e1, int32_t) {
            for (int64_t e = e0; e < e1; ++e)
                if (!mopt_miss(a[e])) a[e] = -a[e];
        });
    } else {
        if (int rc = kbi_need_plain_view(A)) return kbi_fail(rc);
        const int64_t cols = A->cols;
        mopt_run(mopt_partition(A->rows, par_thresholds.MIN_OPT_NEGATE), [&](int64_t r0, int64_t r1, int32_t) {
            for (int64_t j = 0; j < cols; ++j)
                for (int64_t t = r0; t < r1; ++t) {
                    const double x = kv_view_get(A, t, j);
                    if (!mopt_miss(x)) kv_view_put(A, t, j, -x);
                }
        });
    }
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_mopt_xb[] = {
    {"_mopt_xbmat", kbi_mopt_xbmat, 7, 7},
    {"_mopt_xb", kbi_mopt_xb, 8, 8},
    {"_mopt_holdxbi", kbi_mopt_holdxbi, 3, 3},
    {"_mopt_unholdxbi", kbi_mopt_unholdxbi, 3, 3},
    {"_mopt_xbdelta", kbi_mopt_xbdelta, 3, 3},
    {"_negate", kbi_negate, 1, 1},
    {nullptr, nullptr},
};
