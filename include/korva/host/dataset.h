// The dataset in memory, as the desktop's windows read it: its variables,
// sort order and whether it changed since it was last saved.
#pragma once
#include <cstdint>
#include <string>

// The data changed since they were last saved or used.
int host_data_changed();
// The names of the sort variables in order, each followed by a blank; ""
// when the data are not sorted.
std::string host_data_sort_names();
// Writes a variable list shorter where it can (runs of consecutive
// variables as first-last); 0, or non-zero with list unchanged when it
// cannot be worked on (too long for the dataset's names, no memory).
int host_data_varlist_compact(std::string &list);
// The characteristic owner[name] (a note "note1" of a variable or of _dta,
// its count "note0", ...), cut to the longest text a macro and a
// characteristic hold; "" when there is none.
std::string host_data_char(const char *owner, const char *name);

// The number of variables in the dataset.
int32_t host_data_var_count();
