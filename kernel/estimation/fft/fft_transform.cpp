// The direct discrete Fourier transform; see fft_transform.h.
#include "kernel/estimation/fft/fft_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

// The double at byte offset off of a record.
inline double fft_load(const char *record, uint64_t off)
{
    double d;
    std::memcpy(&d, record + off, sizeof d);
    return d;
}

inline void fft_store(char *record, uint64_t off, double d) { std::memcpy(record + off, &d, sizeof d); }

// Element k of the series is observation first + k. Its record is found
// through the store's accessor; when all N records lie at one stride (one
// segment of the store), fft_flat_rows finds them by that stride instead,
// which spares the sums the lookup per element.
struct fft_store_rows {
    dsa_store *s;
    int64_t first;
    char *at(int64_t k) const { return dsa_record(s, static_cast<uint64_t>(first + k)); }
};

struct fft_flat_rows {
    char *base;
    uint64_t width;
    char *at(int64_t k) const { return base + static_cast<uint64_t>(k) * width; }
};

// The value of variable var at element k, whatever its storage type.
double fft_number(const dsa_store *s, int64_t first, int var, int64_t k)
{
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(first + k)));
}

// True when the records of elements 0 .. N - 1 follow each other at the
// record width; *rc is the Break flag when a Break ended the test.
bool fft_rows_are_flat(const fft_store_rows &a, int64_t N, int *rc)
{
    *rc = 0;
    char *const base = a.at(0);
    const uint64_t width = a.s->width;
    for (int64_t k = 1; k < N; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            *rc = interp_break_flag();
            return false;
        }
        if (a.at(k) != base + static_cast<uint64_t>(k) * width) return false;
    }
    return true;
}

// The twiddle factors: C_0 = 1, S_0 = 0, and for j = 1 .. h the cosine and
// the signed sine of j w, mirrored to N - j with the sine negated. The
// mirror is written before the entry itself, so that for an even N the
// middle entry h keeps sign x sin(h w) (a tiny number, not 0).
template <typename Rows>
int fft_tables(const Rows &a, int64_t N, double sign, uint64_t oc, uint64_t os)
{
    const int64_t h = N / 2;
    const double w = 6.283185307179586 / static_cast<double>(N);
    char *r0 = a.at(0);
    fft_store(r0, oc, 1.0);
    fft_store(r0, os, 0.0);
    for (int64_t j = 1; j <= h; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const double theta = static_cast<double>(j) * w;
        const double c = std::cos(theta);
        const double sn = std::sin(theta) * sign;
        char *mirror = a.at(N - j);
        fft_store(mirror, oc, c);
        fft_store(mirror, os, -sn);
        char *rj = a.at(j);
        fft_store(rj, oc, c);
        fft_store(rj, os, sn);
    }
    return 0;
}

// Folds the input variable (storage type t at offset ox) into the work
// variable at offset of: for j = 1 .. h with r = N - j, first F_r = x_j -
// x_r, then F_j = x_j + x_r (so an even N's middle entry ends as 2 x_h);
// F_0 = x_0.
template <typename Rows>
int fft_fold(const Rows &a, int64_t N, storage_type t, uint64_t ox, uint64_t of)
{
    const int64_t h = N / 2;
    for (int64_t j = 1; j <= h; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const int64_t r = N - j;
        char *rj = a.at(j), *rr = a.at(r);
        const double xj = dsa_cell_number(t, rj + ox);
        const double xr = dsa_cell_number(t, rr + ox);
        fft_store(rr, of, xj - xr);
        fft_store(rj, of, xj + xr);
    }
    char *r0 = a.at(0);
    fft_store(r0, of, dsa_cell_number(t, r0 + ox));
    return 0;
}

// What the sums need besides the rows: the offsets of the tables, the
// folded series and the outputs within a record, and the scalars.
struct fft_sum_args {
    int64_t N, m;
    bool complex;
    double xh, yh;   // the middle element of an even N, 0 for an odd one
    uint64_t oc, os, of, og, ore, oim;
};

// Frequencies summed side by side: each step j reads the folded elements
// j and N - j once for all of them. Every frequency keeps its own sums,
// added in ascending j, so the grouping changes no result; it spares the
// dataset's wide records most of the reads of the folded series.
constexpr int FFT_GROUP = 16;
// The twiddle factors a frequency needs lie far apart in the dataset (one
// record each, records being wide): each step asks the processor for the
// record this many steps ahead, so that the reads overlap.
constexpr int64_t FFT_AHEAD = 16;
// The inner steps (frequencies times steps) below which the sums stay on
// the calling thread.
constexpr double FFT_PARALLEL_STEPS = 1 << 20;

inline void fft_prefetch(const char *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The direct sums for frequencies 0 .. q - 1 and, for a real series, the
// mirrored frequencies q .. m - 1.
template <typename Rows>
int fft_sums(const Rows &a, const fft_sum_args &g)
{
    const int64_t N = g.N, h = N / 2, m = g.m;
    const bool complex = g.complex, even = N % 2 == 0;
    const uint64_t oc = g.oc, os = g.os, of = g.of, og = g.og;
    const double F0 = fft_load(a.at(0), of);
    const double G0 = complex ? fft_load(a.at(0), og) : 0.0;
    const int64_t q = !complex && m > h + 1 ? h + 1 : m;
    double re[FFT_GROUP], im[FFT_GROUP];
    int64_t p[FFT_GROUP], ahead[FFT_GROUP];
    for (int64_t f0 = 0; f0 < q; f0 += FFT_GROUP) {
        const int nf = static_cast<int>(std::min<int64_t>(FFT_GROUP, q - f0));
        for (int b = 0; b < nf; ++b) {
            re[b] = F0;
            im[b] = G0;
            p[b] = 0;
            ahead[b] = (FFT_AHEAD * (f0 + b)) % N;
        }
        // The inner steps are polled in runs: one poll call per run stands
        // for the run's steps (j and frequency), so the count between pumps
        // is that of a poll per step.
        const int64_t run = std::max<int64_t>(1, winpoll.pollrate[1] / nf);
        for (int64_t j0 = 1; j0 <= h; j0 += run) {
            const int64_t j1 = std::min(h, j0 + run - 1);
            for (int64_t j = j0; j <= j1; ++j) {
                const char *lo = a.at(j);
                const char *hi = a.at(N - j);
                if (j + FFT_AHEAD <= h) {
                    fft_prefetch(a.at(j + FFT_AHEAD) + of);
                    fft_prefetch(a.at(N - j - FFT_AHEAD) + of);
                }
                const double Fj = fft_load(lo, of), Fr = fft_load(hi, of);
                if (complex) {
                    const double Gj = fft_load(lo, og), Gr = fft_load(hi, og);
                    for (int b = 0; b < nf; ++b) {
                        p[b] += f0 + b;
                        if (p[b] > N - 1) p[b] -= N;
                        ahead[b] += f0 + b;
                        if (ahead[b] > N - 1) ahead[b] -= N;
                        fft_prefetch(a.at(ahead[b]) + oc);
                        const char *t = a.at(p[b]);
                        const double cb = fft_load(t, oc), sn = fft_load(t, os);
                        const double dre = Fj * cb - Gr * sn;
                        const double dim = Fr * sn + Gj * cb;
                        re[b] = re[b] + dre;
                        im[b] = im[b] + dim;
                    }
                } else {
                    for (int b = 0; b < nf; ++b) {
                        p[b] += f0 + b;
                        if (p[b] > N - 1) p[b] -= N;
                        ahead[b] += f0 + b;
                        if (ahead[b] > N - 1) ahead[b] -= N;
                        fft_prefetch(a.at(ahead[b]) + oc);
                        const char *t = a.at(p[b]);
                        const double cb = fft_load(t, oc), sn = fft_load(t, os);
                        re[b] = re[b] + Fj * cb;
                        im[b] = im[b] + Fr * sn;
                    }
                }
            }
            win_poll_n(winpoll.pollrate[1], static_cast<int32_t>((j1 - j0 + 1) * nf));
            if (interp.break_flag) return interp_break_flag();
        }
        for (int b = 0; b < nf; ++b) {
            // The middle element, counted twice by the folding, is taken
            // off again with the input values themselves and the cosine of
            // the last step.
            double r = re[b], i = im[b];
            if (even) {
                const double cb = fft_load(a.at(p[b]), oc);
                r = r - g.xh * cb;
                if (complex) i = i - g.yh * cb;
            }
            char *out = a.at(f0 + b);
            fft_store(out, g.ore, r);
            fft_store(out, g.oim, i);
        }
    }
    // A real series: the frequencies above h are the conjugates of those
    // below, copied with the sign of the imaginary part flipped.
    for (int64_t f = q; f < m; ++f) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const char *src = a.at(N - f);
        char *dst = a.at(f);
        fft_store(dst, g.ore, fft_load(src, g.ore));
        fft_store(dst, g.oim, -fft_load(src, g.oim));
    }
    return 0;
}

// The sums over plain arrays: the tables (cosine and sine of each index
// side by side), the folded series and the outputs copied out of the
// dataset, so that the inner steps read neighbouring memory instead of one
// wide record per element. The values are the ones the dataset holds, and
// each frequency's sums are those of fft_sums in the same order.
struct fft_arrays {
    std::vector<double> cs;     // C_k, S_k at 2k, 2k + 1
    std::vector<double> F, G;   // folded series (G empty for a real series)
    std::vector<double> re, im; // results of the summed frequencies
};

// A pair of doubles the processor adds and multiplies in one instruction;
// each half is rounded as a scalar operation would be.
typedef double fft_pair __attribute__((vector_size(16)));
typedef long long fft_pair_bits __attribute__((vector_size(16)));

// Frequencies summed side by side on plain arrays: few enough that every
// running sum stays in a register.
constexpr int FFT_LANES = 8;

// A twiddle position (twice the index: the pair's place in the table) plus
// an increment below 2 N, taken modulo N2 = 2 N. For N a power of two the
// modulo is a mask, which takes fewer instructions per step than the
// comparison and subtraction and so leaves more of the table's reads in
// flight at once (the steps wait mostly on those reads); the position is
// the same either way.
template <bool Pow2>
inline int64_t fft_wrap(int64_t x, int64_t N2)
{
    if (Pow2) return x & (N2 - 1);
    return x >= N2 ? x - N2 : x;
}

// One frequency's terms at one step, from the twiddle pair at t2: a real
// series adds (F_j c, F_(N-j) sn); a complex one (F_j c + (-G_(N-j)) sn,
// F_(N-j) sn + G_j c), which are the sums F_j c - G_(N-j) sn and F_(N-j)
// sn + G_j c formed first and then added, as fft_sums does (negating a
// factor negates its product exactly).
template <bool Complex>
inline void fft_term(const double *t2, fft_pair *acc, fft_pair FF, fft_pair GG)
{
    fft_pair t;
    std::memcpy(&t, t2, sizeof t);
    if (Complex) {
        const fft_pair d = FF * t + GG * fft_pair{t[1], t[0]};
        *acc = *acc + d;
    } else {
        *acc = *acc + FF * t;
    }
}

// Steps j0 .. j1 of L frequencies f0 .. f0 + L - 1 side by side, their
// running sums acc in registers. At step j the twiddle index of frequency
// f0 + b is j (f0 + b) mod N, that of f0 plus b j: so only the first
// frequency's position is carried from step to step (p[0]), and each of
// the others follows from the one before by adding 2 j, which needs no
// register per frequency for its own increment. On return p[b] is the
// position frequency f0 + b reached at step j1.
template <bool Complex, bool Pow2, int L>
inline void fft_lane_steps(const double *cs, const double *F, const double *G, int64_t N, int64_t j0, int64_t j1,
                           int64_t f0, int64_t *p, fft_pair *acc)
{
    const fft_pair_bits negate_first{static_cast<long long>(0x8000000000000000ULL), 0};
    const int64_t N2 = 2 * N, f2 = 2 * f0;
    int64_t q0 = p[0];
    fft_pair s[L];
#pragma GCC unroll 8
    for (int b = 0; b < L; ++b) s[b] = acc[b];
    for (int64_t j = j0; j <= j1; ++j) {
        const fft_pair FF{F[j], F[N - j]};
        fft_pair GG{};
        if (Complex) GG = reinterpret_cast<fft_pair>(reinterpret_cast<fft_pair_bits>(fft_pair{G[N - j], G[j]}) ^ negate_first);
        q0 = fft_wrap<Pow2>(q0 + f2, N2);
        const int64_t d = 2 * j;
        int64_t q = q0;
#pragma GCC unroll 8
        for (int b = 0; b < L; ++b) {
            if (b > 0) q = fft_wrap<Pow2>(q + d, N2);
            fft_term<Complex>(cs + q, &s[b], FF, GG);
        }
    }
    p[0] = q0;
#pragma GCC unroll 8
    for (int b = 0; b < L; ++b) {
        if (b > 0) p[b] = fft_wrap<Pow2>(p[b - 1] + 2 * j1, N2);
        acc[b] = s[b];
    }
}

// Steps j0 .. j1 of nf frequencies from f0 (FFT_LANES or 1).
template <bool Complex, bool Pow2>
inline void fft_run(const double *cs, const double *F, const double *G, int64_t N, int64_t j0, int64_t j1, int64_t f0,
                    int nf, int64_t *p, fft_pair *acc)
{
    if (nf == FFT_LANES)
        fft_lane_steps<Complex, Pow2, FFT_LANES>(cs, F, G, N, j0, j1, f0, p, acc);
    else
        fft_lane_steps<Complex, Pow2, 1>(cs, F, G, N, j0, j1, f0, p, acc);
}

// The sums of frequencies [lo, hi) into x.re and x.im, FFT_LANES
// frequencies at a time (the last few one by one). first: the caller's
// thread, which polls; every thread stops at a run's end once the Break
// flag is set.
template <bool Complex>
void fft_array_sums(fft_arrays &x, const fft_sum_args &g, int64_t lo, int64_t hi, bool first)
{
    const int64_t N = g.N, h = N / 2;
    const bool even = N % 2 == 0, pow2 = (N & (N - 1)) == 0;
    const double *cs = x.cs.data(), *F = x.F.data(), *G = Complex ? x.G.data() : nullptr;
    const fft_pair start{F[0], Complex ? G[0] : 0.0};
    fft_pair acc[FFT_LANES];
    int64_t p[FFT_LANES];
    for (int64_t f0 = lo; f0 < hi;) {
        const int nf = hi - f0 >= FFT_LANES ? FFT_LANES : 1;
        for (int b = 0; b < nf; ++b) {
            acc[b] = start;
            p[b] = 0;
        }
        const int64_t run = std::max<int64_t>(1, winpoll.pollrate[1] / nf);
        for (int64_t j0 = 1; j0 <= h; j0 += run) {
            const int64_t j1 = std::min(h, j0 + run - 1);
            if (pow2)
                fft_run<Complex, true>(cs, F, G, N, j0, j1, f0, nf, p, acc);
            else
                fft_run<Complex, false>(cs, F, G, N, j0, j1, f0, nf, p, acc);
            if (first) win_poll_n(winpoll.pollrate[1], static_cast<int32_t>((j1 - j0 + 1) * nf));
            if (interp.break_flag) return;
        }
        for (int b = 0; b < nf; ++b) {
            // The middle element's correction, as in fft_sums.
            double r = acc[b][0], i = acc[b][1];
            if (even) {
                const double cb = cs[p[b]];
                r = r - g.xh * cb;
                if (Complex) i = i - g.yh * cb;
            }
            x.re[static_cast<size_t>(f0 + b)] = r;
            x.im[static_cast<size_t>(f0 + b)] = i;
        }
        f0 += nf;
    }
}

// The sums on plain arrays, the frequencies split among the threads in
// pieces of one group of FFT_GROUP each, every piece taken by the next free
// thread (each frequency summed by one thread, in its order, so the results
// do not depend on the thread count or on which thread takes a piece; a
// thread slowed by other work on its processor holds up only the piece it
// has). False when the arrays cannot be had (the caller then sums in the
// dataset); *rc is 0 or the Break flag.
template <typename Rows>
bool fft_sums_arrays(const Rows &a, const fft_sum_args &g, int *rc)
{
    *rc = 0;
    const int64_t N = g.N, h = N / 2, m = g.m;
    const int64_t q = !g.complex && m > h + 1 ? h + 1 : m;
    fft_arrays x;
    try {
        x.cs.resize(static_cast<size_t>(2 * N));
        x.F.resize(static_cast<size_t>(N));
        if (g.complex) x.G.resize(static_cast<size_t>(N));
        x.re.resize(static_cast<size_t>(q));
        x.im.resize(static_cast<size_t>(q));
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int64_t k = 0; k < N; ++k) {
        const char *r = a.at(k);
        x.cs[2 * k] = fft_load(r, g.oc);
        x.cs[2 * k + 1] = fft_load(r, g.os);
        x.F[k] = fft_load(r, g.of);
        if (g.complex) x.G[k] = fft_load(r, g.og);
    }
    // Small transforms stay on this thread.
    const int64_t groups = (q + FFT_GROUP - 1) / FFT_GROUP;
    int64_t chunk = groups;
    bool parallel = false;
    if (par_processors() > 1 && static_cast<double>(q) * static_cast<double>(h) >= FFT_PARALLEL_STEPS)
        par_partition_long(groups, 1, &chunk, &parallel);
    const int32_t threads = parallel ? static_cast<int32_t>(std::min<int64_t>(par.threads, groups)) : 1;
    par.threads = par_processors();
    // Group k: frequencies k FFT_GROUP .. (k + 1) FFT_GROUP - 1; only the
    // calling thread (thread 0) polls.
    const auto piece = [&](int64_t k, bool caller) {
        if (interp.break_flag) return;
        const int64_t flo = k * FFT_GROUP, fhi = std::min(q, flo + FFT_GROUP);
        if (g.complex)
            fft_array_sums<true>(x, g, flo, fhi, caller);
        else
            fft_array_sums<false>(x, g, flo, fhi, caller);
    };
#if KORVA_PARALLEL
    if (threads > 1) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (int64_t k = 0; k < groups; ++k) piece(k, omp_get_thread_num() == 0);
        omp_set_num_threads(par_processors());
    } else {
        for (int64_t k = 0; k < groups; ++k) piece(k, true);
    }
#else
    (void)threads;
    for (int64_t k = 0; k < groups; ++k) piece(k, true);
#endif
    if (interp.break_flag) {
        *rc = interp_break_flag();
        return true;
    }
    for (int64_t f = 0; f < q; ++f) {
        char *out = a.at(f);
        fft_store(out, g.ore, x.re[static_cast<size_t>(f)]);
        fft_store(out, g.oim, x.im[static_cast<size_t>(f)]);
    }
    // A real series: the frequencies above h are the conjugates of those
    // below.
    for (int64_t f = q; f < m; ++f) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            *rc = interp_break_flag();
            return true;
        }
        const char *src = a.at(N - f);
        char *dst = a.at(f);
        fft_store(dst, g.ore, fft_load(src, g.ore));
        fft_store(dst, g.oim, -fft_load(src, g.oim));
    }
    return true;
}

// The tables, the folding and the sums over the rows of the series.
template <typename Rows>
int fft_transform_rows(const Rows &a, const dsa_store *s, int64_t first, double sign, const fft_vars &v, fft_sum_args &g)
{
    const int64_t N = g.N, h = N / 2;
    const bool even = N % 2 == 0;
    if (int rc = fft_tables(a, N, sign, g.oc, g.os)) return rc;
    if (int rc = fft_fold(a, N, s->typ[v.x - 1], s->off[v.x - 1], g.of)) return rc;
    if (g.complex) {
        if (int rc = fft_fold(a, N, s->typ[v.y - 1], s->off[v.y - 1], g.og)) return rc;
    }
    // The input values of the middle element, read once before the sums.
    g.xh = even ? fft_number(s, first, v.x, h) : 0.0;
    g.yh = even && g.complex ? fft_number(s, first, v.y, h) : 0.0;
    int rc = 0;
    if (fft_sums_arrays(a, g, &rc)) return rc;
    return fft_sums(a, g);
}

}  // namespace

int fft_transform(int64_t first, int64_t N, double sign, int64_t m, const fft_vars &v)
{
    dsa_store *s = dsa_sys.cur;
    const fft_store_rows a{s, first};
    fft_sum_args g;
    g.N = N;
    g.m = m;
    g.complex = v.y != 0;
    g.oc = s->off[v.cos_tab - 1];
    g.os = s->off[v.sin_tab - 1];
    g.of = s->off[v.fold_re - 1];
    g.og = s->off[v.fold_im - 1];
    g.ore = s->off[v.out_re - 1];
    g.oim = s->off[v.out_im - 1];
    int rc = 0;
    const bool flat = fft_rows_are_flat(a, N, &rc);
    if (rc) return rc;
    if (flat) return fft_transform_rows(fft_flat_rows{a.at(0), s->width}, s, first, sign, v, g);
    return fft_transform_rows(a, s, first, sign, v, g);
}
