// Benchmark of Kavu's multivariate normal built-ins:
//   p = mvnormal(U, R) with d = 2 over 10,000,000 rows against a hand loop
//     over binormal_cdf (processors 1), and with processors 8 against 1;
//   d = 4 (a dense correlation matrix) over 100,000 rows, processors 1 and 8;
//   rows per second for d = 3, 4 and 6;
//   mvnormalderiv() with d = 4 over 100,000 rows, processors 1 and 8;
//   _ghk() with n = 5 and 1,000 draws (20 calls), processors 1 and 8.
// An argument sets another row count for the d = 2 case; a second argument
// "ghk" runs the _ghk() cases alone (also with 100,000 draws).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

KavuValue *global(const char *name, int64_t r, int64_t c)
{
    return kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

// A dense correlation matrix of dimension d as one packed row: 0.5 off the
// diagonal with a little variation.
void packed_corr(const char *name, int d)
{
    KavuValue *v = global(name, 1, d * (d + 1) / 2);
    int p = 0;
    for (int k = 0; k < d; ++k)
        for (int j = k; j < d; ++j) kv_real(v)[p++] = j == k ? 1 : 0.3 + 0.05 * ((j + k) % 5);
}

void limits(const char *name, int64_t n, int d, bench_uniform &u)
{
    KavuValue *v = global(name, n, d);
    for (int64_t i = 0; i < n * d; ++i) kv_real(v)[i] = 3 * u();
}

// Seconds of one statement at processors p (best of runs).
double at(int p, const std::string &line, int runs = 3)
{
    set_processors(p);
    const double t = best_time(runs, [&] { kavu_bench_statement(line); });
    set_processors(1);
    return t;
}

void pair(const char *what, const std::string &line, double rows, int runs = 3)
{
    const double t1 = at(1, line, runs), t8 = at(8, line, runs);
    std::printf("%-40s processors 1 %8.3f s, 8 %8.3f s, speed-up %5.2f, rows/s %.3g (1) %.3g (8)\n", what, t1, t8,
                t1 / t8, rows / t1, rows / t8);
}

}  // namespace

int main(int argc, char **argv)
{
    int64_t N2 = argc > 1 ? std::atoll(argv[1]) : 10000000;
    if (N2 < 1000) N2 = 1000;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    const bool ghk_only = argc > 2 && std::string(argv[2]) == "ghk";
    if (ghk_only) goto ghk;
    {
    // d = 2 against the hand loop.
    limits("U2", N2, 2, u);
    KavuValue *r2 = global("R2", 1, 3);
    kv_real(r2)[0] = 1;
    kv_real(r2)[1] = 0.5;
    kv_real(r2)[2] = 1;
    const double *x = kv_real(kv_find_global("U2"));
    std::vector<double> out(static_cast<size_t>(N2));
    const double hand = best_time(3, [&] {
        for (int64_t i = 0; i < N2; ++i) out[static_cast<size_t>(i)] = binormal_cdf(x[2 * i], x[2 * i + 1], 0.5);
    });
    const double t1 = at(1, "p = mvnormal(U2, R2)");
    print_ratio("mvnormal d = 2, processors 1", t1, hand, "binormal_cdf loop");
    pair("mvnormal d = 2", "p = mvnormal(U2, R2)", static_cast<double>(N2));

    // d = 6 with a dense matrix branches into 60 tridiagonal problems a
    // row: 10,000 rows.
    for (int d : {3, 4, 6}) {
        const int64_t N = d == 6 ? 10000 : 100000;
        const std::string U = "U" + std::to_string(d), R = "R" + std::to_string(d);
        limits(U.c_str(), N, d, u);
        packed_corr(R.c_str(), d);
        pair(("mvnormal d = " + std::to_string(d) + ", " + std::to_string(N) + " rows").c_str(),
             "p = mvnormal(" + U + ", " + R + ")", static_cast<double>(N), d == 3 ? 3 : 1);
    }
    kavu_bench_statement("dU = dR = .");
    pair("mvnormalderiv d = 4, 100000 rows", "mvnormalderiv(U4, R4, dU, dR)", 100000.0, 1);
    }
ghk:
    kavu_bench_statement("x5 = (.5, 1, 0, .2, -.1)");
    kavu_bench_statement("V5 = I(5) + J(5, 5, .3)");
    pair("_ghk n = 5, 1,000 draws, 20 calls", "for (i = 1; i <= 20; i++) p = _ghk(x5, V5, (1, 2, 1000))", 20);
    pair("_ghk n = 5, 100,000 draws, 2 calls", "for (i = 1; i <= 2; i++) p = _ghk(x5, V5, (1, 2, 100000))", 2);
    return 0;
}
