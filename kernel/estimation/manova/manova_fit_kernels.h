// The dense products of a manova fit: the coefficients B = G xTy from the
// generalized inverse of the design cross products, and the residual SSCP
// E = Sigma - xTy' B. Row-major arrays with explicit row strides.
#pragma once
#include <cstdint>

// out (k x p) = G (k x k) R (k x p): each entry summed over j in
// increasing order, terms with G[i][j] = 0 left out. 0 or the Break code.
int manova_coef_product(const double *G, int64_t ldg, int32_t k, const double *R, int64_t ldr, int32_t p, double *out,
                        int64_t ldo);
// E (p x p) = Sigma - xTy' B, Sigma full p x p, xTy and B k x p: row i of E
// starts as row i of Sigma and loses xTy[l][i] B[l][.] for every l with
// xTy[l][i] != 0. 0 or the Break code.
int manova_resid_sscp(const double *Sigma, int64_t lds, const double *xTy, int64_t ldx, const double *B, int64_t ldb,
                      int32_t k, int32_t p, double *E, int64_t lde);
