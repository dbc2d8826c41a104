// The sort command, sorting by an index variable, and the save and restore
// of the observation order around a program declared sortpreserve. The
// sort engine (sort_engine.h) does the sorting.
#pragma once

// Named-object kind of a sortpreserve record.
constexpr int NOBJ_SORTPRESERVE = 34;

// Orders the data by the key variables in syntax_global (varlist,
// var_count) and then the index variable, unless they already are in that
// order. hold 0 holds Break back while it works. 0 or a code.
int sort_by_varlist_if_needed(const char *index_name, int hold);

// Creates the index variable (observation numbers) and records the sort
// order under the nesting number's text; the index variable's name goes
// to index_out (at least 129 bytes). 0 or a code.
int sortpreserve_begin(const char *nesting, char *index_out);
// With restore, puts the observations back in the recorded order and the
// sort order as it was; always drops the index variable and the record.
// 0, 196 when a recorded variable is gone, 9196 when there is no record.
int sortpreserve_end(const char *nesting, int restore);
