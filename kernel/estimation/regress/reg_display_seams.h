// What the regression display needs of the version-10 analysis of
// variance, whose models this build does not keep: the coefficient table
// of its results, shown beneath the ANOVA table. Without those models
// there is nothing to show; the display asks only after a model loaded.
#pragma once

struct anova10_view;

// Prints the coefficient table of a version-10 anova fit over k columns;
// the Break state.
int reg_anova_coef_table(const anova10_view *model, int k, const double *V, const double *b, const char *title);
