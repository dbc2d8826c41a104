// Helpers shared by the factor-variable list files: growing part arrays,
// the slot-0 kinds, interaction release and the settings the records read.
#pragma once
#include <algorithm>
#include <cstring>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fvlist.h"

// Makes *arr (a part array named name in the given slot) hold at least
// need entries, keeping what it holds; 0, or 950 when the store refuses.
template <class T>
int fv_array_reserve(T **arr, int32_t *alloc, int need, const char *name, int slot)
{
    if (need <= *alloc) return 0;
    const int n = std::max({need, 2 * *alloc, 8});
    auto *p = static_cast<T *>(nobj_alloc(name, FVK_PARTS + slot, 0, sizeof(T) * static_cast<size_t>(n)));
    if (!p) return 950;
    std::memset(static_cast<void *>(p), 0, sizeof(T) * static_cast<size_t>(n));
    if (*arr && *alloc > 0) std::memcpy(static_cast<void *>(p), *arr, sizeof(T) * static_cast<size_t>(*alloc));
    nobj_free(*arr);
    *arr = p;
    *alloc = n;
    return 0;
}

// The term array and its slash bytes grow together.
inline int fv_terms_reserve(fvlist *fv, int need)
{
    if (need <= fv->alloc_terms) return 0;
    int32_t alloc_slash = fv->alloc_terms;
    const int slot = fvlist_slot(fv);
    if (fv_array_reserve(&fv->terms, &fv->alloc_terms, need, "_termlocs", slot)) return 950;
    return fv_array_reserve(&fv->slash, &alloc_slash, fv->alloc_terms, "_slash", slot);
}

// Frees an interaction record with its cell tables and contrast rows.
void iterm_free(fv_iterm *t);
// Frees the per-level arrays of a factor record (the pointers become null).
void free_fvar_arrays(fv_fvar *f);

// The kind of family base in the slot of list fv.
inline int fv_kind(const fvlist *fv, int base) { return base + fvlist_slot(fv); }

// Appends rec to a record array of fv (the count raised first: 907 beyond
// the capacity).
template <class T>
int fv_array_append(fvlist *fv, T ***arr, int32_t *count, int32_t *alloc, T *rec, const char *name)
{
    if (*count + 1 > fv->capacity) return 907;
    if (fv_array_reserve(arr, alloc, *count + 1, name, fvlist_slot(fv))) return 950;
    (*arr)[(*count)++] = rec;
    return 0;
}

// The level specification a latent record was made with.
inline fv_lvar_levels fv_levels_of(const fv_lvar *l)
{
    fv_lvar_levels lv;
    lv.n = l->nlv;
    for (int i = 0; i < l->nlv && i < FV_PARTS_MAX; ++i) {
        lv.var[i] = l->lv_var[i];
        lv.kind[i] = l->lv_kind[i];
        lv.sep[i] = l->lv_sep[i];
        lv.depth[i] = l->lv_depth[i];
    }
    return lv;
}

// The first term of the list of that kind on the record (its position in
// *pos when asked), or null.
inline fv_term *fv_term_on(const fvlist *fv, int kind, const void *record, int *pos = nullptr)
{
    for (int i = 0; i < fv->n_terms; ++i)
        if (fv->terms[i]->kind == kind && fv->terms[i]->record == record) {
            if (pos) *pos = i;
            return fv->terms[i];
        }
    return nullptr;
}
