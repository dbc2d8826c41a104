// Sums along rows, columns and over all elements (plain and compensated),
// running sums, smallest and largest elements, largest absolute values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// A sum that overflowed, or that reached the range of the missing codes,
// is no number: it is stored as ".".
inline bool finite(double x) { return std::isfinite(x) && x < MATH_MISSING; }

// The exponent field of x alone, as a double: comparing two of these
// compares the exponent fields (a power of two, or 0, or infinity), and
// the comparison stays in floating-point registers.
inline double exponent_part(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    b &= 0x7ff0000000000000ULL;
    double r;
    std::memcpy(&r, &b, sizeof r);
    return r;
}

// One accumulator: plain, or with Neumaier's compensation chosen by the
// exponent fields.
struct accum {
    double s = 0, e = 0;
    bool stopped = false;  // the missing flag met a missing element
    void add(double x, bool quad)
    {
        if (!quad) {
            s += x;
            return;
        }
        const double t = s + x;
        // Both corrections are formed and one kept: no branch to mispredict.
        const double big_x = (x - t) + s, big_s = (s - t) + x;
        e += exponent_part(s) < exponent_part(x) ? big_x : big_s;
        s = t;
    }
    double value(bool quad) const { return quad ? e + s : s; }
};

enum class along { rows, cols, all };

// Element k (row-major) of the real plane and, for complex, its imaginary
// part.
struct reader {
    const KavuValue *v;
    int64_t n;
    double re(int64_t k) const { return kbi_real_flat(v, k); }
    double im(int64_t k) const { return static_cast<const double *>(v->data)[n + k]; }
};

// Hides s and e from the compiler's pairing of neighbouring scalars: the
// sum and its correction, read from and written back to one record, would
// otherwise be carried in the two halves of one vector register through
// the loop, with shuffles in every addition's chain.
inline void keep_apart([[maybe_unused]] double &s, [[maybe_unused]] double &e)
{
#if defined(__GNUC__) && defined(__x86_64__)
    __asm__("" : "+x"(s), "+x"(e));
#endif
}

// Adds the elements at(r, j) of rows r = 0 .. n - 1, each row's columns
// j = 0 .. c - 1 in order, to a, skipping missing ones; with flag the
// first missing one stops a (the rest are not added). The sums are kept in
// locals for the loops: an accumulator read and written through memory at
// every element would put a store and a load into each addition's chain.
template <bool Quad, class At>
inline void add_run(accum &a, int64_t n, int64_t c, bool flag, At at)
{
    if (a.stopped) return;
    double s = a.s, e = a.e;
    keep_apart(s, e);
    for (int64_t r = 0; r < n; ++r)
        for (int64_t j = 0; j < c; ++j) {
            const double x = at(r, j);
            if (kbi_missing(x)) {
                if (flag) {
                    a.stopped = true;
                    r = n;
                    break;
                }
                continue;
            }
            if (!Quad) {
                s += x;
                continue;
            }
            const double t = s + x;
            const double big_x = (x - t) + s, big_s = (s - t) + x;
            e += exponent_part(s) < exponent_part(x) ? big_x : big_s;
            s = t;
        }
    keep_apart(s, e);
    a.s = s;
    a.e = e;
}

// add_run over doubles in memory, p[r * ld + j * step].
inline void add_doubles(accum &a, const double *p, int64_t ld, int64_t step, int64_t n, int64_t c, bool quad,
                        bool flag)
{
    const auto at = [=](int64_t r, int64_t j) { return p[r * ld + j * step]; };
    if (quad)
        add_run<true>(a, n, c, flag, at);
    else
        add_run<false>(a, n, c, flag, at);
}

// add_run over the doubles of rows stored stride bytes apart, column j of
// a row 8 j bytes after its first (as a dataset record holds them: not
// always on a double's boundary).
inline void add_bytes(accum &a, const char *p, int64_t stride, int64_t n, int64_t c, bool quad, bool flag)
{
    const auto at = [=](int64_t r, int64_t j) {
        double x;
        std::memcpy(&x, p + r * stride + j * 8, sizeof x);
        return x;
    };
    if (quad)
        add_run<true>(a, n, c, flag, at);
    else
        add_run<false>(a, n, c, flag, at);
}

// The sums of a real view, a block of rows at a time: the rows are read
// where the dataset stores them when they lie side by side there
// (kv_view_rows_in_place), else copied into a buffer by the block read;
// each accumulator then takes its elements in the order an element-by-
// element reading gives them (a column's in row order, a row's in column
// order, all of them row by row).
void view_sums(const KavuValue *X, along how, bool quad, bool flag, double *o)
{
    const int64_t R = X->rows, C = X->cols;
    if (C == 0 || R == 0) {
        const int64_t groups = how == along::rows ? R : how == along::cols ? C : 1;
        for (int64_t g = 0; g < groups; ++g) o[g] = 0;
        return;
    }
    const int64_t B = std::max<int64_t>(1, 4096 / C);  // rows of a block
    std::vector<double> buf(static_cast<size_t>(std::min(B, R) * C));
    std::vector<accum> acc(static_cast<size_t>(how == along::cols ? C : 1));
    for (int64_t i0 = 0; i0 < R; i0 += B) {
        const int64_t n = std::min(B, R - i0);
        int64_t stride = 0;
        const char *in = kv_view_rows_in_place(X, i0, n, &stride);
        if (!in) kv_view_get_rows(X, i0, n, buf.data(), C);
        const double *d = buf.data();
        switch (how) {
        case along::cols:
            for (int64_t g = 0; g < C; ++g) {
                accum &a = acc[static_cast<size_t>(g)];
                if (in)
                    add_bytes(a, in + g * 8, stride, n, 1, quad, flag);
                else
                    add_doubles(a, d + g, C, 0, n, 1, quad, flag);
            }
            break;
        case along::rows:
            for (int64_t r = 0; r < n; ++r) {
                accum a;
                if (in)
                    add_bytes(a, in + r * stride, 0, 1, C, quad, flag);
                else
                    add_doubles(a, d + r * C, 0, 1, 1, C, quad, flag);
                o[i0 + r] = a.stopped || !finite(a.s) ? MATH_MISSING : a.value(quad);
            }
            break;
        case along::all:
            if (in)
                add_bytes(acc[0], in, stride, n, C, quad, flag);
            else
                add_doubles(acc[0], d, C, 1, n, C, quad, flag);
            break;
        }
    }
    if (how == along::rows) return;
    for (size_t g = 0; g < acc.size(); ++g) {
        const accum &a = acc[g];
        o[g] = a.stopped || !finite(a.s) ? MATH_MISSING : a.value(quad);
    }
}

void sums(int32_t n, along how, bool quad)
{
    bool flag = false;
    if (int rc = kbi_missing_flag(n, 2, &flag)) return kbi_fail(rc);
    KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(X)) return kbi_fail(rc);
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    const bool cx = X->eltype == KV_COMPLEX;
    const int64_t R = X->rows, C = X->cols;
    const int64_t groups = how == along::rows ? R : how == along::cols ? C : 1;
    const int64_t inner = how == along::rows ? C : how == along::cols ? R : R * C;
    KavuValue *out = how == along::rows   ? kv_new_matrix(X->eltype, static_cast<uint64_t>(R), 1)
                     : how == along::cols ? kv_new_matrix(X->eltype, 1, static_cast<uint64_t>(C))
                                          : kv_new_matrix(X->eltype, 1, 1);
    if (!out) return;
    const reader rd{X, R * C};
    double *o = kv_real(out);
    if (X->view && !cx) {
        view_sums(X, how, quad, flag, o);
        kv_builtin_return(n, out);
        return;
    }
    if (!X->view && !cx) {
        // Arrays: each accumulator walks its elements with a fixed stride.
        const double *d = kv_real(X);
        const int64_t step = how == along::cols ? C : 1;
        for (int64_t g = 0; g < groups; ++g) {
            const double *p = d + (how == along::rows ? g * C : how == along::cols ? g : 0);
            accum a;
            add_doubles(a, p, step, 0, inner, 1, quad, flag);
            o[g] = a.stopped || !finite(a.s) ? MATH_MISSING : a.value(quad);
        }
        kv_builtin_return(n, out);
        return;
    }
    for (int64_t g = 0; g < groups; ++g) {
        accum re, im;
        for (int64_t t = 0; t < inner; ++t) {
            const int64_t k = how == along::rows ? g * C + t : how == along::cols ? t * C + g : t;
            const double x = rd.re(k);
            if (kbi_missing(x)) {
                if (flag) {
                    re.stopped = true;
                    break;
                }
                continue;
            }
            re.add(x, quad);
            if (cx) im.add(rd.im(k), quad);
        }
        const bool bad = re.stopped || !finite(re.s) || (cx && !finite(im.s));
        o[g] = bad ? MATH_MISSING : re.value(quad);
        if (cx) o[groups + g] = bad ? MATH_MISSING : im.value(quad);
    }
    kv_builtin_return(n, out);
}

void kbi_rowsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rowsum()";
    sums(n, along::rows, false);
}
void kbi_colsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colsum()";
    sums(n, along::cols, false);
}
void kbi_sum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sum()";
    sums(n, along::all, false);
}
void kbi_quadrowsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadrowsum()";
    sums(n, along::rows, true);
}
void kbi_quadcolsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadcolsum()";
    sums(n, along::cols, true);
}
void kbi_quadsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadsum()";
    sums(n, along::all, true);
}

// The running sums of x into y (an array of x's shape and type, or a view).
void running(const KavuValue *x, KavuValue *y, bool flag, bool quad)
{
    const int64_t n = x->rows * x->cols;
    const bool cx = x->eltype == KV_COMPLEX;
    const reader rd{x, n};
    auto put = [&](int64_t k, double re, double im) {
        if (y->view) {
            kv_view_put(y, k / y->cols, k % y->cols, re);
            return;
        }
        kv_real(y)[k] = re;
        if (cx) kv_real(y)[n + k] = im;
    };
    auto stored = [&](int64_t k, int plane) {
        return y->view ? kv_view_get(y, k / y->cols, k % y->cols) : kv_real(y)[plane * n + k];
    };
    accum re, im;
    for (int64_t k = 0; k < n; ++k) {
        const double v = rd.re(k);
        if (kbi_missing(v)) {
            if (flag) {
                for (int64_t j = k; j < n; ++j) put(j, MATH_MISSING, MATH_MISSING);
                return;
            }
        } else {
            re.add(v, quad);
            if (cx) im.add(rd.im(k), quad);
        }
        put(k, re.value(quad), im.value(quad));
    }
    if (finite(re.s) && (!cx || finite(im.s))) return;
    int64_t first = 0;
    while (first < n && finite(stored(first, 0)) && (!cx || finite(stored(first, 1)))) ++first;
    for (int64_t j = first; j < n; ++j) put(j, MATH_MISSING, MATH_MISSING);
}

// runningsum(x [, missing]) and quadrunningsum().
void running_new(int32_t n, bool quad)
{
    bool flag = false;
    if (int rc = kbi_missing_flag(n, 2, &flag)) return kbi_fail(rc);
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(x)) return kbi_fail(rc);
    if (x->rows != 1 && x->cols != 1) return kbi_fail(3201);
    if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    KavuValue *out = kv_new_matrix(x->eltype, static_cast<uint64_t>(x->rows), static_cast<uint64_t>(x->cols));
    if (!out) return;
    running(x, out, flag, quad);
    kv_builtin_return(n, out);
}

// _runningsum(y, x [, missing]) and _quadrunningsum().
void running_into(int32_t n, bool quad)
{
    bool flag = false;
    if (int rc = kbi_missing_flag(n, 3, &flag)) return kbi_fail(rc);
    KavuValue *y = kv_arg(n, 1), *x = kv_arg(n, 2);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(x)) return kbi_fail(rc);
    if (x->rows != 1 && x->cols != 1) return kbi_fail(3201);
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (y->eltype != x->eltype) return kbi_fail(3250);
    if (y->rows != x->rows || y->cols != x->cols) return kbi_fail(3200);
    if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    KavuValue *out = kv_new_matrix(KV_REAL, 0, 0);
    if (!out) return;
    running(x, y, flag, quad);
    kv_builtin_return(n, out);
}

void kbi_runningsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "runningsum()";
    running_new(n, false);
}
void kbi_quadrunningsum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadrunningsum()";
    running_new(n, true);
}
void kbi_runningsum_into(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_runningsum()";
    running_into(n, false);
}
void kbi_quadrunningsum_into(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_quadrunningsum()";
    running_into(n, true);
}

// rowminmax (rows x 2), colminmax (2 x cols), minmax (1 x 2).
void minmax(int32_t n, along how)
{
    KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    bool flag = false;
    if (n >= 2) {
        const KavuValue *f = kv_arg(n, 2);
        if (int rc = kbi_need_value(f)) return kbi_fail(rc);
        if (int rc = kbi_need_real(f)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(f)) return kbi_fail(rc);
        if (int rc = kbi_need_plain_view(f)) return kbi_fail(rc);
        flag = kbi_scalar_value(f) != 0;
    }
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    const int64_t R = X->rows, C = X->cols;
    const int64_t groups = how == along::rows ? R : how == along::cols ? C : 1;
    const int64_t inner = how == along::rows ? C : how == along::cols ? R : R * C;
    KavuValue *out = how == along::rows   ? kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), 2)
                     : how == along::cols ? kv_new_matrix(KV_REAL, 2, static_cast<uint64_t>(C))
                                          : kv_new_matrix(KV_REAL, 1, 2);
    if (!out) return;
    double *o = kv_real(out);
    for (int64_t g = 0; g < groups; ++g) {
        bool any = false;
        double lo = MATH_MISSING, hi = MATH_MISSING;
        for (int64_t t = 0; t < inner; ++t) {
            const int64_t k = how == along::rows ? g * C + t : how == along::cols ? t * C + g : t;
            const double x = kbi_real_flat(X, k);
            if (!flag && kbi_missing(x)) continue;
            if (!any) {
                lo = hi = x;
                any = true;
                continue;
            }
            if (x < lo) lo = x;
            if (x > hi) hi = x;
        }
        if (how == along::cols) {
            o[g] = lo;
            o[C + g] = hi;
        } else {
            o[2 * g] = lo;
            o[2 * g + 1] = hi;
        }
    }
    kv_builtin_return(n, out);
}

void kbi_rowminmax(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rowminmax()";
    minmax(n, along::rows);
}
void kbi_colminmax(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colminmax()";
    minmax(n, along::cols);
}
void kbi_minmax(int32_t n, int32_t)
{
    kv_vm.running_builtin = "minmax()";
    minmax(n, along::all);
}

void maxabs(int32_t n, along how)
{
    KavuValue *X = kv_arg(n, 1);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(X)) return kbi_fail(rc);
    const bool cx = X->eltype == KV_COMPLEX;
    const int64_t R = X->rows, C = X->cols;
    const int64_t groups = how == along::rows ? R : C, inner = how == along::rows ? C : R;
    KavuValue *out = how == along::rows ? kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), 1)
                                        : kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(C));
    if (!out) return;
    const reader rd{X, R * C};
    for (int64_t g = 0; g < groups; ++g) {
        double m = -1.7976931348623157e308;
        for (int64_t t = 0; t < inner; ++t) {
            const int64_t k = how == along::rows ? g * C + t : t * C + g;
            const double x = rd.re(k);
            if (kbi_missing(x)) continue;
            const double a = cx ? pythag(x, rd.im(k)) : std::fabs(x);
            if (a > m) m = a;
        }
        kv_real(out)[g] = m == -1.7976931348623157e308 ? MATH_MISSING : m;
    }
    kv_builtin_return(n, out);
}

void kbi_rowmaxabs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rowmaxabs()";
    maxabs(n, along::rows);
}
void kbi_colmaxabs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "colmaxabs()";
    maxabs(n, along::cols);
}

}  // namespace

const KavuBuiltinImpl kbi_family_sums[] = {
    {"rowsum", kbi_rowsum, 1, 2},
    {"colsum", kbi_colsum, 1, 2},
    {"sum", kbi_sum, 1, 2},
    {"quadrowsum", kbi_quadrowsum, 1, 2},
    {"quadcolsum", kbi_quadcolsum, 1, 2},
    {"quadsum", kbi_quadsum, 1, 2},
    {"runningsum", kbi_runningsum, 1, 2},
    {"quadrunningsum", kbi_quadrunningsum, 1, 2},
    {"_runningsum", kbi_runningsum_into, 2, 3},
    {"_quadrunningsum", kbi_quadrunningsum_into, 2, 3},
    {"rowminmax", kbi_rowminmax, 1, 2},
    {"colminmax", kbi_colminmax, 1, 2},
    {"minmax", kbi_minmax, 1, 2},
    {"rowmaxabs", kbi_rowmaxabs, 1, 1},
    {"colmaxabs", kbi_colmaxabs, 1, 1},
    {nullptr, nullptr},
};
