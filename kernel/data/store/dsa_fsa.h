// Observation index (segment number of every record) and the store's
// history log of memory events.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_store.h"

// History event types.
enum dsa_event : int32_t {
    DSA_EV_HIST_ON = 1,
    DSA_EV_HIST_OFF = 2,
    DSA_EV_INIT = 4,
    DSA_EV_START_BEGINS = 5,
    DSA_EV_START_OK = 6,
    DSA_EV_NOISY = 7,
    DSA_EV_NICENESS = 8,
    DSA_EV_MEMORY_MIN = 9,
    DSA_EV_MEMORY_MAX = 10,
    DSA_EV_DROP_OPEN = 11,
    DSA_EV_DROP = 12,
    DSA_EV_DROP_CLOSE = 13,
    DSA_EV_TRUNCATE_S = 14,
    DSA_EV_ADD_S_UP_TO = 15,
    DSA_EV_ADD_S_NECS = 16,
    DSA_EV_ADD_S_DES = 17,
    DSA_EV_ADJ_WIDTH = 18,
    DSA_EV_ADJ_S = 19,
    DSA_EV_SHUTDOWN = 20,
};

// ---- observation index --------------------------------------------------
// Allocates the block table and one block (store start).
int fsa_start(dsa_store *s);
// Frees every block and the table; on again and the user suspension
// cleared, ready for the next start.
void fsa_release(dsa_store *s);
int dsa_fsa_resume(dsa_store *s);
int fsa_suspend(dsa_store *s);
int fsa_refresh(dsa_store *s);
int fsa_update(dsa_store *s, uint64_t records, int force);
int fsa_set_blocks(dsa_store *s, uint32_t n);
// Writes the entries of records first..last for the present partition; a
// long range is written block by block on several threads.
void fsa_fill(dsa_store *s, uint64_t first, uint64_t last);
void fsa_fill_serial(dsa_store *s, uint64_t first, uint64_t last);
int fsa_report(dsa_store *s);
int fsa_memory_error(dsa_store *s, uint32_t extra_blocks);

// ---- history ------------------------------------------------------------
void dsa_history_reset(dsa_store *s);
void dsa_history_add(dsa_store *s, int32_t type, int64_t arg);
const char *dsa_history_name(int32_t type);
int dsa_history_print_entry(const dsa_hist_entry *e);
int dsa_history_summary(const dsa_stats *st, int set_r);
int dsa_history_detail(dsa_store *s);
