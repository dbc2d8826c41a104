// Estimation matrices as ordinary labelled matrices.
//
// The current estimation results keep their coefficients, variance and
// constraints as the estimation-class (kind 5) matrices "_b", "VCE" and
// "Cns", with the coefficient labels in the stripe "colnames" (kind 49).
// emat_materialise makes one of them (or any other kind-5 matrix) the
// global scratch "<mat1>" with row and column labels, as e(b), e(V),
// e(Cns) and get() show them. The constraint subcommands that build and
// show e(Cns) are the estimators' (cns_cmds.h).
#pragma once
#include <cstdint>

// "<mat1>" holds the estimation matrix name with labels (work: matsize x
// matsize doubles). 0; 301 without results, 908, 950, 111 ("matrix NAME
// not found", "matrix e(Cns) not found").
int emat_materialise(const char *name, double *work);
// Labels of a materialised coefficient or variance matrix: n elements of
// "colnames" for the rows and/or columns. 0, or a code.
int emat_stripes(bool rows, bool cols, int32_t n);
// Labels of a materialised constraint matrix: rows r1.., columns the
// coefficient names and "_r" (in the equation "_Cns" when the coefficients
// have equations).
int cns_apply_colnames();
// The residual variance of regression-type results (the sixth double of the
// kind-5 record "regress"); false when there is no such record.
bool reg_residual_variance(double *out);
// The residual degrees of freedom of the same record (its 64-bit integer
// after the fourteen leading doubles); false without the record.
bool reg_residual_df(int64_t *out);
