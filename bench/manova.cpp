// Benchmark of the multivariate analysis of variance of a 20 x 20 design
// (a b a#b, 441 design columns with the constant) with five dependent
// variables over 10,000,000 observations (BENCH_N overrides the count):
// _manova y1 y2 y3 y4 y5 = i.a i.b i.a#i.b against matrix accum of the same
// variables, at processors 1 and 8; then the fit's dense products alone on
// matrices of the fit's order: the coefficient product G xTy (441 x 441 by
// 441 x 5) and the constraint product L X L' over all 441 constraints, at
// processors 1 and 8.
// Targets: the whole fit at most 1.5 times the accumulation, and the
// products at least 4 times faster on eight processors than on one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/estimation/manova/manova_fit_kernels.h"
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

constexpr int K = 441, P = 5;

}  // namespace

int main()
{
    const char *env = std::getenv("BENCH_N");
    const int64_t N = env ? std::atoll(env) : 10000000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 2300;  // e(V) has 441 x 5 rows
    set_processors(1);
    timed("generate double a = mod(_n * 7, 20) + 1");
    timed("generate double b = mod(_n * 13 + floor(_n / 20), 20) + 1");
    for (int j = 1; j <= P; ++j)
        timed("generate double y" + std::to_string(j) + " = a * " + std::to_string(j) + " / 3 + b / 5 + mod(_n * " +
              std::to_string(29 + 2 * j) + ", 89) / 7");
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;
    std::printf("observations %lld, design columns %d, dependent variables %d\n", (long long)N, K, P);
    for (int T : {1, 8}) {
        set_processors(T);
        const double acc = best_of("matrix accum Z = y1 y2 y3 y4 y5 i.a i.b i.a#i.b", s, 0);
        const double fit = best_of("_manova y1 y2 y3 y4 y5 = i.a i.b i.a#i.b", s, 0);
        char what[64];
        std::snprintf(what, sizeof what, "_manova, processors %d", T);
        print_ratio(what, fit, acc, "matrix accum");
    }

    // The products alone.
    bench_uniform u;
    std::vector<double> G((size_t)K * K), R((size_t)K * P), B((size_t)K * P), L((size_t)K * K), w(K + 1);
    for (int i = 0; i < K; ++i)
        for (int j = 0; j <= i; ++j) G[(size_t)i * K + j] = G[(size_t)j * K + i] = u();
    for (double &x : R) x = u();
    for (double &x : L) x = u();
    matst.matrix_class = MAT_CLASS_EST;
    mat_store("Xb", MAT_FULL, G.data(), K, 0, K - 1, 0, K - 1);
    mat_store("Bb", MAT_FULL, R.data(), P, 0, K - 1, 0, P - 1);
    matrix_handle Z, X, Bh;
    mat_create(&Z, "Zb", MAT_SYMMETRIC, K, K);
    mat_lookup("Zb", &Z);
    mat_lookup("Xb", &X);
    mat_lookup("Bb", &Bh);
    double coef1 = 0, lxl1 = 0;
    for (int T : {1, 8}) {
        set_processors(T);
        const double coef = best_time(5, [&] {
            for (int r = 0; r < 20; ++r) manova_coef_product(G.data(), K, K, R.data(), P, P, B.data(), P);
        }) / 20;
        const double lxl = best_time(3, [&] { manova_lxl_product(&Z, L.data(), K, &X, K, K, w.data()); });
        if (T == 1) {
            coef1 = coef;
            lxl1 = lxl;
        }
        std::printf("processors %d: coefficient product %.5f s (speed-up %.2f), L X L' %.4f s (speed-up %.2f)\n", T,
                    coef, coef1 / coef, lxl, lxl1 / lxl);
    }
    set_processors(1);
    return 0;
}
