// Names of version-10 terms and design columns; see anova10_labels.h.
#include "kernel/estimation/anova/anova10_labels.h"

#include <algorithm>
#include <cstdio>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/interp/parse/varlist_parse.h"

namespace {

std::string abbrev11(const std::string &name)
{
    if (name.empty()) return name;
    return name_abbrev_display(name.c_str(), 11);
}

const char *op_text(uint8_t op) { return op == 1 ? "*" : op == 2 ? "|" : ""; }

// The term's cell of design column c (0-based): the term offset and cell
// index, or false. A cell's col is c + 1 with a constant, c + 2 without.
bool find_cell(const anova10_model *m, int32_t c, int32_t *term, int32_t *cell)
{
    const int32_t want = c + (m->constant ? 1 : 2);
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        const int32_t nc = anova10_term_ncells(m, t);
        if (nc <= 0 || anova10_cell_col(m, t, nc - 1) < want) continue;
        for (int32_t i = 0; i < nc; ++i)
            if (anova10_cell_col(m, t, i) == want) {
                *term = t;
                *cell = i;
                return true;
            }
        return false;
    }
    return false;
}

}  // namespace

void anova10_term_name_lines(const anova10_model *m, int32_t t, const ms_stripe *vn, int width, std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    int cur = 0;
    const int nv = anova10_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        const std::string ab = abbrev11(anova_var_name(vn, anova10_term_pos(m, t, j)));
        const int extra = j == nv - 1 ? 0 : 1;
        // A break never leaves a line empty; the fourth line takes the rest.
        if (!lines[cur].empty() && cur < 3 && anova_text_width(lines[cur]) + anova_text_width(ab) + extra >= width)
            ++cur;
        lines[cur] += ab;
        if (j < nv - 1) lines[cur] += op_text(anova10_term_op(m, t, j));
    }
}

int anova10_spec_label_lines(const anova_terms *s, const ms_stripe *vn, std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    int cur = 0;
    auto longest = [&]() {
        int w = 0;
        for (int i = 0; i < 4; ++i) w = std::max(w, anova_text_width(lines[i]));
        return w;
    };
    int32_t g = 0;
    const int32_t total = s->ngroups > 0 ? s->ends[(size_t)s->ngroups - 1] : 0;
    for (int32_t i = 0; i < total; ++i) {
        while (g < s->ngroups && i >= s->ends[(size_t)g]) ++g;
        const bool group_end = i == s->ends[(size_t)g] - 1;
        const std::string ab = abbrev11(anova_var_name(vn, s->vars[(size_t)i]));
        const int extra = group_end ? 0 : 1;
        if (!lines[cur].empty() && anova_text_width(lines[cur]) + anova_text_width(ab) + extra >= 25) {
            if (lines[cur].back() == ' ') lines[cur].pop_back();
            if (cur == 3) {
                lines[3] = "etc.";
                return longest();
            }
            ++cur;
        }
        lines[cur] += ab;
        if (group_end) {
            if (g < s->ngroups - 1) lines[cur] += " ";
        } else {
            lines[cur] += op_text(s->ops.empty() ? 1 : s->ops[(size_t)i]);
        }
    }
    return longest();
}

int anova10_label_width(const anova10_model *m, const ms_stripe *vn)
{
    int w = 10;
    std::string lines[4];
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        anova10_term_name_lines(m, t, vn, 24, lines);
        for (int i = 0; i < 4; ++i) w = std::max(w, (int)lines[i].size());
    }
    return w + 1;
}

std::string anova10_term_text(const anova10_model *m, int32_t t, const ms_stripe *vn)
{
    std::string s;
    const int nv = anova10_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        s += anova_var_name(vn, anova10_term_pos(m, t, j));
        if (j < nv - 1) s += op_text(anova10_term_op(m, t, j));
    }
    return s;
}

void anova10_column_label(const anova10_model *m, int32_t c, const ms_stripe *vn, std::string lines[3])
{
    for (int i = 0; i < 3; ++i) lines[i].clear();
    if (m->constant && c == 0) {
        lines[0] = "_cons";
        return;
    }
    int32_t t, cell;
    if (!find_cell(m, c, &t, &cell)) return;
    int cur = 0;
    if (cell == 0) {
        std::string name[4];
        anova10_term_name_lines(m, t, vn, 78, name);
        lines[0] = name[0] + name[1] + name[2] + name[3];
        cur = 1;
    }
    const int nv = anova10_term_nv(m, t);
    if (nv == 1) lines[cur] += std::string(10, ' ');
    else if (nv == 2) lines[cur] += std::string(7, ' ');
    bool any = false;
    for (int j = 0; j < nv; ++j) {
        const int32_t code = anova10_cell_code(m, t, cell, j);
        if (code == 0) {
            lines[cur] += "  ";
        } else {
            char b[16];
            std::snprintf(b, sizeof b, "%2d", code);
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

std::string anova10_design_stripe(const anova10_model *m, int32_t c, const ms_stripe *vn)
{
    if (m->constant && c == 0) return "_cons";
    int32_t t, cell;
    if (!find_cell(m, c, &t, &cell)) return "";
    std::string s;
    const int nv = anova10_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        if (j > 0) s += "*";
        s += anova_var_name(vn, anova10_term_pos(m, t, j));
        const int32_t code = anova10_cell_code(m, t, cell, j);
        if (code != 0) s += "[" + std::to_string(code) + "]";
    }
    return s;
}
