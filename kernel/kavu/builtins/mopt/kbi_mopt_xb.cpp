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
#include <cstdint>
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

// ------------------------------------------------------------ blocks --
//
// _mopt_xbmat into a matrix takes its rows a block at a time. The sums of
// the design's terms come from four rows at once: a 4 x 4 tile of the design
// is loaded and turned so that each vector holds one column of the four
// rows, and lane r adds its row's products in column order, as eq_row
// does. Equations that share a design take its tiles once. The ends of the
// predictors (constant, offset term, delta) are then formed for the block
// straight into the output's column of each equation.

constexpr int64_t XB_BLOCK = 64;  // rows of a block
constexpr int XB_GROUP = 4;       // the most equations summed over one design's tiles

using v4d = double __attribute__((vector_size(32)));
using v4i = long long __attribute__((vector_size(32)));

#define XB_INLINE [[gnu::always_inline]] inline
#define XB_SPLAT(x) v4d{x, x, x, x}
#if defined(__clang__)
#define XB_SHUF(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define XB_SHUF(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, v4i{i0, i1, i2, i3})
#endif
// The tile loops are compiled for the wider vector unit too and picked at
// run time; each lane multiplies and then adds (no fused multiply-add), so
// both forms give the bits of the scalar sum.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define XB_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define XB_CLONES
#endif

// The sums of G equations over the n rows (n <= XB_BLOCK) of a design
// block X of m columns (row r at X + r * m): s[g][r] = 0 + X[r,0] * b[g][0]
// + ... + X[r,m-1] * b[g][m-1], added in column order; ok[r] is -1 when no
// value of row r is missing, else 0.
template <int G>
XB_INLINE void design_sums(const double *X, int64_t m, const double *const *bs, int64_t n, double *const *ss, long long *ok)
{
    const v4d top = XB_SPLAT(M);
    int64_t r = 0;
    for (; r + 4 <= n; r += 4) {
        const double *x = X + r * m;
        v4d s[G];
        for (int g = 0; g < G; ++g) s[g] = v4d{0, 0, 0, 0};
        v4i in = v4i{-1, -1, -1, -1};
        int64_t k = 0;
        for (; k + 4 <= m; k += 4) {
            v4d r0, r1, r2, r3;
            std::memcpy(&r0, x + k, sizeof r0);
            std::memcpy(&r1, x + m + k, sizeof r1);
            std::memcpy(&r2, x + 2 * m + k, sizeof r2);
            std::memcpy(&r3, x + 3 * m + k, sizeof r3);
            const v4d t0 = XB_SHUF(r0, r1, 0, 4, 2, 6), t1 = XB_SHUF(r0, r1, 1, 5, 3, 7);
            const v4d t2 = XB_SHUF(r2, r3, 0, 4, 2, 6), t3 = XB_SHUF(r2, r3, 1, 5, 3, 7);
            // Column k + j of the four rows.
            const v4d c0 = XB_SHUF(t0, t2, 0, 1, 4, 5), c1 = XB_SHUF(t1, t3, 0, 1, 4, 5);
            const v4d c2 = XB_SHUF(t0, t2, 2, 3, 6, 7), c3 = XB_SHUF(t1, t3, 2, 3, 6, 7);
            in &= (v4i)(c0 < top) & (v4i)(c1 < top) & (v4i)(c2 < top) & (v4i)(c3 < top);
            for (int g = 0; g < G; ++g) {
                const double *b = bs[g] + k;
                s[g] += c0 * XB_SPLAT(b[0]);
                s[g] += c1 * XB_SPLAT(b[1]);
                s[g] += c2 * XB_SPLAT(b[2]);
                s[g] += c3 * XB_SPLAT(b[3]);
            }
        }
        for (; k < m; ++k) {
            const v4d c = v4d{x[k], x[m + k], x[2 * m + k], x[3 * m + k]};
            in &= (v4i)(c < top);
            for (int g = 0; g < G; ++g) s[g] += c * XB_SPLAT(bs[g][k]);
        }
        for (int g = 0; g < G; ++g) std::memcpy(ss[g] + r, &s[g], sizeof s[g]);
        std::memcpy(ok + r, &in, sizeof in);
    }
    for (; r < n; ++r) {
        const double *x = X + r * m;
        bool in = true;
        for (int64_t k = 0; k < m; ++k) in &= !mopt_miss(x[k]);
        ok[r] = in ? -1 : 0;
        for (int g = 0; g < G; ++g) {
            double t = 0;
            for (int64_t k = 0; k < m; ++k) t += x[k] * bs[g][k];
            ss[g][r] = t;
        }
    }
}

XB_CLONES void design_sums_1(const double *X, int64_t m, const double *const *bs, int64_t n, double *const *ss,
                             long long *ok)
{
    design_sums<1>(X, m, bs, n, ss, ok);
}
XB_CLONES void design_sums_2(const double *X, int64_t m, const double *const *bs, int64_t n, double *const *ss,
                             long long *ok)
{
    design_sums<2>(X, m, bs, n, ss, ok);
}
XB_CLONES void design_sums_3(const double *X, int64_t m, const double *const *bs, int64_t n, double *const *ss,
                             long long *ok)
{
    design_sums<3>(X, m, bs, n, ss, ok);
}
XB_CLONES void design_sums_4(const double *X, int64_t m, const double *const *bs, int64_t n, double *const *ss,
                             long long *ok)
{
    design_sums<4>(X, m, bs, n, ss, ok);
}

// Equations of one design (up to XB_GROUP of them) summed together.
struct xb_group {
    mopt_mat X;
    int count = 0;
    int64_t eq[XB_GROUP] = {};
};

// A thread's work areas for one block: the design sums of every equation,
// the row flags of every group, a view design's rows and a view offset's
// values.
struct xb_work {
    double *sums = nullptr, *rows = nullptr, *offs = nullptr;
    long long *ok = nullptr;
};

// Work areas of threads threads, each on cache lines of its own (a line
// two threads write would pass between their caches at every block).
template <class T>
struct xb_arena {
    std::vector<T> v;
    int64_t stride = 0;
    T *base = nullptr;
    void make(int32_t threads, int64_t each)
    {
        constexpr int64_t line = 64 / sizeof(T);
        stride = (each + line - 1) / line * line + line;
        v.resize(static_cast<size_t>(threads * stride + line));
        base = v.data();
        while (reinterpret_cast<uintptr_t>(base) % 64) ++base;
    }
    T *at(int32_t thread) const { return base + thread * stride; }
};

// The ends of equation e's predictors at rows [t0, t0 + n) into f, row r
// at f[r * ld]: "." for a row with a missing design value or offset term,
// else the sum, the constant, the offset term and the delta added in that
// order (eq_finish).
void eq_ends(const mopt_eq &e, const double *s, const long long *ok, int64_t t0, int64_t n, double *offs, double *f,
             int64_t ld)
{
    const double c = e.c, d = e.delta;
    if (!e.off.present()) {
        for (int64_t r = 0; r < n; ++r) f[r * ld] = ok[r] ? (s[r] + c) + d : M;
        return;
    }
    const double *v = e.off.d ? e.off.d + t0 : offs;
    if (!e.off.d) kv_view_get_rows(e.off.v, t0, n, offs, 1);
    if (!e.exposure) {
        for (int64_t r = 0; r < n; ++r) f[r * ld] = ok[r] && !mopt_miss(v[r]) ? ((s[r] + c) + v[r]) + d : M;
        return;
    }
    for (int64_t r = 0; r < n; ++r) {
        const double x = v[r];
        f[r * ld] = ok[r] && x > 0 && !mopt_miss(x) ? ((s[r] + c) + std::log(x)) + d : M;
    }
}

// The predictors of rows [t0, t0 + n) (n <= XB_BLOCK) into out (row t at
// out + t * E), each equation's column written as soon as its sums are
// formed. Equations of one group share the reads of its design; with the
// output among the designs and offsets every equation is a group of its
// own, so that its column is written before the next equation's design is
// read, as a row at a time would.
void xb_block(const std::vector<mopt_eq> &eqs, const std::vector<xb_group> &groups, const double *b, int64_t t0,
              int64_t n, xb_work &w, double *out)
{
    const int64_t E = static_cast<int64_t>(eqs.size());
    const auto sums = [&](int64_t e) { return w.sums + e * XB_BLOCK; };
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const xb_group &g = groups[gi];
        long long *ok = w.ok + static_cast<int64_t>(gi) * XB_BLOCK;
        const int64_t m = g.X.cols;
        if (m == 0) {
            for (int i = 0; i < g.count; ++i) std::fill(sums(g.eq[i]), sums(g.eq[i]) + n, 0.0);
            std::fill(ok, ok + n, -1LL);
        } else {
            const double *X = g.X.d ? g.X.d + t0 * m : w.rows;
            if (!g.X.d) kv_view_get_rows(g.X.v, t0, n, w.rows, m);
            const double *bs[XB_GROUP];
            double *ss[XB_GROUP];
            for (int i = 0; i < g.count; ++i) {
                bs[i] = b + eqs[static_cast<size_t>(g.eq[i])].first;
                ss[i] = sums(g.eq[i]);
            }
            switch (g.count) {
            case 1: design_sums_1(X, m, bs, n, ss, ok); break;
            case 2: design_sums_2(X, m, bs, n, ss, ok); break;
            case 3: design_sums_3(X, m, bs, n, ss, ok); break;
            default: design_sums_4(X, m, bs, n, ss, ok); break;
            }
        }
        for (int i = 0; i < g.count; ++i) {
            const int64_t e = g.eq[i];
            eq_ends(eqs[static_cast<size_t>(e)], sums(e), ok, t0, n, w.offs, out + t0 * E + e, E);
        }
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

// The row count of an equation's design or offset: the first one sets N,
// every later one must have N rows (3200).
int take_rows(int64_t rows, int64_t *N, bool *known)
{
    if (!*known) {
        *N = rows;
        *known = true;
        return 0;
    }
    return rows == *N ? 0 : 3200;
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
    // N is known once a design or offset has given it: a design of no rows
    // gives N = 0, so that the output must have no rows either (it would
    // otherwise be filled from rows the design does not have).
    int64_t K = 0, N = 0;
    bool known = false;
    std::vector<bool> has_c(static_cast<size_t>(E));
    for (int64_t e = 0; e < E; ++e) {
        mopt_eq &q = eqs[static_cast<size_t>(e)];
        KavuValue *X = ptr_elem(designs, e), *off = ptr_elem(offs, e);
        q.first = K;
        if (X) {
            if (int rc = reached_value(X, false)) return kbi_fail(rc);
            q.X = mopt_mat(X);
            K += X->cols;
            if (int rc = take_rows(X->rows, &N, &known)) return kbi_fail(rc);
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
            if (int rc = take_rows(off->rows, &N, &known)) return kbi_fail(rc);
        }
        if (mopt_miss(dl[e])) dl[e] = 0;
        q.delta = dl[e];
    }
    if (!known)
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
    if (out) {
        // Equations of one design go together unless the output is among
        // the designs and offsets: then each goes alone, its column written
        // before the next equation reads.
        bool each_column = false;
        for (const mopt_eq &q : eqs)
            if ((q.X.d && q.X.d == out) || (q.off.d && q.off.d == out)) each_column = true;
        std::vector<xb_group> groups;
        int64_t wide = 0;  // the most columns of a view design
        for (int64_t e = 0; e < E; ++e) {
            const mopt_eq &q = eqs[static_cast<size_t>(e)];
            if (q.X.view) wide = std::max(wide, q.X.cols);
            xb_group *g = nullptr;
            if (!each_column && q.X.present())
                for (xb_group &h : groups)
                    if (h.X.v == q.X.v && h.count < XB_GROUP) g = &h;
            if (!g) {
                groups.emplace_back();
                g = &groups.back();
                g->X = q.X;
            }
            g->eq[g->count++] = e;
        }
        xb_arena<double> reals;
        xb_arena<long long> flags;
        reals.make(threads, (E + wide + 1) * XB_BLOCK);
        flags.make(threads, static_cast<int64_t>(groups.size()) * XB_BLOCK);
        kbi_run_chunks(N, chunk, threads, [&](int64_t r0, int64_t r1, int64_t, int32_t thread) {
            xb_work w;
            w.sums = reals.at(thread);
            w.rows = w.sums + E * XB_BLOCK;
            w.offs = w.rows + wide * XB_BLOCK;
            w.ok = flags.at(thread);
            for (int64_t t0 = r0; t0 < r1; t0 += XB_BLOCK)
                xb_block(eqs, groups, b, t0, std::min(XB_BLOCK, r1 - t0), w, out);
        });
    } else {
        kbi_run_chunks(N, chunk, threads, [&](int64_t r0, int64_t r1, int64_t, int32_t) {
            for (int64_t e = 0; e < E; ++e) {
                const mopt_eq &q = eqs[static_cast<size_t>(e)];
                for (int64_t t = r0; t < r1; ++t) kv_view_put(xb, t, e, eq_row(q, b, t));
            }
        });
    }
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
        take_rows(X->rows, &N, &have_n);
        if (int rc = kbi_prepare(X)) return kbi_fail(rc);
        q.X = mopt_mat(X);
    }
    if (off) {
        if (int rc = reached_value(off, true)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(off)) return kbi_fail(rc);
        if (int rc = take_rows(off->rows, &N, &have_n)) return kbi_fail(rc);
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
