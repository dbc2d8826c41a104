// Change counts of the dataset: the counters the interface compares after
// commands to know which windows to refresh, and the dataset-changed
// count behind "data have changed since last saved".
#pragma once
#include <cstdint>

struct data_change_counters_t {
    int32_t counter[9];       // the counters the interface compares after commands
    uint8_t vars_changed;     // variables changed
    uint8_t flag_a;
    uint8_t flag_b;
};
extern data_change_counters_t data_change_counters;

// The current dataset's file name, shown in the main window's title.
extern char dataset_file_name[5287];

// Slots of data_change_counters.counter that the label commands advance:
// the label counter (label define, drop, copy, data and every change of a
// variable label) and the value-label-name counter (label values and every
// change of a set's entries).
constexpr int LABEL_COUNTER = 2;
constexpr int VLNAME_COUNTER = 3;
void label_counter_advance();
void vlname_counter_advance();

// Counts one change of variable v (1-based) in the dataset-changed counter;
// names beginning with "__" or "(" never count, a name beginning with a
// single "_" only under version 11.1 or later.
void data_changed_var(int v);
// Advances the dataset-changed counter, wrapping from 32,766 to 1.
void data_changed_advance();
// Counts changes of the variables from the variable mark to n (1-based)
// when the dataset-changed counter is 0; the mark becomes n.
void data_changed_vars_from(int32_t n);
