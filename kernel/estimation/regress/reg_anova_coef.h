// The coefficient table of version-10 anova results, shown beneath the
// ANOVA table of the regression display: one row per design column,
// labelled by the model (term name, then the level codes of the cell), and
// "(dropped)" for a column whose coefficient and variance are both 0.
#pragma once

struct anova10_view;

// k columns of b and of the diagonal of V (row stride matsize); title: the
// coefficient column's title ("Coef." when empty; a title shows the
// exponentiated estimates). The Break state.
int reg_anova_coef_table(const anova10_view *model, int k, const double *V, const double *b, const char *title);
