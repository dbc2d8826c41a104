// The record operations both MANOVA generations share: a new record, the
// load of a stored payload, and the store under the generation's object
// name. The stored image is the same in both but for the version-10 byte
// aw_norm; the term areas differ in their records' per-variable bytes and
// walk. A generation G gives its types and those differences.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"

namespace manova_record {

// Offsets in the record image.
enum : int {
    // Packs a fitted model into one flat stored object and rebuilds it from there. The object
    // starts with a 12-byte head holding the sizes of the arrays, then this image, whose offsets
    // count from the end of that head, then the variable arrays back to back. Store and load must
    // walk these parts in the same order and with the same widths. The column numbers in the term
    // area are shifted on the way out and shifted back on the way in.
    IM_NDEPS = 16, IM_DEPCAP = 20, IM_NVARS = 40, IM_CAP = 44, IM_NTERMS = 48, IM_NCOLS = 52, IM_KEPT = 56,
    IM_NOBS = 64, IM_CONSTANT = 72, IM_CENTRE = 73, IM_SSTYPE = 74, IM_AWNORM = 75, IM_TERMS_CAP = 88,
    IM_MATSIZE = 92,
};

// Adds delta to the column of every cell of the area.
template <class G>
void manova_gen_shift(uint8_t *area, int32_t size, int32_t delta)
{
    // Changes column numbers alone and leaves the counts and sizes that the walk depends on, so
    // the area can be updated while it is being walked.
    for (int32_t t = G::term_next(area, size, -1); t >= 0; t = G::term_next(area, size, t)) {
        const int nv = area[t + 12];
        const int32_t nc = anova_rd32(area + t + 13);
        // Cells start after the record head and the per-variable bytes. Each is a 4-byte column
        // followed by 8 bytes per variable, so with nv = 2 the step is 20 bytes.
        int32_t at = t + ANOVA_REC_HEAD + G::var_bytes * nv;
        for (int32_t c = 0; c < nc; ++c, at += 4 + 8 * nv) anova_wr32(area + at, anova_rd32(area + at) + delta);
    }
}

template <class G>
typename G::model *manova_gen_new(const void *stored)
{
    auto *m = new (std::nothrow) typename G::model;
    if (!m) return nullptr;
    auto &a = m->am;
    a.matsize = ksettings.matsize;
    a.centre = 0;
    a.sstype = 1;
    if (stored) {
        const auto *p = static_cast<const uint8_t *>(stored);
        // A stored head gives capacities equal to the sizes in use, so a loaded record has no
        // spare room for more variables or terms.
        a.cap = anova_rd32(p);
        m->depcap = anova_rd32(p + 4);
        a.terms_cap = anova_rd32(p + 8);
    } else {
        a.cap = m->depcap = a.matsize;
        // The outer limit wins: however large matsize is, the term area of a new record stays
        // within 4194304 bytes.
        a.terms_cap = (int32_t)std::min<int64_t>(std::max<int64_t>(G::cap_per_col * a.matsize, G::cap_min), 4194304);
    }
    // Rejects sizes that could not be allocated sensibly, before the casts to size_t turn a
    // negative one into a huge request.
    if (a.cap < 0 || m->depcap < 0 || a.terms_cap < 4) {
        delete m;
        return nullptr;
    }
    try {
        // At least one element is allocated, so a model with no variables still has usable arrays.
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

template <class G>
typename G::model *manova_gen_load(const void *stored)
{
    // A null argument means the record of the current estimation results. The model returned is a
    // fresh copy that the caller owns; null covers both nothing stored and no memory.
    if (!stored) stored = nobj_find_payload(G::object, MAT_CLASS_EST);
    if (!stored) return nullptr;
    auto *m = manova_gen_new<G>(stored);
    if (!m) return nullptr;
    const auto *p = static_cast<const uint8_t *>(stored);
    const uint8_t *im = p + 12;
    auto &a = m->am;
    m->ndeps = anova_rd32(im + IM_NDEPS);
    a.nvars = anova_rd32(im + IM_NVARS);
    a.nterms = anova_rd32(im + IM_NTERMS);
    a.ncols = anova_rd32(im + IM_NCOLS);
    m->kept = anova_rd32(im + IM_KEPT);
    // Copied by bytes because the field sits 76 bytes into the payload, which is not a multiple of
    // 8.
    std::memcpy(&m->nobs, im + IM_NOBS, 8);
    a.constant = im[IM_CONSTANT];
    a.centre = im[IM_CENTRE];
    a.sstype = im[IM_SSTYPE];
    // Replaces the current setting put there by manova_gen_new with the matsize in force when the
    // record was stored.
    a.matsize = anova_rd32(im + IM_MATSIZE);
    G::load_extra(a, im);
    const uint8_t *q = p + G::stored_head;
    for (int32_t i = 0; i < a.nvars; ++i) a.vars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)a.nvars;
    std::memcpy(a.kinds.data(), q, (size_t)a.nvars);
    q += a.nvars;
    std::memcpy(a.terms.data(), q, (size_t)a.terms_cap);
    // Undoes the shift made by the store: with three dependent variables a column held as 7 comes
    // back as 5.
    manova_gen_shift<G>(a.terms.data(), a.terms_cap, 1 - m->ndeps);
    q += a.terms_cap;
    for (int32_t i = 0; i < m->ndeps; ++i) m->depvars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)m->ndeps;
    std::memcpy(m->ybar.data(), q, 8 * (size_t)m->ndeps);
    return m;
}

template <class G>
void *manova_gen_store(const typename G::model *m, int32_t ncols_total)
{
    const auto &a = m->am;
    const int32_t used = G::used_bytes(&a);
    // Tested before the old object is freed, so an unusable term area leaves the earlier record in
    // place. Past the next line that record is gone, even if the allocation fails.
    if (used < 4) return nullptr;
    if (void *old = nobj_find_payload(G::object, MAT_CLASS_EST)) nobj_free(old);
    // Per variable 4 bytes of index and 1 of kind, per dependent variable 4 of index and 8 of
    // mean. Three variables, 100 term bytes and two dependent variables need 15 + 100 + 24 = 139
    // bytes after the head.
    const uint64_t size = (uint64_t)G::stored_head + 5ULL * (uint64_t)a.nvars + (uint64_t)used +
                          12ULL * (uint64_t)m->ndeps;
    auto *p = static_cast<uint8_t *>(nobj_alloc(G::object, MAT_CLASS_EST, ncols_total, size));
    if (!p) return nullptr;
    nobj_rec *rec = nobj_record(p);
    rec->short1 = G::tag;
    rec->short2 = -1;
    // Bytes of the head and image that no field covers are stored as zeros rather than leftover
    // memory.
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
    anova_wr32(im + IM_TERMS_CAP, a.terms_cap);
    anova_wr32(im + IM_MATSIZE, a.matsize);
    G::store_extra(a, im);
    uint8_t *q = p + G::stored_head;
    for (int32_t i = 0; i < a.nvars; ++i) anova_wr32(q + 4 * i, a.vars[(size_t)i]);
    q += 4 * (size_t)a.nvars;
    std::memcpy(q, a.kinds.data(), (size_t)a.nvars);
    q += a.nvars;
    std::memcpy(q, a.terms.data(), (size_t)used);
    // Works on the stored copy, so the model passed in keeps its own column numbers.
    manova_gen_shift<G>(q, used, m->ndeps - 1);
    q += used;
    for (int32_t i = 0; i < m->ndeps; ++i) anova_wr32(q + 4 * i, m->depvars[(size_t)i]);
    q += 4 * (size_t)m->ndeps;
    std::memcpy(q, m->ybar.data(), 8 * (size_t)m->ndeps);
    return p;
}

}  // namespace manova_record
