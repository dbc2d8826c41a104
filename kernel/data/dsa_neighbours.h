// What the dataset store needs from other subsystems: characteristics
// (their store), the interface's change counters, the
// dataset-changed count and two number-text helpers.  The counters answer
// as when no interface is watching, and the text helpers
// do their documented job with the thousands-separator setting off.
#pragma once
#include <cstdint>

#include "kernel/programs/path_helpers.h"

// ---- characteristics ----------------------------------------------------
// char_drop_all: kernel/data/char_store.h.
#include "kernel/data/char_store.h"

// ---- the interface's change counters --------------------------------------
struct data_change_counters_t {
    int32_t counter[9];       // the counters the interface compares after commands
    uint8_t vars_changed;     // variables changed
    uint8_t flag_a;
    uint8_t flag_b;
};
extern data_change_counters_t data_change_counters;

// Counts one change of variable v (1-based) in the dataset-changed counter;
// names beginning with "__" or "(" never count, a name beginning with a
// single "_" only under version 11.1 or later.
void data_changed_var(int v);
// Advances the dataset-changed counter, wrapping from 32,766 to 1.
void data_changed_advance();

// ---- number texts ---------------------------------------------------------
// format_bytes_kmg: see kernel/programs/path_helpers.h.
// Unsigned integers with thousands separators come from the memory report.
#include "kernel/interp/memory_cmd.h"
