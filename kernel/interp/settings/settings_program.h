// Random-number, trace and program-level settings: the generator choice,
// the sort seed, trace with its depth limit and highlight, the prefix list
// and the four margins variable lists that programs pass to their callers,
// and the hidden flag table and tolerances. The trace flag is interp.trace,
// the generator kind ksettings.rng_kind; the depth limit, highlight,
// lists and tolerances are in setv (kernel/interp/settings/creturn_settings.h).
#pragma once
#include <cstdint>
#include <string>

struct settings_program_state {
    uint8_t flags[100] = {};    // hidden switches read by kernel code
};
extern settings_program_state settings_prog;

// The sort generator, whose seed set sortseed replaces.
#include "kernel/expr/rng/rng_sort.h"

// Which margins list a handler extends.
enum margins_list { MARGINS_AT, MARGINS_DX, MARGINS_M, MARGINS_RE };

int set_rng();
int set_sortseed();
int set_trace();
int set_tracedepth();
int set_tracehilite();
int set_prefix();
int set_prefix_old();
int set_margins_varlist(int list);
int set_marginsatvars();
int set_marginsdxvars();
int set_marginsmvars();
int set_marginsrevars();
int set_flag_table();
int set_tol();
// Appends the variable terms of the rest of the line to the list; 0, 198
// or 909.
int margins_varlist_append(std::string *list);
