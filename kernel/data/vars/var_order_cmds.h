// Commands that change the set and order of variables: drop and keep (of
// variables; of observations through obs_drop_keep), _order and move; and
// the slots of the interface's change counters that the variable commands
// (these, rename, format, sort) advance.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Slots of the interface's change counters (data_change_counters) that
// these commands advance: variables (shared with the dataset store), the
// display formats and the sort order.
constexpr int VARS_CHANGE_COUNTER = 0;
constexpr int FORMAT_CHANGE_COUNTER = 6;
constexpr int SORT_CHANGE_COUNTER = 7;

// Removes repeated variables from the parsed varlist, then moves the listed
// variables, in list order, to positions 1, 2, ... 0, or 1 on Break.
int order_vars_front(syntax_ctx *ctx);
