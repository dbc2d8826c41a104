// Small dense products of the rotation and scoring code: row-major arrays,
// every sum over the inner index in increasing order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/matrix/matfn/mat_sweep.h"

using factor_mat = std::vector<double>;

// C (n x m) = A (n x l) B (l x m).
inline factor_mat factor_mul(const factor_mat &A, const factor_mat &B, int n, int l, int m)
{
    factor_mat C(static_cast<size_t>(n) * m, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            double s = 0;
            for (int t = 0; t < l; ++t) s += A[i * l + t] * B[t * m + j];
            C[i * m + j] = s;
        }
    return C;
}

// C (n x m) = A' B with A (l x n) and B (l x m).
inline factor_mat factor_tmul(const factor_mat &A, const factor_mat &B, int l, int n, int m)
{
    factor_mat C(static_cast<size_t>(n) * m, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            double s = 0;
            for (int t = 0; t < l; ++t) s += A[t * n + i] * B[t * m + j];
            C[i * m + j] = s;
        }
    return C;
}

// The sweep inverse of a symmetric k x k array in place. 0, 909 or 1.
inline int factor_invsym(factor_mat *A, int k)
{
    return k > 0 ? mat_invsym_sweep_stride(A->data(), k, 0, k - 1, nullptr, -1) : 0;
}
