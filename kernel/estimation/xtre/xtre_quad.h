// The Gauss-Hermite rule of the random-effects commands (weight function
// e^(-x^2)): Q abscissas in decreasing order and their weights, stored at
// observations 1..Q of the node and weight variables of the current
// settings record. Each root is refined by Newton's method on the
// recurrence of the orthonormal Hermite polynomials, which is kept in a
// private array of Q + 2 doubles.
#pragma once
#include <cstdint>

// Writes the rule of xtre_current->n_quad points into node_var and
// weight_var (typed stores; the starting guesses read earlier abscissas
// back from node_var). With Q < 1 nothing is stored. 0, the Break code, or
// 801 when a root does not converge within 20 Newton steps.
int xtre_gauss_hermite_vars();

// Refines the root of the Q-point rule that starts at *z: on 0 *z is the
// root and *w its weight; otherwise (the Break code or 801) both are left.
int xtre_hermite_root_newton(int64_t Q, double *z, double *w);
