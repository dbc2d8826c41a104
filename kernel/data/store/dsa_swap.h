// A load that replaces the dataset in memory builds the new dataset while
// the old one is held aside, and gives the old one back, exactly as it was,
// when the load fails: its store (variables, observations, sort order,
// strLs), value labels, variable labels, characteristics, business
// calendars, dataset label, file name and date, and changed flag.
//
//   dsa_held_dataset held;
//   if (int rc = dsa_hold_begin(&held, DSA_HOLD_EMPTY)) return rc;
//   int rc = ...load into the current dataset...;
//   if (rc) dsa_hold_restore(&held); else dsa_hold_commit(&held);
#pragma once
#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/nobj_store.h"

enum dsa_hold_mode : int {
    // The load starts from an empty dataset without value labels, as after
    // dataset_clear(1): the old store is set aside and a new empty store
    // with the same settings becomes current (a store with no variables
    // and no observations is used as it is).
    DSA_HOLD_EMPTY = 0,
    // The load adds to the dataset in memory, which has no observations:
    // the store stays current and copies of what the load may change are
    // kept; a failure drops the variables and observations it added.
    DSA_HOLD_KEEP = 1,
};

struct dsa_held_dataset {
    int mode = DSA_HOLD_EMPTY;
    bool active = false;
    dsa_store *store = nullptr;         // DSA_HOLD_EMPTY: the old store, null when it was empty
    nobj_held objects[4];               // value labels, variable labels, characteristics, calendars
    // DSA_HOLD_KEEP: the variables and their texts and the sort list.
    uint32_t K = 0;
    uint64_t lrec = 0;
    std::string names, formats, labels;
    std::vector<int32_t> sort;
    // Dataset-wide texts and counters.
    std::string data_label, file_name, s_fn, s_fndate;
    bool has_fn = false, has_fndate = false;
    int32_t data_changed = 0;
    int32_t committed_vars = 0;
    // A hold that was neither committed nor restored is restored.
    ~dsa_held_dataset();
};

// What the held dataset needs of the areas above the store; each sets its
// part when it registers. A null hook does nothing.
struct dsa_swap_hooks {
    // Refreshes the main window's title from the dataset's name once the
    // held dataset is current again.
    void (*window_title_update)(int force);
};
extern dsa_swap_hooks dsa_swap_hook;

// Sets the dataset in memory aside (mode above); 0, or 909 when the new
// store or the copies cannot be had (the message printed; nothing changed).
int dsa_hold_begin(dsa_held_dataset *h, int mode);
// The load succeeded: the held dataset is freed.
void dsa_hold_commit(dsa_held_dataset *h);
// The load failed: what it built is freed and the held dataset is current
// again, as it was.
void dsa_hold_restore(dsa_held_dataset *h);
