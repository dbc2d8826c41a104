// The repeated-measures analysis of a version-10 anova model: the options
// repeated(), bse(), bseunit() and grouping() of the version-10 fit, the
// analysis with its e() results and objects, and its tables after the
// version-10 ANOVA table. They follow anova_repeated.h, except that a
// repeated variable must be categorical, bse() takes plain variable names
// joined by "*" or "|" (a term of as many variables that holds each of
// them), its texts say "bse option" and "bse term", N_bse is the error
// term's number of cells, the variable names come from the stripe "vn", and
// a stored error-term offset that names no term gives 9133.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/anova/anova_repeated.h"

struct anova10_model;
struct parse_ctx;
struct syntax_ctx;

int anova10_parse_repeated(parse_ctx *tok, syntax_ctx *ctx, const anova10_model *m, anova_repeated_opts *o,
                           bool aweighted);
int anova10_parse_bse(parse_ctx *tok, syntax_ctx *ctx, const anova10_model *m, anova_repeated_opts *o);
int anova10_repeated(const anova10_model *m, const anova_repeated_opts *o, syntax_ctx *ctx);
int anova10_repeated_display(const anova10_model *m, int w, int computed);

int anova10_term_contains(const anova10_model *m, int32_t t, const int32_t *a, int na, const int32_t *b, int nb);
int anova10_term_within(const anova10_model *m, int32_t t, const int32_t *a, int na);
int anova10_term_df(const anova10_model *m, int32_t t, int32_t *df);
// The term record of a stored error-term offset (the older 16-bit layout
// counts 9 bytes a variable); -1 when none.
int32_t anova10_rep_stored_term(const anova10_model *m, int32_t off);
