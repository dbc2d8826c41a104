// The factor-variable list object: creation, release, reset, deep copy,
// slots, the texts of terms and columns, and the debug listing.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/output/text/disp.h"

void free_fvar_arrays(fv_fvar *f)
{
    nobj_free(f->levels);
    nobj_free(f->means);
    nobj_free(f->freq);
    nobj_free(f->omitted);
    nobj_free(f->ignore);
    nobj_free(f->ucontrast);
    f->levels = nullptr;
    f->means = f->freq = f->ucontrast = nullptr;
    f->omitted = f->ignore = nullptr;
}

namespace {

void set_fvar_kind(fv_fvar *f, int slot)
{
    nobj_set_kind(f, FVK_FVAR + slot);
    for (void *p : {static_cast<void *>(f->levels), static_cast<void *>(f->means), static_cast<void *>(f->freq),
                    static_cast<void *>(f->omitted), static_cast<void *>(f->ignore),
                    static_cast<void *>(f->ucontrast)})
        nobj_set_kind(p, FVK_LEVELS + slot);
}

void set_iterm_kind(fv_iterm *t, int slot)
{
    nobj_set_kind(t, FVK_ITERM + slot);
    for (void *p : {static_cast<void *>(t->levels), static_cast<void *>(t->level_index),
                    static_cast<void *>(t->row_sum), static_cast<void *>(t->row_freq), static_cast<void *>(t->omit)})
        nobj_set_kind(p, FVK_CELLS + slot);
    for (double *d : t->ucd) nobj_set_kind(d, FVK_CELLS + slot);
}

// A byte copy of an object in its own kind (same name, attribute word and
// length); null for null.
template <class T>
T *copy_object(const T *src, int *rc)
{
    if (!src) return nullptr;
    const nobj_rec *r = nobj_record(const_cast<T *>(src));
    void *p = nobj_alloc_copy(r->name, r->kind, r->attribute, src, r->length);
    if (!p) *rc = 950;
    return static_cast<T *>(p);
}

fv_fvar *clone_fvar(const fv_fvar *src, int *rc)
{
    fv_fvar *f = copy_object(src, rc);
    if (!f) return nullptr;
    f->levels = copy_object(src->levels, rc);
    f->means = copy_object(src->means, rc);
    f->freq = copy_object(src->freq, rc);
    f->omitted = copy_object(src->omitted, rc);
    f->ignore = copy_object(src->ignore, rc);
    f->ucontrast = copy_object(src->ucontrast, rc);
    return f;
}

fv_iterm *clone_iterm(const fv_iterm *src, int *rc)
{
    fv_iterm *t = copy_object(src, rc);
    if (!t) return nullptr;
    t->levels = copy_object(src->levels, rc);
    t->level_index = copy_object(src->level_index, rc);
    t->row_sum = copy_object(src->row_sum, rc);
    t->row_freq = copy_object(src->row_freq, rc);
    t->omit = copy_object(src->omit, rc);
    for (int j = 0; j < FV_PARTS_MAX; ++j) t->ucd[j] = copy_object(src->ucd[j], rc);
    return t;
}

template <class T>
int index_of(T *const *arr, int n, const void *rec)
{
    for (int i = 0; i < n; ++i)
        if (arr[i] == rec) return i;
    return -1;
}

const char *const dump_header_format = "%-12s %4s %14s %4s %5s %6s     %-s\n";
int dump_counter = 0;

}  // namespace

int fvlist_slot(const fvlist *fv)
{
    const int k = nobj_record(const_cast<fvlist *>(fv))->kind - FVK_TOC;
    return k >= 0 && k < FV_SLOT_COUNT ? k : 0;
}

fvlist *fvlist_create()
{
    auto *fv = static_cast<fvlist *>(nobj_alloc("_toc", FVK_TOC, 0, sizeof(fvlist)));
    if (!fv) return nullptr;
    std::memset(static_cast<void *>(fv), 0, sizeof *fv);
    fv->capacity = ksettings.maxvar;
    fv->ivar_capacity = ksettings.maxvar;
    fv->state = 1;
    return fv;
}

void fvlist_free(fvlist *fv, bool deep)
{
    if (!fv) return;
    if (deep) {
        for (int i = 0; i < fv->n_svars; ++i) nobj_free(fv->svars[i]);
        for (int i = 0; i < fv->n_fvars; ++i) {
            free_fvar_arrays(fv->fvars[i]);
            nobj_free(fv->fvars[i]);
        }
        for (int i = 0; i < fv->n_lvars; ++i) nobj_free(fv->lvars[i]);
        for (int i = 0; i < fv->n_iterms; ++i) iterm_free(fv->iterms[i]);
        for (int i = 0; i < fv->n_terms; ++i) nobj_free(fv->terms[i]);
        for (int i = 0; i < fv->n_ivars; ++i) nobj_free(fv->ivars[i]);
    }
    nobj_free(fv->svars);
    nobj_free(fv->fvars);
    nobj_free(fv->lvars);
    nobj_free(fv->iterms);
    nobj_free(fv->terms);
    nobj_free(fv->slash);
    nobj_free(fv->ivars);
    nobj_free(fv);
}

void iterm_free(fv_iterm *t)
{
    if (!t) return;
    nobj_free(t->levels);
    nobj_free(t->level_index);
    nobj_free(t->row_sum);
    nobj_free(t->row_freq);
    nobj_free(t->omit);
    for (double *d : t->ucd) nobj_free(d);
    nobj_free(t);
}

void fvlist_reset(fvlist *fv, bool free_terms)
{
    for (int i = 0; i < fv->n_iterms; ++i) {
        fv_iterm *t = fv->iterms[i];
        if (--t->refs <= 0) {
            // Its other tables stay in the store until the slot is cleared.
            nobj_free(t->levels);
            nobj_free(t->omit);
            nobj_free(t);
        }
    }
    if (free_terms)
        for (int i = 0; i < fv->n_terms; ++i) nobj_free(fv->terms[i]);
    fv->n_svars = fv->n_fvars = fv->n_lvars = fv->n_iterms = 0;
    fv->n_factor_terms = fv->n_latent_terms = fv->n_variable_terms = fv->n_terms = 0;
    fv->n_omitted_variable_terms = 0;
    fv->n_ivars = fv->n_omitted_ivars = 0;
    fv->n_bound_lists = 0;
    std::memset(fv->bound_list_bounds, 0, sizeof fv->bound_list_bounds);
    fv->has_tsop = 0;
    fv->state = 1;
}

fvlist *fvlist_clone(const fvlist *src)
{
    int rc = 0;
    auto *fv = static_cast<fvlist *>(
        nobj_alloc("_toc", nobj_record(const_cast<fvlist *>(src))->kind, 0, sizeof(fvlist)));
    if (!fv) return nullptr;
    std::memset(static_cast<void *>(fv), 0, sizeof *fv);
    fv->state = src->state;
    fv->capacity = src->capacity;
    fv->ivar_capacity = src->ivar_capacity;
    const int slot = fvlist_slot(src);
    auto arrays = [&](auto **dst, auto *const *from, int n, int32_t *alloc, const char *name) {
        if (rc == 0 && n > 0 && fv_array_reserve(dst, alloc, n, name, slot)) rc = 950;
        if (rc == 0 && from && n > 0) std::memcpy(*dst, from, sizeof(**dst) * static_cast<size_t>(n));
    };
    arrays(&fv->svars, src->svars, src->n_svars, &fv->alloc_svars, "_svars");
    arrays(&fv->fvars, src->fvars, src->n_fvars, &fv->alloc_fvars, "_fvars");
    arrays(&fv->lvars, src->lvars, src->n_lvars, &fv->alloc_lvars, "_Lvars");
    arrays(&fv->iterms, src->iterms, src->n_iterms, &fv->alloc_iterms, "_iterms");
    if (rc) {
        fvlist_free(fv, false);
        return nullptr;
    }
    fv->n_svars = src->n_svars;
    fv->n_fvars = src->n_fvars;
    fv->n_lvars = src->n_lvars;
    fv->n_iterms = src->n_iterms;
    for (int i = 0; i < fv->n_svars && !rc; ++i) fv->svars[i] = copy_object(src->svars[i], &rc);
    for (int i = 0; i < fv->n_fvars && !rc; ++i) fv->fvars[i] = clone_fvar(src->fvars[i], &rc);
    for (int i = 0; i < fv->n_lvars && !rc; ++i) fv->lvars[i] = copy_object(src->lvars[i], &rc);
    for (int i = 0; i < fv->n_iterms && !rc; ++i) fv->iterms[i] = clone_iterm(src->iterms[i], &rc);
    if (!rc && src->n_terms > 0 && fv_terms_reserve(fv, src->n_terms)) rc = 950;
    if (rc) {
        fvlist_free(fv, true);
        return nullptr;
    }
    fv->n_terms = src->n_terms;
    for (int i = 0; i < fv->n_terms && !rc; ++i) {
        fv_term *t = copy_object(src->terms[i], &rc);
        if (!t) break;
        fv->terms[i] = t;
        const void *r = src->terms[i]->record;
        int at = -1;
        switch (t->kind) {
        case FVT_VAR: at = index_of(src->svars, src->n_svars, r), t->record = at < 0 ? nullptr : fv->svars[at]; break;
        case FVT_FACTOR: at = index_of(src->fvars, src->n_fvars, r), t->record = at < 0 ? nullptr : fv->fvars[at]; break;
        case FVT_LATENT: at = index_of(src->lvars, src->n_lvars, r), t->record = at < 0 ? nullptr : fv->lvars[at]; break;
        case FVT_ITERM: at = index_of(src->iterms, src->n_iterms, r), t->record = at < 0 ? nullptr : fv->iterms[at]; break;
        default: t->record = nullptr; break;
        }
    }
    // The parts of the copied interactions point at the copied records.
    for (int i = 0; i < fv->n_iterms && !rc; ++i) {
        fv_iterm *t = fv->iterms[i];
        for (int j = 0; j < t->nfactor; ++j) {
            const int at = index_of(src->fvars, src->n_fvars, t->fvar[j]);
            t->fvar[j] = at < 0 ? nullptr : fv->fvars[at];
        }
        for (int j = 0; j < t->ncont; ++j) {
            const int at = index_of(src->svars, src->n_svars, t->svar[j]);
            t->svar[j] = at < 0 ? nullptr : fv->svars[at];
        }
        for (int j = 0; j < t->nlatent; ++j) {
            const int at = index_of(src->lvars, src->n_lvars, t->lvar[j]);
            t->lvar[j] = at < 0 ? nullptr : fv->lvars[at];
        }
    }
    if (!rc && src->n_terms > 0) std::memcpy(fv->slash, src->slash, static_cast<size_t>(src->n_terms));
    if (!rc && src->n_ivars > 0 && fv_array_reserve(&fv->ivars, &fv->alloc_ivars, src->n_ivars, "_ivars", slot))
        rc = 950;
    if (!rc) {
        fv->n_ivars = src->n_ivars;
        for (int i = 0; i < fv->n_ivars && !rc; ++i) {
            fv_ivar *c = copy_object(src->ivars[i], &rc);
            if (!c) break;
            fv->ivars[i] = c;
            const int at = index_of(src->terms, src->n_terms, src->ivars[i]->term);
            c->term = at < 0 ? nullptr : fv->terms[at];
        }
    }
    if (rc) {
        fvlist_free(fv, true);
        return nullptr;
    }
    fv->n_factor_terms = src->n_factor_terms;
    fv->n_variable_terms = src->n_variable_terms;
    fv->n_omitted_variable_terms = src->n_omitted_variable_terms;
    fv->n_obs = src->n_obs;
    fv->sum_weights = src->sum_weights;
    fv->n_omitted_ivars = src->n_omitted_ivars;
    fv->has_tsop = src->has_tsop;
    // A copy describes the same list: the counts and marks the copy step
    // leaves open are carried too.
    fv->n_latent_terms = src->n_latent_terms;
    fv->has_slash = src->has_slash;
    fv->ignore_omitted = src->ignore_omitted;
    fv->sums_only = src->sums_only;
    fv->n_bound_lists = src->n_bound_lists;
    std::memcpy(fv->bound_list_bounds, src->bound_list_bounds, sizeof fv->bound_list_bounds);
    return fv;
}

void fvlist_move_iterms_to_slot(fvlist *fv, int slot)
{
    if (!fv) return;
    for (int i = 0; i < fv->n_iterms; ++i) set_iterm_kind(fv->iterms[i], slot);
    nobj_set_kind(fv->iterms, FVK_PARTS + slot);
}

void fvlist_move_terms_to_slot(fvlist *fv, int slot)
{
    if (!fv) return;
    for (int i = 0; i < fv->n_terms; ++i) nobj_set_kind(fv->terms[i], FVK_TERM + slot);
    nobj_set_kind(fv->terms, FVK_PARTS + slot);
}

void fvlist_move_to_slot(fvlist *fv, int slot)
{
    if (!fv || slot < 0 || slot >= FV_SLOT_COUNT) return;
    for (int i = 0; i < fv->n_svars; ++i) nobj_set_kind(fv->svars[i], FVK_SVAR + slot);
    nobj_set_kind(fv->svars, FVK_PARTS + slot);
    for (int i = 0; i < fv->n_fvars; ++i) set_fvar_kind(fv->fvars[i], slot);
    nobj_set_kind(fv->fvars, FVK_PARTS + slot);
    for (int i = 0; i < fv->n_lvars; ++i) nobj_set_kind(fv->lvars[i], FVK_LVAR + slot);
    nobj_set_kind(fv->lvars, FVK_PARTS + slot);
    fvlist_move_iterms_to_slot(fv, slot);
    fvlist_move_terms_to_slot(fv, slot);
    nobj_set_kind(fv->slash, FVK_PARTS + slot);
    for (int i = 0; i < fv->n_ivars; ++i) nobj_set_kind(fv->ivars[i], FVK_IVAR + slot);
    nobj_set_kind(fv->ivars, FVK_PARTS + slot);
    nobj_set_kind(fv, FVK_TOC + slot);
}

void fv_slot_move_fvars(int from, int to)
{
    nobj_move_kind(FVK_FVAR + from, FVK_FVAR + to);
    nobj_move_kind(FVK_LEVELS + from, FVK_LEVELS + to);
}

void fv_slot_move_iterms(int from, int to)
{
    nobj_move_kind(FVK_ITERM + from, FVK_ITERM + to);
    nobj_move_kind(FVK_CELLS + from, FVK_CELLS + to);
}

fv_slot_hooks fv_slot_hook = {};

void fvlist_reset_slot(syntax_ctx *ctx, int slot)
{
    if (slot < 0 || slot >= FV_SLOT_COUNT) return;
    if (slot == 0 && ctx) ctx->fvlist = nullptr;
    // The views of the matrix language hold their lists in their slot: they
    // drop the references before the objects go, so none reads freed memory.
    if (slot == FV_SLOT_KAVU && fv_slot_hook.kavu_lists_released) fv_slot_hook.kavu_lists_released();
    for (int i = 0; i < FV_FAMILY_COUNT; ++i) nobj_free_kind(FVK_TOC + FV_FAMILY_STEP * i + slot);
}

void fvlist_reset_command_slots(syntax_ctx *ctx)
{
    for (int slot = 0; slot < FV_SLOT_COUNT; ++slot)
        if (slot != FV_SLOT_BY && slot != FV_SLOT_KAVU) fvlist_reset_slot(ctx, slot);
}

void fv_slot_drop_unregistered_fvars()
{
    nobj_rec *r = nobj_tables.kind_heads[FVK_FVAR];
    while (r) {
        nobj_rec *next = r->kind_next;
        auto *f = static_cast<fv_fvar *>(nobj_payload(r));
        if (f->refs == 0) {
            free_fvar_arrays(f);
            nobj_free(f);
        }
        r = next;
    }
}

int fvlist_terms_text(const fvlist *fv, std::string *out, int from, int to)
{
    // The index variables of by and sortpreserve (the program's locals
    // _sortindex and _byindex): a list that reaches one of them ends there.
    std::string sortindex, byindex;
    mac_by_index_names(&sortindex, &byindex);
    const bool skip_test = !sortindex.empty() || !byindex.empty();
    out->clear();
    if (from < 0) return err_report(1000);
    const int end = to < 0 || to > fv->n_terms ? fv->n_terms : to;
    const uint64_t cap = mac_capacity();
    bool stopped = false;
    for (int j = from; j < end; ++j) {
        if (!stopped) {
            std::string text;
            if (int rc = fvterm_text(fv->terms[j], &text, cap)) return rc;
            if (skip_test && (text == sortindex || text == byindex)) {
                stopped = true;
            } else {
                const bool blank = !out->empty() && out->back() != ' ';
                if (out->size() + text.size() + (blank ? 1 : 0) >= cap) return 1000;
                if (blank) *out += ' ';
                *out += text;
            }
        }
        if (fv->slash && fv->slash[j] == 1) {
            if (out->size() + 3 >= cap) return 1000;
            *out += " / ";
        }
    }
    return 0;
}

int fvlist_text_range(const fvlist *fv, std::string *out, int from, int to)
{
    out->clear();
    if (from < 0 || fv->state != 5) return 0;
    const int end = to < 0 || to > fv->n_ivars ? fv->n_ivars : to;
    const bool drop_empty = perm_settings.emptycells == 0;
    const uint64_t cap = mac_capacity();
    for (int j = from; j < end; ++j) {
        const fv_ivar *col = fv->ivars[j];
        const fv_term *t = col->term;
        bool write = false;
        switch (t->kind) {
        case FVT_VAR: case FVT_LATENT: write = true; break;
        case FVT_FACTOR: {
            const auto *f = static_cast<const fv_fvar *>(t->record);
            write = !(f->ignore && f->ignore[col->level]);
            if (write && drop_empty && f->freq && f->freq[col->level] == 0.0) write = false;
            break;
        }
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(t->record);
            write = true;
            for (int k = 0; k < it->nfactor && write; ++k) {
                const fv_fvar *f = it->fvar[k];
                if (!f->ignore || !it->levels) continue;
                const int li = fvterm_level_lookup(f, it->levels[col->level * FV_PARTS_MAX + k]);
                if (li >= 0 && f->ignore[li]) write = false;
            }
            if (write && drop_empty && it->nfactor > 0 && it->row_freq && it->row_freq[col->level] == 0.0)
                write = false;
            break;
        }
        default: break;
        }
        if (!write) continue;
        std::string name;
        if (int rc = fvcol_name(col, &name, cap, true, true)) return rc;
        const bool blank = !out->empty() && out->back() != ' ';
        if (out->size() + name.size() + (blank ? 1 : 0) >= cap) return 1000;
        if (blank) *out += ' ';
        *out += name;
    }
    return 0;
}

void fvlist_dump(const char *label, const void *obj, bool header, bool detail, int64_t *total)
{
    char line[512];
    interp.output_level = 1;
    if (header && detail) {
        std::snprintf(line, sizeof line, dump_header_format, "fvname", "#", "addr", "type", "user", "len", "name");
        disp_text(line);
        disp_text_mode("{hline}\n", 1);
        dump_counter = 0;
    } else if (obj) {
        ++dump_counter;
    }
    std::snprintf(line, sizeof line, "%-12s ", label);
    if (!obj) {
        disp_text((std::string(line) + "\n").c_str());
        return;
    }
    const nobj_rec *r = nobj_record(const_cast<void *>(obj));
    *total += static_cast<int64_t>(r->length);
    if (!detail) {
        disp_text((std::string(line) + "\n").c_str());
        return;
    }
    disp_text(line);
    std::snprintf(line, sizeof line, "%4d %#14llx %4d %5d %6lld     ", dump_counter,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(obj)), r->kind, r->attribute,
                  static_cast<long long>(r->length));
    disp_text_mode("{txt}", 1);
    disp_text(line);
    disp_text(r->name);
    disp_text_mode("{reset}\n", 1);
}

void fvlist_dump_all(const fvlist *fv)
{
    if (!fv) return;
    int64_t total = 0;
    char label[32];
    fvlist_dump("toc", fv, true, true, &total);
    fvlist_dump("svar", fv->svars, false, true, &total);
    for (int i = 0; i < fv->n_svars; ++i) {
        std::snprintf(label, sizeof label, "  svar%d", i);
        fvlist_dump(label, fv->svars[i], false, true, &total);
    }
    fvlist_dump("fvar", fv->fvars, false, true, &total);
    for (int i = 0; i < fv->n_fvars; ++i) {
        const fv_fvar *f = fv->fvars[i];
        std::snprintf(label, sizeof label, "  fvar%d", i);
        fvlist_dump(label, f, false, true, &total);
        if (f->levels) fvlist_dump("    level", f->levels, false, true, &total);
        if (f->means) fvlist_dump("    mean", f->means, false, true, &total);
        if (f->means && f->freq) fvlist_dump("    sumw", f->freq, false, true, &total);
        if (f->omitted) fvlist_dump("    omit", f->omitted, false, true, &total);
        if (f->ignore) fvlist_dump("    ignore", f->ignore, false, true, &total);
    }
    fvlist_dump("Lvar", fv->lvars, false, true, &total);
    for (int i = 0; i < fv->n_lvars; ++i) {
        std::snprintf(label, sizeof label, "  Lvar%d", i);
        fvlist_dump(label, fv->lvars[i], false, true, &total);
    }
    fvlist_dump("iterm", fv->iterms, false, true, &total);
    for (int i = 0; i < fv->n_iterms; ++i) {
        const fv_iterm *t = fv->iterms[i];
        std::snprintf(label, sizeof label, "  iterm%d", i);
        fvlist_dump(label, t, false, true, &total);
        if (t->levels) fvlist_dump("    level", t->levels, false, true, &total);
        if (t->level_index) fvlist_dump("    ilevel", t->level_index, false, true, &total);
        if (t->row_sum) fvlist_dump("    mean", t->row_sum, false, true, &total);
        if (t->levels && t->row_freq) fvlist_dump("    sumw", t->row_freq, false, true, &total);
    }
    fvlist_dump("term", fv->terms, false, true, &total);
    for (int i = 0; i < fv->n_terms; ++i) {
        std::snprintf(label, sizeof label, "  term%d", i);
        fvlist_dump(label, fv->terms[i], false, true, &total);
    }
    fvlist_dump("slash", fv->slash, false, true, &total);
    fvlist_dump("ivar", fv->ivars, false, true, &total);
    for (int i = 0; i < fv->n_ivars; ++i) {
        std::snprintf(label, sizeof label, "  ivar%d", i);
        fvlist_dump(label, fv->ivars[i], false, true, &total);
    }
    char line[128];
    std::snprintf(line, sizeof line, "\nTotal size:      %6" PRId64 " bytes\n", total);
    disp_text(line);
    std::snprintf(line, sizeof line, "Old total size:  %6lld bytes\n", static_cast<long long>(fv->capacity) * 12 + 4400);
    disp_text(line);
}
