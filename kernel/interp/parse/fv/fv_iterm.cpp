// Interaction terms: combining two terms with #, | or @, finding a shared
// interaction record by its parts (in any order), registering it, and
// bringing an interaction of another list into a list.
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Builds interaction records out of terms and shares them between lists. Combining two terms first
// turns each into a template shaped like an interaction, drops factor parts common to both, then
// asks for a record with the remaining parts. The search walks the store's records of the list's
// slot and matches parts in any order by claiming them one at a time; a match is registered in the
// list, otherwise a new record is filled. Bringing in an interaction from another list either
// merges its contrasts and cells into an equal one or clones it. The enum numbers the rows of the
// claim table, one row per kind of part.
enum { PART_CONT = 0, PART_FACTOR = 1, PART_LATENT = 2 };

bool cont_match(const fv_svar *a, const fv_svar *b)
{
    if (a == b) return true;
    if (a->var_base != b->var_base) return false;
    if (!a->has_tsop && !b->has_tsop) return true;
    if (!a->has_tsop || !b->has_tsop) return false;
    const std::string ta = ts_op_text(&a->tsop, false);
    return ta == ts_op_text(&b->tsop, false);
}

// Latent parts must agree in name, flag, operator text and level specification. The specification
// is compared position by position, so the same level variables in another order do not match.
bool latent_match(const fv_lvar *a, const fv_lvar *b)
{
    if (a == b) return true;
    if (std::strcmp(fv_record_name(a), fv_record_name(b)) != 0 || a->flag != b->flag) return false;
    if (a->has_tsop != b->has_tsop) return false;
    if (a->has_tsop) {
        const std::string ta = ts_op_text(&a->tsop, false);
        if (ta != ts_op_text(&b->tsop, false)) return false;
    }
    if (a->nlv != b->nlv) return false;
    for (int i = 0; i < a->nlv; ++i)
        if (a->lv_var[i] != b->lv_var[i] || a->lv_kind[i] != b->lv_kind[i] || a->lv_sep[i] != b->lv_sep[i] ||
            a->lv_depth[i] != b->lv_depth[i])
            return false;
    return true;
}

// Claims the first free part that matches want. A claimed part cannot serve twice, which makes
// repeats count: against a record x#z, a wanted x#x claims x once and then fails, since the second
// x finds only z free.
template <class T, class M>
bool claim(T *const *parts, int n, uint8_t *claimed, const T *want, M match)
{
    for (int i = 0; i < n; ++i)
        if (!claimed[i] && match(parts[i], want)) {
            claimed[i] = 1;
            return true;
        }
    return false;
}

// The record is read as an interaction, so the term must be a template or an FVT_ITERM term; a
// plain variable or factor term would be misread.
int part_count(const fv_term *t)
{
    if (!t) return 0;
    const auto *r = static_cast<const fv_iterm *>(t->record);
    return r->ncont + r->nfactor + r->nlatent;
}

int join_error(int op)
{
    err_print("invalid interaction specification;\n");
    err_print(op == '@' ? "'@' requires a factor variable on each side\n"
                        : "'|' requires a factor variable on each side\n");
    return 198;
}

// A copy of a contrast-rows object in the cell kind of the record.
double *copy_rows(const double *rows, int kind)
{
    // Null in gives null out, so a caller has to test the source before it reads a null result as
    // a failed copy. Non-null rows must be the payload of a store object, because length and
    // attribute come from its store record.
    if (!rows) return nullptr;
    const nobj_rec *r = nobj_record(const_cast<double *>(rows));
    return static_cast<double *>(nobj_alloc_copy("fv_iterm", kind, r->attribute, rows, r->length));
}

}  // namespace

// Orders factor records by name, then those without an operator before those with one, then by
// operator text. The result is exactly -1, 0 or 1; levels and bases play no part, so ib2.a and
// ib3.a compare equal when both carry the name a.
int fvar_compare(const fv_fvar *a, const fv_fvar *b)
{
    if (a == b) return 0;
    if (int c = std::strcmp(fv_record_name(a), fv_record_name(b))) return c < 0 ? -1 : 1;
    if (a->has_tsop != b->has_tsop) return a->has_tsop ? 1 : -1;
    if (!a->has_tsop) return 0;
    const std::string ta = ts_op_text(&a->tsop, false);
    const int c = ta.compare(ts_op_text(&b->tsop, false));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Wraps a term of any kind as an interaction so that later code handles one shape. The template's
// term points at the template's own rec, so a plain copy of the template would still refer to the
// first one. A null term gives an interaction with no parts.
void iterm_template_from_term(fv_template *t, const fv_term *term)
{
    std::memset(static_cast<void *>(&t->rec), 0, sizeof t->rec);
    t->term.kind = FVT_ITERM;
    t->term.flag = 0;
    t->term.record = &t->rec;
    if (!term) return;
    switch (term->kind) {
    case FVT_VAR:
        t->rec.svar[0] = static_cast<fv_svar *>(term->record);
        t->rec.ncont = 1;
        break;
    case FVT_FACTOR:
        t->rec.fvar[0] = static_cast<fv_fvar *>(term->record);
        t->rec.nfactor = 1;
        break;
    case FVT_LATENT:
        t->rec.lvar[0] = static_cast<fv_lvar *>(term->record);
        t->rec.nlatent = 1;
        break;
    // A shallow copy: part pointers and contrast rows still belong to the term's record, which
    // must outlive the template, and nothing reached through the template may be freed.
    case FVT_ITERM: t->rec = *static_cast<const fv_iterm *>(term->record); break;
    default: break;
    }
}

// True when every part of the term finds an unclaimed match in the record. Parts of the record may
// be left over, so equality also needs a comparison of counts. After a false result some claims
// can remain set, so the table must be cleared before another attempt.
bool iterm_match_term(const fv_iterm *iterm, uint8_t claimed[3][FV_PARTS_MAX], const fv_term *term)
{
    switch (term->kind) {
    case FVT_VAR:
        return claim(iterm->svar, iterm->ncont, claimed[PART_CONT], static_cast<const fv_svar *>(term->record),
                     cont_match);
    case FVT_FACTOR:
        return claim(iterm->fvar, iterm->nfactor, claimed[PART_FACTOR], static_cast<const fv_fvar *>(term->record),
                     [](const fv_fvar *a, const fv_fvar *b) { return fvar_compare(a, b) == 0; });
    case FVT_LATENT:
        return claim(iterm->lvar, iterm->nlatent, claimed[PART_LATENT], static_cast<const fv_lvar *>(term->record),
                     latent_match);
    case FVT_ITERM: {
        const auto *r = static_cast<const fv_iterm *>(term->record);
        for (int i = 0; i < r->ncont; ++i)
            if (!claim(iterm->svar, iterm->ncont, claimed[PART_CONT], r->svar[i], cont_match)) return false;
        for (int i = 0; i < r->nfactor; ++i)
            if (!claim(iterm->fvar, iterm->nfactor, claimed[PART_FACTOR], r->fvar[i],
                       [](const fv_fvar *a, const fv_fvar *b) { return fvar_compare(a, b) == 0; }))
                return false;
        for (int i = 0; i < r->nlatent; ++i)
            if (!claim(iterm->lvar, iterm->nlatent, claimed[PART_LATENT], r->lvar[i], latent_match)) return false;
        return true;
    }
    default: return false;
    }
}

// Returns 0 for a match and 1 for a difference; it gives no ordering. Both terms must be in
// interaction form, as the templates are, and either may be null.
int iterm_compare(const fv_iterm *iterm, const fv_term *left, const fv_term *right)
{
    int nc = 0, nf = 0, nl = 0;
    for (const fv_term *t : {left, right}) {
        if (!t) continue;
        const auto *r = static_cast<const fv_iterm *>(t->record);
        nc += r->ncont, nf += r->nfactor, nl += r->nlatent;
    }
    // The equal counts turn one-way matching into equality. Without them a record a#b#c would
    // accept left a and right b, as both find a part to claim.
    if (iterm->ncont != nc || iterm->nfactor != nf || iterm->nlatent != nl) return 1;
    // One table serves both sides, so a part claimed for the left term is no longer available to
    // the right one.
    uint8_t claimed[3][FV_PARTS_MAX] = {};
    if (left && !iterm_match_term(iterm, claimed, left)) return 1;
    if (right && !iterm_match_term(iterm, claimed, right)) return 1;
    return 0;
}

// Adds an existing record to the list once. A record already there returns early, so its reference
// count rises by one per list and not per use.
int fvlist_iterm_register(fvlist *fv, fv_iterm *iterm)
{
    for (int i = 0; i < fv->n_iterms; ++i)
        if (fv->iterms[i] == iterm) return 0;
    // The parts are registered before the interaction itself, so a list that holds the interaction
    // also holds the records it points to.
    for (int j = 0; j < iterm->nfactor; ++j)
        if (int rc = fvlist_fvar_register(fv, iterm->fvar[j])) return rc;
    for (int j = 0; j < iterm->ncont; ++j)
        if (int rc = fvlist_svar_register(fv, iterm->svar[j])) return rc;
    for (int j = 0; j < iterm->nlatent; ++j)
        if (int rc = fvlist_lvar_register(fv, iterm->lvar[j])) return rc;
    if (int rc = fv_array_append(fv, &fv->iterms, &fv->n_iterms, &fv->alloc_iterms, iterm, "_iterms"))
        return rc == 907 ? err_report(907) : rc;
    // Counted after the append has succeeded; a failed append leaves the count as it was.
    iterm->refs++;
    return 0;
}

// Appends the parts of a term to the record. An interaction's factors bring their join marks and
// their own copy of the contrast rows, while the part records themselves are passed on by pointer.
int iterm_add_term(fvlist *fv, fv_iterm *iterm, const fv_term *term)
{
    switch (term->kind) {
    case FVT_VAR: return iterm_add_cont(fv, iterm, static_cast<fv_svar *>(term->record));
    case FVT_FACTOR: return iterm_add_factor(fv, iterm, static_cast<fv_fvar *>(term->record));
    case FVT_LATENT: return iterm_add_latent(fv, iterm, static_cast<fv_lvar *>(term->record));
    case FVT_ITERM: {
        const auto *r = static_cast<const fv_iterm *>(term->record);
        for (int i = 0; i < r->nlatent; ++i)
            if (int rc = iterm_add_latent(fv, iterm, r->lvar[i])) return rc;
        for (int i = 0; i < r->ncont; ++i)
            if (int rc = iterm_add_cont(fv, iterm, r->svar[i])) return rc;
        for (int i = 0; i < r->nfactor; ++i) {
            // The position is taken before the factor is added, because join, ucd, ucw and ucn are
            // indexed by factor position in the receiving record, which may already hold factors
            // from the left side.
            const int at = iterm->nfactor;
            if (int rc = iterm_add_factor(fv, iterm, r->fvar[i])) return rc;
            iterm->join[at] = r->join[i];
            if (r->join[i]) iterm->has_join = 1;
            if (r->ucd[i]) {
                // The record's own kind yields its slot: subtracting FVK_ITERM leaves the slot,
                // and adding FVK_CELLS gives the cell kind there. The record must therefore be a
                // store object of the interaction family, not a template.
                iterm->ucd[at] = copy_rows(r->ucd[i], nobj_record(iterm)->kind - FVK_ITERM + FVK_CELLS);
                if (!iterm->ucd[at]) return 950;
                iterm->ucw[at] = r->ucw[i];
                iterm->ucn[at] = r->ucn[i];
            }
        }
        return 0;
    }
    default: return 0;
    }
}

// Fills a record from the left term and then the right. A nonzero op needs at least one factor
// from each side, otherwise the result is 198 with a message; an op of 0 sets no join mark here.
int iterm_init(fvlist *fv, fv_iterm *iterm, const fv_term *left, const fv_term *right, int op)
{
    const int before = iterm->nfactor;
    if (int rc = iterm_add_term(fv, iterm, left)) return rc;
    if (!right) return 0;
    const int last_left = iterm->nfactor - 1;
    if (op && iterm->nfactor == before) return join_error(op);
    const int mid = iterm->nfactor;
    if (int rc = iterm_add_term(fv, iterm, right)) return rc;
    if (!op) return 0;
    if (iterm->nfactor == mid) return join_error(op);
    // The mark sits on the last factor of the left side and ties it to the factor after it. With a
    // and b on the left, '|' and c on the right in an empty record, last_left is 1 and join[1]
    // becomes '|'.
    iterm->join[last_left] = static_cast<uint8_t>(op);
    iterm->has_join = 1;
    return 0;
}

// Finds or makes the record for two terms in interaction form. The search covers the store's
// records of this slot's kind, so a record made for another list in the slot can be shared.
int fvlist_iterm_get(fvlist *fv, fv_iterm **out, const fv_term *left, const fv_term *right, int op)
{
    const int kind = fv_kind(fv, FVK_ITERM);
    for (nobj_rec *r = nobj_tables.kind_heads[kind]; r; r = r->kind_next) {
        auto *it = static_cast<fv_iterm *>(nobj_payload(r));
        if (iterm_compare(it, left, right) != 0) continue;
        if (int rc = iterm_olevels_rebuild(it)) return rc;
        if (int rc = fvlist_iterm_register(fv, it)) return rc;
        if (out) *out = it;
        return 0;
    }
    // Checked before allocating, so a full list stops here with nothing created.
    if (fv->n_iterms + 1 > fv->capacity) return err_report(907);
    auto *it = static_cast<fv_iterm *>(nobj_alloc("fv_iterm", kind, 0, sizeof(fv_iterm)));
    if (!it) return 950;
    // Parts are appended at the current counts, so the counts must start at zero.
    std::memset(static_cast<void *>(it), 0, sizeof *it);
    if (int rc = iterm_init(fv, it, left, right, op)) return rc;
    if (int rc = fv_array_append(fv, &fv->iterms, &fv->n_iterms, &fv->alloc_iterms, it, "_iterms")) return rc;
    it->refs = 1;
    if (out) *out = it;
    return 0;
}

// Combines two terms and adds the result to the list as a term. It becomes an interaction when two
// or more parts remain, and a plain factor term when a single factor is left.
int fvlist_combine_terms(fvlist *fv, const fv_term *left, const fv_term *right, int op)
{
    fv_template l, r;
    iterm_template_from_term(&l, left);
    iterm_template_from_term(&r, right);
    // The factor parts the left side already has are dropped from the right.
    int kept = 0;
    // Duplicates are recognised by record pointer, and the survivors move down with their join
    // marks and contrast rows. For a#b combined with b#c, b is dropped and c moves from position 1
    // to 0, leaving three parts in all.
    for (int j = 0; j < r.rec.nfactor; ++j) {
        bool dup = false;
        for (int i = 0; i < l.rec.nfactor && !dup; ++i) dup = l.rec.fvar[i] == r.rec.fvar[j];
        if (dup) continue;
        r.rec.fvar[kept] = r.rec.fvar[j];
        r.rec.join[kept] = r.rec.join[j];
        r.rec.ucd[kept] = r.rec.ucd[j];
        r.rec.ucw[kept] = r.rec.ucw[j];
        r.rec.ucn[kept] = r.rec.ucn[j];
        ++kept;
    }
    // The vacated tail is only forgotten, not freed, since these pointers are borrowed from the
    // term's record.
    for (int j = kept; j < r.rec.nfactor; ++j) r.rec.fvar[j] = nullptr, r.rec.ucd[j] = nullptr;
    r.rec.nfactor = kept;
    const int parts = part_count(&l.term) + part_count(&r.term);
    if (parts >= 2) {
        fv_iterm *it = nullptr;
        if (int rc = fvlist_iterm_get(fv, &it, &l.term, right ? &r.term : nullptr, op)) return rc;
        // The list may already have a term on the shared record; stopping here keeps a repeated
        // interaction from appearing twice.
        if (fv_term_on(fv, FVT_ITERM, it)) return 0;
        int rc;
        fv_term *t = fvlist_new_term(fv, &rc);
        if (!t) return rc;
        t->kind = FVT_ITERM;
        t->record = it;
        return 0;
    }
    // One part left: the same factor variable on both sides.
    const fv_fvar *src = l.rec.nfactor ? l.rec.fvar[0] : r.rec.fvar[0];
    // A lone continuous or latent part has no factor to add, so the list stays unchanged and the
    // call still succeeds.
    if (!src) return 0;
    fvop_spec spec;
    if (int rc = fvspec_from_fvar(&spec, src)) return rc;
    return fvlist_add_factor_term(fv, nullptr, fv_record_name(src), src->var, &src->tsop, &spec, false, false);
}

// Makes a separate record in the list's slot without looking for an equal one; fvlist_iterm_copy
// does that search first. Tables are duplicated in the store, and parts are obtained through the
// receiving list rather than pointed at in the source.
int fvlist_iterm_clone(fvlist *fv, const fv_iterm *src, fv_term **out)
{
    if (fv->n_iterms + 1 > fv->capacity) return err_report(907);
    const int kind = fv_kind(fv, FVK_ITERM);
    const int cells = fv_kind(fv, FVK_CELLS);
    auto *it = static_cast<fv_iterm *>(nobj_alloc("fv_iterm", kind, 0, sizeof(fv_iterm)));
    if (!it) return 950;
    std::memset(static_cast<void *>(it), 0, sizeof *it);
    auto copy_table = [&](const void *p) -> void * {
        if (!p) return nullptr;
        const nobj_rec *r = nobj_record(const_cast<void *>(p));
        return nobj_alloc_copy(r->name, cells, r->attribute, p, r->length);
    };
    it->levels = static_cast<int32_t *>(copy_table(src->levels));
    it->level_index = static_cast<int32_t *>(copy_table(src->level_index));
    it->row_sum = static_cast<double *>(copy_table(src->row_sum));
    it->row_freq = static_cast<double *>(copy_table(src->row_freq));
    it->omit = static_cast<uint8_t *>(copy_table(src->omit));
    // A null copy means failure only where the source had a table; an interaction without cells
    // legitimately has null tables.
    if ((src->levels && !it->levels) || (src->level_index && !it->level_index) || (src->row_sum && !it->row_sum) ||
        (src->row_freq && !it->row_freq) || (src->omit && !it->omit))
        return 950;
    it->nrows = src->nrows;
    std::memcpy(it->join, src->join, sizeof it->join);
    it->has_join = src->has_join;
    for (int j = 0; j < src->ncont; ++j) {
        const fv_svar *s = src->svar[j];
        fv_svar *ns = nullptr;
        if (int rc = fvlist_svar_get(fv, &ns, fv_record_name(s), s->var, &s->tsop)) return rc;
        it->svar[it->ncont++] = ns;
    }
    fvop_spec spec;
    // Factors are added in source order, so position j means the same factor in both records and
    // the join marks copied above stay with the right parts.
    for (int j = 0; j < src->nfactor; ++j) {
        const fv_fvar *f = src->fvar[j];
        if (int rc = fvspec_from_fvar(&spec, f)) return rc;
        fv_fvar *nf = nullptr;
        if (int rc = fvlist_fvar_get(fv, &nf, fv_record_name(f), f->var, &f->tsop, &spec, f->latent != 0, false))
            return rc;
        it->fvar[it->nfactor++] = nf;
        if (src->ucd[j]) {
            it->ucd[j] = copy_rows(src->ucd[j], cells);
            if (!it->ucd[j]) return 950;
        }
        it->ucw[j] = src->ucw[j];
        it->ucn[j] = src->ucn[j];
        it->fixed[j] = src->fixed[j];
        it->distinct[j] = src->distinct[j];
    }
    for (int j = 0; j < src->nlatent; ++j) {
        const fv_lvar *l = src->lvar[j];
        fv_lvar *nl = nullptr;
        if (int rc = fvlist_lvar_get(fv, &nl, fv_record_name(l), l->text, l->ident, fv_levels_of(l), &l->tsop,
                                     l->flag))
            return rc;
        it->lvar[it->nlatent++] = nl;
    }
    if (int rc = fv_array_append(fv, &fv->iterms, &fv->n_iterms, &fv->alloc_iterms, it, "_iterms")) return rc;
    // The single reference is the one held by the receiving list.
    it->refs = 1;
    int rc;
    fv_term *t = fvlist_new_term(fv, &rc);
    if (!t) return rc;
    t->kind = FVT_ITERM;
    t->record = it;
    if (out) *out = t;
    return 0;
}

// Brings an interaction into the list, reusing an equal one whatever the order of its parts.
int fvlist_iterm_copy(fvlist *fv, const fv_term *term, fv_term **out)
{
    const auto *src = static_cast<const fv_iterm *>(term->record);
    fv_template t;
    iterm_template_from_term(&t, term);
    auto same = [&](const fv_iterm *it) {
        if (it->ncont != src->ncont || it->nfactor != src->nfactor || it->nlatent != src->nlatent) return false;
        uint8_t claimed[3][FV_PARTS_MAX] = {};
        return iterm_match_term(it, claimed, &t.term);
    };
    fv_iterm *found = nullptr;
    // A caller that passes out wants a term, so the terms are searched; without out a match among
    // the list's records is enough, even if no term stands on it.
    if (out) {
        for (int i = 0; i < fv->n_terms && !found; ++i)
            if (fv->terms[i]->kind == FVT_ITERM && same(static_cast<fv_iterm *>(fv->terms[i]->record))) {
                found = static_cast<fv_iterm *>(fv->terms[i]->record);
                *out = fv->terms[i];
            }
    } else {
        for (int i = 0; i < fv->n_iterms && !found; ++i)
            if (same(fv->iterms[i])) found = fv->iterms[i];
    }
    if (found) {
        // Contrasts are merged before cells, and an error in the first step leaves the cells of
        // the found record unmerged.
        if (int rc = iterm_merge_contrasts(found, src)) return rc;
        return iterm_merge_cells(found, src);
    }
    return fvlist_iterm_clone(fv, src, out);
}
