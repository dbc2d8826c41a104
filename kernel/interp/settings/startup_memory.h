// Kernel memory set-up: the named work buffers sized from maxvar, their
// tracking table, and the matsize probe.
#pragma once
#include <cstdint>

struct membuf_track_state {
    int32_t count = 0;
    void *address[20] = {};
    int32_t size[20] = {};
    char name[20][8] = {};
    int64_t total_fixed = 0;
    int64_t matsize_bytes = 0;
    uint8_t defaults_used = 0;       // start-up fell back to maxvar 5000, matsize 400
    int32_t requested_maxvar = 0, requested_matsize = 0;
    void *vl_vr = nullptr, *by = nullptr, *vl_rcp = nullptr, *macexp = nullptr;
    void *revbuf = nullptr, *keyio = nullptr;
    void *regex_work = nullptr;
};

extern membuf_track_state membuf_track;

// A tracked kernel block of size bytes (0 counts as 1); null when refused.
void *membuf_alloc(int32_t size, const char *name);
// Allocates the named buffers for the current maxvar; true on failure.
bool membuf_alloc_all();
// Empties the table, allocates, releases everything on failure; true on failure.
bool membuf_init_all();
// Releases every named buffer and empties the table.
void membuf_free_all();
// Checks that n x (n + 11) doubles can be had; sets matsize; true on failure.
bool matsize_probe(int32_t n);
// 0; -950 when the class table cannot be made; 5 when the buffers were
// refused; 6 when the matrix area was refused.
int kernel_memory_init();
// kernel_memory_init with the start-up's fallback to the default limits;
// 0, or non-zero when even the defaults failed.
int startup_memory_init();
// The note printed when start-up used the defaults instead of the requests.
void memory_init_note();
// Sets maxvar to n, reallocates the named buffers and restarts the current
// dataset store for the new limit; true on failure.
bool membuf_realloc(int32_t n);
// Changes the variable limit while the program runs (n is clamped to
// 2,048 .. 120,000); the named objects go through a swap file meanwhile.
// 0; 5 when the new size was refused (the old size is back); 7 when the
// swap file cannot be created; 8 when writing it failed.
int maxvar_change(int32_t n);
// Drops the named objects of kind (-1: every kind) whose attribute exceeds
// the macro capacity of the current maxvar.
void macros_drop_long(int kind);
// Prints the tracking table.
void memory_table_dump();
