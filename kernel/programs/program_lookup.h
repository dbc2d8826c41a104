// The program-side services the executor calls: program lookup (the
// program store), plug-in calls, trace lines, the update check and the
// window title.
#pragma once
#include <cstdint>

#include "kernel/programs/program_store.h"

// Calls a loaded plug-in's entry point with a copy of its record.
int plugin_invoke(void *record_copy, int kind, int a, int b);
// plugin call: parses the varlist, if, in and arguments and calls the
// plug-in's entry point.
int plugin_call_args();

// Prints the program line being executed when trace is on (0 as read, 1
// after macro expansion).
void trace_print_line(int expanded);

// The start-up check for updates; *shown is set when its prompt appeared.
void update_check_prompt(int *shown);

// Refreshes the main window's title from the current dataset's name.
void window_title_update(int force);
