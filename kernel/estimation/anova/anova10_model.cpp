// The version-10 anova model record, its stored form and its term
// utilities; see anova10_model.h.
#include "kernel/estimation/anova/anova10_model.h"

#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_model_image.h"

#include <algorithm>
#include <cstring>
#include <new>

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

// A variable takes five bytes outside the cells, four for its position and one for its operator.
// The shared helpers receive this as the smallest record, which is how they tell the version-10
// layout from others.
constexpr int32_t MIN_REC10 = ANOVA_REC_HEAD + 5;   // one variable, no cells

// A cell is its col followed by one pair per variable, a 4-byte level code and a 4-byte float
// value. Two variables make 4 + 16 = 20 bytes.
int cell_bytes(int nv) { return 4 + 8 * nv; }

// New, load and store all take this one description, so the three agree on the stored form.
constexpr anova_image_form FORM = {"anova", "vn", ANOVA10_STORED_HEAD, ANOVA10_OBJECT_TAG, MIN_REC10, 126, 40000};

bool poll_break()
{
    return interp_poll_break(winpoll.pollrate[1]) != 0;
}

int32_t area_end(const anova10_model *m) { return anova_area_end(m->terms.data(), m->terms_cap, MIN_REC10); }

// The sorted positions of a term (at most 8).
int term_sorted(const anova10_model *m, int32_t t, int32_t *p)
{
    // The caller's array must hold all the term's variables; the callers here pass ANOVA_MAX_VARS
    // entries. Repeated positions stay, so x*x gives two equal entries.
    const int nv = anova10_term_nv(m, t);
    for (int j = 0; j < nv; ++j) p[j] = anova10_term_pos(m, t, j);
    anova_sort_ints(p, nv);
    return nv;
}

}  // namespace

// ---- fields ---------------------------------------------------------------------------

int32_t anova10_term_len(const anova10_model *m, int32_t t) { return anova_rd32(&m->terms[(size_t)t]); }
// The table reads -1 as tested against the residual and -2 as a row without a test; other values
// are compared with walk indices, not with byte offsets.
int32_t anova10_term_errterm(const anova10_model *m, int32_t t) { return anova_rd32(&m->terms[(size_t)t + 4]); }
int32_t anova10_term_rank(const anova10_model *m, int32_t t) { return anova_rd32(&m->terms[(size_t)t + 8]); }
// The count is a single byte, so the words after it are not aligned; they are read and written
// through the anova_rd32 and anova_wr32 helpers.
int anova10_term_nv(const anova10_model *m, int32_t t) { return m->terms[(size_t)t + 12]; }
int32_t anova10_term_ncells(const anova10_model *m, int32_t t) { return anova_rd32(&m->terms[(size_t)t + 13]); }
int32_t anova10_term_pos(const anova10_model *m, int32_t t, int j)
{
    return anova_rd32(&m->terms[(size_t)t + 18 + 4 * j]);
}
uint8_t anova10_term_op(const anova10_model *m, int32_t t, int j)
{
    // The operators start after the last position, so their place depends on the number of
    // variables: with two, the first is at 18 + 8 = 26.
    return m->terms[(size_t)t + 18 + 4 * anova10_term_nv(m, t) + j];
}
int32_t anova10_cell_offset(const anova10_model *m, int32_t t, int32_t c)
{
    const int nv = anova10_term_nv(m, t);
    // The result is an offset into the whole area, not into the record. With c equal to the cell
    // count it gives the end of the last cell, which is where anova10_add_cell inserts.
    return t + ANOVA_REC_HEAD + 5 * nv + c * cell_bytes(nv);
}
int32_t anova10_cell_col(const anova10_model *m, int32_t t, int32_t c)
{
    return anova_rd32(&m->terms[(size_t)anova10_cell_offset(m, t, c)]);
}
int32_t anova10_cell_code(const anova10_model *m, int32_t t, int32_t c, int j)
{
    // The 4 steps over the cell's col and the 8 over one code and value pair; the value lies four
    // bytes further on.
    return anova_rd32(&m->terms[(size_t)anova10_cell_offset(m, t, c) + 4 + 8 * j]);
}
float anova10_cell_value(const anova10_model *m, int32_t t, int32_t c, int j)
{
    return anova_rdf32(&m->terms[(size_t)anova10_cell_offset(m, t, c) + 8 + 8 * j]);
}
void anova10_set_cell_code(anova10_model *m, int32_t t, int32_t c, int j, int32_t code)
{
    anova_wr32(&m->terms[(size_t)anova10_cell_offset(m, t, c) + 4 + 8 * j], code);
}

int32_t anova10_model_term_next(const anova10_model *m, int32_t pos)
{
    return anova10_term_next(m->terms.data(), m->terms_cap, pos);
}

int32_t anova10_term_index(const anova10_model *m, int32_t pos) { return anova_term_index_as(m, pos, MIN_REC10); }

int32_t anova10_term_at(const anova10_model *m, int32_t k) { return anova_term_at_as(m, k, MIN_REC10); }

int32_t anova10_used_bytes(const anova10_model *m) { return anova_used_bytes_as(m, MIN_REC10); }

// ---- the record -----------------------------------------------------------------------

anova10_model *anova10_model_new(const void *stored) { return anova_model_new_as<anova10_model>(stored, FORM); }

anova10_model *anova10_model_load(const void *stored) { return anova_model_load_as<anova10_model>(stored, FORM); }

void anova10_model_free(anova10_model *m) { delete m; }

int anova10_add_term(anova10_model *m, int n, const int32_t *vars, const uint8_t *ops, bool slash)
{
    int32_t b;
    int rc;
    uint8_t *r = anova_term_open_as(m, n, 5, MIN_REC10, &b, &rc);
    if (!r) return rc;
    for (int i = 0; i < n; ++i) {
        if (poll_break()) return 1;
        // The record stores positions in the model's own variable list, not dataset indices. A
        // variable used in several terms is listed once and shared.
        int32_t p = anova_var_pos_as(m, vars[i]);
        if (p < 0) {
            // The capacity test comes before nvars is raised, so a full list is left as it was.
            if (m->nvars >= m->cap) return err_report(146);
            p = m->nvars++;
            m->vars[(size_t)p] = vars[i];
            m->kinds[(size_t)p] = 2;
        }
        anova_wr32(r + 18 + 4 * i, p);
        // The last operator is forced to 0 whatever the caller passed, so ops[n - 1] is not read.
        r[18 + 4 * n + i] = i == n - 1 ? 0 : ops[i];
    }
    anova_term_close_as(m, r, b, slash, MIN_REC10);
    return 0;
}

void anova10_link_error_term(anova10_model *m, int32_t t) { anova_link_error_term_as(m, t, MIN_REC10); }

int32_t anova10_add_cell(anova10_model *m, int32_t t, const float *values)
{
    const int nv = anova10_term_nv(m, t);
    const int c = cell_bytes(nv);
    const int32_t e = area_end(m);
    // The end word moves up by c bytes with everything after the term.
    if (e < 0 || (int64_t)e + c + 4 > m->terms_cap) return -err_report(146);
    // This is computed from the old cell count, so it must come before the count is raised below.
    const int32_t at = anova10_cell_offset(m, t, anova10_term_ncells(m, t));
    // The ranges overlap, hence memmove; the 4 takes the end word along. Offsets of later terms
    // grow by c, so any that a caller still holds from before are stale.
    std::memmove(&m->terms[(size_t)at + c], &m->terms[(size_t)at], (size_t)(e + 4 - at));
    // The record length must grow with the cell, or the walk would land inside this term instead
    // of on the next record.
    anova_wr32(&m->terms[(size_t)t], anova10_term_len(m, t) + c);
    anova_wr32(&m->terms[(size_t)t + 13], anova10_term_ncells(m, t) + 1);
    uint8_t *cell = &m->terms[(size_t)at];
    // Zeroing leaves the codes at 0, the mark of a variable without levels, until
    // anova10_set_cell_code fills them.
    std::memset(cell, 0, (size_t)c);
    for (int j = 0; j < nv; ++j) {
        if (poll_break()) return -1;
        // The code is left to the level coding after the data pass.
        anova_wrf32(cell + 8 + 8 * j, values[j]);
    }
    if (m->ncols + 2 >= m->matsize) return -err_report(146);
    // Cols 0 and 1 belong to the dependent variable and the constant, so the first cell gets 2
    // even without a constant. With matsize 40 the highest col is 39.
    const int32_t col = m->ncols + 2;
    anova_wr32(cell, col);
    ++m->ncols;
    return col;
}

int anova10_model_store(const anova10_model *m) { return anova_model_store_as(m, FORM); }

// ---- the per-term work record ----------------------------------------------------------

anova_terms *anova_terms_new(const anova10_model *m) { return anova_terms_sized(m->matsize, false); }

// ---- term utilities --------------------------------------------------------------------

void anova_sort_ints(int32_t *v, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (v[j] < v[i]) std::swap(v[i], v[j]);
}

void anova_term_expand(anova_terms *s)
{
    // The ends are cumulative: groups a*b and c have ends 2 and 3, and the last end is the total
    // number of variables.
    const int32_t total = s->ngroups > 0 ? s->ends[(size_t)s->ngroups - 1] : 0;
    int32_t from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        const int32_t to = s->ends[(size_t)g];
        // The sorted copy leaves vars in the order typed, which the labels need.
        for (int32_t i = from; i < to; ++i) s->sorted[(size_t)i] = s->vars[(size_t)i];
        anova_sort_ints(&s->sorted[(size_t)from], to - from);
        from = to;
    }
    for (int32_t i = 0; i < total; ++i) s->uni[(size_t)i] = s->vars[(size_t)i];
    anova_sort_ints(s->uni.data(), total);
    int32_t w = 0;
    // Equal neighbours are squeezed out in place: 1, 1, 3 becomes 1, 3 with w = 2. The w == 0 test
    // keeps the first step from reading before the array.
    for (int32_t i = 0; i < total; ++i)
        if (w == 0 || s->uni[(size_t)i] != s->uni[(size_t)w - 1]) s->uni[(size_t)w++] = s->uni[(size_t)i];
    s->nunion = w;
}

int anova10_term_load(const anova10_model *m, int32_t t, anova_terms *s)
{
    const int nv = anova10_term_nv(m, t);
    s->ngroups = 1;
    s->ends[0] = nv;
    for (int j = 0; j < nv; ++j) {
        s->vars[(size_t)j] = anova10_term_pos(m, t, j);
        s->ops[(size_t)j] = anova10_term_op(m, t, j);   // for the term's label
    }
    anova_term_expand(s);
    // The poll comes last, so the record is complete even when Break is reported.
    return interp_poll_break(winpoll.pollrate[1]) ? 1 : 0;
}

int32_t anova10_find_term(const anova10_model *m, const int32_t *pos, int n)
{
    int32_t p[ANOVA_MAX_VARS];
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        if (anova10_term_nv(m, t) != n) continue;
        // The term is sorted before the comparison, so a*b and b*a match. The caller's positions
        // must be sorted as well.
        term_sorted(m, t, p);
        bool same = true;
        for (int j = 0; j < n && same; ++j) same = p[j] == pos[j];
        if (same) return t;
    }
    return -1;
}

int anova10_term_relation(const anova10_model *m, int32_t t, const anova_terms *s)
{
    int32_t p[ANOVA_MAX_VARS];
    const int nv = term_sorted(m, t, p);
    int32_t from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        if (poll_break()) return -1;
        const int32_t to = s->ends[(size_t)g];
        // Equality is tried against all groups before containment, so a term that equals one group
        // and contains another counts as 1.
        if (to - from == nv) {
            bool same = true;
            for (int j = 0; j < nv && same; ++j) same = s->sorted[(size_t)(from + j)] == p[j];
            if (same) return 1;
        }
        from = to;
    }
    // Containing: the term holds every variable of one of the groups and
    // at least one more, the extra ones all categorical; each group is
    // tried on its own (see anova_term_classify).
    int k = 0;
    // Repeated variables are reduced to one here, so that held and k both count distinct
    // variables. Sorting has put equal positions side by side.
    for (int j = 0; j < nv; ++j)
        if (k == 0 || p[j] != p[k - 1]) p[k++] = p[j];
    from = 0;
    for (int32_t g = 0; g < s->ngroups; ++g) {
        const int32_t to = s->ends[(size_t)g];
        bool marked[ANOVA_MAX_VARS] = {};
        int held = 0;
        bool all = true;
        for (int32_t i = from; i < to && all; ++i) {
            const int32_t gp = s->sorted[(size_t)i];
            if (i > from && gp == s->sorted[(size_t)i - 1]) continue;
            bool found = false;
            for (int j = 0; j < k && !found; ++j)
                if (p[j] == gp) marked[j] = found = true;
            all = found;
            ++held;
        }
        from = to;
        // With held equal to k nothing is left over: x*x against the group x has one distinct
        // variable on both sides and is not containing.
        if (!all || held >= k) continue;
        bool extra_factors = true;
        // One continuous extra variable rules the group out. Against the group a, the term a*b
        // gives 2 when b is categorical, while a*x with x continuous gives 0 unless another group
        // fits.
        for (int j = 0; j < k && extra_factors; ++j)
            if (!marked[j] && p[j] >= 0 && p[j] < m->nvars && m->kinds[(size_t)p[j]] == 1) extra_factors = false;
        if (extra_factors) return 2;
    }
    return 0;
}

int anova10_term_columns(const anova10_model *m, const anova_terms *s, int32_t *n1, int32_t *list1, int32_t *n2,
                         int32_t *list2)
{
    *n1 = *n2 = 0;
    const int32_t shift = m->constant ? 1 : 2;
    // Going rank by rank, with a fresh walk each time, puts the lists in rank order whatever the
    // order of the records. A rank that no term has is skipped.
    for (int32_t r = 0; r < m->nterms; ++r) {
        int32_t t = anova10_model_term_next(m, -1);
        while (t >= 0 && anova10_term_rank(m, t) != r) t = anova10_model_term_next(m, t);
        if (t < 0) continue;
        const int rel = anova10_term_relation(m, t, s);
        if (rel < 0) return interp.break_flag ? 1 : -rel;
        const int32_t nc = anova10_term_ncells(m, t);
        if (rel == 0 || nc <= 0) continue;
        int32_t *n = rel == 1 ? n1 : n2;
        int32_t *list = rel == 1 ? list1 : list2;
        // Just the first cell's col is read and the rest are counted up from it, so a term's cells
        // must have consecutive cols. With a constant, a first col of 4 and three cells give 3, 4,
        // 5.
        const int32_t c = anova10_cell_col(m, t, 0) - shift;
        for (int32_t i = 0; i < nc && *n < m->matsize; ++i) list[(*n)++] = c + i;
    }
    return 0;
}

void anova10_drop_zero_rows(const double *W, int64_t stride, int32_t *list, int32_t *n, int32_t width)
{
    anova_drop_zero_rows(W, stride, list, n, width);
}

int anova10_hyp_work_drop()
{
    // A matrix that was not built yet is passed over, so this can be called from any stage of the
    // work. The result is never 0, so a failing step can return it directly.
    for (const char *name : {"Ac", "Cc", "C"})
        if (void *p = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(p);
    return interp.break_flag ? 1 : 950;
}
