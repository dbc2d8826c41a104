// Gauss quadrature rules (Legendre on [-1, 1], generalised Laguerre on
// [0, inf) with weight x^alpha e^-x, Hermite with weight e^-x^2), the
// overflow-free length pythag, and the quartiles of a sorted range for box
// plots.
//
// A rule is one kernel memory block (mem_alloc; release it with mem_free)
// of 2n doubles: the n nodes in ascending order, then their weights. The
// rules return null when n is too small, memory runs out or a root does
// not converge within 100 Newton steps.
#pragma once
#include <cstdint>

struct compiled_expr;

double *quad_gauss_legendre(int n);
double *quad_gauss_laguerre(int n, double alpha);
double *quad_gauss_hermite(int n);

// sqrt(a^2 + b^2) without overflow; +inf for an infinite argument, NaN
// for a NaN.
double pythag(double a, double b);

// The values and weights a quartile walk reads, by position in sorted
// order (first .. last).
struct boxplot_source {
    double (*value)(void *ctx, int64_t pos);
    double (*weight)(void *ctx, int64_t pos);  // null: unweighted
    void *ctx;
};

// The 25th, 50th and 75th percentiles of positions first .. last into
// out[0..2]: 0 done; 1 nothing to summarise (every value missing, or a
// weight total of 0); the Break code when interrupted during a weighted
// pass.
int boxplot_quartiles_walk(const boxplot_source &src, int64_t first, int64_t last, double out[3]);

// The same over the dataset: var is the variable, sortvar holds at
// positions first .. last (0-based observations) the 1-based observation
// numbers ordered by var, weight the command's weight expression (null:
// unweighted).
int boxplot_quartiles(int var, int sortvar, int64_t first, int64_t last, compiled_expr *weight, double out[3]);
