// What the two survey-style variance drivers share: shaping an output
// argument to zeros, running a pass over pieces of the sample (on several
// threads when the plan says so), and adding upper triangles.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svy_vec.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"

// The number of stages: x truncated toward zero, saturated at half the
// 64-bit range outside +-9e18 (a missing value counts as the largest), so
// that a count too large to shape the per-stage rows is refused there and
// adding or subtracting 1 cannot overflow.
inline int64_t svy_stage_count(double x)
{
    if (!(std::fabs(x) < 9.0e18)) return x < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return static_cast<int64_t>(x);
}

// Makes v a real r x c array of zeros (negative sizes count as 0); true
// (error word 3900) when it cannot.
inline bool svy_shape(KavuValue *v, int64_t r, int64_t c)
{
    if (r < 0) r = 0;
    if (c < 0) c = 0;
    if (kv_value_reshape(v, KV_REAL, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(c))) return true;
    if (r > 0 && c > 0) std::fill(kv_real(v), kv_real(v) + r * c, 0.0);
    return false;
}

// Calls body(lo, hi, piece) for the pieces [piece * chunk, ...) of n
// positions, on `threads` threads when there are more than one.
template <typename F>
void svy_run(int64_t n, int64_t chunk, int32_t threads, F &&body)
{
    struct holder {
        F *f;
    } h{&body};
    par_for_chunks(
        n, chunk, threads,
        [](int64_t lo, int64_t hi, int32_t piece, void *d) { (*static_cast<holder *>(d)->f)(lo, hi, piece); }, &h);
}

// to[e][g] += from[e][g] for e <= g of k x k blocks.
inline void svy_add_upper(int64_t k, const double *from, double *to)
{
    for (int64_t e = 0; e < k; ++e)
        for (int64_t g = e; g < k; ++g) to[e * k + g] += from[e * k + g];
}

// The stage mark of position p > 0 of a nested multi-stage design, whose
// every stage has units (the strata of stage s are runs of one unit of
// stage s - 1 and one stratum identifier): u and t are the shallowest stage
// whose unit, and whose stratum, begins at p (m for none). S (scol columns,
// possibly none) and U (m columns) are plain arrays read at the
// observations i (at p) and j (at p - 1).
struct svy_mark {
    int64_t u, t;
};
inline svy_mark svy_stage_mark(int64_t i, int64_t j, int64_t m, const double *S, int64_t scol, const double *U)
{
    for (int64_t s = 0; s < m; ++s) {
        // Equal unit ids of the stage above were tested at s - 1.
        const bool stratum = s < scol && S[i * scol + s] != S[j * scol + s];
        if (stratum || U[i * m + s] != U[j * m + s]) return {s, stratum ? s : s + 1};
    }
    return {m, m};
}

// The first position from q on (N for none) at which a unit or a stratum
// of some stage begins, the design read in the order of the positions: a
// position where every identifier equals the one before continues the run
// (the stage mark of such a position is {m, m}). M and SC, when not 0, are
// m and scol known when compiled.
template <int64_t M, int64_t SC>
int64_t svy_run_end_k(int64_t q, int64_t N, int64_t m, const double *__restrict U, const double *__restrict S,
                      int64_t scol)
{
    const int64_t mm = M ? M : m, sc = M ? SC : scol;
    for (; q < N; ++q) {
        // The identifiers a stretch ahead, asked for now.
        __builtin_prefetch(U + (q + SVY_AHEAD) * mm);
        if (sc) __builtin_prefetch(S + (q + SVY_AHEAD) * sc);
        bool same = true;
        for (int64_t s = 0; s < mm; ++s) same &= U[q * mm + s] == U[(q - 1) * mm + s];
        for (int64_t s = 0; s < sc; ++s) same &= S[q * sc + s] == S[(q - 1) * sc + s];
        if (!same) break;
    }
    return q;
}
inline int64_t svy_run_end(int64_t q, int64_t N, int64_t m, const double *U, const double *S, int64_t scol)
{
    if (m == 1 && scol == 0) return svy_run_end_k<1, 0>(q, N, m, U, S, scol);
    if (m == 1 && scol == 1) return svy_run_end_k<1, 1>(q, N, m, U, S, scol);
    if (m == 2 && scol == 0) return svy_run_end_k<2, 0>(q, N, m, U, S, scol);
    if (m == 2 && scol == 1) return svy_run_end_k<2, 1>(q, N, m, U, S, scol);
    if (m == 2 && scol == 2) return svy_run_end_k<2, 2>(q, N, m, U, S, scol);
    return svy_run_end_k<0, 0>(q, N, m, U, S, scol);
}

// K[e][g] += (f (z_e - c_e))(z_g - c_g) for e <= g of k x k blocks
// (svy_vec.cpp).
void svy_outer_add(int64_t k, const double *z, const double *c, double f, double *K);

// The pending sums of a one-sweep stage kernel: block (s * m + t) holds the
// stage-s sums inside the open stratum of stage t < s. When that stratum
// closes they move, times mult (dropped when mult <= 0), to the stratum of
// stage t - 1, or at t = 0 to the stage's accumulator acc + s * k * k.
inline void svy_flush_pending(int64_t t, double mult, int64_t m, int64_t k, double *pend, double *acc)
{
    const int64_t kk = k * k;
    for (int64_t s = t + 1; s < m; ++s) {
        double *from = pend + (s * m + t) * kk;
        double *to = t == 0 ? acc + s * kk : pend + (s * m + t - 1) * kk;
        if (mult > 0)
            for (int64_t e = 0; e < k; ++e)
                for (int64_t g = e; g < k; ++g) to[e * k + g] += mult * from[e * k + g];
        std::fill(from, from + kk, 0.0);
    }
}

// A Break, polled (the poller is called) from the sweep every so often.
bool svy_poll_break();

// The walk of a one-sweep stage kernel over the piece of positions that
// begin in [a, b) and belong to it: whole first-stage strata, or with
// first-stage strata absent (S0 false) whole first-stage units, the sample
// being one first-stage stratum that the piece opens at position 0 and
// leaves open. starts(p) tells whether such a stratum or unit begins at
// position p > 0 (it reads only the first-stage identifiers); mark(p)
// gives the stage mark of position p > 0 (see svy_stage_mark) and
// run_end(q) the first position from q on whose mark is not {m, m} (N for
// none). Before
// position p it closes, deepest stage first, the units and then the strata
// that end there (close_unit(s), close_stratum(s, p), false for a fault)
// and opens those that begin at p (open_stratum(s, p), true for a fault;
// open_unit(s)); then it hands the run of positions [p, q) up to the next
// unit boundary to observe(p, q), false for a fault. The piece ends where
// the first of its first-stage strata (or units) to begin at b or later
// does. Returns 0, 1 (a Break, polled when poll) or 2 (a fault).
template <typename ST, typename MK, typename RE, typename CU, typename CS, typename OS, typename OU, typename OB>
int svy_sweep(int64_t a, int64_t b, int64_t N, int64_t m, bool S0, ST &&starts, MK &&mark, RE &&run_end, bool poll,
              CU &&close_unit, CS &&close_stratum, OS &&open_stratum, OU &&open_unit, OB &&observe)
{
    int64_t lo = a;
    while (lo < b && lo > 0 && !starts(lo)) ++lo;
    if (lo >= b) return 0;
    int64_t next_poll = lo + 65536;
    svy_mark k{0, 0};
    int64_t p = lo;
    while (true) {
        int64_t u0 = 0;
        if (p > lo) {
            u0 = k.u;
            for (int64_t s = m - 1; s >= u0; --s) {
                close_unit(s);
                if (s >= k.t && !close_stratum(s, p)) return 2;
            }
            for (int64_t s = u0; s < m; ++s)
                if (s >= k.t && open_stratum(s, p)) return 2;
        } else {
            if (!S0 && open_stratum(0, 0)) return 2;
            for (int64_t s = S0 ? 0 : 1; s < m; ++s)
                if (open_stratum(s, p)) return 2;
        }
        for (int64_t s = u0; s < m; ++s) open_unit(s);
        // The run of positions inside the deepest unit opened at p.
        const int64_t q = run_end(p + 1);
        if (q < N) k = mark(q);
        if (!observe(p, q)) return 2;
        p = q;
        if (p >= N || (p >= b && (S0 ? k.t == 0 : k.u == 0))) break;
        if (poll && p >= next_poll) {
            next_poll = p + 65536;
            if (svy_poll_break()) return 1;
        }
    }
    for (int64_t s = m - 1; s >= 0; --s) {
        close_unit(s);
        if ((s > 0 || S0) && !close_stratum(s, p)) return 2;
    }
    if (poll && svy_poll_break()) return 1;
    return 0;
}

// Calls body(lo, hi, piece) for the pieces [piece * chunk, ...) of n
// positions, handing each piece to the next free one of `threads` threads:
// for passes whose pieces take unequal times.
template <typename F>
void svy_run_dynamic(int64_t n, int64_t chunk, int32_t threads, F &&body)
{
    if (n <= 0) return;
    if (chunk <= 0) chunk = n;
    const int64_t pieces = (n + chunk - 1) / chunk;
#if KORVA_PARALLEL
    if (threads > 1 && pieces > 1) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int64_t t = 0; t < pieces; ++t) body(t * chunk, std::min(n, t * chunk + chunk), static_cast<int32_t>(t));
        return;
    }
#endif
    (void)threads;
    for (int64_t t = 0; t < pieces; ++t) body(t * chunk, std::min(n, t * chunk + chunk), static_cast<int32_t>(t));
}

// The piece length of a pass handed piece by piece to the next free of
// `threads` threads: many pieces a thread, so that pieces owning whole
// strata of unequal sizes (a piece owns the strata that begin in it, at
// least one stratum's worth of work or none) even out across the threads.
inline int64_t svy_fine_chunk(int64_t n, int32_t threads)
{
    const int64_t parts = 32 * static_cast<int64_t>(threads);
    return std::max<int64_t>(1, (n + parts - 1) / parts);
}

// Whether every first-stage FPC (column 0 of fpc) is 1, tested in pieces.
inline bool svy_census(const KavuValue *fpc, int64_t n, int64_t chunk, int32_t threads)
{
    const size_t pieces = static_cast<size_t>((n + chunk - 1) / chunk);
    std::vector<char> all(pieces, 1);
    svy_run(n, chunk, threads, [&](int64_t lo, int64_t hi, int32_t piece) {
        for (int64_t i = lo; i < hi; ++i)
            if (kbi_real_at(fpc, i, 0) != 1.0) {
                all[piece] = 0;
                break;
            }
    });
    for (char x : all)
        if (!x) return false;
    return true;
}

// Merges a piece's value of a slot that takes the first nonzero value met
// and must agree with it afterwards (a poststratum size, a standard
// weight): x is the piece's own value (0 when it met none), zero_first
// says that the piece met a 0 before any other value, which a serial pass
// would have compared with the value the earlier pieces gave. False when
// they disagree.
template <typename Agree>
bool svy_merge_agreeing(double *slot, double x, bool zero_first, Agree agree)
{
    if (zero_first && !agree(slot, 0.0)) return false;
    return x == 0 || agree(slot, x);
}

// The pieces' poststratum tables merged: sizes sz[t] (a piece's nonzero
// size must agree(&size[h], s) with what the earlier pieces gave, else
// the result is `disagree`) and weight sums ws[t] added into size and wsum.
// zero[t][h] says that piece t met a size of 0 in poststratum h before any
// other size: a serial pass would have compared that 0 with the size the
// earlier pieces gave, so it must agree with it too.
// When every piece had weights of 1 only (ones), the sums are scaled by
// sum(size) / N, the scale left in *scale. With status, a piece's nonzero
// status is the result, checked piece by piece in order before its tables.
// 0 when merged.
template <typename Agree>
int svy_post_merge(const std::vector<std::vector<double>> &sz, const std::vector<std::vector<char>> &zero,
                   const std::vector<std::vector<double>> &ws, const std::vector<char> &ones,
                   const std::vector<int> *status, int64_t N, std::vector<double> &size, std::vector<double> &wsum,
                   double *scale, Agree agree, int disagree)
{
    bool all = true;
    for (size_t t = 0; t < sz.size(); ++t) {
        if (status && (*status)[t]) return (*status)[t];
        for (size_t h = 0; h < size.size(); ++h) {
            if (!svy_merge_agreeing(&size[h], sz[t][h], zero[t][h], agree)) return disagree;
            wsum[h] += ws[t][h];
        }
        all = all && ones[t];
    }
    if (all) {
        double sum = 0;
        for (double s : size) sum += s;
        *scale = sum / static_cast<double>(N);
        for (double &w : wsum) w *= *scale;
    }
    return 0;
}
