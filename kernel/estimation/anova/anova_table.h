// The ANOVA table of an anova model: per-term partial or sequential sums of
// squares, degrees of freedom and F tests (against the residual or an error
// term), posted in e() and shown with the fit's summary lines, and the
// header, rule and row printers that the term tests share.
#pragma once
#include <cstdint>
#include <string>

struct anova_model;

// Display 0: posts e(sstype), e(rank) and the per-term results. Display 1:
// shows the table, from e() when e(sstype) agrees with the model's SS type,
// else computed. 0, 301, 908, 909, 950 or the Break code.
int anova_table(const anova_model *m, int display);
// Header line (partial or sequential caption) and the rule under it for a
// label width w.
int anova_table_header(int sstype, int w);
int anova_table_rule(int w);
int anova_table_rule_bottom(int w);
// One row: up to four label lines (an empty one ends them), SS, F (missing:
// no F and p-value), df and the denominator df of the p-value.
int anova_table_row(const std::string lines[4], double ss, double F, int64_t df, int64_t dfdenom);
// A row whose only label is `label`.
int anova_table_row1(const char *label, double ss, double F, int64_t df, int64_t dfdenom);
