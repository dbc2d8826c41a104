// The stripe object and its shared records.
#include "kernel/matrix/stripe/ms_object.h"

#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {

// Keeps a stripe as one named object plus many annex objects under the same name, whose kind is
// paired with the stripe's own kind. The slot array carries several lists side by side, each with
// its own counter, and terms link to shared names, prefixes and other terms' records by pointer.
// The constructors look a piece up, append it when it is absent and then link it. Renaming, moving
// and dropping find the annex objects by name and kind, so that pairing must be right whenever a
// record is allocated or searched for.
struct kind_family {
    int first;
    int count;
    int annex;
};

// Families of stripe kinds with a level (held slots, program levels, holds).
const kind_family families[] = {
    {965, 301, 3373},  {1266, 301, 3674}, {1868, 301, 3975}, {1567, 301, 4276},
    {2771, 301, 4577}, {5435, 64, 5563},  {5499, 64, 5627},  {5721, 10, 5741},
    {5731, 10, 5751},
};

int plain_annex(int kind)
{
    // These kinds carry no level, so each has one fixed partner; -1 sends the caller on to the
    // families table.
    switch (kind) {
    case 10: return 50;
    case 11: return 51;
    case 23: return 52;
    case 24: return 53;
    case 28: return 54;
    case 29: return 55;
    case 49: return 56;
    default: return -1;
    }
}

int current_level()
{
    int L = interp.local_kind - NOBJ_LOCAL_MACRO;
    // Clamping to 0..63 keeps 5435 + L and 5499 + L inside their 64-wide families.
    return L < 0 ? 0 : L > 63 ? 63 : L;
}

// The annex kind of a stripe kind as it stands (whole families of kinds
// are moved by holds and at the end of program levels, which leave the
// record's own word behind); -1 for no stripe kind.
int annex_for_kind(int kind)
{
    const int a = plain_annex(kind);
    if (a >= 0) return a;
    // The offset within the family carries over to the annex kind: 970 is 965 + 5, so its annex
    // kind is 3373 + 5 = 3378.
    for (const kind_family &f : families)
        if (kind >= f.first && kind < f.first + f.count) return f.annex + (kind - f.first);
    return -1;
}

// Brings the stripe's annex word in line with the kind it stands in.
void sync_annex(ms_stripe *ms)
{
    const int a = annex_for_kind(ms_kind_of(ms));
    if (a >= 0) ms->annex_kind = static_cast<uint32_t>(a);
}

// A zero-filled record of the stripe's annex kind under the stripe's name.
void *annex_alloc(ms_stripe *ms, int32_t attribute, uint64_t size)
{
    // The word is refreshed before each allocation. A record stored under an outdated annex kind
    // would be missed by ms_rename, ms_move_kind and ms_drop, which search by that kind.
    sync_annex(ms);
    void *p = nobj_alloc(ms_name_of(ms), static_cast<int>(ms->annex_kind), attribute, size);
    if (p && size) std::memset(p, 0, size);
    return p;
}

// A slot row for column row, growing the array by one when it is full.
bool slot_room(ms_stripe *ms, int32_t row)
{
    // The lists fill the same rows independently, so a row that already holds a name may still
    // have a null term. The row passed in is the next free one of a single list.
    if (row < ms->nslots && ms->heap) return true;
    return ms_reserve(ms, row + 1) == 0;
}

// Steps 1 to 3 of the term constructors: prefix and name found or added, a
// term row added, the kind record allocated; record_size bytes, whose first
// two fields are op and name for the kinds that have them.
int add_term_common(ms_stripe *ms, const ms_part *part, int type, uint64_t record_size, bool op_name,
                    ms_term **term_out, int name_row = -2)
{
    // Stays null for a part without a prefix, so an absent prefix differs from an empty text.
    char *op = nullptr;
    if (op_name && part->op[0]) {
        int r = ms_find_prefix(ms, part->op);
        if (r < 0) {
            if (ms_add_prefix(ms, part->op)) return 950;
            r = ms->nops - 1;
        }
        // The term borrows this pointer from the shared row and does not own it; ms_term_free
        // therefore leaves op and name alone.
        op = ms->heap[r].h_op;
    }
    char *name = nullptr;
    if (op_name) {
        // A caller that looked the name up passes its row (-1: absent).
        int r = name_row == -2 ? ms_find_name(ms, part->name, 0) : name_row;
        if (r < 0) {
            if (ms_add_name(ms, part->name)) return 950;
            r = ms->nnames - 1;
        }
        name = ms->heap[r].h_name;
    }
    // The term row is added before its kind record. If the record cannot be allocated, the row
    // remains with a null rec, which ms_term_free accepts.
    if (ms_add_term(ms)) return 950;
    const int32_t row = ms->nterms - 1;
    ms_term *t = ms->heap[row].h_term;
    void *rec = annex_alloc(ms, row, record_size);
    if (!rec) return 950;
    t->type = type;
    t->rec = rec;
    if (op_name) {
        // sterm, eterm and fterm begin with op and name; the latent record
        // keeps them after its error mark.
        if (type == MS_TT_latent) {
            ms_lterm *l = static_cast<ms_lterm *>(rec);
            l->op = op;
            l->name = name;
        } else {
            char **fields = static_cast<char **>(rec);
            fields[0] = op;
            fields[1] = name;
        }
    }
    *term_out = t;
    return 0;
}

// A fresh array object of count entries of size bytes each.
template <typename T>
T *annex_array(ms_stripe *ms, int32_t count)
{
    // The count goes into the object's attribute word, from which ms_array_capacity reads it back,
    // so growable arrays need no capacity field of their own.
    return static_cast<T *>(annex_alloc(ms, count, static_cast<uint64_t>(count < 0 ? 0 : count) * sizeof(T)));
}

}  // namespace

void *ms_annex_alloc(ms_stripe *ms, int32_t attribute, uint64_t size) { return annex_alloc(ms, attribute, size); }

void ms_text_copy(char *dst, const char *src, size_t cap)
{
    // strnlen stops at cap, so src needs no terminator within that length. With cap 4, "abcdef"
    // becomes "abcd" and the terminator goes to dst[4], which is why the field must have cap + 1
    // bytes.
    const size_t n = src ? strnlen(src, cap) : 0;
    std::memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

const char *ms_name_of(const ms_stripe *ms)
{
    return nobj_record(const_cast<ms_stripe *>(ms))->name;
}

int ms_kind_of(const ms_stripe *ms)
{
    // This is the kind the object stands in now, which can differ from what annex_kind implies
    // until sync_annex has run.
    return nobj_record(const_cast<ms_stripe *>(ms))->kind;
}

int32_t ms_array_capacity(const void *array)
{
    return array ? nobj_record(const_cast<void *>(array))->attribute : 0;
}

int ms_kind_annex(int kind, int level, int *stripe_kind, int *annex_kind)
{
    int sk = -1, ak = plain_annex(kind);
    // A plain kind is accepted with any level, and the level is ignored.
    if (ak >= 0) {
        sk = kind;
    } else if (level == 0 && kind >= 5372 && kind <= 5691) {
        // The running level replaces whatever offset the kind had. At level 2, 5435 gives 5437
        // with annex 5565, and 5499 gives 5501 with annex 5629; adding 128 works because both
        // families lie that far from their annex families.
        const int L = current_level();
        sk = kind < 5499 ? 5435 + L : 5499 + L;
        ak = sk + 128;
    } else {
        for (const kind_family &f : families) {
            if (kind < f.first || kind >= f.first + f.count) continue;
            const int eff = kind + level;
            // The level may not carry a kind into the neighbouring family: 965 with level 4 gives
            // 969 and annex 3377, but 1265 with level 1 would be 1266, the start of the next
            // family, and ends in 1000.
            if (level < 0 || eff >= f.first + f.count) break;
            sk = eff;
            ak = f.annex + (eff - f.first);
            break;
        }
    }
    if (sk < 0) return err_report(1000);
    if (stripe_kind) *stripe_kind = sk;
    if (annex_kind) *annex_kind = ak;
    return 0;
}

ms_stripe *ms_create(const char *name, int kind, int32_t n)
{
    int sk, ak;
    if (ms_kind_annex(kind, 0, &sk, &ak)) return nullptr;
    if (n < 0) n = 0;
    void *p = nobj_alloc(name, sk, n, sizeof(ms_stripe));
    if (!p) return nullptr;
    nobj_record(p)->short2 = MS_VERSION_MARK;
    ms_stripe *ms = static_cast<ms_stripe *>(p);
    // Must come before ms_reserve, which tests heap and frees it; leftover bytes there would be
    // taken for an existing array.
    std::memset(ms, 0, sizeof *ms);
    ms->annex_kind = static_cast<uint32_t>(ak);
    ms->n = n;
    // Allocates an array even for n = 0, because heap is still null. On failure nothing hangs on
    // the stripe yet, so freeing the object alone is enough.
    if (ms_reserve(ms, n)) {
        nobj_free(p);
        return nullptr;
    }
    return ms;
}

ms_stripe *ms_create_for_matrix(const char *name, int matrix_kind, int which, int32_t n)
{
    int sk;
    if (matrix_kind == MAT_CLASS_GLOBAL || matrix_kind == MAT_CLASS_R || matrix_kind == MAT_CLASS_E)
        sk = which ? mat_col_stripe_kind(matrix_kind) : mat_row_stripe_kind(matrix_kind);
    else
        sk = (which ? 5499 : 5435) + current_level();
    // ms_create does not remove an existing stripe, so the old one has to go first. For a pending
    // return() kind both calls map sk through the current level again and arrive at the same kind.
    if (ms_drop(name, sk, 0)) return nullptr;
    return ms_create(name, sk, n);
}

int ms_drop(const char *name, int kind, int level)
{
    int sk, ak;
    if (int rc = ms_kind_annex(kind, level, &sk, &ak)) return rc;
    // Works by name and kind without following the stripe's pointers, so annex objects go even
    // when no slot refers to them. The search restarts after each free because the object just
    // found is gone.
    void *p;
    while ((p = nobj_find_payload(name, sk)) != nullptr) nobj_free(p);
    while ((p = nobj_find_payload(name, ak)) != nullptr) nobj_free(p);
    return 0;
}

ms_stripe *ms_find_stripe(const char *name, int kind)
{
    return static_cast<ms_stripe *>(nobj_find_payload(name, kind));
}

void ms_term_free(ms_term *t)
{
    if (!t) return;
    if (t->rec) {
        if (t->type == MS_TT_factor) {
            ms_fterm *f = static_cast<ms_fterm *>(t->rec);
            nobj_free(f->level);
            nobj_free(f->versus);
            nobj_free(f->mean);
            nobj_free(f->sumw);
        } else if (t->type == MS_TT_interaction || t->type == MS_TT_product) {
            // Only the pointer arrays are released here, not the records they point to. Those
            // belong to their own term rows, and ms_free would otherwise release them twice.
            ms_iterm *it = static_cast<ms_iterm *>(t->rec);
            for (void *a : {static_cast<void *>(it->factor), static_cast<void *>(it->var),
                            static_cast<void *>(it->Lvar), static_cast<void *>(it->fnterm),
                            static_cast<void *>(it->atbar), static_cast<void *>(it->levels),
                            static_cast<void *>(it->implied), static_cast<void *>(it->mean),
                            static_cast<void *>(it->sumw), static_cast<void *>(it->var_is_eterm)})
                nobj_free(a);
        }
        // Comes after the arrays, since their addresses are read from this record.
        nobj_free(t->rec);
    }
    nobj_free(t);
}

void ms_free(ms_stripe *ms)
{
    if (!ms) return;
    // Walks all slots rather than one list's counter, because the lists differ in length; entries
    // not in use are null from the zero fill.
    for (int32_t j = 0; j < ms->nslots && ms->heap; ++j) {
        ms_slot &s = ms->heap[j];
        nobj_free(s.h_eq);
        nobj_free(s.h_op);
        nobj_free(s.h_name);
        ms_term_free(s.h_term);
        nobj_free(s.h_el);
    }
    nobj_free(ms->heap);
    nobj_free(ms);
}

int ms_rename(ms_stripe *ms, const char *new_name)
{
    const std::string old = ms_name_of(ms);
    if (old == new_name) return 0;
    // Refused before any object has changed, so a 1000 leaves the old name everywhere.
    if (annex_for_kind(ms_kind_of(ms)) < 0) return err_report(1000);
    sync_annex(ms);
    void *p = nobj_find_payload(old.c_str(), static_cast<int>(ms->annex_kind));
    while (p) {
        // The successor is taken before the rename, which removes p from the set of objects being
        // walked.
        void *next = nobj_next_same(p);
        nobj_rename(p, new_name);
        p = next;
    }
    nobj_rename(ms, new_name);
    return 0;
}

int ms_move_kind(ms_stripe *ms, int new_kind)
{
    int sk, ak;
    if (annex_for_kind(ms_kind_of(ms)) < 0) return err_report(1000);
    // Both the present and the target kind are checked before the first object moves, so an error
    // leaves the stripe whole.
    if (int rc = ms_kind_annex(new_kind, 0, &sk, &ak)) return rc;
    if (sk == ms_kind_of(ms)) return 0;
    // The search must use the annex kind the records stand in now; ak is only where they are
    // going.
    sync_annex(ms);
    void *p = nobj_find_payload(ms_name_of(ms), static_cast<int>(ms->annex_kind));
    while (p) {
        void *next = nobj_next_same(p);
        nobj_set_kind(p, ak);
        p = next;
    }
    nobj_set_kind(ms, sk);
    ms->annex_kind = static_cast<uint32_t>(ak);
    return 0;
}

int ms_reserve(ms_stripe *ms, int32_t count)
{
    // The array only grows. A null heap forces an allocation even when count is 0.
    if (ms->heap && ms->nslots >= count) return 0;
    if (count < 0) count = 0;
    ms_slot *slots = static_cast<ms_slot *>(annex_alloc(ms, count, static_cast<uint64_t>(count) * sizeof(ms_slot)));
    if (!slots) return 950;
    if (count) std::memset(slots, 0, static_cast<size_t>(count) * sizeof(ms_slot));
    // Only the slot pointers are copied. The records stay at their addresses, so pointers to
    // names, terms and kind records survive growth, while a pointer or reference to a slot does
    // not. The old array is freed after the new one is complete, so a failed allocation leaves the
    // stripe unchanged.
    if (ms->heap && ms->nslots > 0) std::memcpy(slots, ms->heap, static_cast<size_t>(ms->nslots) * sizeof(ms_slot));
    nobj_free(ms->heap);
    ms->heap = slots;
    ms->nslots = count;
    return 0;
}

int ms_new_element(ms_stripe *ms)
{
    // The limit is n, not the number of slots, which names and terms can push higher. With n = 2 a
    // third name grows the array to 3 rows, yet a third element still gives 1000.
    if (ms->nel >= ms->n) return err_report(1000);
    if (!slot_room(ms, ms->nel)) return 950;
    ms_element *el = static_cast<ms_element *>(annex_alloc(ms, ms->nel, sizeof(ms_element)));
    if (!el) return 950;
    std::memset(el, 0, sizeof *el);
    ms->heap[ms->nel].h_el = el;
    ++ms->nel;
    return 0;
}

int ms_add_prefix(ms_stripe *ms, const char *text)
{
    // Appends without looking for an equal text. Callers search first, as add_term_common does, so
    // that equal prefixes share one row.
    if (!slot_room(ms, ms->nops)) return 950;
    char *rec = static_cast<char *>(annex_alloc(ms, ms->nops, MS_OP_MAX + 1));
    if (!rec) return 950;
    ms_text_copy(rec, text, MS_OP_MAX);
    ms->heap[ms->nops++].h_op = rec;
    return 0;
}

int ms_add_name(ms_stripe *ms, const char *text)
{
    if (!slot_room(ms, ms->nnames)) return 950;
    char *rec = static_cast<char *>(annex_alloc(ms, ms->nnames, MS_NAME_MAX + 1));
    if (!rec) return 950;
    std::memset(rec, 0, MS_NAME_MAX + 1);
    ms_text_copy(rec, text, MS_NAME_MAX);
    ms->heap[ms->nnames++].h_name = rec;
    return 0;
}

int ms_add_term(ms_stripe *ms)
{
    if (!slot_room(ms, ms->nterms)) return 950;
    ms_term *t = static_cast<ms_term *>(annex_alloc(ms, ms->nterms, sizeof(ms_term)));
    if (!t) return 950;
    std::memset(t, 0, sizeof *t);
    // The counter moves only once the record exists, so a failure leaves the list as it was.
    ms->heap[ms->nterms++].h_term = t;
    return 0;
}

int ms_add_sterm(ms_stripe *ms, const ms_part *part)
{
    ms_term *t;
    if (int rc = add_term_common(ms, part, MS_TT_simple, sizeof(ms_sterm), true, &t)) return rc;
    // The zero fill would read as a real mean of 0; the missing value marks it as not yet
    // computed.
    static_cast<ms_sterm *>(t->rec)->mean = MS_MISSING;
    return 0;
}

int ms_add_sterm_named(ms_stripe *ms, const ms_part *part, int name_row)
{
    ms_term *t;
    if (int rc = add_term_common(ms, part, MS_TT_simple, sizeof(ms_sterm), true, &t, name_row)) return rc;
    static_cast<ms_sterm *>(t->rec)->mean = MS_MISSING;
    return 0;
}

int ms_add_error_term(ms_stripe *ms, const ms_part *part)
{
    ms_term *t;
    // Uses the simple term's record layout, but its mean keeps the 0 of the zero fill.
    return add_term_common(ms, part, MS_TT_error, sizeof(ms_sterm), true, &t);
}

int ms_add_fvterm(ms_stripe *ms, const ms_part *part)
{
    // Checked before add_term_common, so an empty name leaves no row behind.
    if (!part->name[0]) return err_name_msg(1, nullptr);
    ms_term *t;
    if (int rc = add_term_common(ms, part, MS_TT_factor, sizeof(ms_fterm), true, &t)) return rc;
    ++ms->nfterms;
    ms_fterm *f = static_cast<ms_fterm *>(t->rec);
    f->base = -1;
    // The new record has no arrays yet, so this first call also allocates them, with room for 32
    // levels.
    if (int rc = fterm_add_level(ms, f, part->level, part->versus)) return rc;
    f->coding = part->coding;
    // base holds a level value, not an index: for level 3 marked as base it becomes 3, although
    // that level sits at index 0. -1 stands for no base.
    f->base = part->base ? part->level : -1;
    f->basenone = part->basenone;
    return 0;
}

int ms_add_latent_term(ms_stripe *ms, const ms_part *part)
{
    if (!part->name[0]) return err_name_msg(1, nullptr);
    ms_term *t;
    if (int rc = add_term_common(ms, part, MS_TT_latent, sizeof(ms_lterm), true, &t)) return rc;
    ++ms->nLterms;
    ms_lterm *l = static_cast<ms_lterm *>(t->rec);
    l->has_e = part->has_e;
    const int nid = part->nidvars < 0 ? 0 : part->nidvars > MS_PARTS ? MS_PARTS : part->nidvars;
    for (int k = 0; k < nid; ++k) {
        // Identifier names share the name rows with the other terms, so a name already in the
        // stripe is linked and not stored again.
        int r = ms_find_name(ms, part->idname[k], 0);
        if (r < 0) {
            if (ms_add_name(ms, part->idname[k])) return 950;
            r = ms->nnames - 1;
        }
        l->idname[k] = ms->heap[r].h_name;
        l->idop[k] = part->idop[k];
        l->id[k] = part->iddepth[k];
    }
    l->nidvars = nid;
    return 0;
}

int ms_add_function_term(ms_stripe *ms, const ms_func_part *fp, int freeparm)
{
    ms_term *t;
    // The function's own row comes first and rows for missing components follow it, which is why
    // nterms - 1 after each add means the component and not the function.
    if (int rc = add_term_common(ms, nullptr, MS_TT_function, sizeof(ms_fnterm), false, &t)) return rc;
    ++ms->nfnterms;
    ms_fnterm *fn = static_cast<ms_fnterm *>(t->rec);
    for (int i = 0; i < fp->nfacs && i < MS_PARTS; ++i) {
        ms_term *ft;
        int level = -1;
        if (int rc = ms_fvterm_get(ms, &ft, &level, &fp->facs[i], freeparm)) return rc;
        fn->factor[i] = static_cast<ms_fterm *>(ft->rec);
        fn->faclevel[i] = level;
    }
    for (int i = 0; i < fp->nvars && i < MS_PARTS; ++i) {
        const ms_part &v = fp->vars[i];
        // Error terms are searched for separately and get no use count here, whereas an ordinary
        // variable raises nel, and nel_fp as well for free parameters. Both records have the same
        // type, so var_is_eterm is what tells them apart later.
        if (v.has_e) {
            int r = ms_find_error_term(ms, v.op, v.name);
            if (r < 0) {
                if (int rc = ms_add_error_term(ms, &v)) return rc;
                r = ms->nterms - 1;
            }
            fn->var[i] = static_cast<ms_sterm *>(ms->heap[r].h_term->rec);
            fn->var_is_eterm[i] = 1;
        } else {
            int r = ms_find_term(ms, v.op, v.name, 0);
            if (r < 0) {
                if (int rc = ms_add_sterm(ms, &v)) return rc;
                r = ms->nterms - 1;
            }
            ms_term *vt = ms->heap[r].h_term;
            ++vt->nel;
            if (freeparm) ++vt->nel_fp;
            fn->var[i] = static_cast<ms_sterm *>(vt->rec);
        }
    }
    for (int i = 0; i < fp->nLvars && i < MS_PARTS; ++i) {
        int r = ms_find_latent_term(ms, &fp->Lvars[i]);
        if (r < 0) {
            if (int rc = ms_add_latent_term(ms, &fp->Lvars[i])) return rc;
            r = ms->nterms - 1;
        }
        ms_term *lt = ms->heap[r].h_term;
        ++lt->nel;
        fn->Lvar[i] = static_cast<ms_lterm *>(lt->rec);
    }
    fn->nargs = fp->nargs;
    for (int k = 0; k < MS_PARTS; ++k) {
        fn->argtype[k] = fp->argtype[k];
        fn->argpos[k] = fp->argpos[k];
        fn->argsep[k] = fp->argsep[k];
    }
    fn->nfacs = fp->nfacs;
    fn->nvars = fp->nvars;
    fn->nLvars = fp->nLvars;
    fn->type = fp->type;
    if (fp->type == MS_FT_other) ms_text_copy(fn->name, fp->name, MS_FNNAME_MAX);
    return 0;
}

int ms_add_iterm(ms_stripe *ms, const ms_eldesc *desc, int freeparm)
{
    ms_term *t;
    if (int rc = add_term_common(ms, nullptr, MS_TT_interaction, sizeof(ms_iterm), false, &t)) return rc;
    ms_iterm *it = static_cast<ms_iterm *>(t->rec);
    it->product = desc->type == MS_TT_product;
    ++ms->niterms;
    const int nf = desc->nfacs, nv = desc->nvars, nL = desc->nLvars, nfn = desc->nfuncs;
    it->factor = annex_array<ms_fterm *>(ms, nf);
    it->atbar = annex_array<uint8_t>(ms, nf);
    it->var = annex_array<ms_sterm *>(ms, nv);
    it->var_is_eterm = annex_array<uint8_t>(ms, nv);
    it->Lvar = annex_array<ms_lterm *>(ms, nL);
    it->fnterm = annex_array<ms_fnterm *>(ms, nfn);
    // All six arrays are requested even for a count of 0, so a null means failure. Those already
    // obtained hang on the record, where ms_term_free finds them.
    if (!it->factor || !it->atbar || !it->var || !it->var_is_eterm || !it->Lvar || !it->fnterm) return 950;
    for (int i = 0; i < nf; ++i) {
        ms_term *ft;
        int level = -1;
        // The level returned here is not kept in the interaction; level combinations enter through
        // iterm_add_combo.
        if (int rc = ms_fvterm_get(ms, &ft, &level, &desc->facs[i], freeparm)) return rc;
        it->factor[i] = static_cast<ms_fterm *>(ft->rec);
        it->atbar[i] = desc->atbar[i];
        if (desc->atbar[i]) it->has_atbar = 1;
    }
    for (int i = 0; i < nv; ++i) {
        const ms_part &v = desc->vars[i];
        if (v.has_e) {
            int r = ms_find_error_term(ms, v.op, v.name);
            if (r < 0) {
                if (int rc = ms_add_error_term(ms, &v)) return rc;
                r = ms->nterms - 1;
            }
            it->var[i] = static_cast<ms_sterm *>(ms->heap[r].h_term->rec);
            it->var_is_eterm[i] = 1;
        } else {
            ms_term *vt;
            if (int rc = ms_sterm_get(ms, &vt, &v, freeparm)) return rc;
            it->var[i] = static_cast<ms_sterm *>(vt->rec);
        }
    }
    for (int i = 0; i < nL; ++i) {
        int r = ms_find_latent_term(ms, &desc->Lvars[i]);
        if (r < 0) {
            if (int rc = ms_add_latent_term(ms, &desc->Lvars[i])) return rc;
            r = ms->nterms - 1;
        }
        ms_term *lt = ms->heap[r].h_term;
        ++lt->nel;
        it->Lvar[i] = static_cast<ms_lterm *>(lt->rec);
    }
    for (int i = 0; i < nfn; ++i) {
        ms_term *fnt;
        if (int rc = ms_fnterm_get(ms, &fnt, &desc->funcs[i], freeparm)) return rc;
        it->fnterm[i] = static_cast<ms_fnterm *>(fnt->rec);
    }
    // The counts stay 0 until every entry is filled. They must be set before iterm_add_combo runs,
    // which takes nfacs as the width of one combination.
    it->nfacs = nf;
    it->nvars = nv;
    it->nLvars = nL;
    it->nfuncs = nfn;
    it->varfirst = desc->varfirst;
    return 0;
}

int fterm_add_level(ms_stripe *ms, ms_fterm *ft, int32_t level, int32_t versus)
{
    // The level array's capacity stands for all four arrays, which must always grow together. The
    // first level raises it from 0 to 32, the 33rd to 64.
    const int32_t cap = ms_array_capacity(ft->level);
    if (ft->nlevels >= cap) {
        const int32_t ncap = cap + 32;
        int32_t *lv = annex_array<int32_t>(ms, ncap);
        int32_t *vs = annex_array<int32_t>(ms, ncap);
        double *mn = annex_array<double>(ms, ncap);
        double *sw = annex_array<double>(ms, ncap);
        // The old arrays are untouched until all four new ones exist, so on 950 the term keeps its
        // levels.
        if (!lv || !vs || !mn || !sw) {
            nobj_free(lv);
            nobj_free(vs);
            nobj_free(mn);
            nobj_free(sw);
            return 950;
        }
        std::memset(lv, 0, ncap * sizeof(int32_t));
        std::memset(vs, 0, ncap * sizeof(int32_t));
        // Means and sums of weights read "." until they are computed.
        std::fill_n(mn, ncap, MS_MISSING);
        std::fill_n(sw, ncap, MS_MISSING);
        if (ft->nlevels) {
            std::memcpy(lv, ft->level, ft->nlevels * sizeof(int32_t));
            std::memcpy(vs, ft->versus, ft->nlevels * sizeof(int32_t));
            std::memcpy(mn, ft->mean, ft->nlevels * sizeof(double));
            std::memcpy(sw, ft->sumw, ft->nlevels * sizeof(double));
        }
        nobj_free(ft->level);
        nobj_free(ft->versus);
        nobj_free(ft->mean);
        nobj_free(ft->sumw);
        ft->level = lv;
        ft->versus = vs;
        ft->mean = mn;
        ft->sumw = sw;
    }
    // Duplicates are not checked for; callers that need distinct levels ask fvlevels_find first.
    ft->level[ft->nlevels] = level;
    ft->versus[ft->nlevels] = versus;
    ++ft->nlevels;
    return 0;
}

int fvlevels_find(const ms_fterm *ft, int32_t level, int32_t versus)
{
    const bool any_versus = interp.user_version <= 1400 && versus < 0;
    // The first match in list order wins. With entries (2, 0) and (2, 5), a search for (2, -1)
    // under the older rule gives 0, otherwise -1.
    for (int i = 0; i < ft->nlevels; ++i)
        if (ft->level[i] == level && (any_versus || ft->versus[i] == versus)) return i;
    return -1;
}

int iterm_add_combo(ms_stripe *ms, ms_iterm *it, const int32_t *levels, const int32_t *versus)
{
    // Counts level entries including the new combination, in 64 bits so that the product with
    // nfacs does not overflow.
    const int64_t need = static_cast<int64_t>(it->ncombos + 1) * it->nfacs;
    const int32_t cap = ms_array_capacity(it->levels);
    if (need >= cap) {
        int64_t steps = (need - cap + 31) / 32;
        // Needed when need equals cap: with 2 factors and 15 combinations, need is 32, and at
        // capacity 32 the division gives 0 steps; one step makes the capacity 64.
        if (steps < 1) steps = 1;
        const int64_t ncap64 = cap + 32 * steps;
        // The capacity is kept in a 32-bit attribute word, so a larger array cannot be described.
        if (ncap64 > 0x7fffffff) return 950;
        const int32_t ncap = static_cast<int32_t>(ncap64);
        int32_t *lv = annex_array<int32_t>(ms, ncap);
        // Means, weights and implied marks use one entry per combination, not per factor; with one
        // or more factors the level array's capacity covers them.
        double *mn = annex_array<double>(ms, ncap);
        double *sw = annex_array<double>(ms, ncap);
        uint8_t *im = annex_array<uint8_t>(ms, ncap);
        if (!lv || !mn || !sw || !im) {
            nobj_free(lv);
            nobj_free(mn);
            nobj_free(sw);
            nobj_free(im);
            return 950;
        }
        std::memset(lv, 0, ncap * sizeof(int32_t));
        std::fill_n(mn, ncap, MS_MISSING);
        std::fill_n(sw, ncap, MS_MISSING);
        std::memset(im, 0, ncap);
        const int64_t used = static_cast<int64_t>(it->ncombos) * it->nfacs;
        if (used) std::memcpy(lv, it->levels, used * sizeof(int32_t));
        if (it->ncombos) {
            std::memcpy(mn, it->mean, it->ncombos * sizeof(double));
            std::memcpy(sw, it->sumw, it->ncombos * sizeof(double));
            std::memcpy(im, it->implied, it->ncombos);
        }
        nobj_free(it->levels);
        nobj_free(it->mean);
        nobj_free(it->sumw);
        nobj_free(it->implied);
        it->levels = lv;
        it->mean = mn;
        it->sumw = sw;
        it->implied = im;
    }
    for (int k = 0; k < it->nfacs; ++k) {
        ms_fterm *f = it->factor[k];
        int idx = fvlevels_find(f, levels[k], versus[k]);
        if (idx < 0) {
            if (int rc = fterm_add_level(ms, f, levels[k], versus[k])) return rc;
            idx = f->nlevels - 1;
        }
        // Stores the index into the factor's level list, not the level value: with levels 1 and 3,
        // level 3 is stored as 1. Combinations lie one after another, so with 3 factors, factor 1
        // of combination 2 is at 2 * 3 + 1 = 7. Since fterm_add_level only appends, stored indices
        // stay valid.
        it->levels[static_cast<int64_t>(it->ncombos) * it->nfacs + k] = idx;
    }
    // Counted only when all factors are written. After a failure midway the partial row is ignored
    // and overwritten by the next call, though levels already added to factors remain.
    ++it->ncombos;
    return 0;
}
