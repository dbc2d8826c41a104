// Benchmark of _predict after _regress y x1-x10 over 10,000,000
// observations: `_predict double s, stdp` at processors 1 against a
// hand-written loop computing s * sqrt(x'Vx) (the upper triangle of V,
// row by row) over plain double arrays on one thread, and at processors 8
// against processors 1; xb and rstudent are reported too. Targets: stdp at
// most 2 times the hand loop with 1 processor, and at least 4 times faster
// with 8 processors than with 1. The hand loop's own speed-up on 8
// threads is printed beside, as the measure of what the machine gives.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_scores.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

constexpr int K = SCORE_K + 1;   // x1..x10 and the constant

// The hand loop on T threads, each over one contiguous range.
double baseline(const std::vector<std::vector<double>> &cols, const std::vector<double> &V, double s,
                std::vector<double> *out, int T)
{
    const int64_t n = SCORE_N;
    return best_time(5, [&] {
#pragma omp parallel for num_threads(T) schedule(static)
        for (int t = 0; t < T; ++t) {
        double x[K];
        x[K - 1] = 1;
        for (int64_t o = n * t / T; o < n * (t + 1) / T; ++o) {
            for (int j = 0; j < K - 1; ++j) x[j] = cols[static_cast<size_t>(j)][static_cast<size_t>(o)];
            double h = 0;
            for (int i = 0; i < K; ++i) {
                const double *Vi = V.data() + i * K;
                double t = x[i] * x[i] * Vi[i];
                for (int j = i + 1; j < K; ++j) t += 2 * x[i] * x[j] * Vi[j];
                h += t;
            }
            (*out)[static_cast<size_t>(o)] = s * std::sqrt(h);
        }
        }
    });
}

}  // namespace

int main()
{
    dsa_store *s = score_store_start();
    if (!s) return 1;
    timed("generate double y = x1 - x2 / 2 + x3 / 4 + mod(_n * 31, 89) / 5");
    if (timed("_regress y x1-x10, notable") < 0) return 1;
    dsa_mirror_load(s);
    const uint32_t k0 = s->K;
    interp.committed_vars = static_cast<int32_t>(k0);
    // The baseline's inputs: the regressors as columns, the unscaled
    // variance and s from the fit.
    std::vector<std::vector<double>> cols(SCORE_K, std::vector<double>(static_cast<size_t>(SCORE_N)));
    for (int64_t o = 1; o <= SCORE_N; ++o)
        for (int j = 1; j <= SCORE_K; ++j) cols[static_cast<size_t>(j - 1)][static_cast<size_t>(o - 1)] = score_cell(s, j, o);
    std::vector<double> V(static_cast<size_t>(K) * K);
    matst.matrix_class = MAT_CLASS_EST;
    if (mat_copy_out("VCE", V.data(), K)) return 1;
    reg_results rec;
    if (!reg_results_get(&rec)) return 1;
    std::vector<double> out(static_cast<size_t>(SCORE_N));
    double base = baseline(cols, V, std::sqrt(rec.mse), &out, 1);
    // The hand loop and the command agree.
    set_processors(1);
    timed("_predict double chk, stdp");
    dsa_mirror_load(s);
    double worst = 0;
    for (int64_t o = 1; o <= SCORE_N; o += 9973)
        worst = std::max(worst, std::fabs(score_cell(s, static_cast<int>(s->K), o) - out[static_cast<size_t>(o - 1)]));
    dsa_drop_vars_after(s, k0, 0);
    dsa_mirror_load(s);
    std::printf("largest difference from the hand loop: %.3g\n", worst);
    double stdp[2] = {0, 0};
    int slot = 0;
    for (int T : {1, 8}) {
        set_processors(T);
        char what[64];
        // The machine may be shared: the better of two rounds of three.
        stdp[slot] = std::min(best_of("_predict double p, stdp", s, k0), best_of("_predict double p, stdp", s, k0));
        // The baseline again beside it, the best of every measurement kept.
        base = std::min(base, baseline(cols, V, std::sqrt(rec.mse), &out, 1));
        std::snprintf(what, sizeof what, "_predict stdp, processors %d", T);
        print_ratio(what, stdp[slot], base, "hand loop, 1 thread");
        const double xb = best_of("_predict double p, xb", s, k0);
        std::snprintf(what, sizeof what, "_predict xb, processors %d", T);
        print_ratio(what, xb, base, "hand loop, 1 thread");
        const double rs = best_of("_predict double p, rstudent", s, k0);
        std::snprintf(what, sizeof what, "_predict rstudent, processors %d", T);
        print_ratio(what, rs, base, "hand loop, 1 thread");
        ++slot;
    }
    std::printf("stdp speed-up, 8 processors over 1: %.2f\n", stdp[0] / stdp[1]);
    // For comparison, what 8 threads give the hand loop on this machine now.
    const double base8 = baseline(cols, V, std::sqrt(rec.mse), &out, 8);
    std::printf("hand loop speed-up, 8 threads over 1: %.2f\n", base / base8);
    set_processors(1);
    return 0;
}
