// The Cholesky kernel: the lower factor L of a symmetric matrix A = L L',
// in place in a row-major array with leading dimension ld, and the
// triangular solves with it. The callers differ in how an element's inner
// product is summed, in the pivot test, in what a failed pivot does, in
// whether a zero diagonal marks a dropped variable and in whether the
// factorisation polls for Break; a chol_rule names the choices, so every
// caller keeps its exact results.
#pragma once
#include <cstdint>

// How a - sum_l x_l y_l is formed.
enum class chol_sum : uint8_t {
    compensated,     // a Neumaier sum of a and each -(x_l y_l)
    running,         // ((a - x_0 y_0) - x_1 y_1) - ...
    products_first,  // a - (((0 + x_0 y_0) + x_1 y_1) + ...)
    // The products summed with their rounding errors kept apart (a
    // Neumaier sum from 0), then taken from a, the rounding error of that
    // subtraction and the products' error added at the end.
    products_compensated,
};

// The test a pivot (the diagonal after its inner product) must pass.
enum class chol_pivot : uint8_t {
    positive_finite,  // greater than 0 and finite
    positive,         // greater than 0 (an infinite pivot passes)
    relative,         // greater than (j + 1) * a_jj * tol, a_jj the diagonal as given
};

struct chol_rule {
    chol_sum sum;
    chol_pivot pivot;
    double tol;  // of the relative pivot test
    // A failed pivot zeroes its column from the diagonal down and the
    // factorisation goes on (a factor of a semi-definite matrix whose zero
    // columns the caller reads as such); otherwise it stops it with 506.
    bool zero_failed;
    // A diagonal element of exactly 0 marks a dropped variable: its row and
    // column are left as they are, its solution element is 0.
    bool skip_zero;
    // The window layer is polled (at the long interval) at each column and
    // each element of the factorisation and at each row of a solve; Break
    // stops the routine with 1.
    bool poll;
};

// The callers' rules. The least-squares solve of the linear regression:
// compensated sums, dropped variables skipped, Break polled.
extern const chol_rule chol_rule_regress;
// cholesky() of the matrix expressions: plain sums, no skip, no polling.
extern const chol_rule chol_rule_matexpr;
// The density functions' factors and solves: running sums, a positive and
// finite pivot.
extern const chol_rule chol_rule_density;
// The error matrix of the multivariate tests: compensated products, the
// regression's relative pivot test, zero diagonals skipped, Break polled.
extern const chol_rule chol_rule_manova;
// The correlation matrices of the multivariate GARCH likelihoods: running
// sums, a positive pivot, a failed pivot leaving a zero column.
extern const chol_rule chol_rule_mgarch;

// Factors the leading n x n block of A (lower triangle and diagonal read)
// in place: L in the lower triangle, the upper triangle of every factored
// row cleared. 0, 506 (not positive definite; nothing reported) or 1
// (Break); never 506 under a rule that zeroes failed pivots.
int chol_factor(double *A, int64_t ld, int32_t n, const chol_rule &r);
// z = L^-1 b (forward substitution); z may be b. 0 or 1 (Break).
int chol_forward(double *z, const double *b, const double *L, int64_t ld, int32_t n, const chol_rule &r);
// x = L'^-1 z (back substitution); x may be z. 0 or 1 (Break).
int chol_back(double *x, const double *z, const double *L, int64_t ld, int32_t n, const chol_rule &r);
// ln det(L L') = 2 * sum ln L_ii, the logs added in order.
double chol_log_det(const double *L, int64_t ld, int32_t n);
