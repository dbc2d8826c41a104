// Benchmark of the multivariate normal and structural-model SEM built-ins,
// each against a hand loop of the same formulas in the same run:
//   __gsem_eval_gaussian() with h = 5, three missing-value patterns and all
//     15 covariance elements free, over N observations (default 1,000,000),
//     against a hand loop of the residual, the quadratic form and the
//     gradient and Hessian formulas; at 1 and at 8 processors (the hand
//     loop split over 8 OpenMP threads for the second), and 8 against 1;
//   __gsem_deriv__gauss_sm_d2L() with k = 3, K = 2, L = 6, R = 6 over N
//     observations against a hand loop of J'TJ + g'd2z, likewise;
//   __gsem_rescale() and __gsem_colprod() over 10 N rows against a plain
//     loop, and against the same computation in Kavu elementwise code.
// An argument sets another observation count; a second one (g, s or r)
// runs one of the three parts only.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Rows of data in the gaussian and structural parts; the rescale and product part uses ten times
// as many.
int64_t N = 1000000;
// Results of the hand loops are stored here. A volatile write must happen, so the optimizer can't
// drop the loops that computed them.
volatile double sink = 0;

// Creates a Kavu matrix that statement strings can refer to by name and returns its storage, row
// by row: element (i, j) is at i * c + j. The hand loops and the built-ins thus read the same
// inputs.
double *named(const char *name, int64_t r, int64_t c)
{
    return kv_real(kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c)));
}

// ------------------------------------------------------------- gaussian

constexpr int H5 = 5, S5 = 15, W5 = 20, HW5 = W5 * (W5 + 1) / 2;

// B goes in as one part of the mean and comes back as the full mean. For each row, g has W5 = 20
// slots (5 means, then 15 covariance elements) and H has 210, the upper triangle of a 20 x 20
// matrix packed by rows. M[p] must be zero in the rows and columns of components that pattern p
// leaves out.
struct gauss_in {
    const double *ind, *Y, *A, *pat, *cp, *M[3];
    double *B, *ll, *g, *H;
};

// The hand loop: the same residual, quadratic form and derivative formulas
// over rows [lo, hi).
void gauss_hand(const gauss_in &in, int64_t lo, int64_t hi)
{
    // Maps a packed covariance element to its row and column, going down the lower triangle column
    // by column: e = 0 is (0, 0), e = 4 is (4, 0) and e = 5 is (1, 1).
    int fr[S5], fc[S5];
    for (int c = 0, e = 0; c < H5; ++c)
        for (int r = c; r < H5; ++r, ++e) fr[e] = r, fc[e] = c;
    for (int64_t i = lo; i < hi; ++i) {
        // Pattern numbers are stored as doubles counting from 1.
        const int p = static_cast<int>(in.pat[i]) - 1;
        const double *M = in.M[p];
        bool ob[H5];
        double r[H5], z[H5];
        for (int j = 0; j < H5; ++j) {
            ob[j] = in.ind[i * H5 + j] != 0;
            // A zero residual lets the product with M below run over all five components without
            // testing each one.
            if (!ob[j]) {
                in.B[i * H5 + j] = 0;
                r[j] = 0;
                continue;
            }
            // B is overwritten with the mean, so another pass over the same rows starts from the
            // value left here.
            const double mu = in.B[i * H5 + j] + in.A[i * H5 + j];
            in.B[i * H5 + j] = mu;
            r[j] = in.Y[i * H5 + j] - mu;
        }
        double Q = 0;
        // z = M r, and Q gathers the quadratic form r'M r on the way. z is also the gradient in
        // the means and is reused in every derivative below.
        for (int j = 0; j < H5; ++j) {
            double s = 0;
            if (ob[j])
                for (int k = 0; k < H5; ++k) s += M[j * H5 + k] * r[k];
            z[j] = s;
            Q += s * r[j];
        }
        in.ll[i] = (Q + in.cp[p]) * -0.5;
        double *g = in.g + i * W5, *Hh = in.H + i * HW5;
        auto m = [M](int a, int b) { return M[a * H5 + b]; };
        // Slots of unobserved components are not written, here and below; they keep the zero the
        // caller filled in.
        for (int j = 0; j < H5; ++j)
            if (ob[j]) g[j] = z[j];
        for (int e = 0; e < S5; ++e) {
            const int rr = fr[e], c = fc[e];
            // An off-diagonal element stands for two equal cells of the symmetric matrix, which
            // cancels the factor one half that a diagonal element keeps. With z = 2 and m = 1.5
            // the diagonal gives 0.5 * (4 - 1.5) = 1.25.
            if (rr == c) {
                if (ob[c]) g[H5 + e] = 0.5 * (z[c] * z[c] - m(c, c));
            } else if (ob[c] && ob[rr]) {
                g[H5 + e] = z[c] * z[rr] - m(c, rr);
            }
        }
        // q walks the packed Hessian in storage order and must advance for skipped entries too,
        // which is why each inner loop header increments it. The mean rows take 15 + 5 * 15 = 90
        // slots and the covariance pairs the other 120.
        int q = 0;
        for (int a = 0; a < H5; ++a) {
            for (int b = a; b < H5; ++b, ++q)
                if (ob[a] && ob[b]) Hh[q] = -m(a, b);
            // Mean by covariance entries are the derivative of z[a] in element (d, c), which is
            // -(m(a, c) z[d] + m(a, d) z[c]). On the diagonal both terms are the same cell and
            // count once.
            for (int e = 0; e < S5; ++e, ++q) {
                const int d = fr[e], c = fc[e];
                if (!ob[a] || !ob[c]) continue;
                if (d == c)
                    Hh[q] = -z[c] * m(a, c);
                else if (ob[d])
                    Hh[q] = -m(a, c) * z[d] - z[c] * m(a, d);
            }
        }
        for (int e1 = 0; e1 < S5; ++e1) {
            const int r1 = fr[e1], c1 = fc[e1];
            const bool on = ob[c1] && ob[r1];
            for (int e2 = e1; e2 < S5; ++e2, ++q) {
                // The test sits inside the loop so that q still moves past the row. The second
                // element needs no test: if r2 or c2 is unobserved, every product below has a zero
                // factor from M or z.
                if (!on) continue;
                const int r2 = fr[e2], c2 = fc[e2];
                // F is the trace term and G the quadratic term of the second derivative. Each
                // starts from one cell of the two elements and adds the mirrored cells only off
                // the diagonal, so that no cell counts twice. For two equal diagonal elements with
                // m = 1.5, F is 0.5 * 2.25 = 1.125.
                double F = m(r1, r2) * m(c1, c2);
                if (c2 != r2) F += m(r1, c2) * m(c1, r2);
                if (c1 == r1) F *= 0.5;
                double G = z[c1] * m(r1, c2) * z[r2];
                if (c2 != r2) G += m(r1, r2) * z[c1] * z[c2];
                if (c1 != r1) {
                    G += m(c1, c2) * z[r1] * z[r2];
                    if (c2 != r2) G += z[r1] * m(c1, r2) * z[c2];
                }
                Hh[q] = F - G;
            }
        }
    }
}

// Times f over n rows split into T contiguous ranges, one for each loop step, and keeps the best
// of two runs. f must write only to its own rows, since nothing synchronizes the threads.
template <typename F>
double hand_threads(int T, int64_t n, F f)
{
    return best_time(2, [&] {
#pragma omp parallel for num_threads(T) schedule(static)
        for (int t = 0; t < T; ++t) {
            // The range length is rounded up, so the last range may be shorter or empty. With n =
            // 1001 and T = 8 it is 126, and the last range is [882, 1001). With n = 9 it is 2, and
            // t = 5 would start at 10, past the end, hence the test.
            const int64_t c = (n + T - 1) / T, lo = t * c, hi = std::min(n, lo + c);
            if (lo < hi) f(lo, hi);
        }
    });
}

// Builds one set of inputs, times the hand loop at 1 and 8 threads, then the built-in at 1 and 8
// processors. The hand loop writes to its own vectors, so the built-in starts with untouched
// outputs.
void bench_gaussian(bench_uniform &u)
{
    double *ind = named("gind", N, H5), *Y = named("gY", N, H5), *A = named("gA", N, H5);
    double *B = named("gB", N, H5), *pat = named("gpat", N, 1);
    named("gll", N, 1), named("gg", N, W5), named("gH", N, HW5);
    double *cp = named("gcp", 1, 3);
    static double Ms[3][H5 * H5];
    // Pattern 1 all observed, 2 without component 4, 3 without 1 and 3.
    const bool obs[3][H5] = {{1, 1, 1, 1, 1}, {1, 1, 1, 0, 1}, {0, 1, 0, 1, 1}};
    // Fills each pattern's matrix with 1.5 on the diagonal and 0.2 elsewhere, and zero wherever a
    // component is unobserved, as gauss_hand requires.
    for (int p = 0; p < 3; ++p) {
        for (int a = 0; a < H5; ++a)
            for (int b = 0; b < H5; ++b)
                Ms[p][a * H5 + b] = obs[p][a] && obs[p][b] ? (a == b ? 1.5 : 0.2) : 0;
        cp[p] = 4 + p;
        char nm[8];
        std::snprintf(nm, sizeof nm, "gM%d", p + 1);
        double *Mv = named(nm, H5, H5);
        // The built-in gets the same numbers through gM1 to gM3, which must exist before gMP takes
        // their addresses.
        for (int k = 0; k < H5 * H5; ++k) Mv[k] = Ms[p][k];
    }
    for (int64_t i = 0; i < N; ++i) {
        // Patterns alternate from row to row, so each range of rows given to a thread holds a near
        // equal mix and the load stays balanced.
        const int p = static_cast<int>(i % 3);
        pat[i] = p + 1;
        for (int j = 0; j < H5; ++j) {
            ind[i * H5 + j] = obs[p][j];
            Y[i * H5 + j] = u();
            A[i * H5 + j] = u();
            B[i * H5 + j] = 0;
        }
    }
    kavu_bench_statement("gMP = (&gM1, &gM2, &gM3)");
    kavu_bench_statement("gfree = J(15, 1, 1)");
    const char *call = "__gsem_eval_gaussian(2, gind, gY, gA, 3, gpat, gcp, gMP, gfree, gB, gll, gg, gH)";
    std::vector<double> hB(static_cast<size_t>(N * H5), 0.0), hll(static_cast<size_t>(N)),
        hg(static_cast<size_t>(N * W5), 0.0), hH(static_cast<size_t>(N * HW5), 0.0);
    gauss_in in{ind, Y, A, pat, cp, {Ms[0], Ms[1], Ms[2]}, hB.data(), hll.data(), hg.data(), hH.data()};
    const double hand1 = best_time(2, [&] { gauss_hand(in, 0, N); });
    const double hand8 = hand_threads(8, N, [&](int64_t lo, int64_t hi) { gauss_hand(in, lo, hi); });
    set_processors(1);
    const double one = best_time(2, [&] { kavu_bench_statement(call); });
    set_processors(8);
    const double eight = best_time(2, [&] { kavu_bench_statement(call); });
    sink = hll[0] + hH[5];
    std::printf("__gsem_eval_gaussian, %lld obs, h = 5, 3 patterns, 15 free elements\n", static_cast<long long>(N));
    print_ratio("  1 proc against the hand loop", one, hand1, "hand loop");
    print_ratio("  8 procs against 8 hand threads", eight, hand8, "hand loop");
    std::printf("  speed-up 1 -> 8 processors: %.2f (target >= 5)\n", one / eight);
    // Replacing the matrices by a scalar lets go of their storage before the next part; at
    // 1,000,000 rows gH alone holds 210 million doubles. The pointers taken above must not be used
    // after this.
    kavu_bench_statement("gind = gY = gA = gB = gpat = gll = gg = gH = .");
}

// ------------------------------------------------------ structural model

constexpr int k3 = 3, K2 = 2, L6 = 6, R6 = 6, Hs = 6, Is = 9, Ws = 14, Ss = Ws * (Ws + 1) / 2;

// Arrays beginning dmu, d2b, g and Hz have one row for each observation, while those beginning dS
// and d2S are shared by all of them. The nine inner positions are three means followed by six
// covariance elements, and out takes 105 values a row.
struct sm_in {
    const double *Am, *dmudb, *dmudx, *dSdb, *dSdP, *d2bb, *d2bx, *d2Sbb, *d2SbP, *g, *Hz;
    double *out;
    int Cj[K2], cj[K2];
};

// The hand loop: J'TJ + g'd2z over rows [lo, hi) with J built column by
// column (b, then x, then P) and the second derivatives of the b pairs.
void sm_hand(const sm_in &in, int64_t lo, int64_t hi)
{
    double T[Is * Is], J[Ws][Is], d[Is];
    for (int64_t a = lo; a < hi; ++a) {
        const double *hz = in.Hz + a * (Is * (Is + 1) / 2);
        // Unpacks the 45 stored values of the lower triangle, kept column by column, into a full
        // symmetric matrix so that the products below need no index tricks.
        for (int c = 0, q = 0; c < Is; ++c)
            for (int r = c; r < Is; ++r, ++q) T[r * Is + c] = T[c * Is + r] = hz[q];
        // The clearing matters: the x columns fill only the mean positions and the P columns only
        // the covariance positions, and the rest must count as zero.
        for (int u = 0; u < Ws; ++u)
            for (int i = 0; i < Is; ++i) J[u][i] = 0;
        // Only the b parameters act on both the means and the covariances, so only their columns
        // fill all nine positions.
        for (int j = 0; j < K2; ++j) {
            for (int i = 0; i < k3; ++i) J[j][i] = in.dmudb[a * k3 * K2 + k3 * j + i];
            for (int s = 0; s < Hs; ++s) J[j][k3 + s] = in.dSdb[s * K2 + j];
        }
        for (int t = 0; t < L6; ++t)
            for (int i = 0; i < k3; ++i) J[K2 + t][i] = in.dmudx[a * k3 * L6 + k3 * t + i];
        for (int r = 0; r < R6; ++r)
            for (int s = 0; s < Hs; ++s) J[K2 + L6 + r][k3 + s] = in.dSdP[s * R6 + r];
        const double *g = in.g + a * Is;
        double *out = in.out + a * Ss;
        int pos = 0;
        for (int u = 0; u < Ws; ++u) {
            // d = J[u]'T is formed once for each u and then multiplied with every J[v] from v = u
            // on, giving the upper triangle row by row.
            for (int n = 0; n < Is; ++n) {
                double s = 0;
                for (int i = 0; i < Is; ++i) s += J[u][i] * T[i * Is + n];
                d[n] = s;
            }
            for (int v = u; v < Ws; ++v, ++pos) {
                double t = 0;
                for (int i = 0; i < Is; ++i) t += J[v][i] * d[i];
                // Second derivatives enter only for pairs whose first parameter is a b. Pairs
                // among x and P have none and keep the plain J'TJ value.
                if (u < K2) {
                    if (v < K2) {
                        // Position of the pair (u, v) in a packed upper triangle: (0, 0) is 0, (0,
                        // 1) is 1 and (1, 1) is 2.
                        const int p = u * K2 - u * (u - 1) / 2 + (v - u);
                        for (int i = 0; i < k3; ++i) t += in.d2bb[a * k3 * 3 + k3 * p + i] * g[i];
                        for (int s = 0; s < Hs; ++s) t += in.d2Sbb[s * 3 + p] * g[k3 + s];
                    } else if (v < K2 + L6) {
                        // A b with x pair moves only the means, so it uses the first three entries
                        // of g; a b with P pair uses only the last six.
                        const int b = u * L6 + (v - K2);
                        for (int i = 0; i < k3; ++i) t += in.d2bx[a * k3 * K2 * L6 + k3 * b + i] * g[i];
                    } else {
                        const int c = u * R6 + (v - K2 - L6);
                        for (int s = 0; s < Hs; ++s) t += in.d2SbP[s * K2 * R6 + c] * g[k3 + s];
                    }
                }
                out[pos] = t;
            }
        }
    }
}

// Same plan as bench_gaussian: shared random inputs, a separate output vector for the hand loop,
// then both sides at 1 and 8. The values need not form a real model, since only the arithmetic is
// timed.
void bench_smhess(bench_uniform &u)
{
    auto fill = [&u](const char *name, int64_t r, int64_t c) {
        double *x = named(name, r, c);
        for (int64_t i = 0; i < r * c; ++i) x[i] = u();
        return x;
    };
    double *eqb = named("seqb", k3, k3);
    for (int i = 0; i < k3 * k3; ++i) eqb[i] = 0;
    eqb[0 * k3 + 1] = 1;  // b_0 at (0, 1)
    eqb[2 * k3 + 0] = 1;  // b_1 at (2, 0)
    double *nx = named("snx", 1, k3);
    // The counts for the three equations add up to L6 = 6, the number of x derivatives in sdmudx.
    nx[0] = 2, nx[1] = 3, nx[2] = 1;
    sm_in in{};
    in.Am = fill("sA", k3, k3);
    in.dmudb = fill("sdmudb", N, k3 * K2);
    in.dmudx = fill("sdmudx", N, k3 * L6);
    in.dSdb = fill("sdSdb", Hs, K2);
    in.dSdP = fill("sdSdP", Hs, R6);
    in.d2bb = fill("sd2bb", N, k3 * 3);
    in.d2bx = fill("sd2bx", N, k3 * K2 * L6);
    in.d2Sbb = fill("sd2Sbb", Hs, 3);
    in.d2SbP = fill("sd2SbP", Hs, K2 * R6);
    in.g = fill("sg", N, Is);
    in.Hz = fill("sHz", N, Is * (Is + 1) / 2);
    named("sres", N, Ss);
    std::vector<double> hout(static_cast<size_t>(N * Ss));
    in.out = hout.data();
    const char *call = "__gsem_deriv__gauss_sm_d2L(seqb, sA, snx, sdmudb, sdmudx, sdSdb, sdSdP, sd2bb, sd2bx, "
                       "sd2Sbb, sd2SbP, sg, sHz, sres)";
    const double hand1 = best_time(2, [&] { sm_hand(in, 0, N); });
    const double hand8 = hand_threads(8, N, [&](int64_t lo, int64_t hi) { sm_hand(in, lo, hi); });
    set_processors(1);
    const double one = best_time(2, [&] { kavu_bench_statement(call); });
    set_processors(8);
    const double eight = best_time(2, [&] { kavu_bench_statement(call); });
    sink = hout[7];
    std::printf("__gsem_deriv__gauss_sm_d2L, %lld obs, k = 3, K = 2, L = 6, R = 6\n", static_cast<long long>(N));
    print_ratio("  1 proc against the hand loop", one, hand1, "hand loop");
    print_ratio("  8 procs against 8 hand threads", eight, hand8, "hand loop");
    std::printf("  speed-up 1 -> 8 processors: %.2f (target >= 5)\n", one / eight);
    kavu_bench_statement("sdmudb = sdmudx = sd2bb = sd2bx = sg = sHz = sres = .");
}

// ------------------------------------------------- rescale and colprod

void bench_rows(bench_uniform &u)
{
    const int64_t n = 10 * N, b = 5;
    double *P = named("rP", n, 1), *Q = named("rQ", n, 1), *R = named("rR", n, 1), *S = named("rS", n, 1);
    // R starts between 600 and 900 with P at 0, so with the 100 added below most rows pass the 708
    // limit at first.
    for (int64_t i = 0; i < n; ++i) P[i] = 0, Q[i] = 0, R[i] = 600 + 300 * u(), S[i] = 1;
    kavu_bench_statement("ru = rv = 0");
    // Copies are taken before any Kavu statement changes the matrices, so the plain loop starts
    // from the same values.
    std::vector<double> hP(P, P + n), hQ(Q, Q + n), hR(R, R + n), hS(S, S + n);
    // The plain loop: the overflow side of the rescaling, every row.
    const double plain = best_time(3, [&] {
        for (int64_t i = 0; i < n; ++i) {
            // Moves the part of the exponent above 708 into P, because exp of a double overflows a
            // little above 709. For R = 800 and P = 0, d = 800, dx = 900 and g = 192; then Q =
            // exp(-192), P = 192 and R = 608.
            const double d = hR[i] - hP[i], dx = d + 100;
            if (dx > 708) {
                const double g = dx - 708;
                hQ[i] = std::exp(-g);
                hS[i] *= hQ[i];
                hP[i] += g;
                hR[i] = d - g;
            } else {
                hR[i] = d;
            }
        }
    });
    set_processors(1);
    const double ours = best_time(3, [] { kavu_bench_statement("__gsem_rescale(100, 0, 1, ru, rv, rP, rQ, rR, rS)"); });
    const double kavu = best_time(3, [] {
        kavu_bench_statement("rd = rR :- rP");
        kavu_bench_statement("rg = (rd :+ 100) :- 708");
        kavu_bench_statement("ro = rg :> 0");
        // ro is 1 in rows over the limit and 0 elsewhere. Multiplying rg by it inside exp keeps
        // the exponent at 0 in the other rows, where a very negative rg would otherwise overflow
        // and spoil the product with 0.
        kavu_bench_statement("rQ = ro :* exp(-(rg :* ro)) :+ (1 :- ro) :* rQ");
        // Must follow the line above, as it scales by the new rQ.
        kavu_bench_statement("rS = rS :* (ro :* rQ :+ (1 :- ro))");
        kavu_bench_statement("rP = rP :+ ro :* rg");
        kavu_bench_statement("rR = rd :- ro :* rg");
    });
    std::printf("__gsem_rescale, %lld rows (1 proc)\n", static_cast<long long>(n));
    print_ratio("  against the plain loop", ours, plain, "plain loop");
    print_ratio("  against Kavu elementwise code", ours, kavu, "Kavu code");
    kavu_bench_statement("rP = rQ = rR = rS = rd = rg = ro = .");

    double *A = named("cA", n, 2), *B = named("cB", n, b), *C = named("cC", n, b);
    for (int64_t i = 0; i < n; ++i) {
        A[i * 2] = A[i * 2 + 1] = 0;
        for (int64_t j = 0; j < b; ++j) B[i * b + j] = u(), C[i * b + j] = u();
    }
    // The plain loop writes column 2 of an n x 2 matrix as the built-in does.
    std::vector<double> hA(static_cast<size_t>(2 * n), 0.0);
    const double plain2 = best_time(3, [&] {
        for (int64_t i = 0; i < n; ++i) {
            double x = hA[2 * i + 1];
            // A sum that is already missing stays missing. Written as a negated less-than, the
            // test also skips a NaN.
            if (!(x < 8.98846567431158e307)) continue;
            bool miss = false;
            for (int64_t j = 0; j < b; ++j) {
                const double bb = B[i * b + j], cc = C[i * b + j];
                // One missing factor makes the whole row missing, so the partial sum is dropped
                // and the remaining columns are not read.
                if (bb >= 8.98846567431158e307 || cc >= 8.98846567431158e307) {
                    miss = true;
                    break;
                }
                x += bb * cc;
            }
            hA[2 * i + 1] = miss ? 8.98846567431158e307 : x;
        }
    });
    const double ours2 = best_time(3, [] { kavu_bench_statement("__gsem_colprod(cA, 2, cB, cC)"); });
    const double kavu2 = best_time(3, [] { kavu_bench_statement("cA[., 2] = cA[., 2] + rowsum(cB :* cC)"); });
    sink = hA[3] + hS[3];
    std::printf("__gsem_colprod, %lld rows, b = 5 (1 proc)\n", static_cast<long long>(n));
    print_ratio("  against the plain loop", ours2, plain2, "plain loop");
    print_ratio("  against Kavu elementwise code", ours2, kavu2, "Kavu code");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    // Also catches an argument that is not a number, which atoll turns into 0.
    if (N < 1000) N = 1000;
    // One observation is enough, because all data here live in Kavu matrices. The stack must be
    // ready before the first matrix is created.
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    // Only the first character of the second argument counts; a letter other than g, s or r runs
    // no part.
    const char *only = argc > 2 ? argv[2] : "";
    if (!*only || *only == 'g') bench_gaussian(u);
    if (!*only || *only == 's') bench_smhess(u);
    if (!*only || *only == 'r') bench_rows(u);
    return 0;
}
