// The tile loops of the dense kernels, in a two-lane form for every x86-64
// processor, a four-lane form for those with AVX2 and, for the triangles of
// up to eleven rows from row 1, a form holding them in AVX-512's registers,
// chosen once. See xaccum_tile.h.
#include "kernel/matrix/xaccum/xaccum_tile.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && defined(__GNUC__)
// Rows 1..K of a packed triangle held in registers for the whole tile: with
// AVX-512's 32 vector registers, four-lane vectors cover every row's
// columns 0..j, the last vector of a row masked, and each observation's
// columns are loaded once for all rows (the four-lane form above loads them
// again for every row and leaves a row's last one to three columns to
// scalar additions). Each element still receives f * x for q = 0..nq-1 in
// order, one rounded product and one rounded sum at a time. Every function
// of the form, the always inlined helpers too, carries the target.
#define TRI_TARGET __attribute__((target("avx2,avx512f,avx512vl")))

namespace {

// The vectors of row j (columns 0..j), and the first of them among the
// rows 1..j-1 before it.
constexpr int tri_vectors(int j) { return (j + 4) / 4; }
constexpr int tri_first(int j)
{
    int n = 0;
    for (int r = 1; r < j; ++r) n += tri_vectors(r);
    return n;
}
// The lanes of vector v of a row of n columns.
constexpr __mmask8 tri_mask(int n, int v)
{
    return n - 4 * v >= 4 ? 0xF : static_cast<__mmask8>((1 << (n - 4 * v)) - 1);
}

// Row J's vectors V... of the accumulators a (the row's first), loaded
// from, added to and stored into the packed row. (Templates, not loops, so
// that every index is a constant and the accumulators stay in registers.)
template <int J, int... V>
TRI_TARGET __attribute__((always_inline)) inline void tri_load(__m256d *a, const double *row,
                                                               std::integer_sequence<int, V...>)
{
    ((a[V] = _mm256_maskz_loadu_pd(tri_mask(J + 1, V), row + 4 * V)), ...);
}
template <int J, int... V>
TRI_TARGET __attribute__((always_inline)) inline void tri_store(const __m256d *a, double *row,
                                                                std::integer_sequence<int, V...>)
{
    (_mm256_mask_storeu_pd(row + 4 * V, tri_mask(J + 1, V), a[V]), ...);
}
template <int... V>
TRI_TARGET __attribute__((always_inline)) inline void tri_add(__m256d *a, __m256d fq, const __m256d *xv,
                                                   std::integer_sequence<int, V...>)
{
    ((a[V] = _mm256_add_pd(a[V], _mm256_mul_pd(fq, xv[V]))), ...);
}
// The columns of one observation; with SELF also whether one of them is
// not finite (its exponent bits all ones) marked in *bad.
template <int K, bool SELF, int... V>
TRI_TARGET __attribute__((always_inline)) inline void tri_columns(__m256d *xv, const double *xq, __mmask8 *bad,
                                                       std::integer_sequence<int, V...>)
{
    ((xv[V] = _mm256_maskz_loadu_pd(tri_mask(K + 1, V), xq + 4 * V)), ...);
    if (SELF) {
        const __m256i e = _mm256_set1_epi64x(0x7FF0000000000000ll);
        ((*bad |= _mm256_cmpeq_epi64_mask(_mm256_and_si256(_mm256_castpd_si256(xv[V]), e), e)), ...);
    }
}

// With SELF the multipliers are the observation's own columns, row j's
// x[q * stride + j], and a tile with a value that is not finite leaves the
// block as it was (false); else they are f[j * XACCUM_TILE + q].
template <int K, bool SELF, int... J>
TRI_TARGET __attribute__((always_inline)) inline bool tri_regs(double *block, const double *f, const double *x,
                                                               int64_t stride, int nq,
                                                               std::integer_sequence<int, J...>)
{
    constexpr int NA = tri_first(K + 1);
    constexpr int NX = tri_vectors(K);
    static_assert(NA + NX + 2 <= 32, "the rows must fit in the vector registers");
    __m256d acc[NA];
    (tri_load<J + 1>(acc + tri_first(J + 1), block + (J + 1) * (J + 2) / 2,
                     std::make_integer_sequence<int, tri_vectors(J + 1)>{}),
     ...);
    __mmask8 bad = 0;
    for (int q = 0; q < nq; ++q) {
        const double *xq = x + q * stride;
        __m256d xv[NX];
        tri_columns<K, SELF>(xv, xq, &bad, std::make_integer_sequence<int, NX>{});
        (tri_add(acc + tri_first(J + 1), _mm256_broadcast_sd(SELF ? xq + J + 1 : f + (J + 1) * XACCUM_TILE + q), xv,
                 std::make_integer_sequence<int, tri_vectors(J + 1)>{}),
         ...);
    }
    if (bad) return false;
    (tri_store<J + 1>(acc + tri_first(J + 1), block + (J + 1) * (J + 2) / 2,
                      std::make_integer_sequence<int, tri_vectors(J + 1)>{}),
     ...);
    return true;
}

template <int K, bool SELF>
TRI_TARGET bool tri_regs(double *block, const double *f, const double *x, int64_t stride, int nq)
{
    return tri_regs<K, SELF>(block, f, x, stride, nq, std::make_integer_sequence<int, K>{});
}

// Rows 1..k, k <= 11, in registers: 1, or 0 from the SELF form when a value
// is not finite; -1 for more rows (nothing done).
template <bool SELF>
TRI_TARGET int tri_rows(double *block, int k, const double *f, const double *x, int64_t stride, int nq)
{
    switch (k) {
    case 1: return tri_regs<1, SELF>(block, f, x, stride, nq);
    case 2: return tri_regs<2, SELF>(block, f, x, stride, nq);
    case 3: return tri_regs<3, SELF>(block, f, x, stride, nq);
    case 4: return tri_regs<4, SELF>(block, f, x, stride, nq);
    case 5: return tri_regs<5, SELF>(block, f, x, stride, nq);
    case 6: return tri_regs<6, SELF>(block, f, x, stride, nq);
    case 7: return tri_regs<7, SELF>(block, f, x, stride, nq);
    case 8: return tri_regs<8, SELF>(block, f, x, stride, nq);
    case 9: return tri_regs<9, SELF>(block, f, x, stride, nq);
    case 10: return tri_regs<10, SELF>(block, f, x, stride, nq);
    case 11: return tri_regs<11, SELF>(block, f, x, stride, nq);
    default: return -1;
    }
}

}  // namespace
#undef TRI_TARGET

namespace {
bool has_avx512vl()
{
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return yes;
}
}  // namespace
#endif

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
    if (a0 == 1 && b0 >= b1 && has_avx512vl() && tri_rows<false>(block, a1 - 1, f, x, stride, nq) > 0) return;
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

bool xaccum_tile_self(double *block, int32_t k, const double *x, int64_t stride, int nq, double *f)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (has_avx512vl()) {
        const int done = tri_rows<true>(block, k, nullptr, x, stride, nq);
        if (done >= 0) return done > 0;
    }
#endif
    uint64_t all_ones = 0;
    for (int q = 0; q < nq; ++q)
        for (int32_t j = 0; j <= k; ++j) {
            uint64_t bits;
            std::memcpy(&bits, x + q * stride + j, sizeof bits);
            all_ones |= ((bits >> 52 & 0x7ff) + 1) >> 11;
        }
    if (all_ones) return false;
    for (int32_t j = 1; j <= k; ++j)
        for (int q = 0; q < nq; ++q) f[j * XACCUM_TILE + q] = x[q * stride + j];
    xaccum_tile_rows(block, 1, k + 1, 0, 0, f, x, stride, nq);
    return true;
}
