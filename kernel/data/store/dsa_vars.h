// Variables and observations of a dataset store: append, drop, keep, cut,
// move, swap and copy records, empty the current dataset.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_store.h"


// Adds a variable at the end; its cells get the type's missing value. With
// interp.defer_var_fill set, a numeric or str# variable is left unfilled instead
// (the flag is cleared and the variable named in interp.unfilled_var): the
// caller then writes every cell or calls dsa_fill_new_var.
int dsa_add_var(dsa_store *s, storage_type type, const char *name, const char *format);
// Writes the missing value of variable v's type into its cells of every
// record (what dsa_add_var does for a new variable), split over threads
// for many records.
void dsa_fill_new_var(dsa_store *s, int v);
// The same for records first..last only (record 0, the template of missing
// values, when first is 0): the cells of a variable made unfilled that its
// maker does not write itself.
void dsa_fill_new_var_range(dsa_store *s, int v, uint64_t first, uint64_t last);
int dsa_add_obs(dsa_store *s, int64_t n, int fill);
// Appends n records without writing missing values into them: only for a
// caller that then writes every byte of each new record's lrec bytes (the
// loader of a dataset file) or discards the dataset when it cannot.
int dsa_add_obs_unfilled(dsa_store *s, int64_t n);
void dsa_fill_missing(dsa_store *s, uint64_t first, uint64_t last);

// Drops the n variables of vars (1-based numbers; none when n is 0), or with
// keep every other variable; report sets r(k_drop).
int dsa_drop_or_keep_vars(const int32_t *vars, int n, int keep, int report);
int dsa_drop_vars_marked(const int32_t *vars, int n, int keep, uint8_t *marks, int report);

uint8_t *dsa_mark_buffer(dsa_store *s);
int dsa_drop_var(dsa_store *s, int position);
int dsa_drop_vars_by_mark(dsa_store *s, uint8_t *marks, int clear);
int dsa_drop_marked_repack(dsa_store *s, uint8_t *marks, int clear);
// Runs of kept variables as (first, end) pairs; returns the number of runs.
// runs may be null to count only.
int dsa_find_runs(uint32_t *runs, const uint8_t *marks, uint32_t K);
void dsa_pack_slots(void *table, uint64_t slot_size, const uint32_t *runs, int nruns);
void dsa_recompute_offsets(dsa_store *s);

void dsa_truncate_vars(dsa_store *s, uint32_t k);
void dsa_drop_vars_after(dsa_store *s, uint32_t k, int clear);

void dsa_truncate_obs(dsa_store *s, uint64_t n);
void data_truncate_obs(uint64_t n);
void data_set_nobs_lower(uint64_t n);
void dsa_drop_obs_marked(dsa_store *s, int marker_var);
// Removes the observations of the current dataset whose byte in the
// variable is nonzero, advancing the change count when any go; 0.
int var_mark_nonzero(int variable);

// Moves variable from to position to; the n variable numbers of renumber
// (null for none) are renumbered for the move.
void dsa_move_var(int from, int to, int32_t *renumber, int n);
void dsa_move_var_slot(dsa_store *s, int to, int from);

void dsa_swap_records(dsa_store *s, uint64_t a, uint64_t b);
void data_copy_obs(uint64_t to, uint64_t from);
void data_put_record(const void *bytes, uint64_t obs, int64_t length);

void dataset_clear(int drop_value_labels);
// Cuts the sort order before the first sort variable among the n variables
// of vars.
void sortlist_cut_vars(const int32_t *vars, int n);
