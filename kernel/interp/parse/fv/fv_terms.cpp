// Term-list assembly: adding plain, factor and latent terms, crossing two
// lists into interactions, copying the terms of one list into another
// (finding the records again in the target's slot) and moving terms and
// design columns between lists.
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/fv/fv_internal.h"

// Each call adds a term even when the variable is already in the list, unlike the factor and
// latent versions, which return the term they find. A repeated plain variable therefore gives two
// terms over one shared record.
int fvlist_add_plain_term(fvlist *fv, fv_term **term, const char *name, int var, const ts_operator *tsop,
                          bool omit, bool in_interaction)
{
    int rc;
    fv_term *t = fvlist_new_term(fv, &rc);
    if (!t) return rc;
    fv_svar *s = nullptr;
    if ((rc = fvlist_svar_get(fv, &s, name, var, tsop))) return rc;
    t->kind = FVT_VAR;
    // Only terms outside interactions carry the flag and enter the omitted count, so the count and
    // the flags have to change together.
    if (!in_interaction) {
        t->flag = omit ? 1 : 0;
        if (omit) fv->n_omitted_variable_terms++;
    } else if (omit) {
        // Inside an interaction the o. mark is kept beside the variable for
        // the interaction's cells to read.
        fv_omitmark *mark = nullptr;
        // Marks are stored under the variable's name alone, so x and L.x can both have one; the
        // operator comparison picks the right one.
        for (void *p = nobj_find_payload(name, FVK_OMITMARK); p && !mark; p = nobj_next_same(p))
            if (ts_op_compare(&static_cast<fv_omitmark *>(p)->tsop, tsop) == 0) mark = static_cast<fv_omitmark *>(p);
        if (!mark) {
            mark = static_cast<fv_omitmark *>(nobj_alloc(name, FVK_OMITMARK, 1, sizeof(fv_omitmark)));
            if (!mark) return 950;
            // The record is cleared first so that a null operator leaves no stray bytes in the
            // part later compared.
            std::memset(static_cast<void *>(mark), 0, sizeof *mark);
            if (tsop) mark->tsop = *tsop;
        }
        mark->omit = 1;
    }
    t->record = s;
    fv->n_variable_terms++;
    if (term) *term = t;
    return 0;
}

// The record is looked up before the term, since the record is what identifies a term. If one
// already stands on it, the caller gets that term and n_factor_terms stays put, so *term need not
// be new or last in the list.
int fvlist_add_factor_term(fvlist *fv, fv_term **term, const char *name, int var, const ts_operator *tsop,
                           const fvop_spec *spec, bool latent, bool in_interaction)
{
    fv_fvar *f = nullptr;
    if (int rc = fvlist_fvar_get(fv, &f, name, var, tsop, spec, latent, in_interaction)) return rc;
    if (fv_term *t = fv_term_on(fv, FVT_FACTOR, f)) {
        if (term) *term = t;
        return 0;
    }
    int rc;
    fv_term *t = fvlist_new_term(fv, &rc);
    if (!t) return rc;
    t->kind = FVT_FACTOR;
    t->record = f;
    fv->n_factor_terms++;
    if (term) *term = t;
    return 0;
}

// This follows the factor version: one term per record, with the count raised only for a new one.
int fvlist_add_latent_term(fvlist *fv, fv_term **term, const char *name, const char *text, int ident,
                           const fv_lvar_levels &levels, const ts_operator *tsop, int flag)
{
    fv_lvar *l = nullptr;
    if (int rc = fvlist_lvar_get(fv, &l, name, text, ident, levels, tsop, flag)) return rc;
    if (fv_term *t = fv_term_on(fv, FVT_LATENT, l)) {
        if (term) *term = t;
        return 0;
    }
    int rc;
    fv_term *t = fvlist_new_term(fv, &rc);
    if (!t) return rc;
    t->kind = FVT_LATENT;
    t->record = l;
    fv->n_latent_terms++;
    if (term) *term = t;
    return 0;
}

// The left list varies slowest: crossing a b with c d combines a with c, a with d, b with c, then
// b with d. The operator # is passed as 0, the value the join bytes use for it, while other
// operators pass unchanged. An empty list on either side gives nothing, and after an error the
// terms already combined stay in dst.
int fvlist_cross_terms(fvlist *dst, const fvlist *a, const fvlist *b, int op)
{
    for (int i = 0; i < a->n_terms; ++i)
        for (int j = 0; j < b->n_terms; ++j)
            if (int rc = fvlist_combine_terms(dst, a->terms[i], b->terms[j], op == '#' ? 0 : op)) return rc;
    return 0;
}

// The source is only read. Its records are looked up again by name and contents through dst, so
// the new terms do not borrow src's pointers, and the "/" marks and the state are not carried over
// here.
int fvlist_copy_terms(fvlist *dst, const fvlist *src)
{
    fvop_spec spec;
    if (fv_term_tracking()) {
        // Every factor variable of the source is registered in the target,
        // also one that occurs only inside interactions.
        for (int i = 0; i < src->n_fvars; ++i) {
            const fv_fvar *f = src->fvars[i];
            if (int rc = fvspec_from_fvar(&spec, f)) return rc;
            // The null output shows that only the registration is wanted; no term is added at this
            // point.
            if (int rc = fvlist_fvar_get(dst, nullptr, fv_record_name(f), f->var, &f->tsop, &spec, f->latent != 0,
                                         false))
                return rc;
        }
    }
    for (int i = 0; i < src->n_terms; ++i) {
        const fv_term *t = src->terms[i];
        switch (t->kind) {
        case FVT_VAR: {
            const auto *s = static_cast<const fv_svar *>(t->record);
            int rc;
            // A new term comes bare, with kind 0 and no record, so kind, flag, record and both
            // counters are filled in here.
            fv_term *nt = fvlist_new_term(dst, &rc);
            if (!nt) return rc;
            fv_svar *ns = nullptr;
            if ((rc = fvlist_svar_get(dst, &ns, fv_record_name(s), s->var, &s->tsop))) return rc;
            // The o. flag travels with the term: o.(a b) is o.a o.b.
            nt->kind = FVT_VAR;
            nt->flag = t->flag;
            nt->record = ns;
            dst->n_variable_terms++;
            if (t->flag) dst->n_omitted_variable_terms++;
            break;
        }
        case FVT_FACTOR: {
            const auto *f = static_cast<const fv_fvar *>(t->record);
            if (int rc = fvspec_from_fvar(&spec, f)) return rc;
            if (int rc = fvlist_add_factor_term(dst, nullptr, fv_record_name(f), f->var, &f->tsop, &spec,
                                                f->latent != 0, false))
                return rc;
            break;
        }
        case FVT_LATENT: {
            const auto *l = static_cast<const fv_lvar *>(t->record);
            if (int rc = fvlist_add_latent_term(dst, nullptr, fv_record_name(l), l->text, l->ident, fv_levels_of(l),
                                                &l->tsop, l->flag))
                return rc;
            break;
        }
        case FVT_ITERM:
            if (int rc = fvlist_iterm_copy(dst, t, nullptr)) return rc;
            break;
        default: break;
        }
    }
    // The flag is only ever raised, because dst may hold operated terms of its own.
    if (src->has_tsop) dst->has_tsop = 1;
    return 0;
}

// The term pointers themselves move to dst, so the reset must not free the term records. If an
// append fails the reset is skipped, and src still lists terms that dst has already taken.
int fvlist_append_terms(fvlist *dst, fvlist *src, bool dedup)
{
    for (int i = 0; i < src->n_terms; ++i)
        if (int rc = fvlist_append_term(dst, src->terms[i], dedup)) return rc;
    fvlist_reset(src, false);
    return 0;
}

int fvlist_append_columns(fvlist *dst, fvlist *src)
{
    for (int i = 0; i < src->n_ivars; ++i)
        if (int rc = fvlist_append_column(dst, src->ivars[i])) return rc;
    // The moved columns still point to their fv_term records, so these are kept here too.
    fvlist_reset(src, false);
    return 0;
}
