// Names of version-10 terms and design columns; see anova10_labels.h.
#include "kernel/estimation/anova/anova10_labels.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/interp/parse/varlist_parse.h"

namespace {

// The positions and operators of the term's variables; their number.
int term_fields(const anova10_model *m, int32_t t, std::vector<int32_t> &pos, std::vector<uint8_t> &ops)
{
    const int nv = anova10_term_nv(m, t);
    pos.resize((size_t)nv);
    ops.resize((size_t)nv);
    for (int j = 0; j < nv; ++j) {
        pos[(size_t)j] = anova10_term_pos(m, t, j);
        ops[(size_t)j] = anova10_term_op(m, t, j);
    }
    return nv;
}

// The term's cell of design column c (0-based): the term offset and cell
// index, or false. A cell's col is c + 1 with a constant, c + 2 without.
bool find_cell(const anova10_model *m, int32_t c, int32_t *term, int32_t *cell)
{
    // With a constant, c = 1 looks for col 2, the first col that anova10_add_cell hands out;
    // without one, c = 0 looks for the same col.
    const int32_t want = c + (m->constant ? 1 : 2);
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        const int32_t nc = anova10_term_ncells(m, t);
        // Skipping a term by its last cell alone relies on the cols rising from cell to cell and
        // from term to term along the walk. The first term that reaches the wanted col is then the
        // one place it can be, so a miss inside it ends the search.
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
    std::vector<int32_t> pos;
    std::vector<uint8_t> ops;
    const int nv = term_fields(m, t, pos, ops);
    anova_name_lines_with(nv, pos.data(), ops.data(), vn, "*", width, lines);
}

int anova10_spec_label_lines(const anova_terms *s, const ms_stripe *vn, std::string lines[4])
{
    return anova_spec_label_lines_with(s, vn, "*", lines);
}

int anova10_label_width(const anova10_model *m, const ms_stripe *vn)
{
    int w = 10;
    std::string lines[4];
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        // The width of 24 must match the one the table uses for its row labels, or the measured
        // lines would break at other places than the printed ones.
        anova10_term_name_lines(m, t, vn, 24, lines);
        for (int i = 0; i < 4; ++i) w = std::max(w, (int)lines[i].size());
    }
    return w + 1;
}

std::string anova10_term_text(const anova10_model *m, int32_t t, const ms_stripe *vn)
{
    std::vector<int32_t> pos;
    std::vector<uint8_t> ops;
    const int nv = term_fields(m, t, pos, ops);
    return anova_join_names_with(nv, pos.data(), ops.data(), vn, "*");
}

void anova10_column_label(const anova10_model *m, int32_t c, const ms_stripe *vn, std::string lines[3])
{
    int32_t t = -1, cell = 0;
    const bool constant = m->constant && c == 0;
    // For the constant or an unknown column t stays -1, so the number of variables goes in as 0
    // and no record is read at a negative offset.
    const bool found = !constant && find_cell(m, c, &t, &cell);
    anova_column_label_with(
        constant, found, cell, found ? anova10_term_nv(m, t) : 0,
        [&](std::string n[4]) { anova10_term_name_lines(m, t, vn, 78, n); },
        [&](int j) -> std::optional<int32_t> {
            // Code 0 marks a continuous variable.
            const int32_t code = anova10_cell_code(m, t, cell, j);
            if (code == 0) return std::nullopt;
            return code;
        },
        lines);
}

std::string anova10_design_stripe(const anova10_model *m, int32_t c, const ms_stripe *vn)
{
    // The constant has no cell: cell cols start at 2, and find_cell would look for col 1 here.
    if (m->constant && c == 0) return "_cons";
    int32_t t, cell;
    // A column that no cell holds gets an empty name rather than an error.
    if (!find_cell(m, c, &t, &cell)) return "";
    std::string s;
    const int nv = anova10_term_nv(m, t);
    for (int j = 0; j < nv; ++j) {
        if (j > 0) s += "*";
        s += anova_var_name(vn, anova10_term_pos(m, t, j));
        const int32_t code = anova10_cell_code(m, t, cell, j);
        // Code 0 means the variable has no levels: codes 2 and 0 for a and x give a[2]*x.
        if (code != 0) s += "[" + std::to_string(code) + "]";
    }
    return s;
}
