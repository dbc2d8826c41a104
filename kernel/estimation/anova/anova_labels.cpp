// Names of terms and design columns; see anova_labels.h.
#include "kernel/estimation/anova/anova_labels.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"

namespace {

// Turns an anova model's terms, term sets and design columns into display text. Each variable name
// comes from anova_var_name; labels of limited width abbreviate it to 11 columns and wrap over
// four lines, while joined names and stripe names keep it in full on one line. Functions that
// start from a design column first go through find_cell to get its term and cell, and the column
// just past the terms' columns is treated as the constant.
std::string abbrev11(const std::string &name)
{
    if (name.empty()) return name;
    return name_abbrev_display(name.c_str(), 11);
}

// An operator code other than 1 or 2 yields an empty string, so the neighbouring names are joined
// with nothing between them.
const char *op_text(uint8_t op, const char *interaction) { return op == 1 ? interaction : op == 2 ? "|" : ""; }

// The positions and operators of the term's variables; their number.
int term_fields(const anova_model *m, int32_t t, std::vector<int32_t> &pos, std::vector<uint8_t> &ops)
{
    const int nv = anova_term_nv(m, t);
    pos.resize((size_t)nv);
    ops.resize((size_t)nv);
    for (int j = 0; j < nv; ++j) {
        pos[(size_t)j] = anova_term_pos(m, t, j);
        ops[(size_t)j] = anova_term_op(m, t, j);
    }
    return nv;
}

// The term's cell of design column c (0-based): the term offset and cell
// index, or false.
bool find_cell(const anova_model *m, int32_t c, int32_t *term, int32_t *cell)
{
    // Cell columns are numbered from 1, so the 0-based c is compared as c + 1 throughout.
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t)) {
        const int32_t nc = anova_term_ncells(m, t);
        // A term is skipped on its last cell alone, which relies on columns ascending through the
        // terms. The first term reaching c + 1 is therefore the only candidate, and a miss inside
        // it ends the search.
        if (nc <= 0 || anova_cell_col(m, t, nc - 1) < c + 1) continue;
        for (int32_t i = 0; i < nc; ++i)
            if (anova_cell_col(m, t, i) == c + 1) {
                *term = t;
                *cell = i;
                return true;
            }
        return false;
    }
    return false;
}

}  // namespace

// The string's size goes in as bytes and the result is display columns, so multibyte names are
// measured by what they occupy on screen.
int anova_text_width(const std::string &s) { return (int)ustr_display_width(s.c_str(), (int64_t)s.size(), 0); }

std::string anova_var_name(const ms_stripe *vns, int32_t i)
{
    // Only the numbered fallback works without a stripe, and it does no range check on i.
    if (!vns) return std::to_string(i + 1);
    if (i < 0 || i >= vns->nel || !vns->heap) return "";
    const ms_element *el = vns->heap[i].h_el;
    if (!el || !el->term || el->term->type != MS_TT_simple || !el->term->rec) return "";
    const auto *st = static_cast<const ms_sterm *>(el->term->rec);
    // An element that carries an operator is not a plain name and gives the empty string, as a
    // missing one does.
    if (!st->name || (st->op && st->op[0])) return "";
    return st->name;
}

void anova_name_lines_with(int nv, const int32_t *pos, const uint8_t *ops, const ms_stripe *vns, const char *interaction,
                           int width, std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    int cur = 0;
    for (int j = 0; j < nv; ++j) {
        const std::string ab = abbrev11(anova_var_name(vns, pos[j]));
        // Reserves one column for the operator that follows every name but the last. With width
        // 24, a line already 12 columns wide takes a last name of 11 (23) but not a middle one
        // (24), which starts the next line.
        const int extra = j == nv - 1 ? 0 : 1;
        // A break never leaves a line empty; the fourth line takes the rest.
        if (!lines[cur].empty() && cur < 3 && anova_text_width(lines[cur]) + anova_text_width(ab) + extra >= width)
            ++cur;
        lines[cur] += ab;
        if (j < nv - 1) lines[cur] += op_text(ops[j], interaction);
    }
}

void anova_term_name_lines(const anova_model *m, int32_t t, const ms_stripe *vns, int width, std::string lines[4])
{
    std::vector<int32_t> pos;
    std::vector<uint8_t> ops;
    const int nv = term_fields(m, t, pos, ops);
    anova_name_lines_with(nv, pos.data(), ops.data(), vns, "#", width, lines);
}

int anova_spec_label_lines_with(const anova_terms *s, const ms_stripe *vns, const char *interaction, std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    int cur = 0;
    // Measured on the finished lines at each return, so the width counts "etc." rather than the
    // text it replaced.
    auto longest = [&]() {
        int w = 0;
        for (int i = 0; i < 4; ++i) w = std::max(w, anova_text_width(lines[i]));
        return w;
    };
    int32_t g = 0;
    // The groups lie end to end in vars, and ends holds each group's exclusive end, so the last
    // end is the number of variables.
    const int32_t total = s->ngroups > 0 ? s->ends[(size_t)s->ngroups - 1] : 0;
    for (int32_t i = 0; i < total; ++i) {
        while (g < s->ngroups && i >= s->ends[(size_t)g]) ++g;
        const bool group_end = i == s->ends[(size_t)g] - 1;
        const std::string ab = abbrev11(anova_var_name(vns, s->vars[(size_t)i]));
        const int extra = group_end ? 0 : 1;
        // At 25 the limit lets a full 24 columns through: 12 used, a name of 11 and its operator
        // make 24 and stay on the line.
        if (!lines[cur].empty() && anova_text_width(lines[cur]) + anova_text_width(ab) + extra >= 25) {
            // The space between groups is added before it is known whether the next name fits, so
            // a break right after a group has to take it back.
            if (lines[cur].back() == ' ') lines[cur].pop_back();
            if (cur == 3) {
                // Overwrites what the fourth line held, so the names already on it disappear along
                // with those still to come.
                lines[3] = "etc.";
                return longest();
            }
            ++cur;
        }
        lines[cur] += ab;
        if (group_end) {
            if (g < s->ngroups - 1) lines[cur] += " ";
        } else {
            // A term set without operators is read as pure interactions.
            lines[cur] += op_text(s->ops.empty() ? 1 : s->ops[(size_t)i], interaction);
        }
    }
    return longest();
}

int anova_spec_label_lines(const anova_terms *s, const ms_stripe *vns, std::string lines[4])
{
    return anova_spec_label_lines_with(s, vns, "#", lines);
}

int anova_label_width(const anova_model *m, const ms_stripe *vns)
{
    int w = 10;
    std::string lines[4];
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t)) {
        // Width 24 keeps the first three lines to 23 columns at most; the fourth takes all
        // remaining names and can be the one that sets the table's width.
        anova_term_name_lines(m, t, vns, 24, lines);
        for (int i = 0; i < 4; ++i) w = std::max(w, (int)lines[i].size());
    }
    return w + 1;
}

std::string anova_join_names_with(int nv, const int32_t *pos, const uint8_t *ops, const ms_stripe *vns,
                                  const char *interaction)
{
    std::string s;
    for (int j = 0; j < nv; ++j) {
        s += anova_var_name(vns, pos[j]);
        if (j < nv - 1) s += op_text(ops[j], interaction);
    }
    return s;
}

std::string anova_term_text(const anova_model *m, int32_t t, const ms_stripe *vns)
{
    std::vector<int32_t> pos;
    std::vector<uint8_t> ops;
    const int nv = term_fields(m, t, pos, ops);
    return anova_join_names_with(nv, pos.data(), ops.data(), vns, "#");
}

std::string anova_term_fv_text(const anova_model *m, int32_t t, const ms_stripe *vns)
{
    std::vector<int32_t> pos;
    std::vector<uint8_t> ops;
    const int nv = term_fields(m, t, pos, ops);
    std::string s;
    for (int j = 0; j < nv; ++j) {
        // The prefix stands on every variable, and nesting keeps its "|", unlike in the stripe
        // name of a column.
        s += anova_term_kind(m, t, j) == 1 ? "c." : "i.";
        s += anova_var_name(vns, pos[(size_t)j]);
        if (j < nv - 1) s += op_text(ops[(size_t)j], "#");
    }
    return s;
}

void anova_column_label(const anova_model *m, int32_t c, const ms_stripe *vns, std::string lines[3])
{
    int32_t t = -1, cell = 0;
    const bool constant = m->constant && c == m->ncols;
    // t and cell are meaningful only when this is true; the callbacks below use them, and the
    // template calls those only for a found column.
    const bool found = !constant && find_cell(m, c, &t, &cell);
    anova_column_label_with(
        constant, found, cell, found ? anova_term_nv(m, t) : 0,
        [&](std::string n[4]) { anova_term_name_lines(m, t, vns, 78, n); },
        [&](int j) -> std::optional<int32_t> {
            if (anova_term_kind(m, t, j) == 1) return std::nullopt;
            return anova_cell_code(m, t, cell, j);
        },
        lines);
}

std::string anova_design_stripe(const anova_model *m, int32_t c, const ms_stripe *vns)
{
    if (m->constant && c == m->ncols) return "_cons";
    int32_t t, cell;
    if (!find_cell(m, c, &t, &cell)) return "";
    std::string s;
    const int nv = anova_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        // Variables are joined by "#" whatever the term's operator, so a nested term's column
        // reads like an interaction.
        if (j > 0) s += "#";
        if (anova_term_kind(m, t, j) == 0) s += std::to_string(anova_cell_code(m, t, cell, j)) + ".";
        s += anova_var_name(vns, anova_term_pos(m, t, j));
    }
    return s;
}

bool anova_column_name(const anova_model *m, int j, char *buf, int size)
{
    // Valid columns run to ncols - 1, plus ncols itself when the model has a constant.
    if (!m || j < 0 || j >= m->ncols + m->constant || size <= 0) return false;
    const std::string s = anova_design_stripe(m, j, ms_find_stripe("vns", MAT_EST_STRIPE_KIND));
    std::snprintf(buf, (size_t)size, "%s", s.c_str());
    // Judged on the full name, so a name cut short to fit buf still counts as success.
    return !s.empty();
}
