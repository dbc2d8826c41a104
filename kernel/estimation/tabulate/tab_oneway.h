// The one-way frequency table of tabulate: one row per distinct value of
// the variable with its frequency, percentage and cumulative percentage (or
// a bar of asterisks), a total line, r(N) and r(r), the frequencies and row
// values as global matrices, and indicator or row-number variables.
#pragma once
#include <cstdint>

#include "kernel/interp/core/edition.h"

// Limits of the one-way table: distinct values (3,000 in the VZ edition),
// and the sizes of the caller's arrays (frequencies with the total, representative
// observations, display order with the row count).
constexpr int32_t TAB1_MAX_ROWS = edition::code == 1 ? 3000 : 12000;
constexpr int32_t TAB1_FREQ_SIZE = 12002;
constexpr int32_t TAB1_FIRST_SIZE = 12002;
constexpr int32_t TAB1_ORDER_SIZE = 12004;

// The table of the first variable of the global syntax context, after its
// options: *clear is the dispatcher's clear-results flag (set to 0 once r()
// was cleared here); freq, first and order the working arrays of the sizes
// above. The return code.
int tabulate_one_way(uint8_t *clear, double *freq, int64_t *first, int32_t *order, bool markdown);
