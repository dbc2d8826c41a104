// Names of the parts of a manova model: a model variable, one term over up
// to four label lines (the MANOVA table), a list of terms over up to four
// lines (the manovatest displays), and one design column (2.a#1.b, for the
// constraint listings and the constraint display of the Wald tests).
// Variable names come from the estimation stripe "mvns", or are the
// variable's position plus one without it. Line limits count display
// columns, and a line grows to hold a multibyte name whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct anova_terms;
struct manova_model;
struct manova10_model;
struct ms_stripe;

// The name of model variable v: "%d" of v + 1 without a stripe; with one,
// element v when it is a plain variable name, else the empty text.
std::string manova_var_name(const ms_stripe *vns, int32_t v);
// The walk over the term records: -1 gives the first, a record's offset
// the next; -1 at the end.
int32_t manova_next_term(const manova_model *m, int32_t t);
// The label of the term at offset t over four lines: names abbreviated to
// 11 columns joined by "#" or "|", a line broken before a name that would
// bring it to 20 columns, "etc." as the fourth line when more are needed.
void manova_term_label(const manova_model *m, int32_t t, const ms_stripe *vns, std::string lines[4]);
// The label of every term of the list over four lines (terms separated by
// a blank, the limit 21 columns); the widest line's display columns.
int manova_termlist_label(const anova_terms *list, const ms_stripe *vns, std::string lines[4]);
// The label of design column j (0-based within one equation): "_cons",
// or each variable of the column's term with its level ("2.a#1.b",
// continuous variables by name alone). Empty for a model without terms.
std::string manova_design_stripe(const manova_model *m, int32_t j, const ms_stripe *vns);
// The constraint display's name of coefficient column j of e(b):
// "[depvar]label" of the column's equation and design column (stripe
// "mvns"); false when the model has no such column or no label for it.
bool manova_column_name(const manova_model *m, int j, char *buf, int size);

// The dependent variables' names as the last fit left them: the equations
// of the estimation stripe "_bn", each missing one taken from `names` (the
// dataset's names of the record's variables, which a rename or a drop
// since the fit has changed). For every display after the fit.
std::vector<std::string> manova_fitted_dep_names(std::vector<std::string> names);

// ---- version 10 (stripe "mvn") ----------------------------------------------------------
// The term label with "*" for interactions and the limit 24.
void manova10_term_label(const manova10_model *m, int32_t t, const ms_stripe *vn, std::string lines[4]);
// The term-list label with "*" and the limit 25.
int manova10_termlist_label(const anova_terms *list, const ms_stripe *vn, std::string lines[4]);
// Design column j with the constant first: "_cons", or each variable's name
// followed by "[level]" unless its code is 0, joined by "*" (a[2]*b[1]).
std::string manova10_design_stripe(const manova10_model *m, int32_t j, const ms_stripe *vn);
