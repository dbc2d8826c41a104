// The routines the two anova model records (the current one, anova_model,
// and the version-10 one, anova10_model) share: allocating a record, loading
// it from and storing it as its estimation object, and the walks over its
// terms. The records have the same fields and the same image layout; what
// differs between them (object and stripe names, head size, object tag,
// smallest term record, default area size) is passed in an anova_image_form.
// The version-10 record also keeps the aw_norm byte in its image.
//
// Only the two model files and the transfer to Kavu values (anova_kavu.cpp)
// include this header.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "kernel/estimation/anova/anova_model.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

// What sets one stored form apart from the other.
struct anova_image_form {
    const char *object;       // estimation object name
    const char *stripe;       // variable stripe name
    int head;                 // bytes before the variable list
    int tag;                  // second attribute word of the object
    int32_t min_rec;          // smallest term record
    int64_t area_per_matsize; // default term-area bytes per matsize entry
    int64_t area_floor;       // smallest default term area
};

namespace anova_image {

// Offsets of the record image.
enum : int {
    IM_YBAR = 0, IM_DEPVAR = 8, IM_DEPNAME = 12, IM_NVARS = 144, IM_CAP = 168, IM_NTERMS = 172,
    IM_NCOLS = 176, IM_CONSTANT = 180, IM_CENTRE = 181, IM_SSTYPE = 182, IM_AW_NORM = 183, IM_TERMS_CAP = 200,
    IM_MATSIZE = 204,
};

template <class M>
constexpr bool has_aw_norm = requires(M m) { m.aw_norm; };

}  // namespace anova_image

// The bytes of the term area in use, the end word included (0 when the area
// does not walk to an end word).
template <class M>
int32_t anova_used_bytes_as(const M *m, int32_t min_rec)
{
    const int32_t e = anova_area_end(m->terms.data(), m->terms_cap, min_rec);
    return e < 0 ? 0 : e + 4;
}

// A new record: sized from the stored form's head when stored is given,
// else from matsize.
template <class M>
M *anova_model_new_as(const void *stored, const anova_image_form &f)
{
    M *m = new (std::nothrow) M;
    if (!m) return nullptr;
    m->matsize = ksettings.matsize;
    if (stored) {
        const auto *p = static_cast<const uint8_t *>(stored);
        m->cap = anova_rd32(p);
        m->terms_cap = anova_rd32(p + 4);
    } else {
        m->cap = m->matsize;
        int64_t tc = f.area_per_matsize * m->matsize;
        tc = std::max<int64_t>(tc, f.area_floor);
        tc = std::min<int64_t>(tc, 4194304);
        m->terms_cap = (int32_t)tc;
    }
    if (m->cap < 0 || m->terms_cap < 4) {
        delete m;
        return nullptr;
    }
    try {
        m->vars.assign((size_t)m->cap, 0);
        m->kinds.assign((size_t)m->cap, 0);
        m->terms.assign((size_t)m->terms_cap, 0);
    } catch (...) {
        delete m;
        return nullptr;
    }
    return m;
}

template <class M>
M *anova_model_load_as(const void *stored, const anova_image_form &f)
{
    using namespace anova_image;
    if (!stored) {
        stored = nobj_find(f.object, MAT_CLASS_EST, nullptr);
        if (!stored) return nullptr;
    }
    const uint64_t have = nobj_record(const_cast<void *>(stored))->length;
    const auto *p = static_cast<const uint8_t *>(stored);
    if (have < (uint64_t)f.head) return nullptr;
    const int32_t nvars = anova_rd32(p), used = anova_rd32(p + 4);
    if (nvars < 0 || used < 4 || (uint64_t)f.head + 5ULL * (uint64_t)nvars + (uint64_t)used > have) return nullptr;
    M *m = anova_model_new_as<M>(stored, f);
    if (!m) return nullptr;
    const uint8_t *im = p + 8;
    std::memcpy(&m->ybar, im + IM_YBAR, 8);
    m->depvar = anova_rd32(im + IM_DEPVAR);
    std::memcpy(m->depname, im + IM_DEPNAME, sizeof m->depname);
    m->depname[sizeof m->depname - 1] = 0;
    m->nvars = anova_rd32(im + IM_NVARS);
    m->nterms = anova_rd32(im + IM_NTERMS);
    m->ncols = anova_rd32(im + IM_NCOLS);
    m->constant = im[IM_CONSTANT];
    m->centre = im[IM_CENTRE];
    m->sstype = im[IM_SSTYPE];
    if constexpr (has_aw_norm<M>) m->aw_norm = im[IM_AW_NORM];
    m->matsize = anova_rd32(im + IM_MATSIZE);
    const uint8_t *q = p + f.head;
    for (int32_t i = 0; i < nvars; ++i) m->vars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)nvars;
    std::memcpy(m->kinds.data(), q, (size_t)nvars);
    q += nvars;
    std::memcpy(m->terms.data(), q, (size_t)used);
    // A model whose area does not walk to its end word, or whose fields
    // disagree with what it holds, is not used.
    if (m->nvars != nvars || m->matsize <= 0 || anova_area_end(m->terms.data(), used, f.min_rec) != used - 4) {
        delete m;
        return nullptr;
    }
    return m;
}

// Stores the model with its variable stripe. 0, or 950 (1 with a pending
// Break); e() is cleared on failure.
template <class M>
int anova_model_store_as(const M *m, const anova_image_form &f)
{
    using namespace anova_image;
    auto failed = []() {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    };
    const int32_t used = anova_used_bytes_as(m, f.min_rec);
    if (used < 4) return failed();
    ms_drop(f.stripe, MAT_EST_STRIPE_KIND, 0);
    ms_stripe *vn = ms_create(f.stripe, MAT_EST_STRIPE_KIND, m->nvars > 0 ? m->nvars : 1);
    if (!vn) return failed();
    if (void *old = nobj_find_payload(f.object, MAT_CLASS_EST)) nobj_free(old);
    const uint64_t size = (uint64_t)f.head + 5ULL * (uint64_t)m->nvars + (uint64_t)used;
    auto *p = static_cast<uint8_t *>(nobj_alloc(f.object, MAT_CLASS_EST, m->ncols + m->constant, size));
    if (!p) return failed();
    nobj_rec *rec = nobj_record(p);
    rec->short1 = f.tag;
    rec->short2 = -1;
    std::memset(p, 0, (size_t)size);
    anova_wr32(p, m->nvars);
    anova_wr32(p + 4, used);
    uint8_t *im = p + 8;
    std::memcpy(im + IM_YBAR, &m->ybar, 8);
    anova_wr32(im + IM_DEPVAR, m->depvar);
    std::memcpy(im + IM_DEPNAME, m->depname, sizeof m->depname);
    anova_wr32(im + IM_NVARS, m->nvars);
    anova_wr32(im + IM_CAP, m->cap);
    anova_wr32(im + IM_NTERMS, m->nterms);
    anova_wr32(im + IM_NCOLS, m->ncols);
    im[IM_CONSTANT] = m->constant;
    im[IM_CENTRE] = m->centre;
    im[IM_SSTYPE] = m->sstype;
    if constexpr (has_aw_norm<M>) im[IM_AW_NORM] = m->aw_norm;
    anova_wr32(im + IM_TERMS_CAP, m->terms_cap);
    anova_wr32(im + IM_MATSIZE, m->matsize);
    uint8_t *q = p + f.head;
    for (int32_t i = 0; i < m->nvars; ++i) anova_wr32(q + 4 * i, m->vars[(size_t)i]);
    q += 4 * (size_t)m->nvars;
    std::memcpy(q, m->kinds.data(), (size_t)m->nvars);
    q += m->nvars;
    std::memcpy(q, m->terms.data(), (size_t)used);
    for (int32_t i = 0; i < m->nvars; ++i)
        if (ms_append(vn, "", 0, "", est_var_name(m->vars[(size_t)i])) != 0) return failed();
    return 0;
}

// ---- walks over the terms (min_rec: smallest term record) -------------------------------

template <class M>
int32_t anova_term_next_as(const M *m, int32_t pos, int32_t min_rec)
{
    return anova_area_next(m->terms.data(), m->terms_cap, pos, min_rec);
}

// The walk position of a record; the number of terms when pos is -1 or
// not a record.
template <class M>
int32_t anova_term_index_as(const M *m, int32_t pos, int32_t min_rec)
{
    int32_t k = 0;
    for (int32_t t = anova_term_next_as(m, -1, min_rec); t >= 0; t = anova_term_next_as(m, t, min_rec)) {
        if (t == pos) return k;
        ++k;
    }
    return k;
}

template <class M>
int32_t anova_term_at_as(const M *m, int32_t k, int32_t min_rec)
{
    int32_t t = anova_term_next_as(m, -1, min_rec);
    for (int32_t i = 0; i < k && t >= 0; ++i) t = anova_term_next_as(m, t, min_rec);
    return t;
}

// Points the earlier terms at the error term at offset t.
template <class M>
void anova_link_error_term_as(M *m, int32_t t, int32_t min_rec)
{
    const int32_t k = anova_term_index_as(m, t, min_rec);
    int32_t prev = -1;
    for (int32_t u = anova_term_next_as(m, -1, min_rec); u >= 0 && u != t; u = anova_term_next_as(m, u, min_rec)) {
        if (anova_rd32(&m->terms[(size_t)u + 4]) == -1) anova_wr32(&m->terms[(size_t)u + 4], k);
        prev = u;
    }
    if (prev >= 0 && anova_rd32(&m->terms[(size_t)prev + 4]) == -2) anova_wr32(&m->terms[(size_t)prev + 4], k);
}

// ---- adding a term --------------------------------------------------------------------
// The head of a new term of n variables at the end word of m's area (its
// offset in *b): the record's length, 18 + per_var n bytes, the end word
// after it, its number, n, and rank and continuous byte 0. The record, or
// null with *rc 145 (n out of range) or 146 (no room for the term and its
// first cell).
template <class M>
uint8_t *anova_term_open_as(M *m, int n, int per_var, int32_t min_rec, int32_t *b, int *rc)
{
    if (n < 1 || n > ANOVA_MAX_VARS) {
        *rc = err_report(145);
        return nullptr;
    }
    *b = anova_area_end(m->terms.data(), m->terms_cap, min_rec);
    if (*b < 0 || (int64_t)*b + (per_var + 8LL) * n + 22 > (int64_t)m->terms_cap - 1) {
        *rc = err_report(146);
        return nullptr;
    }
    uint8_t *r = &m->terms[(size_t)*b];
    anova_wr32(r, ANOVA_REC_HEAD + per_var * n);
    anova_wr32(r + ANOVA_REC_HEAD + per_var * n, 0);
    anova_wr32(r + 8, m->nterms);
    r[12] = (uint8_t)n;
    anova_wr32(r + 13, 0);
    r[17] = 0;
    *rc = 0;
    return r;
}

// The position of dataset variable v in m's variable list, or -1.
template <class M>
int32_t anova_var_pos_as(const M *m, int32_t v)
{
    for (int32_t k = 0; k < m->nvars; ++k)
        if (m->vars[(size_t)k] == v) return k;
    return -1;
}

// The end of adding the term at offset b (record r): counted, with no
// error term, or after a slash the error term of the terms before it.
template <class M>
void anova_term_close_as(M *m, uint8_t *r, int32_t b, bool slash, int32_t min_rec)
{
    ++m->nterms;
    anova_wr32(r + 4, -1);
    if (slash) {
        anova_link_error_term_as(m, b, min_rec);
        anova_wr32(r + 4, -2);
    }
}
