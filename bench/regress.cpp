// Benchmark of _regress y x1-x10, notable over 10,000,000 observations at
// processors 1 and 8, also with robust, against a hand-written one-pass
// accumulation of the 12 x 12 cross products of (1, y, x1..x10) over plain
// double arrays, chunked per thread and added in thread order, followed by
// dpotrf and dpotrs (LAPACK, when the build found OpenBLAS). Target: at
// most 3 times the baseline at each thread count.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_scores.h"

#if KORVA_BENCH_BLAS
extern "C" {
void dpotrf_(const char *, const int *, double *, const int *, int *);
void dpotrs_(const char *, const int *, const int *, const double *, const int *, double *, const int *, int *);
}
#endif

namespace {

constexpr int M = SCORE_K + 2;  // 1, y, x1..x10

// The baseline at T threads: per-thread lower triangles of the cross
// products over contiguous columns, added in thread order, then the solve.
double baseline(const std::vector<std::vector<double>> &cols, int T)
{
    const int64_t n = SCORE_N;
    std::vector<double> parts(static_cast<size_t>(T) * M * M);
    return best_time(3, [&] {
        std::fill(parts.begin(), parts.end(), 0.0);
#pragma omp parallel for num_threads(T) schedule(static)
        for (int t = 0; t < T; ++t) {
            const int64_t lo = n * t / T, hi = n * (t + 1) / T;
            double *P = parts.data() + static_cast<size_t>(t) * M * M;
            double x[M];
            x[0] = 1;
            for (int64_t o = lo; o < hi; ++o) {
                for (int j = 1; j < M; ++j) x[j] = cols[static_cast<size_t>(j - 1)][static_cast<size_t>(o)];
                for (int i = 0; i < M; ++i) {
                    const double xi = x[i];
                    double *row = P + i * M;
                    for (int j = 0; j <= i; ++j) row[j] += xi * x[j];
                }
            }
        }
        std::vector<double> S(static_cast<size_t>(M) * M, 0.0);
        for (int t = 0; t < T; ++t)
            for (int i = 0; i < M * M; ++i) S[static_cast<size_t>(i)] += parts[static_cast<size_t>(t) * M * M + i];
        // X'X of (1, x1..x10) and X'y, then the Cholesky solve.
        const int k = SCORE_K + 1;
        std::vector<double> A(static_cast<size_t>(k) * k), b(static_cast<size_t>(k));
        auto idx = [](int c) { return c == 0 ? 0 : c + 1; };  // design column -> accumulated column
        for (int i = 0; i < k; ++i) {
            for (int j = 0; j <= i; ++j) {
                const int a = idx(i), c = idx(j);
                const double v = a >= c ? S[static_cast<size_t>(a) * M + c] : S[static_cast<size_t>(c) * M + a];
                A[static_cast<size_t>(j) * k + i] = A[static_cast<size_t>(i) * k + j] = v;
            }
            const int a = idx(i);
            b[static_cast<size_t>(i)] = a >= 1 ? S[static_cast<size_t>(a) * M + 1] : S[static_cast<size_t>(1) * M + 0];
        }
#if KORVA_BENCH_BLAS
        int info = 0, one = 1;
        dpotrf_("L", &k, A.data(), &k, &info);
        dpotrs_("L", &k, &one, A.data(), &k, b.data(), &k, &info);
#endif
    });
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(SCORE_N);
    if (!s) return 1;
    ksettings.matsize = 400;
    set_processors(1);
    for (int j = 1; j <= SCORE_K; ++j)
        timed("generate double x" + std::to_string(j) + " = mod(_n * " + std::to_string(2 * j + 1) + ", 97) / 7 - 3");
    timed("generate double y = x1 - x2 / 2 + x3 / 4 + mod(_n * 31, 89) / 5");
    dsa_mirror_load(s);
    const uint32_t k0 = s->K;
    std::vector<std::vector<double>> cols(SCORE_K + 1, std::vector<double>(static_cast<size_t>(SCORE_N)));
    for (int64_t o = 1; o <= SCORE_N; ++o) {
        cols[0][static_cast<size_t>(o - 1)] = score_cell(s, SCORE_K + 1, o);
        for (int j = 1; j <= SCORE_K; ++j) cols[static_cast<size_t>(j)][static_cast<size_t>(o - 1)] = score_cell(s, j, o);
    }
    for (int T : {1, 8}) {
        set_processors(T);
        const double ours = best_of("_regress y x1-x10, notable", s, k0);
        const double rob = best_of("_regress y x1-x10, notable robust", s, k0);
        const double base = baseline(cols, T);
        char what[64];
        std::snprintf(what, sizeof what, "_regress, processors %d", T);
        print_ratio(what, ours, base, "hand loop + dpotrs");
        std::snprintf(what, sizeof what, "_regress robust, processors %d", T);
        print_ratio(what, rob, base, "hand loop + dpotrs");
    }
    set_processors(1);
    return 0;
}
