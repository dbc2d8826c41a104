// Benchmark of the ml evaluator's matrix sum: mlmatsum sc H = s over
// 10,000,000 observations of 10 regressors and the constant, at processors
// 1 and 8, against a hand-written loop adding s*x*x' into the lower
// triangle over a contiguous copy and OpenBLAS dsyrk (one thread) on the
// sqrt(|s|)-scaled copy. Targets: at most 2 times the hand loop at 1
// processor, at least 4 times faster at 8.
#include <cmath>
#include <cstdio>

#include "bench/bench_scores.h"

int main()
{
    dsa_store *s = score_store_start();
    if (!s) return 1;
    timed("generate byte samp = 1");
    timed("global ML_samp samp");
    timed("global ML_n 1");
    timed("global ML_x1 x1-x10");
    const uint32_t k0 = s->K;
    const double t1 = best_of("mlmatsum sc H = s", s, k0);
    set_processors(8);
    const double t8 = best_of("mlmatsum sc H = s", s, k0);
    set_processors(1);
    std::vector<double> rows, score;
    score_rows(s, &rows, &score);
    const double t_hand = hand_loop(rows, [&](int64_t o) { return score[static_cast<size_t>(o)]; });
    print_ratio("mlmatsum, processors 1", t1, t_hand, "hand loop");
    print_ratio("mlmatsum, processors 8", t8, t_hand, "hand loop");
    print_ratio("mlmatsum, processors 1 / 8", t1, t8, "processors 8");
#if KORVA_BENCH_BLAS
    const double t_syrk = syrk_time(rows, [&](int64_t o) { return std::sqrt(std::fabs(score[static_cast<size_t>(o)])); });
    print_ratio("mlmatsum, processors 1", t1, t_syrk, "dsyrk (1 thread)");
#endif
    return 0;
}
