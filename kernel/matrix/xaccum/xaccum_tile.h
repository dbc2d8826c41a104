// Observation tiles of the dense kernels: the rows of up to XACCUM_TILE
// observations are fetched first and then added into each element of a
// block one observation after another, with the element held in a register
// for the whole tile. Every element receives exactly the additions, in
// exactly the order, of the loop that updates the block once per
// observation: the tile only saves the loads and stores in between.
//
// A skipped term (a zero value that the per-observation loop passes over)
// enters a tile as 0 times a finite value; adding that zero changes no sum
// whose start is +0, so the results are those of the skipping loop.
#pragma once
#include <cstdint>
#include <cstring>

constexpr int XACCUM_TILE = 8;

typedef double xaccum_v4d __attribute__((vector_size(32)));
typedef int64_t xaccum_v4i __attribute__((vector_size(32)));

inline xaccum_v4d xaccum_load4(const double *p)
{
    xaccum_v4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void xaccum_store4(double *p, xaccum_v4d v) { std::memcpy(p, &v, sizeof v); }

// row[k] += sum over q (in order) of f[q] * x[q][k], k = 0..n-1; x rows
// have the given stride.
inline void xaccum_tile_axpy(double *row, int64_t n, const double *f, const double *x, int64_t stride, int nq)
{
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        xaccum_v4d e = xaccum_load4(row + k);
        for (int q = 0; q < nq; ++q) e += f[q] * xaccum_load4(x + q * stride + k);
        xaccum_store4(row + k, e);
    }
    for (; k < n; ++k) {
        double e = row[k];
        for (int q = 0; q < nq; ++q) e += f[q] * x[q * stride + k];
        row[k] = e;
    }
}

// Compensated sums of columns: s[k], c[k] receive x[q][k] for q in order,
// zero values passed over.
inline xaccum_v4d xaccum_abs4(xaccum_v4d v)
{
    xaccum_v4i bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0x7FFFFFFFFFFFFFFFll;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline void xaccum_tile_comp_sums(double *s, double *c, int64_t n, const double *x, int64_t stride, int nq)
{
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        xaccum_v4d S = xaccum_load4(s + k), C = xaccum_load4(c + k);
        for (int q = 0; q < nq; ++q) {
            const xaccum_v4d a = xaccum_load4(x + q * stride + k);
            const xaccum_v4d t = S + a;
            const xaccum_v4i big = xaccum_abs4(S) >= xaccum_abs4(a);
            const xaccum_v4i used = a != 0;
            const xaccum_v4d e1 = (S - t) + a, e2 = (a - t) + S, zero = {0, 0, 0, 0};
            C += used ? (big ? e1 : e2) : zero;
            S = used ? t : S;
        }
        xaccum_store4(s + k, S);
        xaccum_store4(c + k, C);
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
