// Names of anova terms and design columns: a term's name over up to four
// label lines (the ANOVA table and the term tests), a term set's name,
// a design column's label lines (term name and cell levels, for the
// symbolic display) and its stripe name (2.a#1.b, for the constraint
// display). Variable names come from the model's stripe "vns", or are the
// position plus one without a stripe. Lines are counted in display columns.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

struct anova_model;
struct anova_terms;
struct ms_stripe;

// The name of model variable i from the stripe (or "%d" of i + 1 without
// one); empty when the stripe holds no plain name there.
std::string anova_var_name(const ms_stripe *vns, int32_t i);
// The term's name over four lines of at most `width` display columns.
void anova_term_name_lines(const anova_model *m, int32_t t, const ms_stripe *vns, int width, std::string lines[4]);
// The term set's name over four lines of at most 24 columns, a fifth
// line replaced by "etc."; the longest line's display width.
int anova_spec_label_lines(const anova_terms *s, const ms_stripe *vns, std::string lines[4]);
// Label width of the ANOVA table: 1 + the widest label line, at least 11.
int anova_label_width(const anova_model *m, const ms_stripe *vns);
// The full name of a term (a#b, c|a).
std::string anova_term_text(const anova_model *m, int32_t t, const ms_stripe *vns);
// The same with each variable's kind written as in a varlist: i.b|i.a,
// c.a#i.b.
std::string anova_term_fv_text(const anova_model *m, int32_t t, const ms_stripe *vns);
// Label lines of design column c (0-based).
void anova_column_label(const anova_model *m, int32_t c, const ms_stripe *vns, std::string lines[3]);
// Stripe name of design column c: "_cons", or levels and names joined by
// "#" (2.a#1.b, 2.a#x).
std::string anova_design_stripe(const anova_model *m, int32_t c, const ms_stripe *vns);
// The constraint display's name of coefficient column j (stripe "vns");
// false when the model has no such column.
bool anova_column_name(const anova_model *m, int j, char *buf, int size);
// Display columns of a text.
int anova_text_width(const std::string &s);

// ---- shared with the version-10 labels ------------------------------------------------
// The names of model variables pos[0..nv), abbreviated to 11 columns and
// each but the last followed by its operator (ops: 1 interaction, written
// `interaction`, 2 nesting "|"), over four lines of at most width columns.
void anova_name_lines_with(int nv, const int32_t *pos, const uint8_t *ops, const ms_stripe *vns, const char *interaction,
                           int width, std::string lines[4]);
// anova_spec_label_lines with the given interaction operator.
int anova_spec_label_lines_with(const anova_terms *s, const ms_stripe *vns, const char *interaction, std::string lines[4]);
// The full names of pos[0..nv) joined by their operators.
std::string anova_join_names_with(int nv, const int32_t *pos, const uint8_t *ops, const ms_stripe *vns,
                                  const char *interaction);
// The three label lines of a design column of either model form: "_cons"
// for the constant; else, for a column found in a term (its cell, and nv
// the term's variables), the term's name from names(n[4]) on a line of its
// own when the column is the term's first cell, then the cell's level
// codes, code(j) none for a continuous variable's blank place; with no
// level code at all only the first cell's name stays.
template <class Names, class Code>
void anova_column_label_with(bool constant, bool found, int32_t cell, int nv, Names names, Code code,
                             std::string lines[3])
{
    for (int i = 0; i < 3; ++i) lines[i].clear();
    if (constant) {
        lines[0] = "_cons";
        return;
    }
    if (!found) return;
    int cur = 0;
    if (cell == 0) {
        std::string n[4];
        names(n);
        lines[0] = n[0] + n[1] + n[2] + n[3];
        cur = 1;
    }
    if (nv == 1) lines[cur] += std::string(10, ' ');
    else if (nv == 2) lines[cur] += std::string(7, ' ');
    bool any = false;
    for (int j = 0; j < nv; ++j) {
        const std::optional<int32_t> v = code(j);
        if (!v) {
            lines[cur] += "  ";
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "%2d", *v);
            lines[cur] += b;
            any = true;
        }
        if (j == 3 && j < nv - 1 && cur < 2) ++cur;
        else if (j < nv - 1) lines[cur] += " ";
    }
    if (!any) {
        lines[1].clear();
        lines[2].clear();
        if (cell != 0) lines[0].clear();
    }
}
