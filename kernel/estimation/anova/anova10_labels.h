// Names of version-10 anova terms and design columns: a term's name over
// up to four label lines (interactions written "*"), a design column's
// label lines (term name and cell levels) and its stripe name (a[2]*b[1]).
// The constant is design column 0; variable names come from the stripe
// "vn", or are the position plus one without one.
#pragma once
#include <cstdint>
#include <string>

struct anova10_model;
struct anova_terms;
struct ms_stripe;

// The term's name over four lines of at most `width` display columns.
void anova10_term_name_lines(const anova10_model *m, int32_t t, const ms_stripe *vn, int width, std::string lines[4]);
// The term set's name over four lines of at most 24 columns ("*" and
// "|"), a fifth line replaced by "etc."; the longest line's display width.
int anova10_spec_label_lines(const anova_terms *s, const ms_stripe *vn, std::string lines[4]);
// Label width of the ANOVA table: 1 + the widest label line, at least 11.
int anova10_label_width(const anova10_model *m, const ms_stripe *vn);
// The full name of a term (a*b, c|a).
std::string anova10_term_text(const anova10_model *m, int32_t t, const ms_stripe *vn);
// Label lines of design column c (0-based; 0 is the constant when there is
// one).
void anova10_column_label(const anova10_model *m, int32_t c, const ms_stripe *vn, std::string lines[3]);
// Stripe name of design column c: "_cons", or names with their level codes
// joined by "*" (a[2]*b[1]; a variable without levels has no bracket).
std::string anova10_design_stripe(const anova10_model *m, int32_t c, const ms_stripe *vn);
