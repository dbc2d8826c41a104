// The small dense products of the state-space filter (ss_gemm) as
// templates: the kernels behind ss_gemm, and ss_gemm_t, the same product
// with sizes known at compile time, for score steps specialised on the
// model's sizes. For given sizes both run the same kernel, so they give the
// same results.
#pragma once
#include <cstdint>

#include "kernel/kavu/builtins/statespace/ss_filter.h"

// The product kernel of ss_gemm for one pair of transpose flags, a column
// count fixed at compile time (CN > 0) or given (CN = 0) and an inner
// dimension likewise (NN): the filter's products are small, so their loops
// are unrolled for up to four columns and four inner terms. With SKIP a zero
// element of op(A) skips its row of op(B): worth its branch where op(A) is
// mostly zeros (the derivative of a system matrix), not for dense factors,
// whose products are then formed without a branch. A skipped row adds only
// zero terms to the sums, so both give the same finite results.
template <bool TA, bool TB, int CN, int NN, bool SKIP = true>
inline void ss_gemm_kernel(int64_t r, int64_t cdyn, int64_t ndyn, double alpha, const double *A, int64_t lda,
                           const double *B, int64_t ldb, double beta, double *C, int64_t ldc)
{
    const int64_t c = CN > 0 ? CN : cdyn, n = NN > 0 ? NN : ndyn;
    for (int64_t i = 0; i < r; ++i) {
        double *ci = C + i * ldc;
        if constexpr (CN > 0) {
            double acc[CN];
            for (int j = 0; j < CN; ++j) acc[j] = 0;
            for (int64_t l = 0; l < n; ++l) {
                const double a = alpha * (TA ? A[l * lda + i] : A[i * lda + l]);
                if (SKIP && a == 0) continue;
                for (int j = 0; j < CN; ++j) acc[j] += a * (TB ? B[j * ldb + l] : B[l * ldb + j]);
            }
            for (int j = 0; j < CN; ++j) ci[j] = (beta == 0 ? 0 : beta == 1 ? ci[j] : beta * ci[j]) + acc[j];
        } else {
            if (beta == 0)
                for (int64_t j = 0; j < c; ++j) ci[j] = 0;
            else if (beta != 1)
                for (int64_t j = 0; j < c; ++j) ci[j] *= beta;
            for (int64_t l = 0; l < n; ++l) {
                const double a = alpha * (TA ? A[l * lda + i] : A[i * lda + l]);
                if (a == 0) continue;
                if (TB) {
                    for (int64_t j = 0; j < c; ++j) ci[j] += a * B[j * ldb + l];
                } else {
                    const double *bl = B + l * ldb;
                    for (int64_t j = 0; j < c; ++j) ci[j] += a * bl[j];
                }
            }
        }
    }
}

template <bool TA, bool TB, int CN>
inline void ss_gemm_inner(int64_t r, int64_t c, int64_t n, double alpha, const double *A, int64_t lda,
                          const double *B, int64_t ldb, double beta, double *C, int64_t ldc)
{
    switch (n) {
    case 1: return ss_gemm_kernel<TA, TB, CN, 1>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 2: return ss_gemm_kernel<TA, TB, CN, 2>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 3: return ss_gemm_kernel<TA, TB, CN, 3>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 4: return ss_gemm_kernel<TA, TB, CN, 4>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    default: return ss_gemm_kernel<TA, TB, CN, 0>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    }
}

template <bool TA, bool TB>
inline void ss_gemm_cols(int64_t r, int64_t c, int64_t n, double alpha, const double *A, int64_t lda,
                         const double *B, int64_t ldb, double beta, double *C, int64_t ldc)
{
    switch (c) {
    case 1: return ss_gemm_inner<TA, TB, 1>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 2: return ss_gemm_inner<TA, TB, 2>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 3: return ss_gemm_inner<TA, TB, 3>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    case 4: return ss_gemm_inner<TA, TB, 4>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    default: return ss_gemm_kernel<TA, TB, 0, 0>(r, c, n, alpha, A, lda, B, ldb, beta, C, ldc);
    }
}

// ss_gemm with the sizes R x C (inner N) fixed when all three are positive
// (r, c, n must then equal them); otherwise ss_gemm itself. SKIP as for
// ss_gemm_kernel: set for a sparse op(A).
template <bool TA, bool TB, int R, int C, int N, bool SKIP = false>
inline void ss_gemm_t(int64_t r, int64_t c, int64_t n, double alpha, const double *A, int64_t lda, const double *B,
                      int64_t ldb, double beta, double *Cm, int64_t ldc)
{
    if constexpr (R > 0 && C > 0 && C <= 4 && N > 0)
        ss_gemm_kernel<TA, TB, C, (N <= 4 ? N : 0), SKIP>(R, C, N, alpha, A, lda, B, ldb, beta, Cm, ldc);
    else
        ss_gemm(TA, TB, r, c, n, alpha, A, lda, B, ldb, beta, Cm, ldc);
}
