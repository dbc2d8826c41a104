// Tests of terms of a version-10 anova model: the F test of the terms'
// partial sum of squares against the residual or an error term, with its
// two-row table and r() results, and the symbolic display of the terms'
// hypothesis. The term sets come from the caller's parser of the test
// term list.
#pragma once
#include <cstdint>

struct anova10_model;
struct anova_terms;

// The test of the terms; cols has matsize entries. 0, 301, 908, 909, 950,
// 1 or the Break code.
int anova10_term_test(const anova10_model *m, const anova_terms *term_req, const anova_terms *err, int32_t *cols);
// The symbolic display of the terms' hypothesis "H" (of the basis "L"
// without a term). Rows are named r0 for the constant (design column 0)
// and r followed by the design column otherwise (by column + 1 without a
// constant).
int anova10_term_hyp_matrix(const anova10_model *m, const anova_terms *term_req);
