// The dataset store: one dataset in memory, K variables by _N observations.
//
// Each observation is one fixed-width record; records lie in equal-sized
// memory segments; per-variable tables give each variable's offset,
// storage type, name, display format and value-label name.  Record 0 is the
// store's template and scratch record, observations are records 1 to _N.
// One store is current (the dataset commands work on); a few auxiliary
// stores live for a while (strL reading, merge, append).
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_types.h"

struct Dsablob;
struct Dsaigso;

// Growth parameters of a table: least and initial length, the largest
// length, the step and the number of free entries that makes a shrink
// worthwhile.
struct dsa_growth {
    uint64_t min;
    uint64_t init;
    uint64_t max;
    uint64_t incr_amt;
    uint64_t decr_threshold;
};

// A table of fixed text slots (names, formats, value-label names).
struct dsa_slots {
    char *data = nullptr;
    uint32_t na = 0;      // allocated slots
    uint64_t size = 0;    // bytes per slot, NUL-terminated texts
};

enum : uint64_t {
    DSA_NAME_SLOT = 129,
    DSA_FMT_SLOT = 57,
    DSA_LBL_SLOT = 129,
};

struct dsa_hist_entry {
    uint64_t seq;
    int32_t type;
    int64_t arg;
    uint64_t width;
    uint64_t S;
    uint64_t No;
    uint64_t lrec;
};

enum { DSA_HIST_N = 200 };

// Repartition and segment statistics, in the order they are listed.
struct dsa_stats {
    int64_t repart_wider_s;
    int64_t repart_longer_s;
    int64_t repart_wider_f;
    int64_t repart_longer_f;
    int64_t adjS_incr_s;
    int64_t adjS_decr_s;
    int64_t adjS_incr_f;
    int64_t adjS_decr_f;
};

// Observation index: the segment number of every record, so that cell
// lookups replace a 64-bit division by two table loads.
enum : uint64_t {
    FSA_BLOCK_SHIFT = 19,
    FSA_BLOCK_ENTRIES = 1ull << 19,         // 2^19 entries of 2 bytes: 1 MiB
    FSA_LIMIT = 2147483621ull,              // more records suspend the index
};
enum { FSA_TABLE_CAP = 4096 };

struct dsa_fsa {
    uint64_t n_per_S = 0;     // partition the entries were written for
    uint64_t n = 0;           // records whose entries are valid
    int32_t cap = 0;          // capacity of the block table
    uint16_t **blocks = nullptr;
    uint32_t nblocks = 0;
    uint8_t on = 1;
    uint8_t user_off = 0;     // switched off by the user
};

enum dsa_state_code : uint32_t {
    DSA_CREATED = 1,
    DSA_STARTING = 2,
    DSA_RUNNING = 3,
};

struct dsa_store {
    uint32_t state = DSA_CREATED;
    uint8_t current = 0;
    uint8_t noisy = 0;
    uint8_t busy = 0;

    // settings
    uint64_t memory_min = 0;
    int32_t memory_min_S = 1;
    int32_t memory_max_S = 0;
    uint32_t K_max = 5000;
    uint64_t _N_max = 1ull << 40;
    uint64_t up_trigger = 90;
    uint64_t up_target = 85;
    uint64_t dn_target = 80;
    uint64_t niceness = 5;
    double waitsecs = 60;
    double waitsecs_tab[11] = {1800, 1200, 900, 600, 300, 60, 30, 1, 0.5, 0.125, 0};
    dsa_growth vartab = {20, 200, 120000, 100, 100};
    dsa_growth segtab = {100, 500, 51200, 50, 50};
    uint64_t seg_size_min = 1ull << 20;
    uint64_t segment_size_sug = 32ull << 20;   // suggested segment size
    uint8_t preallocate = 1;
    uint64_t width_max = 1ull << 20;
    uint64_t width_sug = 4000;                 // suggested width
    uint64_t free_big = 1600;

    dsa_stats stats = {};

    // history ring
    int32_t hist_pos = 0;
    uint64_t hist_seq = 0;
    dsa_hist_entry hist[DSA_HIST_N] = {};

    // delayed downsize
    uint8_t down_pending = 0;
    int32_t down_clock = 0;

    uint32_t K = 0;
    int32_t n_strl = 0;               // variables of type strL

    uint32_t *off = nullptr;
    uint32_t off_na = 0;
    storage_type *typ = nullptr;
    uint32_t typ_na = 0;
    dsa_slots nam = {nullptr, 0, DSA_NAME_SLOT};
    dsa_slots fmt = {nullptr, 0, DSA_FMT_SLOT};
    dsa_slots lbl = {nullptr, 0, DSA_LBL_SLOT};
    int32_t *srt = nullptr;           // sort list, 1-based numbers ended by 0
    uint32_t srt_na = 0;

    uint64_t _No_ = 0;                // records in use: _N + 1, 0 when none
    uint64_t lrec = 0;                // bytes used per record
    uint64_t n_per_S = 0;             // records per segment
    uint64_t width = 0;               // record stride
    uint64_t segment_size = 32ull << 20;  // segment size in use

    char **seg = nullptr;
    uint32_t seg_na = 0;
    uint32_t S = 0;
    char *spare = nullptr;

    Dsablob *strl_head = nullptr;

    dsa_fsa fsa;
};

// Process-wide copies of the current store's counts and tables, read by
// most of the kernel directly; 0 and null when no store is current.
struct dsa_mirror {
    uint32_t K = 0;
    uint64_t N = 0;
    uint32_t K_max = 0;
    storage_type *typ = nullptr;
    char *nam = nullptr;      // slots of DSA_NAME_SLOT bytes
    char *fmt = nullptr;      // slots of DSA_FMT_SLOT bytes
    char *lbl = nullptr;      // slots of DSA_LBL_SLOT bytes
    int32_t *srt = nullptr;
};

enum { DSA_REGISTRY_N = 150 };

// The dataset subsystem's process-wide state.
struct dsa_system_state {
    dsa_store *cur = nullptr;         // the current store
    dsa_mirror mirror;

    dsa_store *registry[DSA_REGISTRY_N] = {};
    int32_t n_registered = 0;
    int32_t first_free = 0;           // -1 when none
    Dsaigso *strl_empty = nullptr;    // the shared empty strL record

    // memory accounting
    uint64_t memory_max = 0;          // 0: no limit
    uint64_t seg_bytes = 0;           // bytes held in segments of all stores
    uint64_t strl_nodes = 0;
    uint64_t strl_cells = 0;
    uint64_t strl_values = 0;
    uint64_t strl_value_bytes = 0;
    uint8_t strl_tmpfile = 0;         // values on disk: never in this build

    // The count of changes since the data were last loaded, saved or
    // cleared is the dataset-changed counter, data_changed_count().
};

extern dsa_system_state dsa_sys;

// ---- life of a store ----------------------------------------------------
dsa_store *dsa_create(int is_current, int noisy);
int dsa_start(dsa_store *s);
void dsa_release(dsa_store *s);
void dsa_destroy(dsa_store *s);
dsa_store *dsa_make_current(dsa_store *s);
int dsa_set_noisy(dsa_store *s, int on);
dsa_store *dsa_create_aux(int *rc_out, int maxvar_mode, uint64_t seg_bytes,
                          uint64_t seg_divisor, const char *purpose);

// ---- settings -----------------------------------------------------------
int dsa_check_tuning(dsa_store *s);
int dsa_check_table_growth(dsa_store *s, const dsa_growth *t, const char *name);
int dsa_check_segment_size(dsa_store *s, int64_t *out_min_S, int64_t *out_max_S,
                           uint64_t memory_min, uint64_t memory_max,
                           uint64_t segment_size);
int dsa_set_niceness(dsa_store *s, uint64_t n);
uint64_t dsa_max_n1();

// ---- process ------------------------------------------------------------
int dsa_system_init();
int dsa_register(dsa_store *s);
void dsa_unregister(dsa_store *s);

// Memory in use by data: segment bytes, strL values and their records.
uint64_t dsa_memory_in_use();

// Reloads the current-dataset mirror from the current store.
void dsa_mirror_load(dsa_store *s);
void dsa_mirror_clear();

// Slot text of variable v (0-based) in a slot table.
inline char *dsa_slot(const dsa_slots &t, uint32_t v) { return t.data + v * t.size; }

// K_max and _N_max of the current store; without one, those of a new store.
uint64_t data_k_max();
uint64_t data_n_max();

// The current store's _N (0 when none).
inline uint64_t dsa_nobs(const dsa_store *s) { return s->_No_ ? s->_No_ - 1 : 0; }

// Variables and observations of a store (append, drop, cut, move).
#include "kernel/data/store/dsa_vars.h"
