// Benchmark of the optimiser's compiled kernels, processors 1 and 8:
//   _mopt_logit_d2() with todo 2 over N observations and k = 11 (ten
//     covariates and a constant), against a hand loop over double arrays
//     with the same formulas;
//   _mopt_logit_d2() with k = 400 (the split by Hessian rows) over N / 10
//     observations;
//   _mopt_vecsum() and _mopt_matsum_xx() over an N x 10 view of the
//     dataset (the hand loops read it row by row as kv_view_get_row gives
//     it) and _mopt_xbmat() with three equations, against hand loops;
//   the ml evaluator's d2 sums of the same logit over the same data in the
//     dataset (mlsum, mlvecsum and mlmatsum of the per-observation terms,
//     and with the generate lines that form those terms), beside
//     _mopt_logit_d2().
// Targets: processors 1 at most 1.5 times the hand loop, processors 8 at
// least 5 times faster than 1 (4 times for k = 400). The view sums and
// _mopt_xbmat() also run their hand loops on 8 threads, so that the same
// run shows what this machine's memory lets a plain loop reach.
// Arguments: N (default 10,000,000), then the cases to run (all unless
// given): logit, wide, vecsum, matsum, xbmat, ml.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Keeps the hand loops' results alive.
volatile double sink = 0;

const double *global_data(const char *name)
{
    KavuValue *v = kv_find_global(name);
    return v ? static_cast<const double *>(v->data) : nullptr;
}

// The logit d2 sums over plain arrays: lnf, gradient and upper Hessian.
double hand_logit(const double *X, const double *y, const double *b, int64_t n, int64_t m, std::vector<double> &g,
                  std::vector<double> &H)
{
    const int64_t k = m + 1;
    std::vector<double> x(static_cast<size_t>(k));
    double lnf = 0;
    g.assign(static_cast<size_t>(k), 0);
    H.assign(static_cast<size_t>(k * k), 0);
    x[static_cast<size_t>(m)] = 1;
    for (int64_t i = 0; i < n; ++i) {
        double xb = b[m];
        for (int64_t j = 0; j < m; ++j) {
            x[static_cast<size_t>(j)] = X[i * m + j];
            xb += x[static_cast<size_t>(j)] * b[j];
        }
        const double e = std::exp(xb), p = e / (1 + e), q = 1 - p;
        const bool s = y[i] != 0;
        lnf += std::log(s ? p : q);
        const double d = s ? q : -p, h = p * q;
        for (int64_t j = 0; j < k; ++j) g[static_cast<size_t>(j)] += d * x[static_cast<size_t>(j)];
        for (int64_t r = 0; r < k; ++r) {
            const double a = h * x[static_cast<size_t>(r)];
            for (int64_t j = r; j < k; ++j) H[static_cast<size_t>(r * k + j)] -= a * x[static_cast<size_t>(j)];
        }
    }
    return lnf;
}

void report(const char *what, double t1, double t8, double hand)
{
    if (hand > 0)
        std::printf("%-34s p1 %8.3f s  p8 %8.3f s  hand %8.3f s  p1/hand %5.2f  p1/p8 %5.2f\n", what, t1, t8, hand,
                    t1 / hand, t1 / t8);
    else
        std::printf("%-34s p1 %8.3f s  p8 %8.3f s  p1/p8 %5.2f\n", what, t1, t8, t1 / t8);
}

// A case that has a plain loop on 1 and on 8 threads beside it.
void report_hand(const char *what, double t1, double t8, double h1, double h8)
{
    std::printf("%-34s p1 %8.3f s  p8 %8.3f s  hand1 %8.3f s  hand8 %8.3f s  p1/hand1 %5.2f  p1/p8 %5.2f  "
                "hand1/hand8 %5.2f\n",
                what, t1, t8, h1, h8, t1 / h1, t1 / t8, h1 / h8);
}

// Runs body(lo, hi, chunk) over [0, N) in chunks of 65,536 rows taken by
// free threads (threads of them): a plain OpenMP loop over the same rows.
constexpr int64_t HAND_CHUNK = 65536;
template <class B>
void hand_rows(int64_t N, int threads, B &&body)
{
    const int64_t chunks = (N + HAND_CHUNK - 1) / HAND_CHUNK;
    bench_omp_for(threads, chunks, 1,
                  [&](int, int64_t p) { body(p * HAND_CHUNK, std::min(N, (p + 1) * HAND_CHUNK), p); });
}

// The best of runs timings of statement s at procs processors.
double timed(const std::string &s, int32_t procs, int runs = 3)
{
    par_set_processors(procs);
    double best = 1e30;
    for (int r = 0; r < runs; ++r) best = std::min(best, kavu_bench_statement(s));
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t N = argc > 1 ? std::atoll(argv[1]) : 10000000;
    const auto wanted = [&](const char *name) {
        if (argc <= 2) return true;
        for (int a = 2; a < argc; ++a)
            if (std::strcmp(argv[a], name) == 0) return true;
        return false;
    };
    if (!kv_stack_init()) return 1;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    const std::string n = std::to_string(N);
    for (const std::string &s : std::vector<std::string>
         {"rseed(86)", "bX = rnormal(" + n + ", 10, 0, 1) :* 0.3", "by = runiform(" + n + ", 1) :< 0.5",
          "bb = (J(1, 10, 0.1), -0.2)", "lnf = .", "info = .", "g = .", "H = ."})
        if (kavu_bench_statement(s) < 0) return 1;
    const std::string logit = "_mopt_logit_d2(2, by, &bX, NULL, NULL, bb, lnf, info, g, H)";
    double t1 = 0, t8 = 0;
    if (wanted("logit") || wanted("ml")) {
        t1 = timed(logit, 1);
        t8 = timed(logit, 8);
    }
    if (wanted("logit")) {
        std::vector<double> g, H;
        const double hl = best_time(3, [&] {
            sink = sink + hand_logit(global_data("bX"), global_data("by"), global_data("bb"), N, 10, g, H) + H[0];
        });
        report("_mopt_logit_d2 k = 11", t1, t8, hl);
    }
    // k = 400: the Hessian split by rows.
    if (wanted("wide")) {
        const std::string n10 = std::to_string(N / 10);
        for (const std::string &s :
             std::vector<std::string>{"bW = rnormal(" + n10 + ", 399, 0, 1) :* 0.05", "bw = J(1, 400, 0.01)"})
            if (kavu_bench_statement(s) < 0) return 1;
        const std::string wide = "_mopt_logit_d2(2, by[1::" + n10 + "], &bW, NULL, NULL, bw, lnf, info, g, H)";
        report("_mopt_logit_d2 k = 400", timed(wide, 1, 1), timed(wide, 8, 1), 0);
        kavu_bench_statement("bW = 0");
    }
    // Sums over a view of the dataset and predictors of three equations.
    const double *X = global_data("bX");
    for (int j = 0; j < 10; ++j) {
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j)).c_str(), "%9.0g") != 0) return 1;
        for (int64_t i = 0; i < N; ++i) dsa_put_double(s, j + 1, static_cast<uint64_t>(i + 1), X[i * 10 + j]);
    }
    KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), 10);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    for (int j = 0; j < 10; ++j) e[j] = static_cast<uint64_t>(j + 1);
    e[10] = 1;
    kv_set_name(v, "bV");
    v->level = -1;
    v->refcount = 1;
    for (const std::string &st : std::vector<std::string>{"bS = rnormal(" + n + ", 1, 0, 1)", "bxb = J(" + n + ", 3, 0)", "lnf = 0"})
        if (kavu_bench_statement(st) < 0) return 1;
    const double *S = global_data("bS");
    const int64_t chunks = (N + HAND_CHUNK - 1) / HAND_CHUNK;
    if (wanted("vecsum")) {
        const std::string vs = "bg = _mopt_vecsum(&bV, 1, NULL, bS, 1, lnf)";
        // Each chunk's sums, added in chunk order.
        std::vector<double> sums(static_cast<size_t>(chunks * 11));
        const auto hand = [&](int threads) {
            hand_rows(N, threads, [&](int64_t lo, int64_t hi, int64_t p) {
                double r[11] = {0}, x[10];
                for (int64_t i = lo; i < hi; ++i) {
                    const double si = S[i];
                    kv_view_get_row(v, i, x);
                    for (int j = 0; j < 10; ++j) r[j] += si * x[j];
                    r[10] += si;
                }
                std::copy(r, r + 11, sums.begin() + p * 11);
            });
            double t = 0;
            for (int64_t p = 0; p < chunks; ++p) t += sums[static_cast<size_t>(p * 11)];
            sink = sink + t;
        };
        const double h1 = best_time(3, [&] { hand(1); }), h8 = best_time(3, [&] { hand(8); });
        report_hand("_mopt_vecsum view N x 10", timed(vs, 1), timed(vs, 8), h1, h8);
    }
    if (wanted("matsum")) {
        const std::string mx = "bH = _mopt_matsum_xx(&bV, 1, NULL, bS, lnf)";
        std::vector<double> sums(static_cast<size_t>(chunks * 121));
        const auto hand = [&](int threads) {
            hand_rows(N, threads, [&](int64_t lo, int64_t hi, int64_t p) {
                double r[121] = {0}, x[11];
                x[10] = 1;
                for (int64_t i = lo; i < hi; ++i) {
                    kv_view_get_row(v, i, x);
                    for (int a = 0; a < 11; ++a)
                        for (int c = a; c < 11; ++c) r[a * 11 + c] += S[i] * x[a] * x[c];
                }
                std::copy(r, r + 121, sums.begin() + p * 121);
            });
            double t = 0;
            for (int64_t p = 0; p < chunks; ++p) t += sums[static_cast<size_t>(p * 121)];
            sink = sink + t;
        };
        const double h1 = best_time(3, [&] { hand(1); }), h8 = best_time(3, [&] { hand(8); });
        report_hand("_mopt_matsum_xx view N x 10", timed(mx, 1), timed(mx, 8), h1, h8);
    }
    if (wanted("xbmat")) {
        const std::string xbm =
            "_mopt_xbmat((&bX, &bX, NULL), (1, 0, 1), (J(1, 10, 0.1), 1, J(1, 10, 0.2), 3), (NULL, NULL, &bS), "
            "(0, 0, 0), (0, 0, 0), bxb)";
        // The output is made (and its pages mapped) once, outside the
        // timings, as bxb is for the kernel.
        std::vector<double> out(static_cast<size_t>(N * 3), 0.0);
        const auto hand = [&](int threads) {
            hand_rows(N, threads, [&](int64_t lo, int64_t hi, int64_t) {
                for (int64_t i = lo; i < hi; ++i) {
                    double a = 0, b = 0;
                    for (int j = 0; j < 10; ++j) {
                        a += X[i * 10 + j] * 0.1;
                        b += X[i * 10 + j] * 0.2;
                    }
                    out[static_cast<size_t>(i * 3)] = a + 1;
                    out[static_cast<size_t>(i * 3 + 1)] = b;
                    out[static_cast<size_t>(i * 3 + 2)] = 3 + S[i];
                }
            });
            sink = sink + out[static_cast<size_t>(N * 3 - 1)];
        };
        // A call takes 15-70 ms, within the spread of one timing on a busy
        // machine: seven runs of each.
        const double h1 = best_time(7, [&] { hand(1); }), h8 = best_time(7, [&] { hand(8); });
        report_hand("_mopt_xbmat 3 equations", timed(xbm, 1, 7), timed(xbm, 8, 7), h1, h8);
    }
    if (!wanted("ml")) return 0;
    // The ml evaluator's d2 sums of the same logit over the same data:
    // lnf, gradient and Hessian of the per-observation terms, and with the
    // generate lines that form the terms at b.
    if (dsa_add_var(s, ST_DOUBLE, "y", "%9.0g") != 0) return 1;
    const double *yv = global_data("by");
    for (int64_t i = 0; i < N; ++i) dsa_put_double(s, 11, static_cast<uint64_t>(i + 1), yv[i]);
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    for (const char *c : {"generate byte samp = 1", "global ML_samp samp", "global ML_n 1", "global ML_x1 x0-x9"})
        if (timed(c) < 0) return 1;
    const std::vector<std::string> terms = {
        "generate double bxb = 0.1 * (x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9) - 0.2",
        "generate double bp = 1 / (1 + exp(-bxb))",
        "generate double blnf = cond(y != 0, ln(bp), ln(1 - bp))",
        "generate double bd = y - bp",
        "generate double bh = -bp * (1 - bp)"};
    const std::vector<std::string> sums = {"mlsum blnfs = blnf", "mlvecsum blnfs bg = bd", "mlmatsum blnfs bH = bh"};
    const uint32_t k0 = s->K;
    double ml_terms[2] = {0, 0}, ml_sums[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        set_processors(p == 0 ? 1 : 8);
        for (const std::string &c : terms) {
            const double t = timed(c);
            if (t < 0) return 1;
            ml_terms[p] += t;
        }
        interp.committed_vars = static_cast<int32_t>(s->K);
        for (const std::string &c : sums) {
            const double t = timed(c);
            if (t < 0) return 1;
            ml_sums[p] += t;
        }
        dsa_drop_vars_after(s, k0, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    std::printf("%-34s p1 %8.3f s  p8 %8.3f s  p1/p8 %5.2f   _mopt_logit_d2 / ml sums: p1 %5.2f  p8 %5.2f\n",
                "ml d2 sums k = 11", ml_sums[0], ml_sums[1], ml_sums[0] / ml_sums[1], t1 / ml_sums[0],
                t8 / ml_sums[1]);
    std::printf("%-34s p1 %8.3f s  p8 %8.3f s  p1/p8 %5.2f   _mopt_logit_d2 / ml: p1 %5.2f  p8 %5.2f\n",
                "ml d2 terms and sums k = 11", ml_terms[0] + ml_sums[0], ml_terms[1] + ml_sums[1],
                (ml_terms[0] + ml_sums[0]) / (ml_terms[1] + ml_sums[1]), t1 / (ml_terms[0] + ml_sums[0]),
                t8 / (ml_terms[1] + ml_sums[1]));
    return 0;
}
