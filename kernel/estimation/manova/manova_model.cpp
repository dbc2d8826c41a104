// The manova model record, its stored form and the dependent-variable
// labels.
#include "kernel/estimation/manova/manova_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/estimation/manova/manova_record_gen.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// The differences of this generation for the shared record operations.
struct gen {
    using model = manova_model;
    static constexpr const char *object = "zmanova";
    // 12 + 96 = 108 bytes, the three counts and the record image; the variable list of the payload
    // starts right after them.
    static constexpr int stored_head = MANOVA_STORED_HEAD;
    static constexpr int16_t tag = MANOVA_OBJECT_TAG;
    static constexpr int var_bytes = 6;
    static constexpr int64_t cap_per_col = 134, cap_min = 42000;
    static int32_t used_bytes(const anova_model *a) { return anova_used_bytes(a); }
    // Walks a raw term area by its size instead of a model, with the record head length of this
    // generation.
    static int32_t term_next(const uint8_t *area, int32_t size, int32_t t) { return anova_area_next(area, size, t, ANOVA_REC_HEAD); }
    // This generation has no fields beyond the shared ones, so both extra hooks are empty; they
    // remain because the shared routines are written against this set of members.
    static void load_extra(anova_model &a, const uint8_t *im) { (void)a; (void)im; }
    static void store_extra(const anova_model &a, uint8_t *im) { (void)a; (void)im; }
};

}  // namespace

manova_model *manova_model_new(const void *stored) { return manova_record::manova_gen_new<gen>(stored); }

manova_model *manova_model_load(const void *stored) { return manova_record::manova_gen_load<gen>(stored); }

void manova_model_free(manova_model *m) { delete m; }

void *manova_model_store(const manova_model *m, int32_t ncols_total)
{
    return manova_record::manova_gen_store<gen>(m, ncols_total);
}

int manova_add_term(manova_model *m, int n, const int32_t *vars, const uint8_t *ops, const uint8_t *kinds, bool slash)
{
    return anova_add_term(&m->am, n, vars, ops, kinds, slash);
}

int32_t manova_add_cell(manova_model *m, int32_t t, const float *values)
{
    const int32_t col = anova_add_cell(&m->am, t, values);
    if (col < 0) return col;
    // The column is known only once the cell is appended, so the limit is tested afterwards. With
    // ndeps 3 and matsize 10, column 7 gives 9 and passes, while column 8 gives 10 and returns
    // minus the reported code.
    if ((int64_t)m->ndeps + col - 1 >= m->am.matsize) return -err_report(146);
    return col;
}

std::vector<std::string> manova_dep_names(const manova_model *m)
{
    std::vector<std::string> out;
    // Names are looked up by dataset variable number at the time of the call and copied, so they
    // follow the present dataset, not the one at the fit.
    for (int32_t i = 0; i < m->ndeps; ++i) out.emplace_back(est_var_name(m->depvars[(size_t)i]));
    return out;
}

int manova_dep_stripe(const manova_model *m, const char *name, int cls, int which)
{
    if (which != 0 && which != 1) return 9326;
    // The lookup below takes no class argument and works in the current one, so the class must be
    // set first. A bad which has already returned by then and leaves the class alone.
    matst.matrix_class = cls;
    matrix_handle h;
    mat_lookup(name, &h);
    // A name without a matrix gives size 0, and the stripe is still requested with that size.
    const int32_t n = h.payload ? (which == 0 ? h.rows : h.cols) : 0;
    ms_stripe *ms = ms_create_for_matrix(name, cls, which, n);
    if (!ms) return 950;
    for (int32_t i = 0; i < m->ndeps; ++i)
        if (int rc = ms_append(ms, nullptr, 0, "", est_var_name(m->depvars[(size_t)i]))) return rc;
    return interp.break_flag;
}
