// The by prefix: `by varlist [, sort rc0] : command` and `bysort varlist :
// command` run one command once for each group of adjacent observations
// that share the values of the by variables.
//
// A byable built-in runs once per group through the dispatcher with the
// observation ranges narrowed to the group (by_run); generate and replace
// on more than 256 observations are first offered to the parallel path
// (by_generate, by_replace); a byable(onecall) program is called once and
// handles the groups itself; a byable(recall) program is called once per
// group (by_run_program). The state lives in the by fields of `interp`.
#pragma once
#include <cstdint>

#include "kernel/expr/vm/by_values.h"
#include "kernel/interp/core/interp_state.h"

// Most programs run through the prefix one inside the other.
constexpr uint32_t BY_DEPTH_MAX = 100;

// Parses the prefix up to the colon: options sort and rc0, at most one
// parenthesised group of sort-only variables; sorts when asked and checks
// the sort order. Fills by_vars and by_nvars and leaves the parse position
// after the colon. 0 or a return code after its message.
int by_parse(int sort_default, uint8_t *rc0_out);

// The per-group loop for byable built-ins; the command word is in
// interp.command_word and the parse position just after it.
int by_run(uint8_t rc0);

// The parallel path of generate and replace under by: *handled is 0 when
// it declined and by_run's own loop must run the command.
int by_generate(uint8_t *handled);
int by_replace(uint8_t *handled);

// The per-group loop for byable(recall) programs (mode 2 or 3).
int by_run_program(int mode, uint8_t rc0);

// Called by the program runner when a program starts while the mode of
// by_prog_pending is non-zero: defines _byvars, _byrc0 and _byindex and
// makes the pending state the running program's.
void by_enter_program();

// Whether observations a and b have equal values of the n variables vars;
// false when b exceeds _N, true when n < 1.
bool by_same_group(int64_t a, int64_t b, const int32_t *vars, int32_t n);

// Prints the group header for observation obs; returns the Break flag.
int by_group_header(int64_t obs);
// Prints one "name = value" item of a header (", " before it at a
// position above 0).
int by_group_values(int var, int64_t obs, int position);

// Create (make 1) or delete (make 0) the hidden "!BY%d" and "!BYc%d"
// objects of the current depth.
int by_save_state(int make, uint8_t rc0);
int by_save_command(int make, const char *text);

// With make 1 creates the group marker variable and fills the group set;
// with make 0 drops the marker variable.
int by_mark_groups(int make, by_group_set *set);

// Prepares the current recall group: refinds the by variables and the
// group's first observation and prints its header unless noheader.
int by_program_group_start(by_group_set *set, int noheader);
