// Names of the parts of a manova model; see manova_labels.h.
#include "kernel/estimation/manova/manova_labels.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Builds display names for terms, term lists and design columns by walking the term records of a
// fitted model and looking up each variable in a name stripe. Two local layout routines spread
// names over four lines, and thin wrappers give them the joiner and width limit of each version.
// The design-column routines go the other way: from a column number they search the terms for the
// cell holding it, then spell out that cell's variables and levels. A coefficient's full name adds
// the equation, taken from the last fit where its stripe has one.
std::string abbrev11(const std::string &name)
{
    if (name.empty()) return name;
    return name_abbrev_display(name.c_str(), 11);
}

const char *op_text(uint8_t op) { return op == 1 ? "#" : op == 2 ? "|" : ""; }

int width(const std::string &s) { return anova_text_width(s); }

// Break polls of the label walks: they count but never stop the label.
void poll(int period) { win_poll(period); }

}  // namespace

std::string manova_var_name(const ms_stripe *vns, int32_t v) { return anova_var_name(vns, v); }

int32_t manova_next_term(const manova_model *m, int32_t t) { return anova_term_next(&m->am, t); }

namespace {

// The names of pos[0..n) joined by their operators over four lines, a line
// broken before a name that would bring it to `limit` columns.
void term_label_with(int n, const int32_t *pos, const uint8_t *ops, const ms_stripe *vns, const char *interaction,
                     int limit, std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    // cur is the line being filled. It only moves forward, so a later short name never goes back
    // to fill a gap on an earlier line.
    int cur = 0;
    for (int i = 0; i < n; ++i) {
        poll(winpoll.pollrate[0]);
        const std::string name = abbrev11(manova_var_name(vns, pos[i]));
        // Reserves one column for the operator that follows each name but the last, so a broken
        // line still has room to end in its joiner.
        const int extra = i == n - 1 ? 0 : 1;
        // A line is never left empty by a break.
        if (!lines[cur].empty() && width(lines[cur]) + width(name) + extra >= limit) {
            if (cur == 3) {
                // The fourth line's own names are overwritten, not extended, so the label shows
                // three full lines and this mark.
                lines[3] = "etc.";
                return;
            }
            ++cur;
        }
        lines[cur] += name;
        // ops[i] joins name i to name i + 1, so the last entry is ignored. Only code 1 takes the
        // caller's interaction sign; nesting stays "|" in both versions.
        if (i < n - 1) lines[cur] += ops[i] == 1 ? interaction : op_text(ops[i]);
    }
}

int termlist_label_with(const anova_terms *list, const ms_stripe *vns, const char *interaction, int limit,
                        std::string lines[4])
{
    for (int i = 0; i < 4; ++i) lines[i].clear();
    auto longest = [&]() {
        int w = 0;
        for (int i = 0; i < 4; ++i) w = std::max(w, width(lines[i]));
        return w;
    };
    int cur = 0;
    int32_t from = 0;
    for (int32_t g = 0; g < list->ngroups; ++g) {
        // ends[g] is one past the last variable of group g, so the groups lie end to end in vars
        // and an empty list gives four empty lines and width 0.
        const int32_t to = list->ends[(size_t)g];
        for (int32_t j = from; j < to; ++j) {
            poll(winpoll.pollrate[1]);
            const bool last = j == to - 1;
            const std::string name = abbrev11(manova_var_name(vns, list->vars[(size_t)j]));
            // The separating blank is already part of the line's width here. At limit 21,
            // "mpg#weight " (11) plus "foreign" (7) gives 18 and stays; adding " " and "rep78"
            // would give 24 and breaks.
            if (!lines[cur].empty() && width(lines[cur]) + width(name) + (last ? 0 : 1) >= limit) {
                // The blank after a finished term would otherwise trail at the line's end and
                // widen the returned width by one.
                if (lines[cur].back() == ' ') lines[cur].pop_back();
                if (cur == 3) {
                    lines[3] = "etc.";
                    return longest();
                }
                ++cur;
            }
            lines[cur] += name;
            const uint8_t op = list->ops[(size_t)j];
            if (!last) lines[cur] += op == 1 ? interaction : op_text(op);
            else if (g < list->ngroups - 1) lines[cur] += " ";
        }
        from = to;
    }
    return longest();
}

}  // namespace

void manova_term_label(const manova_model *m, int32_t t, const ms_stripe *vns, std::string lines[4])
{
    const anova_model *a = &m->am;
    const int n = anova_term_nv(a, t);
    int32_t pos[ANOVA_MAX_VARS];
    uint8_t ops[ANOVA_MAX_VARS];
    // The position and operator arrays are fixed at ANOVA_MAX_VARS, so both this loop and the
    // count passed on are held to that size.
    for (int i = 0; i < n && i < ANOVA_MAX_VARS; ++i) {
        pos[i] = anova_term_pos(a, t, i);
        ops[i] = anova_term_op(a, t, i);
    }
    term_label_with(std::min(n, ANOVA_MAX_VARS), pos, ops, vns, "#", 20, lines);
}

int manova_termlist_label(const anova_terms *list, const ms_stripe *vns, std::string lines[4])
{
    return termlist_label_with(list, vns, "#", 21, lines);
}

void manova10_term_label(const manova10_model *m, int32_t t, const ms_stripe *vn, std::string lines[4])
{
    const anova10_model *a = &m->am;
    const int n = anova10_term_nv(a, t);
    int32_t pos[ANOVA_MAX_VARS];
    uint8_t ops[ANOVA_MAX_VARS];
    for (int i = 0; i < n && i < ANOVA_MAX_VARS; ++i) {
        pos[i] = anova10_term_pos(a, t, i);
        ops[i] = anova10_term_op(a, t, i);
    }
    term_label_with(std::min(n, ANOVA_MAX_VARS), pos, ops, vn, "*", 24, lines);
}

int manova10_termlist_label(const anova_terms *list, const ms_stripe *vn, std::string lines[4])
{
    return termlist_label_with(list, vn, "*", 25, lines);
}

std::string manova10_design_stripe(const manova10_model *m, int32_t j, const ms_stripe *vn)
{
    const anova10_model *a = &m->am;
    if (a->constant && j == 0) return "_cons";
    // In memory the j-th design column (the constant first) is held as
    // j + 1 with a constant and j + 2 without.
    const int32_t target = j + (a->constant ? 1 : 2);
    int32_t term = -1, cell = -1;
    for (int32_t t = anova10_model_term_next(a, -1); t >= 0 && term < 0; t = anova10_model_term_next(a, t)) {
        poll(winpoll.pollrate[1]);
        const int32_t nc = anova10_term_ncells(a, t);
        // Skips a whole term by looking at its last cell alone, which relies on the cells of a
        // term being stored with ascending columns.
        if (nc <= 0 || anova10_cell_col(a, t, nc - 1) < target) continue;
        for (int32_t c = 0; c < nc; ++c)
            if (anova10_cell_col(a, t, c) == target) {
                term = t;
                cell = c;
                break;
            }
    }
    // When no cell has this column, the first term's first cell supplies the label; without such a
    // cell the result is empty, not an error.
    if (term < 0) {
        term = anova10_model_term_next(a, -1);
        if (term < 0 || anova10_term_ncells(a, term) <= 0) return "";
        cell = 0;
    }
    std::string s;
    const int n = anova10_term_nv(a, term);
    for (int k = 0; k < n; ++k) {
        poll(winpoll.pollrate[1]);
        s += manova_var_name(vn, anova10_term_pos(a, term, k));
        const int32_t code = anova10_cell_code(a, term, cell, k);
        // A variable with code 0 is shown by name alone, so a level of 2 on a beside an uncoded x
        // reads "a[2]*x".
        if (code != 0) s += "[" + std::to_string(code) + "]";
        if (k < n - 1) s += "*";
    }
    return s;
}

std::string manova_design_stripe(const manova_model *m, int32_t j, const ms_stripe *vns)
{
    const anova_model *a = &m->am;
    // The constant comes after the ncols design columns here: with ncols 5, j = 0 to 4 are term
    // columns and j = 5 is "_cons".
    if (a->constant && j == a->ncols) return "_cons";
    // In memory a cell's column is the design column + 1.
    const int32_t target = j + 1;
    int32_t term = -1, cell = -1;
    for (int32_t t = anova_term_next(a, -1); t >= 0 && term < 0; t = anova_term_next(a, t)) {
        poll(winpoll.pollrate[1]);
        const int32_t nc = anova_term_ncells(a, t);
        if (nc <= 0 || anova_cell_col(a, t, nc - 1) < target) continue;
        for (int32_t c = 0; c < nc; ++c)
            if (anova_cell_col(a, t, c) == target) {
                term = t;
                cell = c;
                break;
            }
    }
    if (term < 0) {
        // No record holds the column: the first term's first cell; a
        // model without terms (or cells) has no label to give.
        term = anova_term_next(a, -1);
        if (term < 0 || anova_term_ncells(a, term) <= 0) return "";
        cell = 0;
    }
    std::string s;
    const int n = anova_term_nv(a, term);
    for (int k = 0; k < n; ++k) {
        poll(winpoll.pollrate[1]);
        // Only variables of kind 0 carry a level; the others have no level prefix. The joiner is
        // "#" whatever operator the term holds.
        if (anova_term_kind(a, term, k) == 0) s += std::to_string(anova_cell_code(a, term, cell, k)) + ".";
        s += manova_var_name(vns, anova_term_pos(a, term, k));
        if (k < n - 1) s += "#";
    }
    return s;
}

std::vector<std::string> manova_fitted_dep_names(std::vector<std::string> names)
{
    const ms_stripe *bn = ms_find_stripe("_bn", MAT_EST_STRIPE_KIND);
    if (!bn || !bn->heap) return names;
    // Matches by position and stops at the shorter of the two lists, so the result keeps the
    // length of names. An equation that is absent or has an empty name leaves the given one in
    // place.
    for (size_t e = 0; e < names.size() && (int64_t)e < (int64_t)bn->nel; ++e) {
        const auto *el = bn->heap[e].h_el;
        if (el && el->eq && el->eq->eq && el->eq->eq[0]) names[e] = el->eq->eq;
    }
    return names;
}

bool manova_column_name(const manova_model *m, int j, char *buf, int size)
{
    if (!m || size <= 0) return false;
    const int32_t kper = m->am.ncols + m->am.constant;
    // The product is taken in 64 bits so that a large model cannot overflow it. Passing this test
    // also keeps j / kper below ndeps, the length of deps indexed below.
    if (kper <= 0 || j < 0 || (int64_t)j >= (int64_t)kper * m->ndeps) return false;
    const std::string label = manova_design_stripe(m, j % kper, ms_find_stripe("mvns", MAT_EST_STRIPE_KIND));
    if (label.empty()) return false;
    const std::vector<std::string> deps = manova_fitted_dep_names(manova_dep_names(m));
    // Coefficients run equation by equation: with kper 6, j = 13 is the third equation (13 / 6 =
    // 2) and design column 1. A name longer than size - 1 bytes is cut, and buf is untouched on
    // every false return.
    std::snprintf(buf, (size_t)size, "[%s]%s", deps[(size_t)(j / kper)].c_str(), label.c_str());
    return true;
}
