// Tests of anova terms after anova results: the term list of the test
// command (terms as in the model, optionally "/" and an error term, and the
// option symbolic), the F test of the terms' partial sum of squares
// against the residual or the error term with its two-row table and r()
// results, and the symbolic display of the terms' hypothesis.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct anova_model;
struct anova10_model;
struct anova_terms;
struct ms_stripe;

// Parses the rest of the command line into the term set of the tested
// terms and of the error term; flags[0]: symbolic, flags[1]: no term given.
int anova_parse_test_term(const anova_model *m, uint8_t flags[2], anova_terms *term_req, anova_terms *err);
// The same for a version-10 model: terms joined by "*" or "|", no i. or
// c., and before version 6 the error terms in the option error().
int anova10_parse_test_term(const anova10_model *m, uint8_t flags[2], anova_terms *term_req, anova_terms *err);
// The test of the terms; cols has matsize entries.
int anova_term_test(const anova_model *m, const anova_terms *term_req, const anova_terms *err, int32_t *cols);
// The symbolic display of the terms' hypothesis (of "H" without a term).
int anova_term_hyp_matrix(const anova_model *m, const anova_terms *term_req);
// Fetches the estimation matrix `shown` into work (ms x ms) and prints each
// of the columns of the matrix `basis` with its label and the expression it
// puts on its coefficient. q rows of work are in use, at the columns in cols
// (q < 0: all of them, cols filled with 0, 1, ...); row_name gives a row's
// name and label a column's three label lines.
int anova_hyp_matrix_display(const char *shown, const char *basis, double *work, int64_t ms, int32_t q, int32_t *cols,
                             const std::function<int32_t(int32_t)> &row_name,
                             const std::function<void(int32_t, std::string *)> &label);
// The expression that column c of the shown matrix W (row stride stride,
// q rows named by names) puts on its coefficient.
std::string anova_symbolic_expr(const double *W, int64_t stride, int32_t c, int32_t q, const int32_t *names);
// The model variable (of nvars) of a name (exact, else a unique abbreviation), or
// minus the code after its message.
int anova_lookup_var(int32_t nvars, const ms_stripe *vns, const char *token);
// The term route of _anovatest after current (eclass 10) or version-10
// (eclass 2) anova results.
int anova_test_terms(int eclass);
