// The anova model record, its term area and its stored form; see
// anova_model.h.
#include "kernel/estimation/anova/anova_model.h"

#include "kernel/estimation/anova/anova_model_image.h"

#include <algorithm>
#include <cstring>

#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// With one variable a record needs 18 head bytes plus a 4-byte position, a kind byte and an
// operator byte, 24 in all; version 10 spends 5 bytes per variable, so its smallest is 23.
constexpr int32_t MIN_REC = ANOVA_REC_HEAD + 6;     // one variable, no cells
constexpr int32_t MIN_REC10 = ANOVA_REC_HEAD + 5;

// Two variables make a 20-byte cell: the column, then a code and a value for each.
int cell_bytes(int nv) { return 4 + 8 * nv; }

// The last two numbers size a new term area: a matsize of 400 gives 134 * 400 = 53600 bytes, while
// 100 would give 13400 and is raised to 42000.
constexpr anova_image_form FORM = {"yanova", "vns", ANOVA_STORED_HEAD, ANOVA_OBJECT_TAG, MIN_REC, 134, 42000};

bool poll_break()
{
    return interp_poll_break(winpoll.pollrate[1]) != 0;
}

}  // namespace

// Assembled byte by byte because fields such as the cell count at +13 are unaligned; the bytes are
// widened to unsigned first so that a high top byte does not shift into a sign bit.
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
    // The bits are copied, not converted, so the missing value survives a round trip exactly.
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

// An offset returned here has been checked: its record and a following 4-byte word fit in the
// area. With size 100, a 44-byte record at 0 leads to 44, where a 24-byte record needs 72 bytes
// and is accepted.
int32_t anova_area_next(const uint8_t *area, int32_t size, int32_t pos, int32_t min_len)
{
    if (!area || size < 4) return -1;
    // 64-bit, so that a corrupt length near the int32 limit cannot wrap past the bounds tests.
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

// Unlike anova_area_next, which gives -1 for both, this tells a proper end word from a broken
// chain of lengths.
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
    // The arrays lie back to back: with two variables the positions take 18 to 25, the kinds 26
    // and 27, the operators 28 and 29, and the first cell starts at 30.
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

int32_t anova_term_next(const anova_model *m, int32_t pos) { return anova_term_next_as(m, pos, MIN_REC); }

int32_t anova_term_index(const anova_model *m, int32_t pos) { return anova_term_index_as(m, pos, MIN_REC); }

int32_t anova_term_at(const anova_model *m, int32_t k) { return anova_term_at_as(m, k, MIN_REC); }

// An area without terms still counts 4 bytes, its end word.
int32_t anova_used_bytes(const anova_model *m) { return anova_used_bytes_as(m, MIN_REC); }

// ---- the record -----------------------------------------------------------------------

anova_model *anova_model_new(const void *stored) { return anova_model_new_as<anova_model>(stored, FORM); }

// Null looks the object up by name. The loaded record's capacities are the stored variable count
// and used bytes, so it has no spare room and adding a term to it gives 146.
anova_model *anova_model_load(const void *stored) { return anova_model_load_as<anova_model>(stored, FORM); }

void anova_model_free(anova_model *m) { delete m; }

int anova_add_term(anova_model *m, int n, const int32_t *vars, const uint8_t *ops, const uint8_t *kinds, bool slash)
{
    int32_t b;
    int rc;
    uint8_t *r = anova_term_open_as(m, n, 6, MIN_REC, &b, &rc);
    if (!r) return rc;
    for (int i = 0; i < n; ++i) {
        if (poll_break()) return 1;
        int32_t p = anova_var_pos_as(m, vars[i]);
        // The code tells whether the variable is new to the model (9137) or already listed (9138).
        if (kinds[i] > 1) return p < 0 ? 9137 : 9138;
        // Terms mark a factor 0 and a continuous variable 1, but the model's list uses 2 and 1.
        const uint8_t kind = kinds[i] == 1 ? 1 : 2;
        if (p < 0) {
            if (m->nvars >= m->cap) return err_report(146);
            p = m->nvars++;
            m->vars[(size_t)p] = vars[i];
            m->kinds[(size_t)p] = kind;
        } else if (m->kinds[(size_t)p] != kind) {
            // Used both ways across terms; 3 differs from either kind, so it stays 3 from then on.
            m->kinds[(size_t)p] = 3;
        }
        anova_wr32(r + 18 + 4 * i, p);
        r[18 + 4 * n + i] = kinds[i];
        r[18 + 5 * n + i] = ops[i];
    }
    // Counting comes last because the open step wrote the old nterms as this term's rank, 0 for
    // the first.
    anova_term_close_as(m, r, b, slash, MIN_REC);
    return 0;
}

// Terms still at -1 get this term's index, and so does an error term directly before it. For A / B
// / C, adding B sets A to 1, and adding C sets B to 2 while A keeps 1.
void anova_link_error_term(anova_model *m, int32_t t) { anova_link_error_term_as(m, t, MIN_REC); }

// Offsets of terms after t go stale, as those records move up; t itself and the walk indexes held
// in errterm stay valid.
int32_t anova_add_cell(anova_model *m, int32_t t, const float *values)
{
    const int nv = anova_term_nv(m, t);
    const int c = cell_bytes(nv);
    const int32_t e = anova_area_end(m->terms.data(), m->terms_cap, MIN_REC);
    // The end word moves up by c bytes with everything after the term.
    if (e < 0 || (int64_t)e + c + 4 > m->terms_cap) return -err_report(146);
    const int32_t at = anova_cell_offset(m, t, anova_term_ncells(m, t));
    // Source and destination overlap, hence memmove; the length takes in the end word.
    std::memmove(&m->terms[(size_t)at + c], &m->terms[(size_t)at], (size_t)(e + 4 - at));
    anova_wr32(&m->terms[(size_t)t], anova_term_len(m, t) + c);
    anova_wr32(&m->terms[(size_t)t + 13], anova_term_ncells(m, t) + 1);
    uint8_t *cell = &m->terms[(size_t)at];
    for (int j = 0; j < nv; ++j) {
        if (poll_break()) return -1;
        const float v = values[j];
        // Missing gets code 0 because 2^127 does not fit an int32; a level of 3 gets code 3, and
        // the float beside it keeps the value unrounded.
        anova_wr32(cell + 4 + 8 * j, v >= 0x1p127f ? 0 : (int32_t)v);
        anova_wrf32(cell + 8 + 8 * j, v);
    }
    // Columns stop at matsize - 1: with 400, the last one given out is 399.
    if (m->ncols + 1 >= m->matsize) return -err_report(146);
    const int32_t col = m->ncols + 1;
    anova_wr32(cell, col);
    ++m->ncols;
    return col;
}

// Order does not matter and operators are not compared. Marking each matched entry as used keeps a
// repeated variable from matching the same entry twice.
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

int anova_model_store(const anova_model *m) { return anova_model_store_as(m, FORM); }

anova_terms *anova_terms_sized(int32_t matsize, bool with_kinds)
{
    anova_terms *s = new (std::nothrow) anova_terms;
    if (!s) return nullptr;
    // At least one entry, even for a zero or negative matsize.
    const size_t n = (size_t)std::max(matsize, 1);
    try {
        s->ends.assign(n, 0);
        s->vars.assign(n, 0);
        s->sorted.assign(n, 0);
        s->uni.assign(n, 0);
        s->ops.assign(n, 0);
        if (with_kinds) {
            s->kinds.assign(n, 0);
            s->sorted_kinds.assign(n, 0);
            s->uni_kinds.assign(n, 0);
        }
    } catch (...) {
        // Frees the lists already filled when a later one runs out of memory.
        delete s;
        return nullptr;
    }
    return s;
}

// Sized by the model's own matsize, which for a loaded model is the stored one, not the current
// setting.
anova_terms *anova_terms_new2(const anova_model *m) { return anova_terms_sized(m->matsize, true); }

void anova_terms_free(anova_terms *s) { delete s; }
