// Probabilities of the standard multivariate normal: the integration grid,
// tridiagonal problems by recursive integration on it, lower-orthant and
// rectangle probabilities of full correlation matrices, and their analytic
// first derivatives. Matrices are d x d, row-major with row stride d, full
// (both triangles). Limits at or beyond +-big (1000 for every caller) are
// infinite. A value that cannot be computed (a negative conditional
// variance) is the missing value "."; the kernels never set an error word
// except 3900 when a work block cannot be had.
#pragma once
#include <cstdint>

constexpr int MVN_MAXD = 50;
constexpr int MVN_MAXG = 5000;
constexpr double MVN_BIG = 1000.0;

// The integration grid: G points from -8 to 8 with the normal CDF and
// density at each, the interval widths and the moments of the density
// over each interval about its left end.
struct mvn_grid {
    int32_t G = 0;
    double X[MVN_MAXG];
    double PHI[MVN_MAXG];
    double DEN[MVN_MAXG];
    double H[MVN_MAXG];
    double MOM[MVN_MAXG][4];
};

// The standard normal density; 0 for |x| beyond about 37.65, "." for a
// missing x.
double mvn_phi(double x);
// The bivariate normal density with correlation rho; "." when 1 - rho^2 is
// negative.
double mvn_phi2(double x, double y, double rho);

// Fills the grid for G points (3 <= G <= 5000); does nothing for G < 3.
void mvn_grid_build(int32_t G, mvn_grid *grid);
// A new grid for G points, or null (error word 3900). Free with delete.
mvn_grid *mvn_grid_new(int32_t G);

// P(X <= u) for m variables whose correlation matrix is tridiagonal (only
// R[k][k-1] is read).
double mvn_chain_prob(int m, const double *u, const double *R, const mvn_grid *grid);
// 1 when A (d x d) is not positive definite.
int mvn_not_posdef(const double *A, int d);
// P(X <= u); u is changed (limits >= big become big).
double mvn_upper_prob(int d, double *u, const double *R, double big, const mvn_grid *grid);
// P(X <= u) for m >= 4 by a signed sum of tridiagonal problems; called with
// depth -1.
double mvn_orthant_reduce(int depth, int m, const double *u, const double *R, const mvn_grid *grid);
// P(L < X <= U), negative for an odd number of coordinates with L > U; L
// and U are changed.
double mvn_box_prob(int d, double *L, double *U, const double *R, double big, const mvn_grid *grid);
// P(L < X <= U) by inclusion-exclusion over lower orthants; depth -1.
double mvn_box_incl_excl(int depth, int d, const double *L, const double *U, const double *R, double big,
                         const mvn_grid *grid);

// Position of (j, k), k <= j, in the packed lower triangle of an n x n
// matrix taken column by column.
inline int mvn_vech(int n, int j, int k) { return k * (2 * n + 1 - k) / 2 + (j - k); }

// Derivatives of P(X <= u): with respect to u_k, and to the correlation
// rho_jk (which equals d2P / du_j du_k).
double mvn_upper_dlimit(int n, const double *u, const double *R, const mvn_grid *grid, double big, int k);
double mvn_upper_dcorr(int n, const double *u, const double *R, const mvn_grid *grid, double big, int j, int k);
// du[0..n-1] and the packed dR (zero diagonal); grid1 for the limits,
// grid2 for the correlations.
void mvn_upper_grad(int n, const double *u, const double *R, const mvn_grid *grid1, const mvn_grid *grid2,
                    double big, double *du, double *dR);
void mvn_upper_grad_shared(int n, const double *u, const double *R, const mvn_grid *grid, double big, double *du,
                           double *dR);

// Derivatives of P(a < X <= b) with respect to b_k, a_k and rho_jk.
double mvn_box_dupper(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                      int k);
double mvn_box_dlower(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                      int k);
double mvn_box_dcorr(int n, const double *a, const double *b, const double *R, const mvn_grid *grid, double big,
                     int j, int k);
void mvn_box_grad(int n, const double *a, const double *b, const double *R, const mvn_grid *grid1,
                  const mvn_grid *grid2, double big, double *da, double *db, double *dR);
// Derivatives of P(L < Y <= U), Y ~ N(M, V) with V packed, with respect to
// L, U, M and the packed V. Every output "." when V standardised is not
// positive definite or a variance is not above 0.
void mvn_cv_grad(int n, const double *L, const double *U, const double *M, const double *V, const mvn_grid *grid1,
                 const mvn_grid *grid2, double big, double *dL, double *dU, double *dM, double *dV);
