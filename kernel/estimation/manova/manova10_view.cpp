// The view of the stored version-10 manova model; see the header.
#include "kernel/estimation/manova/manova10_view.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

constexpr int STRIPE_KIND = 49;

}  // namespace

// Fills the view from a temporary model, which is freed on success and failure alike; the caller
// only ever has the view to free.
anova10_view *manova10_view_load(const void *stored)
{
    manova10_model *m = manova10_model_load(stored);
    if (!m) return nullptr;
    anova10_view *v = new (std::nothrow) anova10_view;
    if (!v) {
        manova10_model_free(m);
        return nullptr;
    }
    const anova10_model &a = m->am;
    v->nvars = a.nvars;
    v->has_cons = a.constant;
    // The column name lookup multiplies by neq to bound its index, so it is kept at 1 or more.
    v->neq = m->ndeps > 0 ? m->ndeps : 1;
    try {
        // In memory a cell's column is 2 + j; stored it is ndeps + 1 + j.
        const int32_t shift = m->ndeps - 1;
        for (int32_t t = anova10_model_term_next(&a, -1); t >= 0; t = anova10_model_term_next(&a, t)) {
            anova10_view_term vt;
            const int nv = anova10_term_nv(&a, t);
            for (int j = 0; j < nv; ++j) vt.vars.push_back(anova10_term_pos(&a, t, j));
            const int32_t nc = anova10_term_ncells(&a, t);
            for (int32_t c = 0; c < nc; ++c) {
                std::vector<int32_t> lv;
                for (int j = 0; j < nv; ++j) lv.push_back(anova10_cell_code(&a, t, c, j));
                // levels and columns grow together, so one index gives a cell's codes, in the
                // order of vt.vars, and its column.
                vt.levels.push_back(std::move(lv));
                // With 3 dependent variables shift is 2, and the first design column goes from 2
                // to 4 = 3 + 1 + 0.
                vt.columns.push_back(anova10_cell_col(&a, t, c) + shift);
            }
            v->terms.push_back(std::move(vt));
        }
        // This new throws when memory fails, so it has to stay inside the try; the name lookup
        // refuses a view without this copy.
        v->model = new anova10_model(a);
    } catch (...) {
        manova10_model_free(m);
        manova10_view_free(v);
        return nullptr;
    }
    manova10_model_free(m);
    return v;
}

void manova10_view_free(anova10_view *m) { anova10_view_free(m); }

bool manova10_view_column_name(const anova10_view *m, int j, char *buf, int size)
{
    if (!m || !m->model || size < 1 || j < 0) return false;
    const int32_t k = m->model->constant + m->model->ncols;
    // k is the number of coefficients per equation; a k of 0 must be refused before the divisions
    // below.
    if (k < 1 || j >= k * m->neq) return false;
    // Coefficients run through one equation before the next: with k = 4, j = 9 is column 1 of
    // equation 2, both counted from 0.
    const std::string label = anova10_design_stripe(m->model, j % k, ms_find_stripe("mvn", STRIPE_KIND));
    if (label.empty()) return false;
    const int e = j / k;
    const std::string eq = manova_fitted_dep_names(std::vector<std::string>((size_t)e + 1))[(size_t)e];
    // A name that does not fit is cut to size - 1 characters, and the result is still true.
    std::snprintf(buf, (size_t)size, "%s%s", eq.empty() ? "" : ("[" + eq + "]").c_str(), label.c_str());
    return true;
}
