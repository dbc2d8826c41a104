// The routines of _manovatest (see manovatest_cmd.cpp): the matrix listings
// of ytransform() and test(), the constraint-matrix test and the term test.
#pragma once
#include <cstdint>

struct anova_terms;
struct manova_model;
struct manova10_model;

// The user's matrix `name` as a transformation of the dependent variables
// (ndeps columns, at most ndeps rows), stored in the estimation class as
// `stored` and listed; work holds matsize x matsize doubles. 0, 111, 504,
// 503, 950, 301 or the Break code.
int manova_ytransform_list(const manova_model *m, const char *name, const char *stored, double *work);
// The same into "ytransform" with its own work array (909).
int manova_set_ytransform(const manova_model *m, const char *name);
// The user's matrix as test constraints on the k design columns ("H" gives
// k), stored as `stored` and listed with the columns' labels.
int manova_test_matrix_list(const manova_model *m, const char *name, const char *stored, double *work);
// The test of the constraints "L": r(H), r(E), r(stat), r(aux), the table,
// r(eigvals), r(df), r(df_r). 506 without a message when degenerate.
int manovatest_matrix_run(const manova_model *m, double *eig, double *work);
int manovatest_matrix(const manova_model *m);
// The test of the terms of B against the residual, or against the error
// terms of A; cols holds matsize entries.
int manovatest_terms_run(const manova_model *m, const anova_terms *B, const anova_terms *A, int32_t *cols, double *eig,
                         double *work);
int manovatest_terms(const manova_model *m, const anova_terms *B, const anova_terms *A);
// The option form (out receives the loaded model, freed by the caller) and
// the parse of the term form.
int manovatest_matrix_cmd(manova_model **out);
int manovatest_parse_terms(const manova_model *m, anova_terms *B, anova_terms *A);

// The version-10 twins (model "manova", stripe "mvn", constraints "mH" on
// the order of "mL", "*" terms, a coefficient followed by a blank in the
// listings, the version-10 table printers).
int manova10_ytransform_list(const manova10_model *m, const char *name, const char *stored, double *work);
int manova10_test_matrix_list(const manova10_model *m, const char *name, const char *stored, double *work);
int manovatest10_matrix_run(const manova10_model *m, double *eig, double *work);
int manovatest10_terms_run(const manova10_model *m, const anova_terms *B, const anova_terms *A, int32_t *cols,
                           double *eig, double *work);
int manovatest10_parse_terms(const manova10_model *m, anova_terms *B, anova_terms *A);
