// Margin rows of factor levels, interaction cells and equations (see
// contrast_engine.h): each factor of the term is fixed at its level in the
// stripe's factor slots, the marking routines of the margins helpers fill
// the row, and the coefficients that cancel in comparisons are zeroed.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/contrast/contrast_engine.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// A null flag array reads as no level flagged, so callers need not test f->ignore first.
bool flag_at(const uint8_t *f, int i) { return f && f[i]; }

bool is_eqns(const void *record) { return std::strcmp(fv_record_name(record), "_eqns") == 0; }

// A part without a time-series operator gives an empty text, which same_op treats as equal to a
// null operator on the stripe side.
std::string op_of(const fv_fvar *f) { return f->has_tsop ? ts_op_text(&f->tsop, false) : ""; }
std::string op_of(const fv_svar *s) { return s->has_tsop ? ts_op_text(&s->tsop, false) : ""; }

int stripe_neq(const ms_stripe *ms) { return ms->neq_fp > 0 ? ms->neq_fp : 1; }

// Elements of equation e (0-based); the whole stripe for a single equation.
void eq_columns(const ms_stripe *ms, int e, int *first, int *end)
{
    *first = 0;
    *end = ms->nel;
    // With one equation no lookup is needed. With several, a failed lookup also leaves the whole
    // stripe as the range, so callers get no error from here.
    if (stripe_neq(ms) <= 1) return;
    int f = 0, l = 0;
    if (ms_eq_range(ms, e + 1, 1, &f, &l) == 0) {
        *first = f;
        *end = l;
    }
}

// The slot whose factor information is the stripe term of the factor.
int slot_of(const ms_stripe *ms, const fv_fvar *f, balance_rec *slots, int nslots)
{
    // The stripe is searched by operator and name, and the term found is then matched to a slot by
    // record address. This works only after contrast_at_slots has put the stripe's own records in
    // the slots. A result of -1 means no such term, or a term without a slot; callers turn both
    // into error 173.
    const int t = ms_find_fvterm(ms, op_of(f).c_str(), fv_record_name(f), 0);
    if (t < 0) return -1;
    const auto *ft = static_cast<const ms_fterm *>(ms->heap[t].h_term->rec);
    for (int s = 0; s < nslots; ++s)
        if (slots[s].fterm == ft) return s;
    return -1;
}

// The stripe's index of a level value: from version 14.01 the first entry
// whose contrast marker is -1, else the last match; before, the first.
int level_in_slot(const ms_fterm *ft, int32_t v)
{
    // For levels {1, 2, 2} with markers {-1, 0, -1}, the value 2 gives index 1 before version
    // 14.01 and index 2 from then on. With markers {-1, 0, 0} no match is marked, so the last one,
    // again 2, is returned. An absent value gives -1.
    int found = -1;
    for (int i = 0; i < ft->nlevels; ++i) {
        if (ft->level[i] != v) continue;
        if (interp.version < 1401) return i;
        // Without a marker array the first match is taken, as in the older versions.
        if (!ft->versus || ft->versus[i] == -1) return i;
        found = i;
    }
    return found;
}

// Fills one margin row in the chosen way; *empty reports an empty cell in
// the second-marker and reweight ways.
int fill_row(const ms_stripe *ms, bool second, bool asobserved, bool reweight, double *row,
             const balance_rec *slots, int nslots, int *empty)
{
    // The ways are tried in a fixed order: second wins over reweight, and reweight over the plain
    // marking. The last way does not touch *empty, so a caller that reads it must set it
    // beforehand.
    const int n = ms->nel;
    // Every element starts as missing, so nothing from an earlier use of the buffer can pass for a
    // computed value.
    for (int i = 0; i < n; ++i) row[i] = MS_MISSING;
    if (second) return ms_fv_levels_mark2(ms, n, slots, nslots, row, empty);
    if (reweight) return margins_cells_setup(ms, n, slots, nslots, asobserved ? 1 : 0, row, empty);
    return ms_fv_levels_mark(ms, n, slots, nslots, asobserved ? 1 : 0, row);
}

const ms_term *element_term(const ms_stripe *ms, int i) { return ms->heap[i].h_el->term; }

bool is_cons(const ms_term *t)
{
    return t->type == MS_TT_simple && std::strcmp(static_cast<const ms_sterm *>(t->rec)->name, "_cons") == 0;
}

// Zeroes the row outside first .. end-1 and, inside, the elements that the
// factor rule drops.
void factor_rule(const ms_stripe *ms, int first, int end, double *row)
{
    // Comparing levels of a factor cancels what does not vary with factors alone, so the constant,
    // factors, latent terms and purely factorial interactions keep their values. Continuous
    // variables and interactions that contain one become 0.
    for (int i = 0; i < ms->nel; ++i) {
        if (i < first || i >= end) {
            row[i] = 0;
            continue;
        }
        const ms_term *t = element_term(ms, i);
        // An element without a term record keeps the value that fill_row gave it.
        if (!t) continue;
        switch (t->type) {
        case MS_TT_simple:
            if (!is_cons(t)) row[i] = 0;
            break;
        case MS_TT_factor: case MS_TT_latent: break;
        case MS_TT_interaction:
            // For example a#b stays, while a#c.x, with one continuous part, is dropped.
            if (static_cast<const ms_iterm *>(t->rec)->nvars > 0) row[i] = 0;
            break;
        case MS_TT_error: case MS_TT_function: case MS_TT_product: row[i] = 0; break;
        default: break;
        }
    }
}

bool same_op(const char *a, const std::string &b) { return std::string(a ? a : "") == b; }

// The interaction rule for a term with continuous parts cont.
void interaction_rule(const ms_stripe *ms, int first, int end, const fv_iterm *it, double *row)
{
    // An element survives only if its continuous parts agree with those of the term. For a#c.x
    // that keeps x itself and interactions whose only continuous part is x, while the constant and
    // pure factors go to 0. For a#b, where C is 0, the outcome is the same as in factor_rule.
    const int C = it->ncont;
    for (int i = 0; i < ms->nel; ++i) {
        if (i < first || i >= end) {
            row[i] = 0;
            continue;
        }
        const ms_term *t = element_term(ms, i);
        if (!t) continue;
        switch (t->type) {
        case MS_TT_simple: {
            const auto *s = static_cast<const ms_sterm *>(t->rec);
            // A simple term can stand for no continuous part (the constant) or for one (the
            // variable itself), so with two or more it can never agree.
            if (C == 0) {
                if (!is_cons(t)) row[i] = 0;
            } else if (C == 1) {
                const bool same = std::strcmp(s->name, fv_record_name(it->svar[0])) == 0 &&
                                  same_op(s->op, op_of(it->svar[0]));
                if (!same) row[i] = 0;
            } else {
                row[i] = 0;
            }
            break;
        }
        case MS_TT_factor:
            if (C != 0) row[i] = 0;
            break;
        case MS_TT_latent: break;
        case MS_TT_interaction: {
            const auto *si = static_cast<const ms_iterm *>(t->rec);
            // The counts are compared first. The loop below then only has to find each continuous
            // part of the term among those of the element, in whatever order they stand there.
            if (si->nvars != C) {
                row[i] = 0;
                break;
            }
            for (int c = 0; c < C; ++c) {
                bool found = false;
                for (int k = 0; k < si->nvars && !found; ++k)
                    found = std::strcmp(si->var[k]->name, fv_record_name(it->svar[c])) == 0 &&
                            same_op(si->var[k]->op, op_of(it->svar[c]));
                if (!found) {
                    row[i] = 0;
                    break;
                }
            }
            break;
        }
        case MS_TT_error: case MS_TT_function: case MS_TT_product: row[i] = 0; break;
        default: break;
        }
    }
}

// Rows for the factor _eqns: no slot is fixed, so each row is filled the same way and the rows
// differ only in the equation whose columns survive factor_rule. The caller's own column range is
// therefore not needed.
int eqns_rows(const fv_fvar *f, const ms_stripe *ms, bool second, bool asobserved, bool reweight, double *rows,
              balance_rec *slots, int nslots, bool skip_excluded)
{
    if (int rc = contrast_at_slots(ms, slots, nslots)) return rc;
    const int E = stripe_neq(ms);
    int r = 0;
    for (int e = 0; e < f->nlevels; ++e) {
        if (skip_excluded && flag_at(f->ignore, e)) continue;
        // r advances only for levels that are kept, so the rows stay packed. With three levels and
        // the second one excluded, the third goes to row 1.
        double *row = rows + static_cast<int64_t>(r++) * ms->nel;
        if (int rc = fill_row(ms, second, asobserved, reweight, row, slots, nslots, nullptr)) return rc;
        int first = 0, end = ms->nel;
        // The level values of _eqns are equation numbers from 1, while eq_columns counts from 0.
        if (E > 1) eq_columns(ms, f->levels[e] - 1, &first, &end);
        factor_rule(ms, first, end, row);
    }
    return 0;
}

}  // namespace

// Stops at the first factor named _eqns, prints the message and returns 198. It is called when
// atequations is given, which already repeats the rows for each equation.
int contrast_check_eqns(const fvlist *fv)
{
    for (int k = 0; k < fv->n_fvars; ++k)
        if (is_eqns(fv->fvars[k])) {
            err_print_kmcl("{p 0 0 2}factor '_eqns' is not allowed when option atequations is specified{p_end}\n");
            return 198;
        }
    return 0;
}

// Uses the same test as contrast_at_slots, so an array of this size has room for every factor term
// of the stripe.
int contrast_slot_count(const ms_stripe *ms)
{
    int n = 0;
    for (int t = 0; t < ms->nterms; ++t)
        if (ms->heap[t].h_term && ms->heap[t].h_term->type == MS_TT_factor) ++n;
    return n;
}

// Clears all slots, which also drops levels fixed for an earlier term, and then hands them to the
// factor terms in stripe order. It must run before slot_of, which compares the addresses stored
// here. Too few slots give error 173.
int contrast_at_slots(const ms_stripe *ms, balance_rec *slots, int nslots)
{
    for (int s = 0; s < nslots; ++s) slots[s] = balance_rec{};
    int s = 0;
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (!term || term->type != MS_TT_factor) continue;
        if (s >= nslots) return err_report(173);
        slots[s++].fterm = static_cast<const ms_fterm *>(term->rec);
    }
    return 0;
}

// Writes one row of ms->nel values per kept level, so rows must have room for
// contrast_term_margin_count rows.
int contrast_factor_rows(fv_fvar *f, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                         bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded)
{
    if (is_eqns(f)) return eqns_rows(f, ms, second, asobserved, reweight, rows, slots, nslots, skip_excluded);
    if (int rc = contrast_at_slots(ms, slots, nslots)) return rc;
    const int s = slot_of(ms, f, slots, nslots);
    if (s < 0) return err_report(173);
    // The slot stays fixed for all rows of the factor; the loop changes only the level it is fixed
    // at.
    slots[s].fixed = 1;
    int r = 0;
    for (int j = 0; j < f->nlevels; ++j) {
        if (skip_excluded && flag_at(f->ignore, j)) continue;
        slots[s].fixed_level = level_in_slot(slots[s].fterm, f->levels[j]);
        double *row = rows + static_cast<int64_t>(r++) * ms->nel;
        if (int rc = fill_row(ms, second, asobserved, reweight, row, slots, nslots, nullptr)) return rc;
        factor_rule(ms, first, end, row);
    }
    return 0;
}

// Writes one row per kept cell. All factors of the interaction are fixed at once, and each cell
// then sets their levels together before its row is filled.
int contrast_term_matrix(fv_iterm *it, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                         bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded)
{
    if (int rc = contrast_at_slots(ms, slots, nslots)) return rc;
    int eqns_pos = -1;
    int slot[FV_PARTS_MAX];
    for (int j = 0; j < it->nfactor; ++j) {
        slot[j] = -1;
        // _eqns is not looked up in the stripe. Its slot stays -1, which the level loop below
        // skips, and its position is kept to choose the columns.
        if (is_eqns(it->fvar[j])) {
            eqns_pos = j;
            continue;
        }
        // A single nesting operator switches the whole interaction to the reweighted way, whatever
        // the caller asked for.
        if (it->join[j] == '|') reweight = true;
        slot[j] = slot_of(ms, it->fvar[j], slots, nslots);
        if (slot[j] < 0) return err_report(173);
        slots[slot[j]].fixed = 1;
    }
    const int E = stripe_neq(ms);
    int r = 0;
    for (int c = 0; c < it->nrows; ++c) {
        // Both tables have a stride of FV_PARTS_MAX, not of the number of factors in the term. The
        // first holds level values, the second positions within each factor's level list, which is
        // what the ignore flags are indexed by.
        const int32_t *lv = it->levels + static_cast<size_t>(c) * FV_PARTS_MAX;
        const int32_t *li = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
        // One excluded level is enough to drop the cell. The _eqns part and negative positions are
        // not checked.
        if (skip_excluded) {
            bool off = false;
            for (int j = 0; j < it->nfactor && !off; ++j)
                off = j != eqns_pos && li[j] >= 0 && flag_at(it->fvar[j]->ignore, li[j]);
            if (off) continue;
        }
        for (int j = 0; j < it->nfactor; ++j)
            if (slot[j] >= 0) slots[slot[j]].fixed_level = level_in_slot(slots[slot[j]].fterm, lv[j]);
        double *row = rows + static_cast<int64_t>(r++) * ms->nel;
        int empty = 0;
        if (int rc = fill_row(ms, second, asobserved, reweight, row, slots, nslots, &empty)) return rc;
        // Only these two ways report empty cells, so otherwise the stored frequencies stay as they
        // are. The index is the cell c, not the packed row r, because row_freq also has entries
        // for skipped cells.
        if ((second || reweight) && it->row_freq) it->row_freq[c] = empty ? 0 : 1;
        int f = first, e = end;
        if (eqns_pos >= 0 && E > 1) eq_columns(ms, lv[eqns_pos] - 1, &f, &e);
        interaction_rule(ms, f, e, it, row);
    }
    return 0;
}

// The size callers use to reserve and step through rows. With skip_excluded an interaction counts
// as the product of the kept levels of its factors: three levels with one excluded, by two levels,
// give 2 * 2 = 4. Other kinds of term count 0.
int64_t contrast_term_margin_count(const fv_term *term, bool skip_excluded)
{
    if (term->kind == FVT_FACTOR) {
        const auto *f = static_cast<const fv_fvar *>(term->record);
        if (!skip_excluded) return f->nlevels;
        int64_t n = 0;
        for (int j = 0; j < f->nlevels; ++j)
            if (!flag_at(f->ignore, j)) ++n;
        return n;
    }
    if (term->kind == FVT_ITERM) {
        const auto *it = static_cast<const fv_iterm *>(term->record);
        if (!skip_excluded) return it->nrows;
        int64_t n = 1;
        for (int j = 0; j < it->nfactor; ++j) {
            int64_t k = 0;
            for (int l = 0; l < it->fvar[j]->nlevels; ++l)
                if (!flag_at(it->fvar[j]->ignore, l)) ++k;
            n *= k;
        }
        return n;
    }
    return 0;
}

// Writes the terms one after another in list order, stepping by each term's margin count, and
// stops at the first error. Rows already written then stay in the buffer.
int contrast_margin_rows_all(fvlist *fv, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                             bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded)
{
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        int rc = 0;
        if (term->kind == FVT_FACTOR)
            rc = contrast_factor_rows(static_cast<fv_fvar *>(term->record), ms, first, end, second, asobserved,
                                      reweight, rows, slots, nslots, skip_excluded);
        else if (term->kind == FVT_ITERM)
            rc = contrast_term_matrix(static_cast<fv_iterm *>(term->record), ms, first, end, second, asobserved,
                                      reweight, rows, slots, nslots, skip_excluded);
        else
            return err_report(9999);
        if (rc) return rc;
        rows += contrast_term_margin_count(term, skip_excluded) * ms->nel;
    }
    return 0;
}

// Gives each interaction cell the summed weight the stripe holds for it. contrast_term_matrix may
// later replace these values with 0 or 1, so the order of the two calls matters.
int contrast_cell_weights(const ms_stripe *ms, fvlist *fv)
{
    for (int k = 0; k < fv->n_iterms; ++k) {
        fv_iterm *it = fv->iterms[k];
        if (!it->row_freq || !it->levels) continue;
        // The stripe's interaction of the same factors (and continuous parts).
        const ms_iterm *found = nullptr;
        for (int t = 0; t < ms->nterms && !found; ++t) {
            const ms_term *term = ms->heap[t].h_term;
            if (!term || term->type != MS_TT_interaction) continue;
            const auto *si = static_cast<const ms_iterm *>(term->rec);
            // Factors are compared position by position, so a#b does not match a stripe term b#a.
            if (si->nfacs != it->nfactor || si->nvars != it->ncont) continue;
            bool same = true;
            for (int j = 0; j < it->nfactor && same; ++j)
                same = std::strcmp(si->factor[j]->name, fv_record_name(it->fvar[j])) == 0 &&
                       same_op(si->factor[j]->op, op_of(it->fvar[j]));
            if (same) found = si;
        }
        for (int c = 0; c < it->nrows; ++c) {
            // Without a matching term or its weights every cell gets weight 1, so all cells count
            // alike.
            if (!found || !found->sumw) {
                it->row_freq[c] = 1;
                continue;
            }
            const int32_t *lv = it->levels + static_cast<size_t>(c) * FV_PARTS_MAX;
            std::vector<int> idx(static_cast<size_t>(it->nfactor));
            bool known = true;
            for (int j = 0; j < it->nfactor && known; ++j) {
                idx[static_cast<size_t>(j)] = level_in_slot(found->factor[j], lv[j]);
                known = idx[static_cast<size_t>(j)] >= 0;
            }
            // A level or combination that the stripe does not hold gets weight 0, unlike the case
            // above where nothing is known about the whole term.
            const int combo = known ? iterm_find_combo(found, idx) : -1;
            it->row_freq[c] = combo >= 0 ? found->sumw[combo] : 0;
        }
    }
    return 0;
}
