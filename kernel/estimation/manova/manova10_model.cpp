// The version-10 manova model record and its stored form; see
// manova10_model.h.
#include "kernel/estimation/manova/manova10_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/estimation/manova/manova_record_gen.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// The differences of this generation for the shared record operations.
struct gen {
    using model = manova10_model;
    static constexpr const char *object = "manova";
    static constexpr int stored_head = MANOVA10_STORED_HEAD;
    static constexpr int16_t tag = MANOVA10_OBJECT_TAG;
    // Each model variable takes 5 bytes of the payload, an i32 number and a kind byte, so with 3
    // variables the term area starts at 116 + 15 = 131.
    static constexpr int var_bytes = 5;
    static constexpr int64_t cap_per_col = 126, cap_min = 40000;
    static int32_t used_bytes(const anova10_model *a) { return anova10_used_bytes(a); }
    static int32_t term_next(const uint8_t *area, int32_t size, int32_t t) { return anova10_term_next(area, size, t); }
    // aw_norm travels as one byte of the record image; this and store_extra must use the same
    // index, or a stored model loads with another value.
    static void load_extra(anova10_model &a, const uint8_t *im) { a.aw_norm = im[manova_record::IM_AWNORM]; }
    static void store_extra(const anova10_model &a, uint8_t *im) { im[manova_record::IM_AWNORM] = a.aw_norm; }
};

}  // namespace

manova10_model *manova10_model_new(const void *stored) { return manova_record::manova_gen_new<gen>(stored); }

manova10_model *manova10_model_load(const void *stored) { return manova_record::manova_gen_load<gen>(stored); }

// Deleting null does nothing, so a caller may pass on the result of a failed load.
void manova10_model_free(manova10_model *m) { delete m; }

void *manova10_model_store(const manova10_model *m, int32_t ncols_total)
{
    return manova_record::manova_gen_store<gen>(m, ncols_total);
}

int manova10_add_term(manova10_model *m, int n, const int32_t *vars, const uint8_t *ops, bool slash)
{
    return anova10_add_term(&m->am, n, vars, ops, slash);
}

int32_t manova10_add_cell(manova10_model *m, int32_t t, const float *values)
{
    const int32_t col = anova10_add_cell(&m->am, t, values);
    if (col < 0) return col;
    // The highest stored column is ndeps + 1 + (ncols - 1) = ndeps + ncols and must stay below
    // matsize: with 2 dependent variables and a matsize of 10, 7 design columns pass and 8 give
    // 146. The test follows the append so that ncols counts the new cell.
    if ((int64_t)m->ndeps + m->am.ncols >= m->am.matsize) return -err_report(146);
    return col;
}

std::vector<std::string> manova10_dep_names(const manova10_model *m)
{
    std::vector<std::string> out;
    // Runs to ndeps, not depvars.size(): the vector has depcap entries, and those past ndeps name
    // no variable.
    for (int32_t i = 0; i < m->ndeps; ++i) out.emplace_back(est_var_name(m->depvars[(size_t)i]));
    return out;
}
