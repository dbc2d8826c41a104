// Shared by the score-weighted cross-product benchmarks (robust, mlsum,
// correlate): the data (10 regressors of 10,000,000 observations and a
// score), their contiguous copies, the hand-written baseline loop over a
// row-major copy and OpenBLAS dsyrk on one thread over a column-major copy.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"

#if KORVA_BENCH_BLAS
extern "C" {
void cblas_dsyrk(int order, int uplo, int trans, int n, int k, double alpha, const double *a, int lda, double beta,
                 double *c, int ldc);
void openblas_set_num_threads(int);
}
#endif

constexpr int64_t SCORE_N = 10000000;
constexpr int SCORE_K = 10;

// x1..x10 (variables 1..10) and the score s (variable 11).
inline void score_data()
{
    for (int j = 1; j <= SCORE_K; ++j)
        timed("generate double x" + std::to_string(j) + " = mod(_n * " + std::to_string(2 * j + 1) + ", 97) / 7 - 3");
    timed("generate double s = mod(_n * 31, 89) / 5 - 8.5");
}

// The dataset of the benchmarks, with matsize 400 and processors 1; null
// on failure.
inline dsa_store *score_store_start()
{
    dsa_store *s = bench_store_start(SCORE_N);
    if (!s) return nullptr;
    ksettings.matsize = 400;
    set_processors(1);
    score_data();
    return s;
}

inline double score_cell(const dsa_store *s, int v, int64_t o)
{
    double x;
    std::memcpy(&x, dsa_cell_at(s, v, static_cast<uint64_t>(o)), sizeof x);
    return x;
}

// Rows of (x1..x10, 1) for every observation, and the scores.
inline void score_rows(const dsa_store *s, std::vector<double> *rows, std::vector<double> *score)
{
    const int k = SCORE_K + 1;
    rows->assign(static_cast<size_t>(SCORE_N) * k, 0.0);
    score->assign(static_cast<size_t>(SCORE_N), 0.0);
    for (int64_t o = 1; o <= SCORE_N; ++o) {
        double *r = rows->data() + (o - 1) * k;
        for (int j = 0; j < SCORE_K; ++j) r[j] = score_cell(s, j + 1, o);
        r[SCORE_K] = 1.0;
        (*score)[static_cast<size_t>(o - 1)] = score_cell(s, SCORE_K + 1, o);
    }
}

// The baseline: c(o) * x * x' added to the lower triangle, over contiguous
// rows (c the squared score, the score, or 1).
template <typename C>
double hand_loop(const std::vector<double> &rows, C c_of)
{
    const int k = SCORE_K + 1;
    std::vector<double> M(static_cast<size_t>(k) * k);
    return best_time(3, [&] {
        std::fill(M.begin(), M.end(), 0.0);
        for (int64_t o = 0; o < SCORE_N; ++o) {
            const double *x = rows.data() + o * k;
            const double c = c_of(o);
            for (int i = 0; i < k; ++i) {
                const double cx = c * x[i];
                double *m = M.data() + i * k;
                for (int j = 0; j <= i; ++j) m[j] += cx * x[j];
            }
        }
    });
}

#if KORVA_BENCH_BLAS
// dsyrk on the column-major copy of the rows scaled by f(o).
template <typename F>
double syrk_time(const std::vector<double> &rows, F f)
{
    const int k = SCORE_K + 1;
    openblas_set_num_threads(1);
    std::vector<double> cm(static_cast<size_t>(SCORE_N) * k);
    for (int64_t o = 0; o < SCORE_N; ++o)
        for (int j = 0; j < k; ++j) cm[static_cast<size_t>(j) * SCORE_N + o] = rows[o * k + j] * f(o);
    std::vector<double> c(static_cast<size_t>(k) * k);
    constexpr int CblasColMajor = 102, CblasLower = 122, CblasTrans = 112;
    return best_time(3, [&] {
        cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, static_cast<int>(SCORE_N), 1.0, cm.data(),
                    static_cast<int>(SCORE_N), 0.0, c.data(), k);
    });
}
#endif
