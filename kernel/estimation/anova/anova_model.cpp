// The anova model record, its term area and its stored form; see
// anova_model.h.
#include "kernel/estimation/anova/anova_model.h"

#include <algorithm>
#include <cstring>

#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/winhost/win_poll.h"

namespace {

constexpr int32_t MIN_REC = ANOVA_REC_HEAD + 6;     // one variable, no cells
constexpr int32_t MIN_REC10 = ANOVA_REC_HEAD + 5;

int cell_bytes(int nv) { return 4 + 8 * nv; }

// Offsets of the record image.
enum : int {
    IM_YBAR = 0, IM_DEPVAR = 8, IM_DEPNAME = 12, IM_NVARS = 144, IM_CAP = 168, IM_NTERMS = 172,
    IM_NCOLS = 176, IM_CONSTANT = 180, IM_CENTRE = 181, IM_SSTYPE = 182, IM_TERMS_CAP = 200, IM_MATSIZE = 204,
};

bool poll_break()
{
    win_poll(winpoll.pollrate[1]);
    return interp.break_flag != 0;
}

}  // namespace

int32_t anova_rd32(const uint8_t *p)
{
    uint32_t v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    return (int32_t)v;
}

void anova_wr32(uint8_t *p, int32_t v)
{
    const uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u;
    p[1] = (uint8_t)(u >> 8);
    p[2] = (uint8_t)(u >> 16);
    p[3] = (uint8_t)(u >> 24);
}

float anova_rdf32(const uint8_t *p)
{
    const int32_t i = anova_rd32(p);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
}

void anova_wrf32(uint8_t *p, float v)
{
    int32_t i;
    std::memcpy(&i, &v, 4);
    anova_wr32(p, i);
}

float anova_missing_f32() { return 0x1p127f; }

int32_t anova_area_next(const uint8_t *area, int32_t size, int32_t pos, int32_t min_len)
{
    if (!area || size < 4) return -1;
    int64_t q;
    if (pos == -1) {
        q = 0;
    } else {
        if (pos < 0 || (int64_t)pos + 4 > size) return -1;
        const int32_t len = anova_rd32(area + pos);
        if (len < min_len) return -1;
        q = (int64_t)pos + len;
    }
    if (q + 4 > size) return -1;
    if (anova_rd32(area + q) == 0) return -1;
    // The record at q must itself fit before an end word.
    const int32_t len = anova_rd32(area + q);
    if (len < min_len || q + len + 4 > size) return -1;
    return (int32_t)q;
}

int32_t anova_area_end(const uint8_t *area, int32_t size, int32_t min_len)
{
    if (!area || size < 4) return -1;
    int64_t p = 0;
    while (p + 4 <= size) {
        const int32_t len = anova_rd32(area + p);
        if (len == 0) return (int32_t)p;
        if (len < min_len || p + len + 4 > size) return -1;
        p += len;
    }
    return -1;
}

int32_t anova10_term_next(const uint8_t *area, int32_t size, int32_t pos)
{
    return anova_area_next(area, size, pos, MIN_REC10);
}

// ---- fields ---------------------------------------------------------------------------

int32_t anova_term_len(const anova_model *m, int32_t t) { return anova_rd32(&m->terms[t]); }
int32_t anova_term_errterm(const anova_model *m, int32_t t) { return anova_rd32(&m->terms[t + 4]); }
int32_t anova_term_rank(const anova_model *m, int32_t t) { return anova_rd32(&m->terms[t + 8]); }
int anova_term_nv(const anova_model *m, int32_t t) { return m->terms[t + 12]; }
int32_t anova_term_ncells(const anova_model *m, int32_t t) { return anova_rd32(&m->terms[t + 13]); }
int32_t anova_term_pos(const anova_model *m, int32_t t, int j) { return anova_rd32(&m->terms[t + 18 + 4 * j]); }
uint8_t anova_term_kind(const anova_model *m, int32_t t, int j)
{
    return m->terms[t + 18 + 4 * anova_term_nv(m, t) + j];
}
uint8_t anova_term_op(const anova_model *m, int32_t t, int j)
{
    return m->terms[t + 18 + 5 * anova_term_nv(m, t) + j];
}
int32_t anova_cell_offset(const anova_model *m, int32_t t, int32_t c)
{
    const int nv = anova_term_nv(m, t);
    return t + ANOVA_REC_HEAD + 6 * nv + c * cell_bytes(nv);
}
int32_t anova_cell_col(const anova_model *m, int32_t t, int32_t c) { return anova_rd32(&m->terms[anova_cell_offset(m, t, c)]); }
int32_t anova_cell_code(const anova_model *m, int32_t t, int32_t c, int j)
{
    return anova_rd32(&m->terms[anova_cell_offset(m, t, c) + 4 + 8 * j]);
}

int32_t anova_term_next(const anova_model *m, int32_t pos)
{
    return anova_area_next(m->terms.data(), m->terms_cap, pos, MIN_REC);
}

int32_t anova_term_index(const anova_model *m, int32_t pos)
{
    int32_t k = 0;
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t)) {
        if (t == pos) return k;
        ++k;
    }
    return k;
}

int32_t anova_term_at(const anova_model *m, int32_t k)
{
    int32_t t = anova_term_next(m, -1);
    for (int32_t i = 0; i < k && t >= 0; ++i) t = anova_term_next(m, t);
    return t;
}

int32_t anova_used_bytes(const anova_model *m)
{
    const int32_t e = anova_area_end(m->terms.data(), m->terms_cap, MIN_REC);
    return e < 0 ? 0 : e + 4;
}

// ---- the record -----------------------------------------------------------------------

anova_model *anova_model_new(const void *stored)
{
    anova_model *m = new (std::nothrow) anova_model;
    if (!m) return nullptr;
    m->matsize = ksettings.matsize;
    if (stored) {
        const auto *p = static_cast<const uint8_t *>(stored);
        m->cap = anova_rd32(p);
        m->terms_cap = anova_rd32(p + 4);
    } else {
        m->cap = m->matsize;
        int64_t tc = 134LL * m->matsize;
        tc = std::max<int64_t>(tc, 42000);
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

anova_model *anova_model_load(const void *stored)
{
    uint64_t have = 0;
    if (!stored) {
        stored = nobj_find("yanova", MAT_CLASS_EST, nullptr);
        if (!stored) return nullptr;
    }
    have = nobj_record(const_cast<void *>(stored))->length;
    const auto *p = static_cast<const uint8_t *>(stored);
    if (have < (uint64_t)ANOVA_STORED_HEAD) return nullptr;
    const int32_t nvars = anova_rd32(p), used = anova_rd32(p + 4);
    if (nvars < 0 || used < 4 || (uint64_t)ANOVA_STORED_HEAD + 5ULL * (uint64_t)nvars + (uint64_t)used > have)
        return nullptr;
    anova_model *m = anova_model_new(stored);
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
    m->matsize = anova_rd32(im + IM_MATSIZE);
    const uint8_t *q = p + ANOVA_STORED_HEAD;
    for (int32_t i = 0; i < nvars; ++i) m->vars[(size_t)i] = anova_rd32(q + 4 * i);
    q += 4 * (size_t)nvars;
    std::memcpy(m->kinds.data(), q, (size_t)nvars);
    q += nvars;
    std::memcpy(m->terms.data(), q, (size_t)used);
    // A model whose area does not walk to its end word, or whose fields
    // disagree with what it holds, is not used.
    if (m->nvars != nvars || m->matsize <= 0 || anova_area_end(m->terms.data(), used, MIN_REC) != used - 4) {
        anova_model_free(m);
        return nullptr;
    }
    return m;
}

void anova_model_free(anova_model *m) { delete m; }

int anova_add_term(anova_model *m, int n, const int32_t *vars, const uint8_t *ops, const uint8_t *kinds, bool slash)
{
    if (n < 1 || n > ANOVA_MAX_VARS) return err_report(145);
    const int32_t b = anova_area_end(m->terms.data(), m->terms_cap, MIN_REC);
    if (b < 0 || (int64_t)b + 14LL * n + 22 > (int64_t)m->terms_cap - 1) return err_report(146);
    uint8_t *r = &m->terms[(size_t)b];
    anova_wr32(r, ANOVA_REC_HEAD + 6 * n);
    anova_wr32(r + ANOVA_REC_HEAD + 6 * n, 0);
    anova_wr32(r + 8, m->nterms);
    r[12] = (uint8_t)n;
    anova_wr32(r + 13, 0);
    r[17] = 0;
    for (int i = 0; i < n; ++i) {
        if (poll_break()) return 1;
        int32_t p = -1;
        for (int32_t k = 0; k < m->nvars; ++k)
            if (m->vars[(size_t)k] == vars[i]) {
                p = k;
                break;
            }
        if (kinds[i] > 1) return p < 0 ? 9137 : 9138;
        const uint8_t kind = kinds[i] == 1 ? 1 : 2;
        if (p < 0) {
            if (m->nvars >= m->cap) return err_report(146);
            p = m->nvars++;
            m->vars[(size_t)p] = vars[i];
            m->kinds[(size_t)p] = kind;
        } else if (m->kinds[(size_t)p] != kind) {
            m->kinds[(size_t)p] = 3;
        }
        anova_wr32(r + 18 + 4 * i, p);
        r[18 + 4 * n + i] = kinds[i];
        r[18 + 5 * n + i] = ops[i];
    }
    ++m->nterms;
    anova_wr32(r + 4, -1);
    if (slash) {
        anova_link_error_term(m, b);
        anova_wr32(r + 4, -2);
    }
    return 0;
}

void anova_link_error_term(anova_model *m, int32_t t)
{
    const int32_t k = anova_term_index(m, t);
    int32_t prev = -1;
    for (int32_t u = anova_term_next(m, -1); u >= 0 && u != t; u = anova_term_next(m, u)) {
        const int32_t e = anova_term_errterm(m, u);
        if (e == -1) anova_wr32(&m->terms[(size_t)u + 4], k);
        prev = u;
    }
    if (prev >= 0 && anova_term_errterm(m, prev) == -2) anova_wr32(&m->terms[(size_t)prev + 4], k);
}

int32_t anova_add_cell(anova_model *m, int32_t t, const float *values)
{
    const int nv = anova_term_nv(m, t);
    const int c = cell_bytes(nv);
    const int32_t e = anova_area_end(m->terms.data(), m->terms_cap, MIN_REC);
    // The end word moves up by c bytes with everything after the term.
    if (e < 0 || (int64_t)e + c + 4 > m->terms_cap) return -err_report(146);
    const int32_t at = anova_cell_offset(m, t, anova_term_ncells(m, t));
    std::memmove(&m->terms[(size_t)at + c], &m->terms[(size_t)at], (size_t)(e + 4 - at));
    anova_wr32(&m->terms[(size_t)t], anova_term_len(m, t) + c);
    anova_wr32(&m->terms[(size_t)t + 13], anova_term_ncells(m, t) + 1);
    uint8_t *cell = &m->terms[(size_t)at];
    for (int j = 0; j < nv; ++j) {
        if (poll_break()) return -1;
        const float v = values[j];
        anova_wr32(cell + 4 + 8 * j, v >= 0x1p127f ? 0 : (int32_t)v);
        anova_wrf32(cell + 8 + 8 * j, v);
    }
    if (m->ncols + 1 >= m->matsize) return -err_report(146);
    const int32_t col = m->ncols + 1;
    anova_wr32(cell, col);
    ++m->ncols;
    return col;
}

bool anova_term_matches(const anova_model *m, int32_t t, int n, const int32_t *vars, const uint8_t *kinds)
{
    const int nv = anova_term_nv(m, t);
    if (nv != n) return false;
    bool used[ANOVA_MAX_VARS] = {};
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int j = 0; j < nv && !found; ++j) {
            if (used[j]) continue;
            const int32_t p = anova_term_pos(m, t, j);
            if (p < 0 || p >= m->nvars) continue;
            if (m->vars[(size_t)p] == vars[i] && anova_term_kind(m, t, j) == kinds[i]) used[j] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

int anova_model_store(const anova_model *m)
{
    auto failed = []() {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    };
    const int32_t used = anova_used_bytes(m);
    if (used < 4) return failed();
    ms_drop("vns", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *vns = ms_create("vns", MAT_EST_STRIPE_KIND, m->nvars > 0 ? m->nvars : 1);
    if (!vns) return failed();
    if (void *old = nobj_find_payload("yanova", MAT_CLASS_EST)) nobj_free(old);
    const uint64_t size = (uint64_t)ANOVA_STORED_HEAD + 5ULL * (uint64_t)m->nvars + (uint64_t)used;
    auto *p = static_cast<uint8_t *>(nobj_alloc("yanova", MAT_CLASS_EST, m->ncols + m->constant, size));
    if (!p) return failed();
    nobj_rec *rec = nobj_record(p);
    rec->short1 = ANOVA_OBJECT_TAG;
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
    anova_wr32(im + IM_TERMS_CAP, m->terms_cap);
    anova_wr32(im + IM_MATSIZE, m->matsize);
    uint8_t *q = p + ANOVA_STORED_HEAD;
    for (int32_t i = 0; i < m->nvars; ++i) anova_wr32(q + 4 * i, m->vars[(size_t)i]);
    q += 4 * (size_t)m->nvars;
    std::memcpy(q, m->kinds.data(), (size_t)m->nvars);
    q += m->nvars;
    std::memcpy(q, m->terms.data(), (size_t)used);
    for (int32_t i = 0; i < m->nvars; ++i)
        if (ms_append(vns, "", 0, "", est_var_name(m->vars[(size_t)i])) != 0) return failed();
    return 0;
}

anova_terms *anova_terms_new2(const anova_model *m)
{
    anova_terms *s = new (std::nothrow) anova_terms;
    if (!s) return nullptr;
    const size_t n = (size_t)std::max(m->matsize, 1);
    try {
        s->ends.assign(n, 0);
        s->vars.assign(n, 0);
        s->sorted.assign(n, 0);
        s->uni.assign(n, 0);
        s->ops.assign(n, 0);
        s->kinds.assign(n, 0);
        s->sorted_kinds.assign(n, 0);
        s->uni_kinds.assign(n, 0);
    } catch (...) {
        delete s;
        return nullptr;
    }
    return s;
}

void anova_terms_free2(anova_terms *s) { delete s; }
