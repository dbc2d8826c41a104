// The dataset-changed counter advanced once per cell of a run of cells
// written at once, by the same rule as data_changed_advance
// (dsa_changes.h), for writers that store a column's run in one call.
#pragma once
#include <cstdint>

// n advances, as n calls of data_changed_advance make them.
void data_changed_advance_times(int64_t n);
