// The term-language steps of the version-10 fits that _anova10 and
// _manova10 share: the term list after the dependent variables, the
// classification of the model variables by category() / class() /
// continuous(), the ranking of the terms, the level codes and the level
// listing of `detail`.
#pragma once

struct anova10_model;
struct syntax_ctx;

// Terms up to the end of the list from the current token: variables
// joined by "*" or "|", "/" before an error term, a trailing "/" for the
// last term's test against the residual. 0, 198 ("Invalid use of /" right
// at the start), 141, 145, or a lookup's code.
int anova10_parse_termlist(anova10_model *m);
// Kinds of the model variables from the options; hascont of every term.
// 0, 140, 142, 143, 144, 9710 or a lookup's code.
int anova10_classify(anova10_model *m, syntax_ctx *ctx);
// Ranks by the number of variables (an exchange sort, ties may move).
void anova10_rank_terms(anova10_model *m);
// Level codes of the categorical variables (their own values when all are
// integers in 1..99, else 1, 2, ... in order) and each term's cells sorted
// by their codes. The Break flag.
int anova10_code_levels(anova10_model *m);
// The `detail` listing of the codes: names from the dataset while fitting,
// from the estimation stripe `stripe` on a replay. 0 or 1 on Break.
int anova10_level_listing(const anova10_model *m, bool fitting, const char *stripe);
