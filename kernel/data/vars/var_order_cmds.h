// Commands that change the set and order of variables: drop and keep (of
// variables; of observations through obs_drop_keep), _order and move. The
// change counters they advance are in kernel/data/store/dsa_changes.h.
#pragma once
#include <cstdint>

struct syntax_ctx;

// Removes repeated variables from the parsed varlist, then moves the listed
// variables, in list order, to positions 1, 2, ... 0, or 1 on Break.
int order_vars_front(syntax_ctx *ctx);
