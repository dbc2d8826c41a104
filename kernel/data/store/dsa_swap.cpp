// Holding the dataset in memory aside while a load builds the new one; see
// dsa_swap.h.
#include "kernel/data/store/dsa_swap.h"

#include <cstring>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/alloc_refusal.h"

dsa_swap_hooks dsa_swap_hook = {};

namespace {

// The named-object kinds that belong to the dataset: value labels,
// variable labels, characteristics and loaded business calendars.
constexpr int HELD_KINDS[4] = {NOBJ_VALUE_LABEL, 6, 17, NOBJ_BCAL};

// A new store with the settings of s, started; null after the message.
dsa_store *store_like(const dsa_store *s)
{
    dsa_store *n = dsa_create(0, s->noisy);
    if (!n) {
        if (s->noisy) err_report(909);
        return nullptr;
    }
    n->memory_min = s->memory_min;
    n->K_max = s->K_max;
    n->_N_max = s->_N_max;
    n->up_trigger = s->up_trigger;
    n->up_target = s->up_target;
    n->dn_target = s->dn_target;
    n->niceness = s->niceness;
    std::memcpy(n->waitsecs_tab, s->waitsecs_tab, sizeof n->waitsecs_tab);
    n->vartab = s->vartab;
    n->segtab = s->segtab;
    n->seg_size_min = s->seg_size_min;
    n->segment_size_sug = s->segment_size_sug;
    n->preallocate = s->preallocate;
    n->width_max = s->width_max;
    n->width_sug = s->width_sug;
    n->free_big = s->free_big;
    if (dsa_start(n) != 0) {
        dsa_destroy(n);
        return nullptr;
    }
    if (s->fsa.user_off) {
        fsa_suspend(n);
        n->fsa.user_off = 1;
    }
    return n;
}

void save_texts(dsa_held_dataset *h)
{
    h->data_label = interp.data_label;
    h->file_name = dataset_file_name;
    const char *fn = mac_value("S_FN");
    const char *fd = mac_value("S_FNDATE");
    h->has_fn = fn != nullptr;
    h->has_fndate = fd != nullptr;
    h->s_fn = fn ? fn : "";
    h->s_fndate = fd ? fd : "";
    h->data_changed = data_changed_count();
    h->committed_vars = interp.committed_vars;
}

void put_macro(const char *name, bool has, const std::string &value)
{
    while (void *p = nobj_find_payload(name, NOBJ_GLOBAL_MACRO)) nobj_free(p);
    if (has && !value.empty()) mac_store(name, value.c_str());
}

void restore_texts(const dsa_held_dataset *h)
{
    str_copy_n(interp.data_label, h->data_label.c_str(), sizeof interp.data_label);
    str_copy_n(dataset_file_name, h->file_name.c_str(), sizeof dataset_file_name);
    put_macro("S_FN", h->has_fn, h->s_fn);
    put_macro("S_FNDATE", h->has_fndate, h->s_fndate);
    data_changed_count() = h->data_changed;
    interp.committed_vars = h->committed_vars;
    // The restore runs where a load failed, memory refused among the causes,
    // and from the hold's destructor: a title that finds no memory for its
    // text is left as it was rather than ending the program.
    if (dsa_swap_hook.window_title_update) alloc_optional([] { dsa_swap_hook.window_title_update(1); });
}

// Tells the interface that the dataset changed, as dataset_clear does.
void note_change()
{
    data_change_new_dataset();
}

int begin_empty(dsa_held_dataset *h)
{
    dsa_store *old = dsa_sys.cur;
    // A store without variables or observations holds nothing to keep: the
    // load uses it, and no second store takes memory beside it.
    const bool empty = old->K == 0 && old->_No_ == 0;
    dsa_store *fresh = empty ? nullptr : store_like(old);
    if (!empty && !fresh) return 909;
    save_texts(h);
    for (int i = 0; i < 4; ++i) nobj_hold_kind(&h->objects[i], HELD_KINDS[i]);
    h->store = fresh ? old : nullptr;
    if (fresh) dsa_make_current(fresh);
    else if (old->srt) old->srt[0] = 0;
    while (void *p = nobj_find_payload("S_FN", NOBJ_GLOBAL_MACRO)) nobj_free(p);
    while (void *p = nobj_find_payload("S_FNDATE", NOBJ_GLOBAL_MACRO)) nobj_free(p);
    interp.data_label[0] = '\0';
    interp.committed_vars = 0;
    data_changed_count() = 0;
    note_change();
    return 0;
}

int begin_keep(dsa_held_dataset *h)
{
    const dsa_store *s = dsa_sys.cur;
    for (int i = 0; i < 4; ++i) {
        if (nobj_hold_copy_kind(&h->objects[i], HELD_KINDS[i]) == 0) continue;
        for (int k = 0; k < i; ++k) nobj_held_free(&h->objects[k]);
        return err_report(909);
    }
    save_texts(h);
    h->K = s->K;
    h->lrec = s->lrec;
    h->names.assign(s->nam.data, s->K * s->nam.size);
    h->formats.assign(s->fmt.data, s->K * s->fmt.size);
    h->labels.assign(s->lbl.data, s->K * s->lbl.size);
    h->sort.clear();
    for (uint32_t i = 0; s->srt && s->srt[i]; ++i) h->sort.push_back(s->srt[i]);
    return 0;
}

}  // namespace

int dsa_hold_begin(dsa_held_dataset *h, int mode)
{
    h->mode = mode;
    h->active = false;
    if (!dsa_sys.cur) return 9620;
    const int rc = mode == DSA_HOLD_KEEP ? begin_keep(h) : begin_empty(h);
    if (rc == 0) h->active = true;
    return rc;
}

void dsa_hold_commit(dsa_held_dataset *h)
{
    if (!h->active) return;
    if (h->mode == DSA_HOLD_EMPTY && h->store) dsa_destroy(h->store);
    h->store = nullptr;
    for (nobj_held &o : h->objects) nobj_held_free(&o);
    h->active = false;
}

void dsa_hold_restore(dsa_held_dataset *h)
{
    if (!h->active) return;
    if (h->mode == DSA_HOLD_EMPTY && h->store) {
        dsa_store *built = dsa_make_current(h->store);
        if (built && built != h->store) dsa_destroy(built);
        h->store = nullptr;
    } else if (h->mode == DSA_HOLD_EMPTY) {
        // The load ran on the store it found empty: empty it again.
        dsa_store *s = dsa_sys.cur;
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, 0);
        if (s->srt) s->srt[0] = 0;
        dsa_mirror_load(s);
        dsa_maybe_downsize(s);
    } else {
        dsa_store *s = dsa_sys.cur;
        dsa_truncate_obs(s, 0);
        dsa_truncate_vars(s, h->K);
        s->lrec = h->lrec;
        std::memcpy(s->nam.data, h->names.data(), h->names.size());
        std::memcpy(s->fmt.data, h->formats.data(), h->formats.size());
        std::memcpy(s->lbl.data, h->labels.data(), h->labels.size());
        size_t i = 0;
        if (s->srt) {
            for (; i < h->sort.size() && i + 1 < s->srt_na; ++i) s->srt[i] = h->sort[i];
            s->srt[i] = 0;
        }
        dsa_mirror_load(s);
        dsa_maybe_downsize(s);
    }
    for (nobj_held &o : h->objects) nobj_unhold(&o);
    restore_texts(h);
    note_change();
    h->active = false;
}

dsa_held_dataset::~dsa_held_dataset()
{
    if (active) dsa_hold_restore(this);
}
