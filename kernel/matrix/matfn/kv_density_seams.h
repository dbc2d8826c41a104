// The density kernels that the expression functions lnmvnormalden(),
// lnwishartden() and lniwishartden() call, whose owner (Kavu's
// decompositions) this build lacks. The kernels compute their formulas by
// Cholesky factors (log-determinants as 2 * sum ln L_ii, traces through
// triangular solves), with the refusals Kavu gives. A failure to obtain
// work space leaves 3900 in the Kavu machine's error word.
#pragma once
#include <cstdint>

#include "kernel/kavu/vm/kv_value.h"

// The log density of the k-variate normal with mean mu and variance V (k x
// k, row-major; used as work space) at x. "." when a value is missing or
// beyond +-8e307, or V is not positive definite.
double kv_lnmvnormalden(int32_t k, const double *mu, double *V, const double *x);
// The log densities of the Wishart and inverse Wishart distributions of the
// n x n matrix X with df degrees of freedom and scale V (row-major arrays,
// overwritten); value holds X (Wishart) or V (inverse Wishart). "." when df
// <= n - 1 or df > 1e100, an element is missing or outside [mindouble,
// maxdouble], V or X is not positive definite, or the value is not finite.
double kv_lnwishartden(double df, int32_t n, const KavuValue *value, double *V, double *X);
double kv_lniwishartden(double df, int32_t n, const KavuValue *value, double *V, double *X);
