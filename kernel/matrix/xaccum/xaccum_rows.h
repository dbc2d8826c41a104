// The per-observation updates that the centred, within-group and
// score-path kernels share: the rows of the level block touched by one
// observation, the cross-block rows, and the group key of the absorbed
// variable.
#pragma once
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum_internal.h"
#include "kernel/matrix/xaccum/xaccum_tile.h"

inline int64_t xaccum_tri(int64_t r) { return r * (r + 1) / 2; }

// The level offsets o_b of the first n blocks (n + 1 entries).
inline std::vector<int64_t> xaccum_offsets(const int32_t *levels, int32_t n)
{
    std::vector<int64_t> o(static_cast<size_t>(n) + 1, 0);
    for (int32_t b = 0; b < n; ++b) o[static_cast<size_t>(b) + 1] = o[static_cast<size_t>(b)] + levels[b];
    return o;
}

// One observation (levels h, values v, weight w) added to the rows of the
// blocks [lo, hi) of the packed level block, centred at the means m. Every
// product with a continuous side is formed centred through the identity
// sum w (x_r - m_r)(x_c - m_c) = sum over the observations where r is
// active of w x_r (x_c - m_c); products of two indicator columns are left
// raw for xaccum_level_center. With comps the diagonal addition of an
// indicator row is compensated.
inline void xaccum_level_rows(const fvcol_list *cols, const int64_t *o, int32_t lo, int32_t hi, const int32_t *h,
                              const double *v, double w, const double *m, double *blk, double *comps)
{
    const int32_t *cont = cols->block_cont;
    for (int32_t i = lo; i < hi; ++i) {
        if (h[i] < 0) continue;
        const int64_t r = o[i] + h[i];
        const double x = v[i];
        const bool ci = cont[i] != 0;
        const double P = ci ? (x - m[r]) * w : x * w;
        double *row = blk + xaccum_tri(r);
        const double wx = w * x;
        for (int32_t k = 0; k < i; ++k) {
            const bool ck = cont[k] != 0;
            const int64_t c0 = o[k], c1 = o[k + 1];
            if (h[k] < 0) {
                if (ci || ck)
                    for (int64_t c = c0; c < c1; ++c) row[c] -= wx * m[c];
            } else if (!ci && !ck) {
                row[c0 + h[k]] += P * v[k];
            } else {
                const int64_t a = c0 + h[k];
                for (int64_t c = c0; c < c1; ++c)
                    if (c == a) row[c] += (v[k] - m[c]) * w * x;
                    else row[c] -= wx * m[c];
            }
        }
        if (ci) {
            row[r] += P * x;
            for (int64_t c = o[i]; c < r; ++c) row[c] -= wx * m[c];
        } else if (comps) {
            neumaier_add(row[r], comps[r], P);
        } else {
            row[r] += P;
        }
    }
}

// The cross-block rows [a0, a1) by the blocks [b0, b1) of one observation,
// d[j] the weighted deviation of dense row j and ml the level means: a
// continuous level adds its centred value, an indicator level adds d
// (centring it would add a multiple of the weighted deviations, which sum
// to zero), only at a non-zero value when check_value is set; with
// as_continuous (the score path) indicator levels are centred like
// continuous ones.
void xaccum_cross_rows(const fvcol_list *cols, const int64_t *o, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                       const int32_t *h, const double *v, const double *d, const double *ml, double *block,
                       int64_t L, bool check_value, bool as_continuous);

// A tile of nq rows of deviations (stride apart) with their weights wq
// added into the rows [a0, a1) then [b0, b1) of a packed triangle: row j's
// multipliers are its deviations times the weights. ft is scratch of
// XACCUM_TILE entries per column.
inline void xaccum_centred_tile(double *block, int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t n,
                                const double *tile, size_t stride, const double *wq, int nq, double *ft)
{
    for (int q = 0; q < nq; ++q)
        for (int32_t j = 0; j < n; ++j)
            ft[static_cast<size_t>(j) * XACCUM_TILE + static_cast<size_t>(q)] = tile[q * stride + j] * wq[q];
    xaccum_tile_rows(block, a0, a1, b0, b1, ft, tile, static_cast<int64_t>(stride), nq);
}

// The absorbed variable's key at the positions of a group scan: a fixed
// string, a strL (read in place, nothing to release) or a number.
struct xaccum_group_key {
    int var = 0;
    bool is_str = false, is_strl = false;
    char text[2048];
    char spare[2048];
    Dsablob *cell = nullptr;
    gso_header *bytes = nullptr;
    double x = 0;
    explicit xaccum_group_key(int v) : var(v)
    {
        const storage_type t = dsa_sys.cur->typ[v - 1];
        is_str = t >= 1 && t <= ST_STR_MAX;
        is_strl = t == ST_STRL;
        text[0] = spare[0] = '\0';
    }
    void get(int64_t obs) { xaccum_key_get(text, &cell, &bytes, &x, obs, var, is_str, is_strl); }
    bool differs(int64_t obs) { return xaccum_key_differs(text, spare, bytes, x, obs, var, is_str, is_strl) != 0; }
};

// The start of the run of equal keys that holds position p (the list's
// observations in sample order), found by walking back from p.
inline int64_t xaccum_group_start(xaccum_group_key &key, const int64_t *sample, int64_t p)
{
    key.get(sample[p - 1]);
    int64_t o = p;
    while (o > 1 && !key.differs(sample[o - 2])) --o;
    return o;
}
