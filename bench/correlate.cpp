// Benchmark of correlate x1-x10 over 10,000,000 observations at processors
// 1 and 8 against a hand-written two-pass loop over a contiguous copy (the
// means, then the cross products of the deviations into the lower
// triangle) and OpenBLAS dsyrk (one thread) on the centred copy. Targets:
// at most 2 times the hand loop at 1 processor, at least 4 times faster at
// 8.
#include <cstdio>

#include "bench/bench_scores.h"

int main()
{
    dsa_store *s = score_store_start();
    if (!s) return 1;
    const uint32_t k0 = s->K;
    const double t1 = best_of("correlate x1-x10", s, k0);
    set_processors(8);
    const double t8 = best_of("correlate x1-x10", s, k0);
    set_processors(1);
    std::vector<double> rows, score;
    score_rows(s, &rows, &score);
    const int k = SCORE_K + 1;
    std::vector<double> mean(static_cast<size_t>(k)), M(static_cast<size_t>(k) * k);
    const double t_hand = best_time(3, [&] {
        std::fill(mean.begin(), mean.end(), 0.0);
        std::fill(M.begin(), M.end(), 0.0);
        for (int64_t o = 0; o < SCORE_N; ++o)
            for (int j = 0; j < SCORE_K; ++j) mean[j] += rows[o * k + j];
        for (int j = 0; j < SCORE_K; ++j) mean[j] /= static_cast<double>(SCORE_N);
        double d[SCORE_K];
        for (int64_t o = 0; o < SCORE_N; ++o) {
            for (int j = 0; j < SCORE_K; ++j) d[j] = rows[o * k + j] - mean[j];
            for (int i = 0; i < SCORE_K; ++i) {
                double *m = M.data() + i * k;
                for (int j = 0; j <= i; ++j) m[j] += d[i] * d[j];
            }
        }
    });
    print_ratio("correlate, processors 1", t1, t_hand, "two-pass hand loop");
    print_ratio("correlate, processors 8", t8, t_hand, "two-pass hand loop");
    print_ratio("correlate, processors 1 / 8", t1, t8, "processors 8");
#if KORVA_BENCH_BLAS
    // The centred copy (the constant column stays 1: dsyrk is then over 11
    // columns, as the cross products with the constant are).
    std::vector<double> centred(rows);
    for (int64_t o = 0; o < SCORE_N; ++o)
        for (int j = 0; j < SCORE_K; ++j) centred[o * k + j] -= mean[j];
    const double t_syrk = syrk_time(centred, [](int64_t) { return 1.0; });
    print_ratio("correlate, processors 1", t1, t_syrk, "dsyrk (1 thread)");
#endif
    return 0;
}
