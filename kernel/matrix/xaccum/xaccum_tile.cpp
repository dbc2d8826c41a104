// The tile loops of the dense kernels, in a two-lane form for every x86-64
// processor and a four-lane form for those with AVX2, chosen once. See
// xaccum_tile.h.
#include "kernel/matrix/xaccum/xaccum_tile.h"

#include <cstring>

namespace {

typedef double v2d __attribute__((vector_size(16)));
typedef int64_t v2i __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4i __attribute__((vector_size(32)));

template <class V>
__attribute__((always_inline)) inline V load(const double *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
__attribute__((always_inline)) inline void store(double *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// row[k] += sum over q of f[q] * x[q * stride + k] for k < n, with W lanes
// per vector of type V; NQ observations when known, else nq.
template <class V, int NQ>
__attribute__((always_inline)) inline void row_axpy(double *row, int64_t n, const double *f, const double *x,
                                                    int64_t stride, int nq)
{
    constexpr int W = sizeof(V) / sizeof(double);
    const int m = NQ > 0 ? NQ : nq;
    int64_t k = 0;
    for (; k + 2 * W <= n; k += 2 * W) {
        V e0 = load<V>(row + k), e1 = load<V>(row + k + W);
        for (int q = 0; q < m; ++q) {
            const V fq = f[q] - V{};
            const double *xq = x + q * stride + k;
            e0 += fq * load<V>(xq);
            e1 += fq * load<V>(xq + W);
        }
        store(row + k, e0);
        store(row + k + W, e1);
    }
    for (; k + W <= n; k += W) {
        V e0 = load<V>(row + k);
        for (int q = 0; q < m; ++q) e0 += (f[q] - V{}) * load<V>(x + q * stride + k);
        store(row + k, e0);
    }
    for (; k < n; ++k) {
        double e = row[k];
        for (int q = 0; q < m; ++q) e += f[q] * x[q * stride + k];
        row[k] = e;
    }
}

// Row j of the packed triangle. (Not a lambda: a lambda's body is compiled
// for the base processor, whatever the target of the function around it.)
template <class V>
__attribute__((always_inline)) inline void one_row(double *block, int32_t j, const double *f, const double *x,
                                                   int64_t stride, int nq)
{
    double *row = block + static_cast<int64_t>(j) * (j + 1) / 2;
    const double *fj = f + static_cast<int64_t>(j) * XACCUM_TILE;
    if (nq == XACCUM_TILE) row_axpy<V, XACCUM_TILE>(row, j + 1, fj, x, stride, nq);
    else row_axpy<V, 0>(row, j + 1, fj, x, stride, nq);
}

template <class V>
__attribute__((always_inline)) inline void rows(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                                                const double *f, const double *x, int64_t stride, int nq)
{
    for (int32_t j = a0; j < a1; ++j) one_row<V>(block, j, f, x, stride, nq);
    for (int32_t j = b0; j < b1; ++j) one_row<V>(block, j, f, x, stride, nq);
}

// m ? a : b lane by lane (m all ones or all zeros).
template <class V, class I>
__attribute__((always_inline)) inline V select(I m, V a, V b)
{
    I ai, bi;
    std::memcpy(&ai, &a, sizeof ai);
    std::memcpy(&bi, &b, sizeof bi);
    const I r = (ai & m) | (bi & ~m);
    V v;
    std::memcpy(&v, &r, sizeof v);
    return v;
}

// |v| lane by lane. (Helpers that take or give vectors are always inlined,
// never lambdas: a call between the two forms would pass them differently.)
template <class V, class I>
__attribute__((always_inline)) inline V absolute(V v)
{
    I bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0x7FFFFFFFFFFFFFFFll - I{};
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

template <class V, class I>
__attribute__((always_inline)) inline void sums(double *s, double *c, int64_t n, const double *x, int64_t stride,
                                                int nq)
{
    constexpr int W = sizeof(V) / sizeof(double);
    const V zero{};
    int64_t k = 0;
    for (; k + W <= n; k += W) {
        V S = load<V>(s + k), C = load<V>(c + k);
        for (int q = 0; q < nq; ++q) {
            const V a = load<V>(x + q * stride + k);
            const V t = S + a;
            const I big = absolute<V, I>(S) >= absolute<V, I>(a);
            const I used = a != zero;
            const V e1 = (S - t) + a, e2 = (a - t) + S;
            C += select<V, I>(used, select<V, I>(big, e1, e2), zero);
            S = select<V, I>(used, t, S);
        }
        store(s + k, S);
        store(c + k, C);
    }
    for (; k < n; ++k) {
        double S = s[k], C = c[k];
        for (int q = 0; q < nq; ++q) {
            const double a = x[q * stride + k];
            if (a == 0) continue;
            const double t = S + a;
            C += __builtin_fabs(S) >= __builtin_fabs(a) ? (S - t) + a : (a - t) + S;
            S = t;
        }
        s[k] = S;
        c[k] = C;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void rows_4(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                                            const double *f, const double *x, int64_t stride, int nq)
{
    rows<v4d>(block, a0, a1, b0, b1, f, x, stride, nq);
}
__attribute__((target("avx2"))) void sums_4(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq)
{
    sums<v4d, v4i>(s, c, n, x, stride, nq);
}
bool has_avx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace

void xaccum_tile_rows_2(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                        const double *x, int64_t stride, int nq)
{
    rows<v2d>(block, a0, a1, b0, b1, f, x, stride, nq);
}

void xaccum_tile_sums_2(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq)
{
    sums<v2d, v2i>(s, c, n, x, stride, nq);
}

void xaccum_tile_rows(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, const double *f,
                      const double *x, int64_t stride, int nq)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (has_avx2()) {
        rows_4(block, a0, a1, b0, b1, f, x, stride, nq);
        return;
    }
#endif
    xaccum_tile_rows_2(block, a0, a1, b0, b1, f, x, stride, nq);
}

void xaccum_tile_sums(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (has_avx2()) {
        sums_4(s, c, n, x, stride, nq);
        return;
    }
#endif
    xaccum_tile_sums_2(s, c, n, x, stride, nq);
}
