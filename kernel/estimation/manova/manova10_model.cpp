// The version-10 manova model record and its stored form; see
// manova10_model.h.
#include "kernel/estimation/manova/manova10_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/mat_store.h"

namespace {

enum : int {
    IM_NDEPS = 16, IM_DEPCAP = 20, IM_NVARS = 40, IM_CAP = 44, IM_NTERMS = 48, IM_NCOLS = 52, IM_KEPT = 56,
    IM_NOBS = 64, IM_CONSTANT = 72, IM_CENTRE = 73, IM_SSTYPE = 74, IM_AWNORM = 75, IM_TERMS_CAP = 88,
    IM_MATSIZE = 92,
};

// Adds delta to the column of every cell of a version-10 area.
void shift_columns(uint8_t *area, int32_t size, int32_t delta)
{
    for (int32_t t = anova10_term_next(area, size, -1); t >= 0; t = anova10_term_next(area, size, t)) {
        const int nv = area[t + 12];
        const int32_t nc = anova_rd32(area + t + 13);
        int32_t at = t + ANOVA_REC_HEAD + 5 * nv;
        for (int32_t c = 0; c < nc; ++c, at += 4 + 8 * nv) anova_wr32(area + at, anova_rd32(area + at) + delta);
    }
}

}  // namespace

manova10_model *manova10_model_new(const void *stored)
{
    manova10_model *m = new (std::nothrow) manova10_model;
    if (!m) return nullptr;
    anova10_model &a = m->am;
    a.matsize = ksettings.matsize;
    a.centre = 0;
    a.sstype = 1;
    if (stored) {
        const auto *p = static_cast<const uint8_t *>(stored);
        a.cap = anova_rd32(p);
        m->depcap = anova_rd32(p + 4);
        a.terms_cap = anova_rd32(p + 8);
    } else {
        a.cap = m->depcap = a.matsize;
        a.terms_cap = (int32_t)std::min<int64_t>(std::max<int64_t>(126LL * a.matsize, 40000), 4194304);
    }
    if (a.cap < 0 || m->depcap < 0 || a.terms_cap < 4) {
        delete m;
        return nullptr;
    }
    try {
        a.vars.assign((size_t)std::max(a.cap, 1), 0);
        a.kinds.assign((size_t)std::max(a.cap, 1), 0);
        a.terms.assign((size_t)a.terms_cap, 0);
        m->ybar.assign((size_t)std::max(m->depcap, 1), 0.0);
        m->depvars.assign((size_t)std::max(m->depcap, 1), 0);
    } catch (...) {
        delete m;
        return nullptr;
    }
    return m;
}

manova10_model *manova10_model_load(const void *stored)
{
    if (!stored) stored = nobj_find_payload("manova", MAT_CLASS_EST);
    if (!stored) return nullptr;
    manova10_model *m = manova10_model_new(stored);
    if (!m) return nullptr;
    const auto *p = static_cast<const uint8_t *>(stored);
    const uint8_t *im = p + 12;
    anova10_model &a = m->am;
    m->ndeps = anova_rd32(im + IM_NDEPS);
    a.nvars = anova_rd32(im + IM_NVARS);
    a.nterms = anova_rd32(im + IM_NTERMS);
    a.ncols = anova_rd32(im + IM_NCOLS);
    m->kept = anova_rd32(im + IM_KEPT);
    std::memcpy(&m->nobs, im + IM_NOBS, 8);
    a.constant = im[IM_CONSTANT];
    a.centre = im[IM_CENTRE];
    a.sstype = im[IM_SSTYPE];
    a.aw_norm = im[IM_AWNORM];
    a.matsize = anova_rd32(im + IM_MATSIZE);
    const uint8_t *q = p + MANOVA10_STORED_HEAD;
    for (int32_t i = 0; i < a.nvars; ++i) a.vars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)a.nvars;
    std::memcpy(a.kinds.data(), q, (size_t)a.nvars);
    q += a.nvars;
    std::memcpy(a.terms.data(), q, (size_t)a.terms_cap);
    shift_columns(a.terms.data(), a.terms_cap, 1 - m->ndeps);
    q += a.terms_cap;
    for (int32_t i = 0; i < m->ndeps; ++i) m->depvars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)m->ndeps;
    std::memcpy(m->ybar.data(), q, 8 * (size_t)m->ndeps);
    return m;
}

void manova10_model_free(manova10_model *m) { delete m; }

void *manova10_model_store(const manova10_model *m, int32_t ncols_total)
{
    const anova10_model &a = m->am;
    const int32_t used = anova10_used_bytes(&a);
    if (used < 4) return nullptr;
    if (void *old = nobj_find_payload("manova", MAT_CLASS_EST)) nobj_free(old);
    const uint64_t size = (uint64_t)MANOVA10_STORED_HEAD + 5ULL * (uint64_t)a.nvars + (uint64_t)used +
                          12ULL * (uint64_t)m->ndeps;
    auto *p = static_cast<uint8_t *>(nobj_alloc("manova", MAT_CLASS_EST, ncols_total, size));
    if (!p) return nullptr;
    nobj_rec *rec = nobj_record(p);
    rec->short1 = MANOVA10_OBJECT_TAG;
    rec->short2 = -1;
    std::memset(p, 0, (size_t)size);
    anova_wr32(p, a.nvars);
    anova_wr32(p + 4, m->ndeps);
    anova_wr32(p + 8, used);
    uint8_t *im = p + 12;
    anova_wr32(im + IM_NDEPS, m->ndeps);
    anova_wr32(im + IM_DEPCAP, m->depcap);
    anova_wr32(im + IM_NVARS, a.nvars);
    anova_wr32(im + IM_CAP, a.cap);
    anova_wr32(im + IM_NTERMS, a.nterms);
    anova_wr32(im + IM_NCOLS, a.ncols);
    anova_wr32(im + IM_KEPT, m->kept);
    std::memcpy(im + IM_NOBS, &m->nobs, 8);
    im[IM_CONSTANT] = a.constant;
    im[IM_CENTRE] = a.centre;
    im[IM_SSTYPE] = a.sstype;
    im[IM_AWNORM] = a.aw_norm;
    anova_wr32(im + IM_TERMS_CAP, a.terms_cap);
    anova_wr32(im + IM_MATSIZE, a.matsize);
    uint8_t *q = p + MANOVA10_STORED_HEAD;
    for (int32_t i = 0; i < a.nvars; ++i) anova_wr32(q + 4 * i, a.vars[(size_t)i]);
    q += 4 * (size_t)a.nvars;
    std::memcpy(q, a.kinds.data(), (size_t)a.nvars);
    q += a.nvars;
    std::memcpy(q, a.terms.data(), (size_t)used);
    shift_columns(q, used, m->ndeps - 1);
    q += used;
    for (int32_t i = 0; i < m->ndeps; ++i) anova_wr32(q + 4 * i, m->depvars[(size_t)i]);
    q += 4 * (size_t)m->ndeps;
    std::memcpy(q, m->ybar.data(), 8 * (size_t)m->ndeps);
    return p;
}

int manova10_add_term(manova10_model *m, int n, const int32_t *vars, const uint8_t *ops, bool slash)
{
    return anova10_add_term(&m->am, n, vars, ops, slash);
}

int32_t manova10_add_cell(manova10_model *m, int32_t t, const float *values)
{
    const int32_t col = anova10_add_cell(&m->am, t, values);
    if (col < 0) return col;
    if ((int64_t)m->ndeps + m->am.ncols >= m->am.matsize) return -err_report(146);
    return col;
}

std::vector<std::string> manova10_dep_names(const manova10_model *m)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < m->ndeps; ++i) out.emplace_back(est_var_name(m->depvars[(size_t)i]));
    return out;
}
