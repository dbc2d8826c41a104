// The dataset store's memory manager: table allocation with fall-back to
// smaller sizes, growth and shrinking of the per-variable tables and of the
// segment table, adding and freeing segments, the in-place repartition that
// changes the record stride, delayed downsizing, and the memory settings.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_store.h"

void *dsa_alloc(dsa_store *s, uint64_t bytes, int check_limit);
void *dsa_alloc_table(dsa_store *s, uint64_t *out_length, uint64_t element_size,
                      uint64_t least, uint64_t wanted);

int dsa_grow_off(dsa_store *s, int64_t add);
int dsa_grow_typ(dsa_store *s, int64_t add);
int dsa_grow_srt(dsa_store *s, int64_t add);
int dsa_grow_slots(dsa_store *s, dsa_slots *table, int64_t add, char **mirror_pointer);
int dsa_grow_segtab(dsa_store *s, int64_t add);

// Before records or width are added: refuses (909, with the message when
// the store is noisy) a growth to `records` records of `lrec` bytes whose
// new segments would pass max_memory or the memory the system can still
// give, so that nothing is allocated for a request that cannot be met.
int dsa_check_growth(dsa_store *s, uint64_t lrec, uint64_t records, uint64_t vars);
int dsa_reserve(dsa_store *s, int64_t add_vars, int64_t add_lrec, int64_t add_records);
int dsa_repartition(dsa_store *s, int64_t lrec_needed, uint64_t records_needed, uint64_t vars_needed);
int dsa_adjust_width(dsa_store *s, uint64_t new_width);

int dsa_set_segment_count(dsa_store *s, int64_t n);
int dsa_add_segments(dsa_store *s, uint64_t n);
uint64_t dsa_add_segments_up_to(dsa_store *s, uint64_t n);
void dsa_truncate_segments(dsa_store *s, uint64_t n);
uint64_t dsa_add_segments_desired(dsa_store *s, uint64_t lrec_needed, uint64_t records_needed);
uint64_t dsa_choose_width(dsa_store *s, uint64_t lrec, uint64_t records, uint64_t segments);
uint64_t dsa_desired_segments(dsa_store *s);

int dsa_maybe_downsize(dsa_store *s);
int dsa_shrink_segments(dsa_store *s);
int dsa_trim(dsa_store *s);

int dsa_set_memory_min(dsa_store *s, uint64_t bytes);
int dsa_set_memory_max(dsa_store *s, uint64_t bytes);
int dsa_set_segment_size(uint64_t bytes);

// Keeps the observation index in step after a change of the records or the
// partition; when that cannot be done the index is suspended (see
// dsa_fatal_report) and the store goes on by division.
int dsa_fsa_follow(dsa_store *s, int subcode);
int dsa_fatal_report(dsa_store *s, int subcode);

int dsa_msg_init_failed(dsa_store *s, uint64_t bytes);
int dsa_msg_os_refused(dsa_store *s, uint64_t bytes);
int dsa_msg_too_many_segments(dsa_store *s);
int dsa_msg_over_max_memory(dsa_store *s, uint64_t bytes);
// The note that the error message of 902 adds (current store's width_max).
void dsa_width_note();
