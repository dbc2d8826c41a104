// The view of a stored version-10 anova model; see anova10_view.h.
#include "kernel/estimation/anova/anova10_view.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {
// Copies a stored version-10 model into plain vectors of terms, cells and columns, and keeps the
// model record beside them to label columns on request. The view owns that record, so
// anova10_view_free releases both and the model must not be freed separately.
constexpr int STRIPE_KIND = 49;
}

anova10_view *anova10_view_load(const void *stored)
{
    anova10_model *m = anova10_model_load(stored);
    if (!m) return nullptr;
    anova10_view *v = new (std::nothrow) anova10_view;
    if (!v) {
        anova10_model_free(m);
        return nullptr;
    }
    v->model = m;
    v->nvars = m->nvars;
    v->has_cons = m->constant;
    try {
        for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
            anova10_view_term vt;
            const int nv = anova10_term_nv(m, t);
            for (int j = 0; j < nv; ++j) vt.vars.push_back(anova10_term_pos(m, t, j));
            const int32_t nc = anova10_term_ncells(m, t);
            // levels and columns grow together, so entry c of both describes the same cell; a term
            // of two variables with six cells gets six pairs of codes and six columns.
            for (int32_t c = 0; c < nc; ++c) {
                std::vector<int32_t> lv;
                for (int j = 0; j < nv; ++j) lv.push_back(anova10_cell_code(m, t, c, j));
                vt.levels.push_back(std::move(lv));
                vt.columns.push_back(anova10_cell_col(m, t, c));
            }
            v->terms.push_back(std::move(vt));
        }
    } catch (...) {
        // The view already holds the model here, so this one call frees both.
        anova10_view_free(v);
        return nullptr;
    }
    return v;
}

void anova10_view_free(anova10_view *m)
{
    if (!m) return;
    anova10_model_free(m->model);
    delete m;
}

bool anova10_view_column_name(const anova10_view *m, int j, char *buf, int size)
{
    // With a constant and ncols = 5, j may run from 0 to 5; without one, from 0 to 4.
    if (!m || !m->model || size < 1 || j < 0 || j >= m->model->constant + m->model->ncols) return false;
    const std::string s = anova10_design_stripe(m->model, j, ms_find_stripe("vn", STRIPE_KIND));
    if (s.empty()) return false;
    // A name longer than the buffer is cut to size - 1 bytes, and the result is still true.
    std::snprintf(buf, (size_t)size, "%s", s.c_str());
    return true;
}
