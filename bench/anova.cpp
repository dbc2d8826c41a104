// Benchmark of the analysis of variance of a 40 x 25 design (a b a#b, 1,066
// design columns with the constant, matsize 1100) over 1,000,000
// observations: _regress y i.a i.b i.a#i.b, AnovaExtras notable, then
// _reg_to_anova, buildit; and the estimable-function product of order
// 1,066 alone against a hand-written triple loop with the same order of
// summation (each entry summed over l in increasing order) and against
// BLAS dgemm (when the build found OpenBLAS), at processors 1 and 8.
// Targets: the product at most 1.2 times the hand loop on one processor,
// and at least 4 times faster on eight than on one.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/estimation/anova/anova_products.h"

#if KORVA_BENCH_BLAS
extern "C" void dgemm_(const char *, const char *, const int *, const int *, const int *, const double *,
                       const double *, const int *, const double *, const int *, const double *, double *,
                       const int *);
#endif

namespace {

constexpr int64_t N = 1000000;
constexpr int K = 1066;

// The hand loop: row i cleared, then for l in increasing order
// P[i][k] += A[i][l] B[l][k].
void hand_product(std::vector<double> &P, const std::vector<double> &A, const std::vector<double> &B)
{
    for (int i = 0; i < K; ++i) {
        double *p = &P[(size_t)i * K];
        for (int k = 0; k < K; ++k) p[k] = 0;
        for (int l = 0; l < K; ++l) {
            const double a = A[(size_t)i * K + l];
            const double *b = &B[(size_t)l * K];
            for (int k = 0; k < K; ++k) p[k] = p[k] + a * b[k];
        }
    }
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 1100;
    set_processors(1);
    timed("generate double a = mod(_n * 7, 40) + 1");
    timed("generate double b = mod(_n * 13 + floor(_n / 40), 25) + 1");
    timed("generate double y = a / 3 + b / 5 + mod(_n * 31, 89) / 7");
    dsa_mirror_load(s);
    const uint32_t k0 = s->K;
    interp.committed_vars = (int32_t)s->K;

    // The product alone on matrices of the fit's order: a symmetric B.
    bench_uniform u;
    std::vector<double> A((size_t)K * K), B((size_t)K * K), P((size_t)K * K), Q((size_t)K * K);
    for (int i = 0; i < K; ++i)
        for (int j = 0; j <= i; ++j) {
            B[(size_t)i * K + j] = B[(size_t)j * K + i] = u();
            A[(size_t)i * K + j] = u();
            A[(size_t)j * K + i] = u();
        }
    const double hand = best_time(3, [&] { hand_product(Q, A, B); });
    double blas = -1;
#if KORVA_BENCH_BLAS
    {
        const double one = 1, zero = 0;
        const int n = K;
        set_processors(1);
        blas = best_time(3, [&] { dgemm_("N", "N", &n, &n, &n, &one, B.data(), &n, A.data(), &n, &zero, P.data(), &n); });
    }
#endif
    double product1 = 0;
    for (int T : {1, 8}) {
        set_processors(T);
        const double prod = best_time(3, [&] { anova_matmul_par(P.data(), K, A.data(), K, B.data(), K, K); });
        const double snap = best_time(3, [&] { anova_snap_integers(P.data(), K, K - 1); });
        if (T == 1) product1 = prod;
        char what[64];
        std::snprintf(what, sizeof what, "product, processors %d", T);
        print_ratio(what, prod, hand, "hand loop, 1 processor");
        if (blas > 0) print_ratio(what, prod, blas, "dgemm, 1 processor");
        std::printf("  speed-up on %d processors %.2f, snapping %.4f s\n", T, product1 / prod, snap);
    }
    // The whole road, once at each processor count (the regression's own
    // passes over the data take most of it).
    for (int T : {1, 8}) {
        set_processors(T);
        const double reg = timed("_regress y i.a i.b i.a#i.b, AnovaExtras notable");
        const double build = timed("_reg_to_anova, buildit");
        std::printf("processors %d: _regress %.3f s, _reg_to_anova buildit %.3f s\n", T, reg, build);
        dsa_drop_vars_after(s, k0, 0);
        dsa_mirror_load(s);
        interp.committed_vars = (int32_t)s->K;
    }
    set_processors(1);
    return 0;
}
