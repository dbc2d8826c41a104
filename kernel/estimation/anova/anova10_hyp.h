// Term hypothesis matrices and sums of squares of a version-10 anova
// model. They work as those of anova_hyp.h with the names of the basis and
// the hypothesis exchanged: the fit leaves the estimable-function basis
// "L" (with "VCE" and "_b"), and a term's hypothesis is stored as "H".
// Design column index = a cell's col - 1 with a constant (index 0), - 2
// without.
#pragma once
#include <cstdint>

struct anova10_model;
struct anova_terms;

// Builds "H" for the term set: out_n and cols receive the tested columns
// that survived (capacity matsize), work (matsize x matsize) the rows of
// H. 0, 908, 909, 950 or the Break code; no "H" is left on failure.
int anova10_term_test_matrices(const anova10_model *m, const anova_terms *s, int32_t *out_n, int32_t *cols,
                               double *work);
// The same with other names: the estimable-function basis `basis` and the
// constraints `result` (the version-10 manova fit keeps "mL" and "mH").
int anova10_term_test_matrices_as(const anova10_model *m, const anova_terms *s, const char *basis,
                                  const char *result, int32_t *out_n, int32_t *cols, double *work);
// Sum of squares, F and degrees of freedom of the hypothesis "H".
int anova10_ss_table(double mse, double *ss, double *F, int32_t *df);
// Builds "H" as unit rows for the columns of the terms after the term at
// offset t (-1: all terms); the number of rows, or minus a code.
int anova10_seq_hyp(const anova10_model *m, int32_t t);
// The sequential SS and df of the term at `last`, continuing from the
// cumulative values after the term at `start` (-1: before the first).
int anova10_seq_ss(const anova10_model *m, int32_t start, int32_t last, double mss, int64_t mdf, double cum_ss,
                   int64_t cum_df, double *ss, int64_t *df);
// The partial SS, F and df of one model term.
int anova10_term_partial_ss(const anova10_model *m, int32_t t, double mse, double *ss, double *F, int32_t *df);
