// The MANOVA table of a manova fit: the number of observations, the legend
// of the four statistics and, for the model, every term, the residual and
// the total, the statistics with their F approximations as the tests
// posted them in e(); the row and rule printers serve the term tests too.
#pragma once
#include <string>

struct manova_model;
struct manova10_model;

// work holds matsize x matsize doubles. 0, or 1 after Break.
int manova_table(const manova_model *m, double *work);
// The legend, the column headings and a full rule for the cell width W.
int manova_table_header(int W);
// One source: with stats, the four statistics of the 4 x 6 matrix name in
// result class cls (9, 22 or 27) and df on the first line; else the label
// lines and df only.
void manova_table_row(const char *name, int cls, double *work, const std::string lines[4], long long df, bool stats);
int manova_rule_full(int W);
void manova_rule_bottom(int W);
void manova_rule_short();

// The version-10 table and printers: "%24s {c |} " label cells, the rules
// 25 - W blanks and 50 long, the observations as "%8d", df "%6d", df1 and
// df2 "%7.1f", the footnote after 25 blanks.
int manova10_table(const manova10_model *m, double *work);
int manova10_table_header(int W);
void manova10_table_row(const char *name, int cls, double *work, const std::string lines[4], long long df, bool stats);
int manova10_rule_full(int W);
void manova10_rule_bottom(int W);
void manova10_rule_short();
