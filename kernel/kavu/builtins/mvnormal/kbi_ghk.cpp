// The GHK simulator _ghk() and the Halton points ghalton(). _ghk()
// estimates P(X <= x) for X ~ N(0, V) by averaging products of conditional
// normal probabilities over quasi-random, pseudo-random or given uniform
// draws, with the analytic derivatives of the estimate with respect to the
// limits and the Cholesky factor. ghalton() returns points of the
// one-dimensional radical-inverse sequence.
#include <cmath>
#include <vector>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/builtins/mvnormal/kbi_mvn_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = MATH_MISSING;
// Limits the number of variables left after dropping, not the dimension of V. It also sizes PRIMES
// and the stack arrays of ghk_chunk, so raising it means adding primes as well.
constexpr int GHK_MAXR = 20;
// The least work (draws x steps a draw) run on several threads.
constexpr double GHK_MIN_PARALLEL_WORK = 5000;
// Bases of the quasi-random coordinates, one prime per coordinate. Rank r needs at most r - 1 of
// them, and PRIMES[r - 2] also sets the default start in ghk_simulate.
constexpr int PRIMES[GHK_MAXR] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71};

// The radical inverse of k in base b: 0 for k <= 0.
double radical_inverse(int64_t k, int64_t b)
{
    if (k <= 0) return 0;
    double f = 1, x = 0;
    uint64_t q = static_cast<uint64_t>(k);
    const uint64_t ub = static_cast<uint64_t>(b);
    // Digits of k come out lowest first and are weighted 1/b, 1/b^2 and so on. For k = 6 in base 2
    // the digits are 0, 1, 1, giving 0 + 0.25 + 0.125 = 0.375.
    do {
        f /= static_cast<double>(b);
        x += static_cast<double>(q % ub) * f;
        q /= ub;
    } while (q > 0);
    return x;
}

// ---------------------------------------------------------------- ghalton

void kbi_ghalton(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ghalton()";
    if (n != 3) return kbi_fail(3001);
    KavuValue *N = kv_arg(n, 1), *B = kv_arg(n, 2), *U = kv_arg(n, 3);
    // The order of these checks decides which code a call with several bad arguments reports:
    // presence first, then shape, emptiness, type and finally the values.
    for (KavuValue *v : {N, B, U})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(U)) return kbi_fail(rc);
    if (N->cols > 1 || B->cols > 1 || U->rows != 1 || U->cols != 1) return kbi_fail(3200);
    // A count or base with no element has nothing to read.
    if (N->rows < 1 || N->cols < 1 || B->rows < 1 || B->cols < 1) return kbi_fail(3204);
    for (KavuValue *v : {N, B, U})
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    for (KavuValue *v : {N, B})
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    const double nv = kbi_real_flat(N, 0), base = kbi_real_flat(B, 0), u = kv_real(U)[0];
    if (mvn_is_missing(nv) || std::trunc(nv) < 0) return kbi_fail(3300);
    const double count = std::trunc(nv);
    if (mvn_is_missing(base) || base != std::floor(base) || base < 2) return kbi_fail(3300);
    if (u < 0) return kbi_fail(3300);
    // u has two meanings. A whole number is the index before the first point returned; a fraction
    // strictly between 0 and 1 is itself a point, and the sequence continues from it.
    const bool whole = u == std::floor(u);
    if ((u >= 1 || u == 0) && !whole) return kbi_fail(3300);
    // An index of 2^53 or more has no exact digits.
    if (whole && !(u < 9007199254740992.0)) return kbi_fail(3300);
    // The count is compared while still a double, so the casts to integer below receive a value
    // within the size limit.
    if (count > KBI_MAX_SIZE) return kbi_fail(3996);
    KavuValue *res = kv_new_matrix(KV_REAL, static_cast<uint64_t>(count), 1);
    if (!res) {
        kv_vm.error_word = 3996;
        return;
    }
    double *out = kv_real(res);
    const int64_t cnt = static_cast<int64_t>(count);
    if (whole) {
        // The cap keeps the cast inside int64_t, since base has only been checked to be a whole
        // number of at least 2.
        const int64_t b = static_cast<int64_t>(base > 9.2e18 ? 9.2e18 : base);
        // Point u is skipped: with u = 0 and base 2 the indices are 1, 2, 3 and the output is 0.5,
        // 0.25, 0.75.
        const int64_t k0 = static_cast<int64_t>(u) + 1;
        for (int64_t i = 0; i < cnt; ++i) out[i] = radical_inverse(k0 + i, b);
    } else {
        // Steps from one point to the next without knowing its index. f becomes the largest power
        // 1/base^j below the distance from x to 1, and adding f + f*base - 1 carries the digits.
        // In base 2, x = 0.5 rejects f = 0.5, takes 0.25 and gives 0.25; the next step takes f =
        // 0.5 and gives 0.75.
        double x = u;
        for (int64_t i = 0; i < cnt; ++i) {
            // The factor just below 1 makes an f equal to the remaining distance fail the test, so
            // rounding can't push the next point up to 1.
            const double m = x == 0 ? 1 - 0x1p-31 : (1 - x) * (1 - 0x1p-31);
            double f = 1 / base;
            while (f >= m) f /= base;
            x = x + f + f * base - 1;
            out[i] = x;
        }
    }
    kv_builtin_return(n, res);
}

// ---------------------------------------------------------------- _ghk

struct ghk_opts {
    // These initial values are replaced by ghk_read_options, which supplies its own defaults for
    // options that are absent or missing.
    int level = 1, method = 2, ordering = 1;
    int64_t draws = 0, start = 0;
    bool antithetic = false;
};

// The simulation inputs, shared read-only by the threads.
struct ghk_sim {
    // r is the number of variables kept, which can be less than n. Derivatives are computed from
    // level 1 up.
    int r = 0, level = 0;
    // The number of draws before antithetic doubling; the estimate averages s * a products.
    int64_t a = 0;
    int s = 1;                      // 2 with antithetic draws
    const double *x = nullptr;      // ordered limits
    // Rows stay n apart even when fewer variables are kept, so element (i, k) is L[i * n + k],
    // never i * r + k.
    const double *L = nullptr;      // n x n factor, leading r x r used
    int n = 0;
    int method = 2;
    int64_t start = 0;              // the index the quasi-random points start after
    std::vector<double> table;      // a x (r - 1) KISS32 uniforms (method 3)
    const double *Uu = nullptr;     // the given draws (method 4), Ucols apart
    int64_t Ucols = 0;
    double *drawsout = nullptr;     // (s a) x (n - 1), level 2
};

// The r - 1 uniforms of draw j. Halton and Hammersley points depend on j
// alone, so each thread makes its own rows; the KISS32 stream is drawn in
// order beforehand (the same seed gives the same draws on any number of
// threads) and given draws are read where they are.
inline void draw_row(const ghk_sim &S, int64_t j, double *row)
{
    const int r = S.r;
    // Index 0 would give 0 in all bases, so with start = 0 the first draw uses index 1.
    const int64_t k = j + S.start + 1;
    switch (S.method) {
    case 1:
        for (int i = 0; i + 1 < r; ++i) row[i] = radical_inverse(k, PRIMES[i]);
        break;
    // The first coordinate is an evenly spaced grid of midpoints, wrapped into [0, 1); the others
    // are radical inverses starting from the first prime. With a = 4 and start = 0 it runs 0.125,
    // 0.375, 0.625, 0.875; with start = 15 draw 0 gives 31/8, wrapped to 0.875.
    case 2: {
        const double v = (2.0 * (S.start + j) + 1) / (2.0 * S.a);
        row[0] = v - std::floor(v);
        for (int i = 1; i + 1 < r; ++i) row[i] = radical_inverse(k, PRIMES[i - 1]);
        break;
    }
    case 3:
        for (int i = 0; i + 1 < r; ++i) row[i] = S.table[static_cast<size_t>(j * (r - 1) + i)];
        break;
    default:
        for (int i = 0; i + 1 < r; ++i) row[i] = S.Uu[j * S.Ucols + i];
        break;
    }
}

// One thread's running means.
struct ghk_acc {
    // 0 when the piece completed, 1 when it stopped on Break, 3351 when it met a missing limit.
    int status = 0;
    double P = 0;
    std::vector<double> dx, dL;
    // Keeps the fields of neighbouring elements of the accumulator vector apart in memory, as
    // threads write them at the end of their pieces.
    char pad[256];
};

// The standard normal density. The divisor is the square root of 2 pi, and the result is cut to 0
// once the exponent falls below -709, near the end of the range of exp.
double step_phi(double x)
{
    const double e = -x * x / 2;
    if (e < -709) return 0;
    return std::exp(e) / 2.5066282746310007;
}

// Draws [lo, hi) into acc, the running means counted from c0.
void ghk_chunk(const ghk_sim &S, int64_t lo, int64_t hi, double c0, bool poll, ghk_acc *acc)
{
    // For each draw the limits are taken in order: variable i is conditioned on the z of the
    // earlier ones, its probability F multiplies into p, and u picks z[i] from the normal
    // truncated at its limit. With L = (1, 0; 0.5, 0.866), x = (0, 0) and u = 0.5: F = 0.5, z =
    // -0.674, the second limit is 0.389, F = 0.651, so this draw gives p = 0.326.
    const int r = S.r, n = S.n;
    double z[GHK_MAXR], dz[GHK_MAXR], ratio[GHK_MAXR], e[GHK_MAXR], de[GHK_MAXR], u[GHK_MAXR];
    // Starting at c0 treats the earlier pieces' products as zeros in this mean. A piece therefore
    // ends with its own sum divided by the count up to its end, which is what the weights in
    // ghk_simulate expect.
    double c = c0;
    const int nl = r * (r + 1) / 2;
    // The running means live on this thread's stack while the draws run
    // and go to acc at the end: no two threads write one cache line.
    double P = 0, mdx[GHK_MAXR] = {}, mdL[GHK_MAXR * (GHK_MAXR + 1) / 2] = {};
    // The destructor copies the means out on each way of leaving the function, early returns
    // included, so acc->dx and acc->dL have their full length whatever the status.
    struct flush_t {
        ghk_acc *acc;
        const double *P, *mdx, *mdL;
        int r, nl;
        ~flush_t()
        {
            acc->P = *P;
            acc->dx.assign(mdx, mdx + r);
            acc->dL.assign(mdL, mdL + nl);
        }
    } flush{acc, &P, mdx, mdL, r, nl};
    int32_t counter = 0;
    for (int64_t j = lo; j < hi; ++j) {
        if (poll) win_poll_counter(&counter, winpoll.pollrate[0]);
        // Each thread tests the flag before each draw, though only the polling one can be the
        // first to notice a key press through the window layer.
        if (interp.break_flag) {
            acc->status = 1;
            return;
        }
        double t[GHK_MAXR];
        draw_row(S, j, t);
        // The second pass reflects the same uniforms to 1 - u. Both passes count as separate
        // products in the mean, so c advances by s for each draw.
        for (int w = 0; w < S.s; ++w) {
            for (int i = 0; i + 1 < r; ++i) u[i] = w ? 1 - t[i] : t[i];
            if (S.drawsout) {
                // Antithetic partners occupy neighbouring rows: with s = 2, draw j fills rows 2j
                // and 2j + 1. Rows belong to one draw, so threads don't overlap. Columns from r -
                // 1 on keep the caller's zeros.
                double *row = S.drawsout + (S.s * j + w) * (n - 1);
                for (int i = 0; i + 1 < r; ++i) row[i] = u[i];
            }
            double p = 1;
            for (int i = 0; i < r; ++i) {
                if (mvn_is_missing(S.x[i])) {
                    acc->status = 3351;
                    return;
                }
                double sum = S.x[i];
                for (int k = 0; k < i; ++k) sum -= S.L[i * n + k] * z[k];
                double cc = sum / S.L[i * n + i];
                // Within 30 standard deviations F stays above 0, so the ratio f / F below is
                // finite. A NaN passes both comparisons unchanged and is handled where p is
                // updated.
                cc = cc < -30 ? -30 : cc > 30 ? 30 : cc;
                e[i] = cc;
                const double F = normal_cdf(cc), f = step_phi(cc);
                // The derivative of log F with respect to e[i]. The derivative of the whole
                // product is then p times the sum of ratio[l] * de[l].
                ratio[i] = f / F;
                // Infinite terms of opposite signs (huge factor entries times
                // the "." an end-point uniform maps to) leave no number: the
                // draw's product is NaN, not the missing code normal_cdf
                // gives for NaN.
                p = std::isnan(cc) ? std::nan("") : p * F;
                if (i + 1 < r) {
                    z[i] = bif_invnormal(u[i] * F);
                    // The derivative of z[i] with respect to e[i], from z = invnormal(u * F(e)).
                    // It carries a change in one limit on to the later variables. The last
                    // variable has no z, as nothing is conditioned on it.
                    dz[i] = f * u[i] / step_phi(z[i]);
                }
            }
            c += 1;
            // A running mean, so no large sum is held. A NaN product stays in P from here on, and
            // ghk_simulate turns it into a missing estimate.
            P += (p - P) / c;
            if (S.level < 1) continue;
            // Folds one draw's derivative into its mean. A term that is NaN or missing counts as 0
            // but is still divided by c, so derivatives can stay finite when the estimate is
            // missing.
            const auto upd = [&](double *m, double g) {
                const double v = p * g;
                *m += ((std::isnan(v) || mvn_is_missing(v) ? 0 : v) - *m) / c;
            };
            for (int jx = 0; jx < r; ++jx) {
                // de_l/dx_j for l = j..r-1, built up in order.
                double g = 0;
                // Limit x_jx moves e[jx] directly by 1/L and each later e[l] through the z values
                // between them. de[l] needs the de of jx..l-1, so l must ascend.
                for (int l = jx; l < r; ++l) {
                    const double Lll = S.L[l * n + l];
                    if (l == jx) {
                        de[l] = 1 / Lll;
                    } else {
                        double s = 0;
                        for (int i = jx; i < l; ++i) s += S.L[l * n + i] * dz[i] * de[i];
                        de[l] = -s / Lll;
                    }
                    g += ratio[l] * de[l];
                }
                upd(&mdx[jx], g);
            }
            // The factor's derivatives are packed by columns of the lower triangle. For r = 3 the
            // order is (1,1), (2,1), (3,1), (2,2), (3,2), (3,3).
            int pos = 0;
            for (int k = 0; k < r; ++k)
                for (int l = k; l < r; ++l, ++pos) {
                    double h = 0;
                    for (int m = l; m < r; ++m) {
                        const double Lmm = S.L[m * n + m];
                        if (m == l) {
                            // Element (l, k) enters e[l] directly: off the diagonal it multiplies
                            // z[k], on the diagonal it is the divisor, hence -z[k]/L or -e[l]/L.
                            // Later variables then follow by the same chain as for the limits.
                            de[m] = k == m ? -e[m] / Lmm : -z[k] / Lmm;
                        } else {
                            double s = 0;
                            for (int i = l; i < m; ++i) s += S.L[m * n + i] * dz[i] * de[i];
                            de[m] = -s / Lmm;
                        }
                        h += ratio[m] * de[m];
                    }
                    upd(&mdL[pos], h);
                }
        }
    }
}

// Borrowed pointers to objects on ghk_simulate's stack, valid for the duration of the parallel
// run. Each piece writes its own element of acc and just reads S.
struct ghk_par {
    const ghk_sim *S;
    std::vector<ghk_acc> *acc;
    int64_t chunk;
};

void ghk_piece(int64_t lo, int64_t hi, int32_t t, void *data)
{
    ghk_par *p = static_cast<ghk_par *>(data);
    // The starting count is the number of products in all earlier pieces: with s = 2 and chunk =
    // 100, piece 3 starts from 600. Only piece 0 polls.
    ghk_chunk(*p->S, lo, hi, static_cast<double>(p->S->s) * static_cast<double>(t) * p->chunk, t == 0,
              &(*p->acc)[static_cast<size_t>(t)]);
}

// The simulation: the draw table, then the draws (serially or on several
// threads); P, dP/dx and dP/dL written. A status: 0, 3300, 3351, 3996, 1.
int ghk_simulate(ghk_sim &S, const ghk_opts &o, const double *Uu, int64_t Ucols, double *P, double *dPdx,
                 double *dPdL)
{
    const int r = S.r;
    // One variable has a closed form that kbi_ghk uses instead, so at least one uniform per draw
    // is assumed from here on.
    if (r < 2 || r > GHK_MAXR) return 3300;
    const int64_t a = S.a;
    int64_t start = o.start;
    // A negative start asks for the default, which skips the first points of the sequence: rank 3
    // gives 5 * 3 = 15. Method 3 ignores start.
    if ((o.method == 1 || o.method == 2) && start < 0) start = 5 * PRIMES[r - 2];
    S.method = o.method;
    S.start = start;
    S.Uu = Uu;
    S.Ucols = Ucols;
    if (o.method == 3) {
        // The table's size is worked out in floating point: a huge number of
        // draws times the coordinates must not wrap round to a small block.
        if (static_cast<double>(a) * (r - 1) > KBI_MAX_SIZE) return 3996;
        try {
            S.table.assign(static_cast<size_t>(a * (r - 1)), 0);
        } catch (...) {
            return 3996;
        }
        double *row = S.table.data();
        // Filled on the calling thread before any piece runs, because the generator has a single
        // stream whose order fixes the result. Break here leaves with status 1 before a draw is
        // evaluated.
        for (int64_t j = 0; j < a; ++j, row += r - 1) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            for (int i = 0; i + 1 < r; ++i) row[i] = kiss32_uniform();
        }
    }
    // Threads pay only when the draws carry enough work: about r^2 steps a
    // draw with derivatives, r without (some 25 ns a step), against the
    // cost of starting and joining the threads (several microseconds on an
    // idle machine). 5,000 steps is about 0.1 ms of serial work.
    const double per_draw = static_cast<double>(S.s) * r * (S.level >= 1 ? r : 1);
    const bool worth = static_cast<double>(a) * per_draw >= GHK_MIN_PARALLEL_WORK;
    bool parallel = false;
    int64_t chunk = a;
    if (worth && par_processors() != 1 && a > 1)
        par_partition_long(a, par_thresholds.MIN_BIMPROBIT, &chunk, &parallel);
    std::vector<ghk_acc> acc;
    const int nl = r * (r + 1) / 2;
    if (parallel) {
        const int64_t pieces = (a + chunk - 1) / chunk;
        try {
            acc.resize(static_cast<size_t>(pieces));
        } catch (...) {
            return 3996;
        }
        ghk_par p{&S, &acc, chunk};
        par_for_chunks(a, chunk, par.threads, ghk_piece, &p);
        // Break comes before the pieces' statuses, and those are read in piece order, so the
        // lowest failing piece decides the code.
        if (interp.break_flag) return 1;
        for (const ghk_acc &t : acc)
            if (t.status) return t.status;
        // Each piece's mean is its sum over the count up to its end, hi * s; multiplying by hi / a
        // makes it a share of the overall mean. For a = 10, chunk = 4 and s = 1, piece 1 holds sum
        // / 8, and 8 / 10 of that is sum / 10. Adding in piece order keeps the rounding
        // independent of which thread finished first.
        double est = 0;
        std::vector<double> dx(static_cast<size_t>(r), 0), dl(static_cast<size_t>(nl), 0);
        for (int64_t t = 0; t < pieces; ++t) {
            const int64_t hi = (t + 1) * chunk < a ? (t + 1) * chunk : a;
            const double wgt = static_cast<double>(hi) / static_cast<double>(a);
            const ghk_acc &q = acc[static_cast<size_t>(t)];
            est += wgt * q.P;
            if (S.level >= 1) {
                for (int i = 0; i < r; ++i) dx[static_cast<size_t>(i)] += wgt * q.dx[static_cast<size_t>(i)];
                for (int i = 0; i < nl; ++i) dl[static_cast<size_t>(i)] += wgt * q.dL[static_cast<size_t>(i)];
            }
        }
        P[0] = est;
        if (S.level >= 1) {
            for (int i = 0; i < r; ++i) dPdx[i] = dx[static_cast<size_t>(i)];
            for (int i = 0; i < nl; ++i) dPdL[i] = dl[static_cast<size_t>(i)];
        }
    } else {
        acc.resize(1);
        ghk_chunk(S, 0, a, 0, true, &acc[0]);
        if (acc[0].status) return acc[0].status;
        P[0] = acc[0].P;
        if (S.level >= 1) {
            for (int i = 0; i < r; ++i) dPdx[i] = acc[0].dx[static_cast<size_t>(i)];
            for (int i = 0; i < nl; ++i) dPdL[i] = acc[0].dL[static_cast<size_t>(i)];
        }
    }
    // The number of products averaged, returned beside the estimate as the second element of P.
    P[1] = static_cast<double>(a) * S.s;
    // A draw whose product is not a number spoils the estimate: "."
    if (!std::isfinite(P[0]) || mvn_is_missing(P[0])) P[0] = MISS;
    return 0;
}

// Column Cholesky of the r x r Vr into L (stride n) with dropping of
// variables whose pivot is too small; rank, x and order follow. 0, 3352
// or 1 (Break).
int ghk_cholesky_drop(int *rank, std::vector<double> &Vr, double *L, int n, std::vector<int> &order,
                      std::vector<double> &x)
{
    // Each pass factors from scratch. Dropping a variable before the last shrinks Vr by one row
    // and column and starts over, since columns already computed for later rows sit at the old
    // positions.
    for (;;) {
        const int r = *rank;
        for (int i = 0; i < n * n; ++i) L[i] = 0;
        bool restart = false;
        for (int i = 0; i < r && !restart; ++i) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            const double vii = Vr[static_cast<size_t>(i * r + i)];
            double p = vii;
            for (int k = 0; k < i; ++k) p -= L[i * n + k] * L[i * n + k];
            // The pivot is what remains of variable i's variance given the earlier ones; too
            // little left means it is almost a linear combination of them. For V = (1, 1; 1, 1)
            // the second pivot is 0 against a tolerance of about 4.4e-14, so it is dropped. The
            // negated test also sends a NaN pivot this way.
            if (!(p > (i + 1) * vii * 100 * 0x1p-52)) {
                if (r - 1 == 0) return 3352;
                if (i < r - 1) {
                    // Variable i leaves: the later ones move up, it goes last.
                    std::vector<double> nv(static_cast<size_t>((r - 1) * (r - 1)));
                    for (int a = 0, ra = 0; a < r; ++a) {
                        if (a == i) continue;
                        for (int b = 0, cb = 0; b < r; ++b) {
                            if (b == i) continue;
                            nv[static_cast<size_t>(ra * (r - 1) + cb)] = Vr[static_cast<size_t>(a * r + b)];
                            ++cb;
                        }
                        ++ra;
                    }
                    Vr.swap(nv);
                    const int oi = order[static_cast<size_t>(i)];
                    const double xi = x[static_cast<size_t>(i)];
                    // The shift runs to n, not r, so variables dropped earlier move up too, and
                    // order and x remain matched.
                    for (int k = i; k + 1 < n; ++k) {
                        order[static_cast<size_t>(k)] = order[static_cast<size_t>(k + 1)];
                        x[static_cast<size_t>(k)] = x[static_cast<size_t>(k + 1)];
                    }
                    order[static_cast<size_t>(n - 1)] = oi;
                    x[static_cast<size_t>(n - 1)] = xi;
                    *rank = r - 1;
                    restart = true;
                    break;
                }
                // The last kept variable is already behind the others, so nothing moves and the
                // columns before it stand. Clearing its row and column is enough.
                for (int k = 0; k < n; ++k) L[i * n + k] = L[k * n + i] = 0;
                *rank = r - 1;
                return 0;
            }
            L[i * n + i] = p < 0 ? MISS : std::sqrt(p);
            for (int j = i + 1; j < r; ++j) {
                double s = Vr[static_cast<size_t>(j * r + i)];
                for (int k = 0; k < i; ++k) s -= L[j * n + k] * L[i * n + k];
                L[j * n + i] = s / L[i * n + i];
            }
        }
        if (!restart) return 0;
    }
}

// Orders the variables (ordering 1 or 2) and factors; a status: 0, -1
// (probability 0), -2 (probability 1), -3 (missing), or an error code.
int ghk_order_variables(int n, std::vector<double> &x, const std::vector<double> &V, double *L,
                        std::vector<int> &order, int *rank, bool fail_on_unusable)
{
    for (double v : V)
        if (mvn_is_missing(v)) return 3351;
    std::vector<double> sd(static_cast<size_t>(n)), key(static_cast<size_t>(n));
    std::vector<char> flag(static_cast<size_t>(n), 0);
    double mx = 0;
    for (int j = 0; j < n; ++j) {
        const double v = V[static_cast<size_t>(j * n + j)];
        sd[static_cast<size_t>(j)] = v < 0 ? MISS : std::sqrt(v);
        mx = std::fmax(mx, std::sqrt(std::fmax(v, 0)));
    }
    // A variable with less than a tenth of the largest standard deviation counts as small; unless
    // its standardised limit is at least 1, it is sorted last.
    const double m = 0.1 * mx;
    for (int k = 0; k < n; ++k) {
        const double s = sd[static_cast<size_t>(k)], xk = x[static_cast<size_t>(k)];
        // No usable standardised limit exists without a positive standard deviation and a limit.
        // Ordering 1 gives up with a missing result, while ordering 2 sets the variable aside and
        // goes on with the rest.
        if (!(s > 0) || mvn_is_missing(s) || mvn_is_missing(xk)) {
            if (fail_on_unusable) return -3;
            flag[static_cast<size_t>(k)] = 1;
            key[static_cast<size_t>(k)] = 100;
            continue;
        }
        // The sort key is the standardised limit plus 50, so tighter limits get smaller keys: x =
        // 1 with s = 2 gives 50.5. A limit 50 or more deviations below zero makes the whole
        // probability 0 at once.
        const double c = xk / s;
        if (c <= -50) return -1;
        if (c >= 50) key[static_cast<size_t>(k)] = 100;
        else if (s < m && c < 1) key[static_cast<size_t>(k)] = 100;
        else {
            key[static_cast<size_t>(k)] = c + 50;
            if (c + 50 < 1e-8) return -1;
        }
    }
    std::vector<int> perm(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) perm[static_cast<size_t>(k)] = k;
    int active = n;
    // Moves set-aside variables behind the active ones. After a swap i stays put, because the
    // variable just brought in hasn't been looked at yet.
    for (int i = 0; i < active;) {
        if (!flag[static_cast<size_t>(perm[static_cast<size_t>(i)])]) {
            ++i;
            continue;
        }
        // The one candidate left is itself set aside, so no variable remains to restrict the
        // probability.
        if (active == 1) return -2;
        std::swap(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(active - 1)]);
        --active;
    }
    const int r = active;
    // Selection sort of the active variables by ascending key, so the most restrictive limits are
    // conditioned on first. The strict comparison takes the earlier position on a tie.
    for (int i = 0; i < r; ++i) {
        int best = i;
        for (int k = i + 1; k < r; ++k)
            if (key[static_cast<size_t>(perm[static_cast<size_t>(k)])] <
                key[static_cast<size_t>(perm[static_cast<size_t>(best)])])
                best = k;
        std::swap(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(best)]);
    }
    std::vector<double> xs(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // order holds 1-based numbers of the original variables; the limits are rearranged with
        // it, and the matrix below takes the same permutation.
        order[static_cast<size_t>(k)] = perm[static_cast<size_t>(k)] + 1;
        xs[static_cast<size_t>(k)] = x[static_cast<size_t>(perm[static_cast<size_t>(k)])];
    }
    x.swap(xs);
    std::vector<double> Vr(static_cast<size_t>(r * r));
    for (int a = 0; a < r; ++a)
        for (int b = 0; b < r; ++b)
            Vr[static_cast<size_t>(a * r + b)] =
                V[static_cast<size_t>(perm[static_cast<size_t>(a)] * n + perm[static_cast<size_t>(b)])];
    *rank = r;
    // Ordering 1 factors without dropping: nothing was set aside, so r equals n, and a matrix that
    // can't be factored gives a missing result. Ordering 2 goes to ghk_cholesky_drop, which may
    // lower the rank further.
    if (fail_on_unusable) {
        KavuValue *C = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(r));
        if (!C) return 3900;
        for (int i = 0; i < r * r; ++i) kv_real(C)[i] = Vr[static_cast<size_t>(i)];
        int32_t failed = 0;
        kv_cholesky(C, &failed);
        if (kv_vm.error_word) {
            kv_free_value(C);
            return kv_vm.error_word;
        }
        for (int i = 0; i < n * n; ++i) L[i] = 0;
        if (!failed)
            for (int a = 0; a < r; ++a)
                for (int b = 0; b <= a; ++b) L[a * n + b] = kv_real(C)[a * r + b];
        kv_free_value(C);
        return failed ? -3 : 0;
    }
    return ghk_cholesky_drop(rank, Vr, L, n, order, x);
}

// Options by position: level, method, draws, start, antithetic, ordering. Absent or missing ones
// take the default and the others are truncated, so 2.7 reads as 2. The order of the checks
// decides the code when several options are bad.
int ghk_read_options(const KavuValue *opts, int n, bool haveU, int64_t Urows, ghk_opts *o)
{
    const int64_t m = opts->rows * opts->cols;
    const auto get = [&](int64_t k, double dflt) {
        if (k >= m) return dflt;
        const double v = kv_real(const_cast<KavuValue *>(opts))[k];
        return mvn_is_missing(v) ? dflt : std::trunc(v);
    };
    const double level = get(0, 1), method = get(1, 2), draws = get(2, 100.0 * n), start = get(3, 0),
                 anti = get(4, 0), ordering = get(5, 1);
    if (method < 1 || method > 4) return 3300;
    if (haveU) {
        // The draws are U's rows: none is no number of draws above 0.
        if (Urows < 1) return 3300;
    } else if (m > 2 && !(draws > 0)) {
        return 3300;
    }
    if (level != 0 && level != 1 && level != 2) return 3001;
    if (level == 2 && haveU) return 3258;
    if (method == 4 && !haveU) return 3257;
    o->level = static_cast<int>(level);
    o->method = static_cast<int>(method);
    // The bounds here and on start are applied before the casts, so huge option values still fit
    // in int64_t.
    o->draws = haveU ? Urows : static_cast<int64_t>(std::fmin(draws, 9e18));
    o->start = haveU ? 0 : static_cast<int64_t>(std::fmax(std::fmin(start, 1e15), -1e15));
    o->antithetic = anti != 0;
    // Negative values mean no reordering, and values above 2 fall back to ordering 1.
    o->ordering = ordering < 0 ? 0 : ordering > 2 ? 1 : static_cast<int>(ordering);
    return 0;
}

// Makes a real matrix from row-major data, owned by the caller; null when the allocation fails.
// kbi_ghk tests its parts together afterwards.
KavuValue *row_value(int64_t rows, int64_t cols, const double *x)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (v && x)
        for (int64_t i = 0; i < rows * cols; ++i) kv_real(v)[i] = x[i];
    return v;
}

void kbi_ghk(int32_t nargs, int32_t)
{
    kv_vm.running_builtin = "_ghk()";
    if (nargs != 3 && nargs != 4) return kbi_fail(3001);
    KavuValue *X = kv_arg(nargs, 1), *V = kv_arg(nargs, 2), *O = kv_arg(nargs, 3);
    KavuValue *U = nargs == 4 ? kv_arg(nargs, 4) : nullptr;
    for (KavuValue *v : {X, V, O})
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    for (KavuValue *v : {X, V, O})
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (U) {
        if (int rc = kbi_need_value(U)) return kbi_fail(rc);
        if (int rc = kbi_need_array(U)) return kbi_fail(rc);
    }
    const int64_t n64 = V->rows;
    if (V->rows != V->cols || !(X->rows == 1 || X->cols == 1) || X->rows * X->cols != n64) return kbi_fail(3200);
    if (U) {
        if (int rc = kbi_need_real(U)) return kbi_fail(rc);
        if (U->cols < n64 - 1) return kbi_fail(3200);
    }
    for (KavuValue *v : {O, X, V})
        if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    // The first test bounds n before it is squared, so the product can't overflow. The second
    // holds n to 10,000, which also keeps n(n+1)/2 within int.
    if (n64 > 2147483647 / 2 || n64 * n64 > 100000000) return kbi_fail(3900);
    const int n = static_cast<int>(n64);
    ghk_opts o;
    if (int rc = ghk_read_options(O, n, U != nullptr, U ? U->rows : 0, &o)) return kbi_fail(rc);
    const int s = o.antithetic ? 2 : 1;
    const int nl = n * (n + 1) / 2;
    std::vector<double> x, Vc, L, dx, dL;
    std::vector<int> order;
    // Working copies: the ordering step rearranges the limits, and the caller's X and V must stay
    // as they were.
    try {
        x.assign(kv_real(X), kv_real(X) + n);
        Vc.assign(kv_real(V), kv_real(V) + n64 * n64);
        L.assign(static_cast<size_t>(n64 * n64), 0);
        order.resize(static_cast<size_t>(n));
        dx.assign(static_cast<size_t>(n), 0);
        dL.assign(static_cast<size_t>(nl), 0);
    } catch (...) {
        return kbi_fail(3900);
    }
    KavuValue *draws = nullptr;
    if (o.level == 2) {
        // Twice a huge number of draws has no row count.
        if (static_cast<double>(s) * static_cast<double>(o.draws) > 9e18) return kbi_fail(3900);
        draws = kv_new_matrix(KV_REAL, static_cast<uint64_t>(s * o.draws), static_cast<uint64_t>(n > 0 ? n - 1 : 0));
        if (!draws) return;
        // Zeros remain wherever no simulation writes: all of it when the answer needs no draws,
        // and the columns from rank - 1 on when variables were dropped.
        for (int64_t i = 0; i < draws->rows * draws->cols; ++i) kv_real(draws)[i] = 0;
    }
    // From here on errors go through this rather than kbi_fail, because the matrix of draws is
    // owned by this function until it is placed in the result.
    const auto fail = [&](int32_t code) {
        if (draws) kv_free_value(draws);
        kv_vm.error_word = code;
    };
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k + 1;
    int rank = n, status = 0;
    if (o.ordering == 0) {
        KavuValue *C = row_value(n64, n64, Vc.data());
        if (!C) return fail(kv_vm.error_word ? kv_vm.error_word : 3900);
        int32_t failed = 0;
        kv_cholesky(C, &failed);
        if (kv_vm.error_word) {
            kv_free_value(C);
            return fail(kv_vm.error_word);
        }
        if (failed) status = -3;
        else L.assign(kv_real(C), kv_real(C) + n64 * n64);
        kv_free_value(C);
    } else {
        status = ghk_order_variables(n, x, Vc, L.data(), order, &rank, o.ordering == 1);
        if (status > 0) return fail(status);
    }
    double P[2] = {0, 0};
    // The answer is settled without simulation. Order returns to the natural one, and the factor
    // and rank to zero. Derivatives stay 0 for a probability of 0 or 1 and are missing when the
    // estimate is.
    if (status < 0) {
        P[0] = status == -1 ? 0 : status == -2 ? 1 : MISS;
        for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k + 1;
        std::fill(L.begin(), L.end(), 0);
        rank = 0;
        if (status == -3) {
            std::fill(dx.begin(), dx.end(), MISS);
            std::fill(dL.begin(), dL.end(), MISS);
        }
    } else if (n > 0) {
        bool diag_missing = false;
        for (int i = 0; i < rank && rank <= GHK_MAXR; ++i) diag_missing = diag_missing || mvn_is_missing(L[i * n + i]);
        if (rank > GHK_MAXR) return fail(3300);
        if (diag_missing) {
            // A factor without its diagonal cannot condition anything.
            P[0] = MISS;
            std::fill(dx.begin(), dx.end(), MISS);
            std::fill(dL.begin(), dL.end(), MISS);
        } else if (rank == 1) {
            // With one variable the probability is exact and uses no draws, so P[1] stays 0. For x
            // = 1 and L = 2, t = 0.5: P = 0.691, dP/dx = 0.352 / 2 = 0.176 and dP/dL = -0.088.
            const double l11 = L[0], t = x[0] / l11;
            P[0] = normal_cdf(t);
            dx[0] = step_phi(t) / l11;
            dL[0] = -dx[0] * t;
        } else if (rank >= 2) {
            ghk_sim S;
            S.r = rank;
            S.level = o.level;
            S.a = o.draws;
            S.s = s;
            S.x = x.data();
            S.L = L.data();
            S.n = n;
            S.drawsout = draws ? kv_real(draws) : nullptr;
            const int st = ghk_simulate(S, o, U ? kv_real(U) : nullptr, U ? U->cols : 0, P, dx.data(), dL.data());
            if (st) return fail(st);
        }
    }
    // Elements are the estimate with its count, factor, order and rank; then the two derivative
    // rows from level 1, and the draws at level 2. Derivatives follow the ordered variables, so
    // dx[0] belongs to variable order[0]. Those of the factor are packed for the final rank, with
    // zeros after them.
    const int nres = o.level == 0 ? 4 : o.level == 1 ? 6 : 7;
    KavuValue *res = kv_new_matrix(KV_POINTER, 1, static_cast<uint64_t>(nres));
    if (!res) return fail(kv_vm.error_word ? kv_vm.error_word : 3900);
    KavuValue **el = static_cast<KavuValue **>(res->data);
    // Gives each slot a defined null before kv_set_ptr runs, or before res is freed on the failure
    // path below.
    for (int i = 0; i < nres; ++i) el[i] = nullptr;
    std::vector<double> ord(order.begin(), order.end());
    const double rk = rank;
    KavuValue *parts[7] = {row_value(1, 2, P), row_value(n64, n64, L.data()), row_value(1, n64, ord.data()),
                           row_value(1, 1, &rk), nullptr, nullptr, nullptr};
    if (nres >= 6) {
        parts[4] = row_value(1, n64, dx.data());
        parts[5] = row_value(1, nl, dL.data());
    }
    if (nres == 7) parts[6] = draws;
    bool ok = true;
    for (int i = 0; i < nres; ++i) ok = ok && parts[i];
    if (!ok) {
        // Stops before the seventh part: that is the matrix of draws, which fail() frees, and
        // freeing it here too would release it twice.
        for (int i = 0; i < 6; ++i)
            if (parts[i]) kv_free_value(parts[i]);
        kv_free_value(res);
        return fail(3900);
    }
    for (int i = 0; i < nres; ++i) kv_set_ptr(el, i, parts[i]);
    kv_builtin_return(nargs, res);
}

}  // namespace

const KavuBuiltinImpl kbi_family_ghk[] = {
    {"_ghk", kbi_ghk},
    {"ghalton", kbi_ghalton},
    {nullptr, nullptr},
};
