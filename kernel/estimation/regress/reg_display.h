// The header of the linear-regression output, shown after a fit and on
// replay: the ANOVA table with the fit statistics beside it (compact), or
// below it (wide, for a billion observations or more), or, after robust
// and absorbed fits, a title block with the statistics in a column.
#pragma once
#include <cstdint>
#include <string>

struct syntax_ctx;
struct reg_results;
struct anova10_view;

// The entry of _regress and the version-10 anova: checks the class of the
// results, fills the legacy result array and prints the header. 0, 1 after
// Break, 301, 908 or 909.
int reg_replay(syntax_ctx *ctx, bool beta, bool header, const char *title, anova10_view *model);
int reg_display(syntax_ctx *ctx, bool beta, bool header, const char *title, double *V, double *b, double *v2,
                anova10_view *model, anova10_view **loaded);

// The printers of the table, each a full line (with its newline).
void reg_anova_table(const reg_results *r, bool linear, bool compact, bool anova_mode);
void reg_source_row(const char *name, double ss, int64_t df, bool wide);
void reg_f_line(int df_m, int64_t df_r, double F, const char *link, bool compact);
void reg_stat_line(const char *label, double value, bool compact);
void reg_root_mse_line(double mse, bool compact);
void reg_header_side(const reg_results *r, bool linear, bool absorbed);
// A count in its field: thousands separators while the text fits (and,
// for N, while it is at most 9999999), plain digits otherwise.
std::string reg_count_text(int64_t n, int width, bool obs);
