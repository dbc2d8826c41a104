// The density kernels and the value runtime that the expression functions
// lnmvnormalden(), lnwishartden() and lniwishartden() call, whose owner (the
// matrix language) this build lacks. The kernels compute their
// formulas here by Cholesky factors (log-determinants as 2 * sum ln L_ii,
// traces through triangular solves), with the refusals the matrix language
// gives; the value runtime is a plain heap matrix and one error word.
#pragma once
#include <cstdint>

// The pending error code of the value runtime: 3900 an allocation failure,
// 3930 an internal linear-algebra failure.
extern int32_t kv_error_code;

// A temporary real matrix value.
struct kv_matrix {
    int32_t rows;
    int32_t cols;
    double *data;   // rows x cols, row-major
};
// A new rows x cols real value (data uninitialised); null when memory runs
// out.
kv_matrix *kv_new_matrix(int32_t rows, int32_t cols);
void kv_free_matrix(kv_matrix *m);

// The log density of the k-variate normal with mean mu and variance V (k x
// k, row-major; used as work space) at x. "." when a value is missing or
// beyond +-8e307, or V is not positive definite.
double kv_lnmvnormalden(int32_t k, const double *mu, double *V, const double *x);
// The log densities of the Wishart and inverse Wishart distributions of the
// n x n matrix X with df degrees of freedom and scale V (row-major arrays,
// overwritten); value holds X (Wishart) or V (inverse Wishart). "." when df
// <= n - 1 or df > 1e100, an element is missing or outside [mindouble,
// maxdouble], V or X is not positive definite, or the value is not finite.
double kv_lnwishartden(double df, int32_t n, const kv_matrix *value, double *V, double *X);
double kv_lniwishartden(double df, int32_t n, const kv_matrix *value, double *V, double *X);
