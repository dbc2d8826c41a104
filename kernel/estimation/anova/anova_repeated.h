// Repeated-measures analysis of variance after an anova fit: the options
// repeated(), bse(), bseunit() and grouping(); the between-subjects error
// term; the sample laid out as subjects (groups, subjects, patterns of the
// repeated variables); the pooled within-group covariance e(Srep); and for
// every tested subset of the repeated variables Box's, the Greenhouse-
// Geisser and the Huynh-Feldt epsilons (e(box#), e(gg#), e(hf#)), shown in
// tables after the ANOVA table on every replay.
#pragma once
#include <cstdint>

struct anova_model;
struct parse_ctx;
struct syntax_ctx;

constexpr int ANOVA_REP_MAX = 4;

struct anova_repeated_opts {
    int32_t n = 0;                  // repeated variables
    int32_t var[ANOVA_REP_MAX] = {0, 0, 0, 0};
    int32_t bse = -1;               // 0-based walk index of the error term, -1 none
    int32_t bseunit = -1;           // dataset variable, -1 none
    int32_t grouping = -1;          // dataset variable, -1 none
};

// Reads repeated() (aweighted: the fit used aweights). 0 or an error code.
int anova_parse_repeated(parse_ctx *tok, syntax_ctx *ctx, const anova_model *m, anova_repeated_opts *o,
                         bool aweighted);
// Reads bse(), bseunit() and grouping(); after anova_parse_repeated.
int anova_parse_bse(parse_ctx *tok, syntax_ctx *ctx, const anova_model *m, anova_repeated_opts *o);

// The analysis: runs after the fit's results are posted (e(sample) made).
// ctx gives the weight expression. 0 or an error code.
int anova_repeated(const anova_model *m, const anova_repeated_opts *o, syntax_ctx *ctx);

// The between-subjects block and the tables of the tested subsets, shown
// after the ANOVA table of label width w when the results hold them;
// computed: the term values are computed rather than read from e().
int anova_repeated_display(const anova_model *m, int w, int computed);

// ---- pieces shared with the unit tests ---------------------------------------
// 1 when every variable of a (dataset numbers) is a variable of the term at
// offset t and no variable of b is.
int anova_term_contains(const anova_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb);
// 1 when every variable of the term is in the list.
int anova_term_within(const anova_model *m, int32_t t, const int32_t *a, int na);
// Unnormalised contrast rows of one variable over F observations whose
// values are x (ascending patterns): appended to rows (F entries each);
// the number of rows.
int anova_rep_var_contrasts(const double *x, int F, double *rows, int cap_rows);
// Contrasts of a subset: the values of each subset variable over F
// patterns (vals[v * F + i]); rows (capacity F - 1 rows of F) receive the
// normalised rows; the count R.
int anova_rep_contrasts(const double *vals, int nv, int F, double *rows);
// Sorts positions 1 to N of the sample index variable idx by the n
// variables of keys (the keep flag: the dataset's own order may stand when
// it begins with them). 0, 9129 for more than 8 variables, 909 after its
// message, or the Break code.
int anova_rep_sort(const int32_t *keys, int n, int idx, int64_t N, int keep);
// A = M S M' (R x R, full) for M (R x F) and S (F x F, row stride ss).
void anova_rep_sandwich(const double *M, int R, int F, const double *S, int64_t ss, double *A);
// The epsilons of a subset from A (R x R): gg and hf (missing when not
// defined), given box, N_bse and df_bse.
void anova_rep_epsilons(const double *A, int R, double box, double n_bse, double df_bse, double *gg, double *hf);
// The pooled within-group covariance of y over subjects. Per observation in
// subject order: group, subject, weight, y. S (F x F, row stride ss). The
// flag (divisor positive), or minus 407 after its message.
int anova_rep_pooled(const int32_t *group, const int32_t *subject, const double *w, const double *y, int64_t N, int F,
                     double *S, int64_t ss);
// Degrees of freedom of the term at offset t (the rank of its hypothesis
// in the fit's variance); 0 or the failure code of the computation (909
// when the sweep is refused memory), df untouched on failure.
int anova_term_df(const anova_model *m, int32_t t, int32_t *df);
// The term record of a stored error-term offset: an offset the walk
// reaches, or for a negative value (an offset into the older 16-bit term
// layout) the record whose older size equals it; -1 when none.
int32_t anova_rep_stored_term(const anova_model *m, int32_t off);
