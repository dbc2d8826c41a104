// The header block and the coefficient table that the kernel estimators
// print their results in: a header of fit statistics (title, number of
// observations, the model chi2 and its P, the criterion, pseudo R2), then
// a table of 78 columns whose 13-column stub holds the row label and whose
// 64 columns hold the estimate, standard error, t or z, P and the
// confidence interval of every coefficient, with base, omitted, offset and
// ancillary rows. The rows read "_b", "VCE" and the stripe "colnames" of
// the current matrix class and e(df_r), e(vcetype) and the offsets of e().
//
// Calling order of an estimator's display: est_header_top,
// est_header_stats, vce_note_print, est_table_reset, the top rule
// "{hline 13}{c TT}{hline 64}", est_table_pending_label with the dependent
// variable, est_table_header, "{hline 13}{c +}{hline 64}", est_table_row,
// "{hline 13}{c BT}{hline 64}".
#pragma once
#include <cstdint>

struct mlk_context;
struct syntax_ctx;
struct ms_stripe;

// The statistics of one coefficient row. mult and df are set by the
// caller (df below 0: the normal distribution).
struct est_row_stats {
    double b;
    double se;
    double stat;
    double p;
    double lower;
    double upper;
    double mult;
    int32_t df;
};

// The printer's state for one table: the row label waiting to be printed
// (an equation and a name may be joined by a dot) and whether a stub has
// been printed on a line that is not ended.
struct est_table_state {
    const char *pending_label = nullptr;
    bool stub_open = false;
};
extern est_table_state est_table;

// Sets the pending label to none and closes the stub.
void est_table_reset();

// The header's first line: the title (or, when convergence was not
// achieved, the title and "convergence not achieved" below it) and
// "Number of obs". Returns the Break flag.
int est_header_top(const mlk_context *ctx, const char *title);
// The display up to the table's top rule in the calling order above:
// est_header_top, est_header_stats and, unless Break is then set,
// vce_note_print, est_table_reset and the top rule. Returns Break.
int est_display_top(const mlk_context *ctx, const char *title);
// The chi2 line, the P line, the pseudo R2 line and a blank line, from
// e(chi2) or e(F), e(df_m), e(r2_p) and e(chi2type). Returns Break.
int est_header_stats(const mlk_context *ctx);
// The left block's pieces; both return the printed width.
int est_header_crit(const char *label, double value);
int est_header_tol(double value);

// Degrees of freedom for t from e(df_r): rounded and clamped, or -1 (z)
// when e(df_r) is absent or missing.
int32_t est_df_from_eret();

// Prints the pending label as an open stub (ending an open one first) and
// makes label the pending label.
int est_table_pending_label(const char *label);
// Column headings with the pending label as the stub, t or z from e(df_r).
int est_table_header(const char *coef_title);
// The heading lines: df -1 z, 0 and above t, -2 the coefficient column
// only; eq may be null.
int est_table_colheads(int32_t df, const char *coef_title, const char *name, const char *eq, bool no_bar);
// A separator rule and, for a named equation, its row.
int est_table_eqline(const char *eq);
// The rows of columns first .. end-1 of "_b" (first -1: all, with the
// last n_aux columns as ancillary parameters); offset_eq is the equation
// whose offset row is printed. Returns 0, 1 after Break, 950 without
// "colnames", or the stripe's code.
int est_table_row(bool eform, int n_aux, int first, int end, int offset_eq, bool use_vce);
int est_table_row_values(bool eform, int n_aux, int32_t df, int row, int first, int end, int offset_eq,
                         bool use_vce);
// The offset or exposure row of an equation (-1: the only one).
int est_table_offset_rows(int eq);
// Fills the statistics from the estimate and its variance.
void est_row_compute(bool eform, double b, double variance, est_row_stats *out);
// A 13-column stub and the bar; eq may be null.
int est_table_stub(const char *name, const char *eq, bool no_bar);
// The row label of column j: from the stripe, or with a null stripe from
// the context's varlist (end -1 takes the column count from the context).
int est_print_row_stub(const syntax_ctx *ctx, const ms_stripe *ms, int j, int end);
// A level row stub: the level or operator prefix and its period.
int est_stub_level_row(const char *prefix, int width);
// The offset variable's name of an equation into name (129 bytes);
// *exposure set for an "ln(" offset. False without an offset.
bool est_offset_name(char *name, bool *exposure, int eq);
// Whether the current coefficient stripe needs the factor-variable layout
// of row stubs: factor variables, interactions, operators or base and
// omitted marks, or a dependent variable with a period in its name.
bool est_stripe_fv_layout(const char *depname);
