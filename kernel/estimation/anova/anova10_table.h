// The ANOVA table of a version-10 anova model: the same per-term results
// and layout as anova_table.h on the model "anova" with the stripe "vn",
// without e(rank), and with the version-10 column widths (summary lines
// indented 27, counts as right-justified integers, "Prob > F").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct anova10_model;
struct anova_term_row;

// Display 0: posts e(sstype) and the per-term results. Display 1: shows
// the table, from e() when e(sstype) agrees with the model's SS type, else
// computed. 0, 301, 908, 909, 950 or the Break code.
int anova10_table(const anova10_model *m, int display);
int anova10_table_header(int sstype, int w);
int anova10_table_rule(int w);
int anova10_table_rule_bottom(int w);
// One row: up to four label lines (an empty one ends them), SS, F (missing:
// no F and p-value), df and the denominator df of the p-value.
int anova10_table_row(const std::string lines[4], double ss, double F, int64_t df, int64_t dfdenom);
int anova10_table_row1(const char *label, double ss, double F, int64_t df, int64_t dfdenom);
// The computed values of every term in walk order (see anova_table.h).
int anova10_table_term_rows(const anova10_model *m, std::vector<anova_term_row> *out);
