// Hypothesis and error matrices of a multivariate test of L B = 0.
//
// The fit leaves e(B) (k x p), e(E) (p x p) and e(xpxinv) (X, k x k); the
// constraints are the estimation-class matrix "L" (r x k). The hypothesis
// SSCP is H = (L B)' (L X L')^- (L B), its degrees of freedom the number of
// independent constraints, and the statistics need the eigenvalues of
// E^-1 H, taken as those of the symmetric C^-1 H C^-T with E = C C'. An
// estimation-class matrix "ytransform" (A, g x p) replaces H and E by
// A H A' and A E A'. The work matrices "RB", "Z", "H__tmp", "AH" and "AE"
// are made in the estimation class, which must be current.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct matrix_handle;

// Z = L X L' (symmetric r x r) with L in work (row stride lda, r x k); w is
// a work row of k doubles.
void manova_lxl_product(const matrix_handle *Z, const double *L, int64_t lda, const matrix_handle *X, int32_t r,
                        int32_t k, double *w);
// H = R' S R (symmetric p x p) with S (r x r) in work; w holds r doubles.
void manova_rzr_product(const matrix_handle *H, const matrix_handle *R, const double *S, int64_t lda, int32_t p,
                        int32_t r, double *w);
// Out = A S A' (symmetric g x g) with S (p x p, full) in work; w holds p
// doubles.
void manova_axa_product(const matrix_handle *out, const matrix_handle *A, const double *S, int64_t lda, int32_t g,
                        int32_t p, double *w);
// Out = A S A' with S a stored matrix of order p. 0, or 909 (reported).
int manova_sym_transform(const matrix_handle *out, const matrix_handle *A, const matrix_handle *S, int32_t g,
                         int32_t p);

// Builds H against the residual error e(E). eig (ms doubles) receives the
// eigenvalues of E^-1 H, largest first; work is ms x ms. H is stored as
// hname in class hcls, labelled with labels when their count matches its
// order. With test 0 only nu_h is found and H stored; note prints each
// dependent constraint. 0 (nu_h 0: nothing to test), 9322 (shapes), 908,
// 909, 950, 9329, 9323, 506, or the Break code.
int manova_hyp_build(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *count, int32_t *rank,
                     const char *hname, int hcls, bool test, bool note, const std::vector<std::string> &labels);

// Builds H against the error term whose constraints are "L2": E2 =
// (L2 B)' (L2 X L2')^- (L2 B) with nu_e its independent constraints, stored
// as ename in class cls when ename is given; H as in manova_hyp_build,
// stored as hname. All outputs stay 0 until the end but the rank, written
// once the eigenvalues of E2 + H are known. 0 (nu_h 0), 506 (fewer error
// constraints than dependent variables, with the message; none
// independent, without), 9320, 9330, 908, 909, 950, 9329, 9324 or the
// Break code.
int manova_hyp_build_errterm(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *nu_e, int32_t *count,
                             int32_t *rank, const char *hname, const char *ename, int cls,
                             const std::vector<std::string> &labels);

// The version-10 builds: the same with the constraints "mH" and "mH2", the
// hypothesis matrix built under hname in the estimation class (where it
// stays after the copy into hcls).
int manova10_hyp_build(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *count, int32_t *rank,
                       const char *hname, int hcls, bool test, bool note, const std::vector<std::string> &labels);
int manova10_hyp_build_errterm(double *eig, double *work, int32_t ms, int32_t *nu_h, int32_t *nu_e, int32_t *count,
                               int32_t *rank, const char *hname, const char *ename, int cls,
                               const std::vector<std::string> &labels);
