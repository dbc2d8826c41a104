// Constraint matrices of the multivariate tests of a manova model, built
// from the fit's estimable-function matrix "H" (estimation class, k x k; a
// column the fit dropped has a zero row) and left as the estimation-class
// matrix "L" for the hypothesis build.
#pragma once
#include <cstdint>

struct anova_terms;
struct manova10_model;

// "L" = the non-zero rows of "H", in order, without the constant's own row
// when the model has a constant (its last column): the model test is that
// of every other parameter (no "L" when there are none or the store
// fails). work is ms x ms and rows holds ms indices. 0, 908 (reported)
// when "H" does not fit, or the Break code.
int manova_overall_constraints(double *work, int32_t ms, int32_t *rows, bool constant);
// The same for a version-10 fit: "mH" from the rows of "mL", the
// constant's column the first.
int manova10_overall_constraints(double *work, int32_t ms, int32_t *rows, bool constant);

// The constraints of the terms of list on a version-10 fit: "mH" = the
// tested terms' rows of "mL" with their part in the row space of the
// containing terms removed (no "mH" when no tested column is left). cols
// (matsize entries) receives the tested columns, *n their count; work is
// matsize x matsize. 0, 908, 909, 950 or the Break code.
int manova10_term_constraints(const manova10_model *m, const anova_terms *list, int32_t *n, int32_t *cols,
                              double *work);
