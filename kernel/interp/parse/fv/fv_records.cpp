// Shared variable records of factor-variable lists: continuous, factor and
// latent records found again by name and operator, their registration in
// a list, new terms, and appending terms and design columns.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Membership is by address, not by name or content: rec is compared as a plain pointer, so one
// helper serves all three record types.
template <class T>
bool holds(T *const *arr, int n, const void *rec)
{
    for (int i = 0; i < n; ++i)
        if (arr[i] == rec) return true;
    return false;
}

bool trivial(const ts_operator *op) { return !op || (op->lag == 0 && op->diff == 0 && op->n_seasonal == 0); }

int sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

const char *fv_record_name(const void *record) { return nobj_record(const_cast<void *>(record))->name; }

// Orders operators by lag, then difference, then seasonal count, then the seasonal entries in
// turn, and returns -1, 0 or 1; lag 1 against lag 2 gives -1. The lookups below test only for 0,
// so this function decides whether two uses of a name can share a record.
int ts_op_compare(const ts_operator *a, const ts_operator *b)
{
    const bool ta = trivial(a), tb = trivial(b);
    // A null pointer has no fields to compare, so it is settled here: null equals an all-zero
    // operator and sorts before any other.
    if (!a || !b) {
        if (ta && tb) return 0;
        return !a ? -1 : 1;
    }
    // Widening to 64 bits before the subtraction keeps the difference of two 32-bit values from
    // wrapping and changing sign.
    if (a->lag != b->lag) return sign(static_cast<int64_t>(a->lag) - b->lag);
    if (a->diff != b->diff) return sign(static_cast<int64_t>(a->diff) - b->diff);
    if (a->n_seasonal != b->n_seasonal) return sign(a->n_seasonal - b->n_seasonal);
    for (int i = 0; i < a->n_seasonal && i < 8; ++i)
        if (a->seasonal[i] != b->seasonal[i]) return sign(static_cast<int64_t>(a->seasonal[i]) - b->seasonal[i]);
    return 0;
}

// Puts rec on the list at most once: a second call finds the pointer and returns 0 without
// touching refs. A list that holds the record thus accounts for one reference. The factor and
// latent versions below keep the same rule.
int fvlist_svar_register(fvlist *fv, fv_svar *rec)
{
    if (holds(fv->svars, fv->n_svars, rec)) return 0;
    // The limit code 907 gets its message here; another failure code is passed up as it came.
    if (int rc = fv_array_append(fv, &fv->svars, &fv->n_svars, &fv->alloc_svars, rec, "_svars"))
        return rc == 907 ? err_report(907) : rc;
    // Counted only after the append has succeeded, so a failed call leaves the count as it was.
    rec->refs++;
    return 0;
}

int fvlist_fvar_register(fvlist *fv, fv_fvar *rec)
{
    if (holds(fv->fvars, fv->n_fvars, rec)) return 0;
    if (int rc = fv_array_append(fv, &fv->fvars, &fv->n_fvars, &fv->alloc_fvars, rec, "_fvars"))
        return rc == 907 ? err_report(907) : rc;
    rec->refs++;
    return 0;
}

int fvlist_lvar_register(fvlist *fv, fv_lvar *rec)
{
    if (holds(fv->lvars, fv->n_lvars, rec)) return 0;
    if (int rc = fv_array_append(fv, &fv->lvars, &fv->n_lvars, &fv->alloc_lvars, rec, "_Lvars"))
        return rc == 907 ? err_report(907) : rc;
    rec->refs++;
    return 0;
}

// Finds or creates the record for a name and operator. The records of one name are walked in turn,
// so x and its lag are separate records told apart by tsop alone; var is not compared. out may be
// null and is written only on success.
int fvlist_svar_get(fvlist *fv, fv_svar **out, const char *name, int var, const ts_operator *tsop)
{
    const int kind = fv_kind(fv, FVK_SVAR);
    for (void *p = nobj_find_payload(name, kind); p; p = nobj_next_same(p)) {
        auto *s = static_cast<fv_svar *>(p);
        if (ts_op_compare(&s->tsop, tsop) != 0) continue;
        // The record found may have come from another list, so this list still has to register it
        // and take its own reference.
        if (int rc = fvlist_svar_register(fv, s)) return rc;
        if (out) *out = s;
        return 0;
    }
    // Tested before the allocation, so a full list leaves no new named record behind.
    if (fv->n_svars + 1 > fv->capacity) return err_report(907);
    auto *s = static_cast<fv_svar *>(nobj_alloc(name, kind, 0, sizeof(fv_svar)));
    if (!s) return 950;
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    s->var = s->var_base = var;
    if (tsop) s->tsop = *tsop;
    s->has_tsop = ts_op_is_active(tsop) ? 1 : 0;
    // The flag belongs to the whole list: one active operator is enough for the means pass to load
    // the time settings before its loop.
    if (s->has_tsop) fv->has_tsop = 1;
    if (int rc = fv_array_append(fv, &fv->svars, &fv->n_svars, &fv->alloc_svars, s, "_svars")) return rc;
    s->refs = 1;
    if (out) *out = s;
    return 0;
}

// Creates a factor record without looking for an existing one; fvlist_fvar_get does that search
// first. The latent level check, the base rule and the capacity are settled before the allocation,
// so a refusal at those steps creates no record.
int fvar_new(fvlist *fv, fv_fvar **out, const char *name, int var, const ts_operator *tsop, const fvop_spec *spec,
             bool latent, bool in_interaction)
{
    if (latent) {
        // latent_levels_check expects the count in front of the levels: levels 1 and 3 become {2,
        // 1, 3}.
        std::vector<int32_t> lv(spec->levels.size() + 1);
        lv[0] = static_cast<int32_t>(spec->levels.size());
        std::copy(spec->levels.begin(), spec->levels.end(), lv.begin() + 1);
        if (int rc = latent_levels_check(name, lv.data())) return rc;
    }
    int32_t rule = 0, arg = 0;
    if (int rc = fvspec_base(&rule, &arg, var, spec, name)) return rc;
    if (in_interaction)
        if (int rc = fvar_olist_put(name, tsop, spec)) return rc;
    if (fv->n_fvars + 1 > fv->capacity) return err_report(907);
    auto *f = static_cast<fv_fvar *>(nobj_alloc(name, fv_kind(fv, FVK_FVAR), 0, sizeof(fv_fvar)));
    if (!f) return 950;
    std::memset(static_cast<void *>(f), 0, sizeof *f);
    f->var = f->var_base = var;
    if (tsop) f->tsop = *tsop;
    f->has_tsop = ts_op_is_active(tsop) ? 1 : 0;
    if (f->has_tsop) fv->has_tsop = 1;
    f->base_rule = rule;
    f->base_arg = arg;
    f->base_level = -1;
    f->first_consecutive = -1;
    // The base argument is passed on as a level only under FVR_VALUE: with argument 3 the call
    // receives 3, while under another rule it receives -1.
    if (int rc = fvar_levels_from_spec(f, spec, rule == FVR_VALUE ? arg : -1, in_interaction)) return rc;
    f->coding = spec->coding;
    f->latent = latent ? 1 : 0;
    if (int rc = fv_array_append(fv, &fv->fvars, &fv->n_fvars, &fv->alloc_fvars, f, "_fvars")) return rc;
    f->refs = 1;
    if (out) *out = f;
    return 0;
}

// When a record with this name and operator exists, the new spec goes to fvar_merge_spec instead
// of into a second record. Registration follows the merge, so a rejected spec does not add the
// record to this list.
int fvlist_fvar_get(fvlist *fv, fv_fvar **out, const char *name, int var, const ts_operator *tsop,
                    const fvop_spec *spec, bool latent, bool in_interaction)
{
    for (void *p = nobj_find_payload(name, fv_kind(fv, FVK_FVAR)); p; p = nobj_next_same(p)) {
        auto *f = static_cast<fv_fvar *>(p);
        if (ts_op_compare(&f->tsop, tsop) != 0) continue;
        if (int rc = fvar_merge_spec(f, out, var, spec, latent, in_interaction)) return rc;
        return fvlist_fvar_register(fv, f);
    }
    return fvar_new(fv, out, name, var, tsop, spec, latent, in_interaction);
}

int lvar_new(fvlist *fv, fv_lvar **out, const char *name, const char *text, int ident,
             const fv_lvar_levels &levels, const ts_operator *tsop, int flag)
{
    if (!name || !*name) return err_report(9999);
    // levels.n drives the copy loop below into arrays of fixed size inside the record, so a longer
    // list has to be refused first.
    if (levels.n > FV_PARTS_MAX) {
        err_print("invalid latent variable specification;\n");
        err_print("too many level variables specified\n");
        return 103;
    }
    if (fv->n_lvars + 1 > fv->capacity) return err_report(907);
    auto *l = static_cast<fv_lvar *>(nobj_alloc(name, fv_kind(fv, FVK_LVAR), 0, sizeof(fv_lvar)));
    if (!l) return 950;
    std::memset(static_cast<void *>(l), 0, sizeof *l);
    l->ident = ident;
    for (int i = 0; i < levels.n; ++i) {
        l->lv_var[i] = levels.var[i];
        l->lv_kind[i] = levels.kind[i];
        l->lv_sep[i] = levels.sep[i];
        l->lv_depth[i] = levels.depth[i];
    }
    l->nlv = levels.n;
    std::snprintf(l->text, sizeof l->text, "%s", text ? text : name);
    if (tsop) l->tsop = *tsop;
    l->has_tsop = ts_op_is_active(tsop) ? 1 : 0;
    if (l->has_tsop) fv->has_tsop = 1;
    // Stored in eight bits, while fvlist_lvar_get compares it with a full int, so flag must lie in
    // 0 to 255 for the record to be found again.
    l->flag = static_cast<uint8_t>(flag);
    if (int rc = fv_array_append(fv, &fv->lvars, &fv->n_lvars, &fv->alloc_lvars, l, "_Lvars")) return rc;
    l->refs = 1;
    if (out) *out = l;
    return 0;
}

// Two uses share a record when flag, operator, number of level variables, separators by position
// and the level variables themselves agree. text and ident are not compared, so a reused record
// keeps those it was created with.
int fvlist_lvar_get(fvlist *fv, fv_lvar **out, const char *name, const char *text, int ident,
                    const fv_lvar_levels &levels, const ts_operator *tsop, int flag)
{
    for (void *p = nobj_find_payload(name, fv_kind(fv, FVK_LVAR)); p; p = nobj_next_same(p)) {
        auto *l = static_cast<fv_lvar *>(p);
        if (l->flag != flag || ts_op_compare(&l->tsop, tsop) != 0 || l->nlv != levels.n) continue;
        bool same = true;
        for (int i = 0; i < l->nlv && same; ++i) same = l->lv_sep[i] == levels.sep[i];
        // Each level variable of the record claims an unused given one of
        // equal depth, number and kind; the given ones are scanned in order
        // and the search fails at the first given depth beyond the record's.
        bool used[FV_PARTS_MAX] = {};
        // Order within one depth does not matter: a record with variables 5, 7 at depth 1 accepts
        // 7, 5. The used marks stop one given entry from serving twice, so 5, 5 does not accept 5,
        // 7.
        for (int i = 0; i < l->nlv && same; ++i) {
            bool found = false;
            for (int j = 0; j < levels.n; ++j) {
                // This early exit relies on the given depths being in ascending order.
                if (levels.depth[j] > l->lv_depth[i]) break;
                if (used[j] || levels.depth[j] != l->lv_depth[i] || levels.var[j] != l->lv_var[i] ||
                    levels.kind[j] != l->lv_kind[i])
                    continue;
                used[j] = true;
                found = true;
                break;
            }
            same = found;
        }
        if (!same) continue;
        if (int rc = fvlist_lvar_register(fv, l)) return rc;
        if (out) *out = l;
        return 0;
    }
    return lvar_new(fv, out, name, text, ident, levels, tsop, flag);
}

// Returns a cleared term already placed at the end of the list, or null with the code in *rc. The
// caller fills in kind and record; the per-kind counters are not touched here.
fv_term *fvlist_new_term(fvlist *fv, int *rc)
{
    *rc = 0;
    if (fv->n_terms + 1 > fv->capacity) {
        *rc = err_report(907);
        return nullptr;
    }
    // Room is made before the term is allocated, so no step can fail once the term exists.
    if (fv_terms_reserve(fv, fv->n_terms + 1)) {
        *rc = 950;
        return nullptr;
    }
    auto *t = static_cast<fv_term *>(nobj_alloc("fv_term", fv_kind(fv, FVK_TERM), 0, sizeof(fv_term)));
    if (!t) {
        *rc = 950;
        return nullptr;
    }
    std::memset(static_cast<void *>(t), 0, sizeof *t);
    fv->slash[fv->n_terms] = 0;
    fv->terms[fv->n_terms++] = t;
    return t;
}

namespace {

// Adds the list slot only. The counters and the registration of the record are left to the
// callers, which see to them after this succeeds.
int push_term(fvlist *fv, fv_term *term)
{
    if (fv->n_terms + 1 > fv->capacity) return err_report(907);
    if (fv_terms_reserve(fv, fv->n_terms + 1)) return 950;
    fv->slash[fv->n_terms] = 0;
    fv->terms[fv->n_terms++] = term;
    return 0;
}

}  // namespace

// On success the term is either on the list or, as a duplicate, already freed. Both cases return
// 0, so the caller cannot rely on the pointer afterwards.
int fvlist_append_term(fvlist *fv, fv_term *term, bool dedup)
{
    if (term->kind == FVT_VAR) {
        // Plain variables may repeat unless dedup is set; for the other kinds the test further
        // down applies whatever dedup says.
        if (dedup && fv_term_on(fv, FVT_VAR, term->record)) {
            nobj_free(term);
            return 0;
        }
        if (int rc = push_term(fv, term)) return rc;
        if (int rc = fvlist_svar_register(fv, static_cast<fv_svar *>(term->record))) return rc;
        fv->n_variable_terms++;
        if (term->flag) fv->n_omitted_variable_terms++;
        return 0;
    }
    if (fv_term_on(fv, term->kind, term->record)) {
        nobj_free(term);
        return 0;
    }
    if (int rc = push_term(fv, term)) return rc;
    switch (term->kind) {
    case FVT_FACTOR:
        fv->n_factor_terms++;
        return fvlist_fvar_register(fv, static_cast<fv_fvar *>(term->record));
    case FVT_LATENT:
        fv->n_latent_terms++;
        return fvlist_lvar_register(fv, static_cast<fv_lvar *>(term->record));
    case FVT_ITERM:
        return fvlist_iterm_register(fv, static_cast<fv_iterm *>(term->record));
    default:
        return 0;
    }
}

// Adds one design column and, when it is new to the list, its term. Three columns that share one
// factor term raise n_terms and n_factor_terms by one and n_ivars by three.
int fvlist_append_column(fvlist *fv, fv_ivar *col)
{
    fv_term *t = col->term;
    bool present = false;
    // Terms are compared by address here, so the columns of one term must point to the same
    // fv_term object to count as one.
    for (int i = 0; i < fv->n_terms && !present; ++i) present = fv->terms[i] == t;
    if (!present) {
        if (int rc = push_term(fv, t)) return rc;
        switch (t->kind) {
        case FVT_VAR:
            fv->n_variable_terms++;
            if (t->flag) fv->n_omitted_variable_terms++;
            break;
        case FVT_FACTOR: fv->n_factor_terms++; break;
        case FVT_LATENT: fv->n_latent_terms++; break;
        default: break;
        }
    }
    // Registration also runs for a term already on the list; a variable, factor or latent record
    // that is already held is then left as it is.
    int rc = 0;
    switch (t->kind) {
    case FVT_VAR: rc = fvlist_svar_register(fv, static_cast<fv_svar *>(t->record)); break;
    case FVT_FACTOR: rc = fvlist_fvar_register(fv, static_cast<fv_fvar *>(t->record)); break;
    case FVT_LATENT: rc = fvlist_lvar_register(fv, static_cast<fv_lvar *>(t->record)); break;
    case FVT_ITERM: rc = fvlist_iterm_register(fv, static_cast<fv_iterm *>(t->record)); break;
    default: break;
    }
    if (rc) return rc;
    if (fv->n_ivars + 1 > fv->ivar_capacity) return err_report(907);
    if (fv_array_reserve(&fv->ivars, &fv->alloc_ivars, fv->n_ivars + 1, "_ivars", fvlist_slot(fv))) return 950;
    fv->ivars[fv->n_ivars++] = col;
    if (col->omitted) fv->n_omitted_ivars++;
    return 0;
}

// levels[0] holds the count and the levels follow from index 1. For a factor with 3 levels, {2, 1,
// 4} passes 1 and stops at 4 with 125. A count of 0 checks only that the name is known.
int latent_levels_check(const char *name, const int32_t *levels)
{
    const int at = latent_name_lookup(name, false, latent_names_table(), latent_names.count);
    // The lookup counts positions from 1, hence at - 1 below; a result of 0 or less is treated as
    // not found.
    if (at > 0) {
        const int32_t max = latent_names.level_counts[static_cast<size_t>(at - 1)];
        for (int i = 1; i <= levels[0]; ++i) {
            if (levels[i] == 0 || levels[i] > max) {
                char line[200];
                std::snprintf(line, sizeof line, "%d is not a valid level for latent factor %s\n", levels[i], name);
                err_print(line);
                return 125;
            }
        }
        return 0;
    }
    err_print(std::string("latent variable ") + name + " not found\n");
    return err_report(170);
}
