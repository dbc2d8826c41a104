// Change counts of the dataset: the counters the interface compares after
// commands to know which windows to refresh, and the dataset-changed
// count behind "data have changed since last saved".
#pragma once
#include <cstdint>

// The interface keeps a copy of the ten counters as it saw them at its last
// refresh and rebuilds only what changed; the three flags are cleared by
// that refresh. Each counter is a change marker: only its moving counts.
enum data_change_slot : int {
    // The dataset-changed counter: 0 after a save, load or clear, else
    // 1..32,766 cycling; behind "data have changed since last saved".
    DATA_CHANGED_COUNTER = 0,
    VARS_CHANGE_COUNTER = 1,       // a variable's contents; variables added or dropped
    OBS_CHANGE_COUNTER = 2,        // the number of observations
    SORT_CHANGE_COUNTER = 3,       // the dataset was sorted
    SNAPSHOT_CHANGE_COUNTER = 4,   // a snapshot saved, labelled, restored or erased
    FORMAT_CHANGE_COUNTER = 5,     // cell values shown or display formats
    VARNAME_CHANGE_COUNTER = 6,    // a variable got a new name
    // The value-label-name counter: value labels attached (label values)
    // and every change of a set's entries.
    VLNAME_COUNTER = 7,
    // The label counter: label define, drop, copy, data, label languages
    // and every change of a variable label.
    LABEL_COUNTER = 8,
    CHAR_CHANGE_COUNTER = 9,       // characteristics, and so notes
    DATA_CHANGE_SLOTS = 10,
};

struct data_change_counters_t {
    int32_t counter[DATA_CHANGE_SLOTS];
    uint8_t saved;      // written to a dataset file: save, preserve, snapshot save
    uint8_t replaced;   // replaced as a whole: use and the loaders, clear, restore, input
    uint8_t rebuild;    // the set or order of the variables changed
};
extern data_change_counters_t data_change_counters;

// Set with the replaced flag above, but cleared only by its reader: the Data
// Editor's browse and edit (before they work) and its refresh (when it
// resets the grid), so that a replaced dataset still shows at the editor's
// next refresh although the comparison at each prompt clears `replaced`.
extern uint8_t dataset_replaced_flag;

// The dataset-changed counter (the slot above).
inline int32_t &data_changed_count() { return data_change_counters.counter[DATA_CHANGED_COUNTER]; }

// The current file name of the dataset, shown in the main window's title.
extern char dataset_file_name[5287];

// One more change in slot (a plain 32-bit count).
void data_change_count(int slot);
// A dataset that replaced the one before (loaded, cleared, restored):
// every counter but the dataset-changed one moves, the replaced and
// rebuild flags are set. The caller sets the dataset-changed counter.
void data_change_new_dataset();
void label_counter_advance();
void vlname_counter_advance();

// Counts one change of variable v (1-based): always in the variable-change
// counter, and in the dataset-changed counter unless its name marks it as
// internal (names beginning with "__" or "(" never count, a name beginning
// with a single "_" only under version 11.1 or later).
void data_changed_var(int v);
// Advances the dataset-changed counter, wrapping from 32,766 to 1.
void data_changed_advance();
// n advances, as n calls of data_changed_advance make them (a writer that
// stores a column's run of cells in one call).
void data_changed_advance_times(int64_t n);
// Counts changes of the variables from the variable mark to n (1-based)
// when the dataset-changed counter is 0; the mark becomes n.
void data_changed_vars_from(int32_t n);
