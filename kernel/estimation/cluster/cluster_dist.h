// The pairwise dissimilarities of the hierarchical engine: the packed
// array D holds the strictly lower triangle of the N x N dissimilarity
// matrix of the sample's rows by rows, indexed from 1, the pair (i, j),
// j < i, at (i - 1)(i - 2)/2 + j (entry 0 is never used). Rows are the
// sample's observations in order; the row map (a long work variable)
// holds at observation r the observation number of row r.
//
// Every measure has a serial kernel, which fills rows 2 .. N on the
// calling thread and polls before each pair, and a blocked twin (ending
// _block) that fills rows first .. end-1 on an OpenMP thread, only thread
// 0 polling. Both evaluate one inline computation per pair (the structs
// below), so they store the same bits. Similarities are stored as one
// minus the similarity. Values are read straight from the dataset store;
// a missing cell takes part with its numeric value.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// The position of the pair (i, j), j < i, in D.
inline int64_t cl_tri(int64_t i, int64_t j) { return (i - 1) * (i - 2) / 2 + j; }
// The position of the pair (a, b), a != b, in either order.
inline int64_t cl_tri_any(int64_t a, int64_t b) { return a > b ? cl_tri(a, b) : cl_tri(b, a); }

// The Gower variable summary: per varlist variable a binary flag (every
// value 0, 1 or missing) and the maximum and minimum (1 and 0 for a
// binary variable).
struct cl_gower_summary {
    uint8_t *binary = nullptr;
    double *hi = nullptr;
    double *lo = nullptr;
};
// The summary the parallel fill builds once for the blocked Gower kernels.
extern cl_gower_summary cl_gower_shared;
// Builds g over rows 1 .. N; 909 after its message (the blocks already
// taken freed) when a block is not granted.
int cl_gower_build(cl_gower_summary &g, int32_t rowmap, int32_t N);
void cl_gower_release(cl_gower_summary &g);

// What every pair computation reads: the store and the varlist.
struct cl_pair_ctx {
    const dsa_store *s;
    const int32_t *var;
    int p;
};
inline cl_pair_ctx cl_pair_current() { return {dsa_sys.cur, syntax_global.varlist, syntax_global.var_count}; }

// The record of row r.
inline const char *cl_row_record(const dsa_store *s, int32_t rowmap, int64_t r)
{
    return static_cast<const char *>(
        dsa_record(s, static_cast<uint64_t>(dsa_get_long(s, rowmap, static_cast<uint64_t>(r)))));
}

// The pair computations. row(i, rec) is called once for row i before its
// columns; pair(j, rec) gives the stored value of the pair (i, j), x the
// row's values (the later observation), y the column's.

struct cl_pd_l1 {
    cl_pair_ctx c;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double s = 0.0;
        for (int k = 0; k < c.p; ++k) s += std::fabs(cl_read(c.s, x, c.var[k]) - cl_read(c.s, y, c.var[k]));
        return s;
    }
};

struct cl_pd_l2 {
    cl_pair_ctx c;
    bool root;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double s = 0.0;
        for (int k = 0; k < c.p; ++k) s += cl_square(cl_read(c.s, x, c.var[k]) - cl_read(c.s, y, c.var[k]));
        return root ? std::sqrt(s) : s;
    }
};

struct cl_pd_minkowski {
    cl_pair_ctx c;
    double p;
    bool root;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double s = 0.0;
        for (int k = 0; k < c.p; ++k)
            s += bif_pow(std::fabs(cl_read(c.s, x, c.var[k]) - cl_read(c.s, y, c.var[k])), p);
        return root ? bif_pow(s, 1.0 / p) : s;
    }
};

struct cl_pd_linf {
    cl_pair_ctx c;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double m = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double d = std::fabs(cl_read(c.s, x, c.var[k]) - cl_read(c.s, y, c.var[k]));
            if (d > m) m = d;
        }
        return m;
    }
};

struct cl_pd_canberra {
    cl_pair_ctx c;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double s = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double a = cl_read(c.s, x, c.var[k]), b = cl_read(c.s, y, c.var[k]);
            if (a != b) s += std::fabs(a - b) / (std::fabs(b) + std::fabs(a));
        }
        return s;
    }
};

// One minus the cosine of the angle between the two rows' values (both
// all zero: 0; exactly one all zero: 1), from the row's sum of squares A,
// the column's B and the cross sum C.
inline double cl_cosine_dissim(double A, double B, double C)
{
    if (B == 0.0 && A == 0.0) return 0.0;
    if (A * B == 0.0) return 1.0;
    return 1.0 - C / std::sqrt(A * B);
}

struct cl_pd_angular {
    cl_pair_ctx c;
    const char *x = nullptr;
    double A = 0.0;
    void row(int64_t, const char *rec)
    {
        x = rec;
        A = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double v = cl_read(c.s, x, c.var[k]);
            A += v * v;
        }
    }
    double pair(int64_t, const char *y) const
    {
        double B = 0.0, C = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double u = cl_read(c.s, x, c.var[k]), v = cl_read(c.s, y, c.var[k]);
            B += v * v;
            C += u * v;
        }
        return cl_cosine_dissim(A, B, C);
    }
};

// Correlation across the variables: the rows' means are read from the
// row-mean variable at the row numbers.
struct cl_pd_correlation {
    cl_pair_ctx c;
    int32_t meanvar;
    const char *x = nullptr;
    double A = 0.0, mi = 0.0;
    void row(int64_t i, const char *rec)
    {
        x = rec;
        mi = cl_read(c.s, static_cast<const char *>(dsa_record(c.s, static_cast<uint64_t>(i))), meanvar);
        A = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double v = cl_read(c.s, x, c.var[k]) - mi;
            A += v * v;
        }
    }
    double pair(int64_t j, const char *y) const
    {
        const double mj = cl_read(c.s, static_cast<const char *>(dsa_record(c.s, static_cast<uint64_t>(j))), meanvar);
        double B = 0.0, C = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const double u = cl_read(c.s, x, c.var[k]) - mi, v = cl_read(c.s, y, c.var[k]) - mj;
            B += v * v;
            C += u * v;
        }
        return cl_cosine_dissim(A, B, C);
    }
};

struct cl_pd_gower {
    cl_pair_ctx c;
    const cl_gower_summary *g;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double sb = 0.0, sc = 0.0;
        int32_t nb = 0, nc = 0;
        for (int k = 0; k < c.p; ++k) {
            const double a = cl_read(c.s, x, c.var[k]), b = cl_read(c.s, y, c.var[k]);
            if (g->binary[k]) {
                ++nb;
                if (a != 0.0) {
                    if (b == 0.0) sb += 1.0;
                } else if (b == 1.0) {
                    sb += 1.0;
                }
            } else {
                ++nc;
                if (g->hi[k] != g->lo[k]) sc += std::fabs(a - b) / (g->hi[k] - g->lo[k]);
            }
        }
        return (sb + sc) / static_cast<double>(nb + nc);
    }
};

// The stored value of a binary measure (codes 1 to 14) from the counts of
// a pair over p variables: a present in both, b in the row only, c in the
// column only, d in neither. The tests come in order before any division;
// hamann doubles the matching value.
inline double cl_binary_dissim(int32_t code, double a, double b, double c, double d, double p)
{
    switch (code) {
    case 1:  // Kulczynski
        if ((a + c) + (a + b) == 0.0) return 0.0;
        if (a == 0.0) return 1.0;
        return 1.0 - (a / (a + c) + a / (a + b)) * 0.5;
    case 2:  // Anderberg
        if (a + d == p) return 0.0;
        if (a + b == 0.0 || a + c == 0.0 || c + d == 0.0 || b + d == 0.0) return 1.0;
        return 1.0 - (a / (a + c) + a / (a + b) + d / (c + d) + d / (b + d)) * 0.25;
    case 3: return 2.0 * (1.0 - (a + d) / p);  // Hamann
    case 4: return 1.0 - (a + d) / p;          // matching
    case 5:                                    // Jaccard
        if (d == p) return 0.0;
        return 1.0 - a / (p - d);
    case 6: return 1.0 - a / p;  // Russell
    case 7:                      // Dice
        if (d == p) return 0.0;
        return 1.0 - 2.0 * a / ((p + a) - d);
    case 8:  // antiDice
        if (d == p) return 0.0;
        return 1.0 - a / (2.0 * (p - d) - a);
    case 9: return 1.0 - (a + d) / (2.0 * p - (a + d));        // Rogers
    case 10: return 1.0 - 2.0 * (a + d) / (p + (a + d));       // Sneath
    case 11:                                                   // Ochiai
        if ((a + c) + (a + b) == 0.0) return 0.0;
        if (a == 0.0) return 1.0;
        return 1.0 - a / std::sqrt((a + c) * (a + b));
    case 12:  // Yule
        if (b + c == 0.0) return 0.0;
        if (a + d == 0.0) return 2.0;
        if (a * d - b * c == 0.0) return 1.0;
        return 1.0 - (a * d - b * c) / (b * c + a * d);
    case 13:  // Gower2
        if (a + d == p) return 0.0;
        if (a * d == 0.0) return 1.0;
        return 1.0 - a * d / std::sqrt((b + d) * ((a + c) * (a + b)) * (c + d));
    default:  // 14 Pearson
        if (b + c == 0.0) return 0.0;
        if (a + d == 0.0) return 2.0;
        if (a * d - b * c == 0.0) return 1.0;
        return 1.0 - (a * d - b * c) / std::sqrt((a + c) * (a + b) * (b + d) * (c + d));
    }
}

template <int32_t Code>
struct cl_pd_binary {
    cl_pair_ctx c;
    const char *x = nullptr;
    void row(int64_t, const char *rec) { x = rec; }
    double pair(int64_t, const char *y) const
    {
        double a = 0.0, b = 0.0, cc = 0.0, d = 0.0;
        for (int k = 0; k < c.p; ++k) {
            const bool u = cl_read(c.s, x, c.var[k]) != 0.0, v = cl_read(c.s, y, c.var[k]) != 0.0;
            if (u && v) a += 1.0;
            else if (u) b += 1.0;
            else if (v) cc += 1.0;
            else d += 1.0;
        }
        return cl_binary_dissim(Code, a, b, cc, d, static_cast<double>(c.p));
    }
};

// The records of rows 1 .. end-1, looked up once for a pair loop (each
// row's record is read by every later row).
inline std::vector<const char *> cl_row_records(const dsa_store *s, int32_t rowmap, int32_t end)
{
    std::vector<const char *> rec(static_cast<size_t>(end > 1 ? end : 1), nullptr);
    for (int32_t r = 1; r < end; ++r) rec[static_cast<size_t>(r)] = cl_row_record(s, rowmap, r);
    return rec;
}

// The serial pair loop: rows 2 .. N; the polls of a row's pairs are made
// in one call, which pumps at the same pair count as a poll before each
// pair would, and Break is tested before the row. The Break flag.
template <class M>
int cl_dist_serial(double *D, int32_t rowmap, int32_t N, M m)
{
    const dsa_store *s = m.c.s;
    const std::vector<const char *> rec = cl_row_records(s, rowmap, N + 1);
    for (int32_t i = 2; i <= N; ++i) {
        win_poll_n(winpoll.pollrate[0], i - 1);
        if (interp.break_flag) return interp.break_flag;
        m.row(i, rec[i]);
        double *Di = D + cl_tri(i, 0);
        for (int32_t j = 1; j < i; ++j) Di[j] = m.pair(j, rec[j]);
    }
    return interp.break_flag;
}

// The blocked pair loop: rows first .. end-1, thread 0 polling with its
// own counter, every thread leaving at the Break flag.
template <class M>
int cl_dist_band(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t thread, M m)
{
    const dsa_store *s = m.c.s;
    const std::vector<const char *> rec = cl_row_records(s, rowmap, end);
    int32_t counter = 0;
    for (int32_t i = first; i < end; ++i) {
        m.row(i, rec[i]);
        double *Di = D + cl_tri(i, 0);
        for (int32_t j = 1; j < i; ++j) {
            if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
            if (interp.break_flag) return interp.break_flag;
            Di[j] = m.pair(j, rec[j]);
        }
    }
    return interp.break_flag;
}

// The kernels by measure. Serial: (D, row map, N, extras); blocked: (D,
// row map, first, end, extras, thread). Each returns the Break flag (909
// from the serial Gower kernel when its summary is not granted).
#define CL_PLAIN_KERNELS(name)                                                  \
    int cluster_dist_##name(double *D, int32_t rowmap, int32_t N);                \
    int cluster_dist_##name##_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t thread);
CL_PLAIN_KERNELS(kulczynski)
CL_PLAIN_KERNELS(anderberg)
CL_PLAIN_KERNELS(jaccard)
CL_PLAIN_KERNELS(russell)
CL_PLAIN_KERNELS(dice)
CL_PLAIN_KERNELS(antidice)
CL_PLAIN_KERNELS(rogers)
CL_PLAIN_KERNELS(sneath)
CL_PLAIN_KERNELS(ochiai)
CL_PLAIN_KERNELS(yule)
CL_PLAIN_KERNELS(gower2)
CL_PLAIN_KERNELS(pearson)
CL_PLAIN_KERNELS(angular)
CL_PLAIN_KERNELS(l1)
CL_PLAIN_KERNELS(linf)
CL_PLAIN_KERNELS(canberra)
CL_PLAIN_KERNELS(gower)
#undef CL_PLAIN_KERNELS
// hamann 1: Hamann, 0: matching.
int cluster_dist_matching(double *D, int32_t rowmap, int32_t N, bool hamann);
int cluster_dist_matching_block(double *D, int32_t rowmap, int32_t first, int32_t end, bool hamann,
                                int32_t thread);
int cluster_dist_correlation(double *D, int32_t rowmap, int32_t N, int32_t meanvar);
int cluster_dist_correlation_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t meanvar,
                                   int32_t thread);
// root 1: L(p), 0: Lpower(p).
int cluster_dist_minkowski(double *D, int32_t rowmap, int32_t N, double p, bool root);
int cluster_dist_minkowski_block(double *D, int32_t rowmap, int32_t first, int32_t end, double p, bool root,
                                 int32_t thread);
// root 1: L2, 0: L2squared.
int cluster_dist_l2(double *D, int32_t rowmap, int32_t N, bool root);
int cluster_dist_l2_block(double *D, int32_t rowmap, int32_t first, int32_t end, bool root, int32_t thread);

// The frame. fill: D from the data for measure codes 1 .. 24, serially or
// in two bands of rows per thread; 0, the Break flag, 909 or 9385.
int cluster_dist_fill(int32_t measure, double p, int32_t rowmap, int32_t N, double *D, int32_t meanvar);
int cluster_dist_fill_rows(int32_t measure, double p, int32_t rowmap, int32_t N, double *D, int32_t meanvar);
// The serial kernel of the code; 9385 for a code outside 1 .. 24.
int cluster_dist_dispatch_serial(int32_t measure, double p, int32_t rowmap, int32_t N, double *D,
                                 int32_t meanvar);
// The blocked kernel of the code over rows first .. end-1; 9385 likewise.
int cluster_dist_dispatch(int32_t measure, double p, int32_t rowmap, int32_t first, int32_t end, double *D,
                          int32_t meanvar, int32_t thread);
// The correlation means of rows 1 .. N into the row-mean variable (at the
// row numbers), on threads when large enough; 0 or the Break flag.
int cluster_row_means(int32_t rowmap, int32_t N, int32_t meanvar);
int cluster_row_means_band(int32_t rowmap, int32_t first, int32_t end, int32_t meanvar, int32_t thread);

// The bands of a triangle of rows 2 .. N split for T threads of band size
// f around the middle row P = ceil((N - 1)/2) + 2: thread t's front band
// is [front_lo, front_hi), its back band [back_lo, back_hi). Every row
// 2 .. N lies in exactly one band.
struct cl_bands {
    int32_t front_lo, front_hi, back_lo, back_hi;
};
// ceil((N - 1)/2) is N/2 in integers.
inline int32_t cl_middle_row(int32_t N) { return N / 2 + 2; }
inline cl_bands cl_band_of(int32_t N, int32_t f, int32_t t)
{
    const int32_t P = cl_middle_row(N);
    cl_bands b;
    b.front_lo = 2 + t * f;
    b.front_hi = P < 2 + (t + 1) * f ? P : 2 + (t + 1) * f;
    const int32_t lo = N - (t + 1) * f + 1;
    b.back_lo = P > lo ? P : lo;
    b.back_hi = N - t * f + 1;
    return b;
}
