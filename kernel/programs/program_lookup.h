// Finding defined programs and plug-ins, and the program-side services the
// executor calls (trace lines, the update check, the window title).
#pragma once
#include <cstdint>

// The payload of the program (kind 7) or loaded plug-in (kind 31) named
// name that is visible from scope, or null. kind_out, when given, receives
// the kind found.
void *program_find(const char *name, const char *scope, int flag, int *kind_out = nullptr);
// The same looking in the running file's scope first, then globally.
void *program_find_visible(const char *name, const char *scope, int *kind_out = nullptr);

// Calls a loaded plug-in's entry point with a copy of its record.
int plugin_invoke(void *record_copy, int kind, int a, int b);

// Prints the program line being executed when trace is on (0 as read, 1
// after macro expansion).
void trace_print_line(int expanded);

// The start-up check for updates; *shown is set when its prompt appeared.
void update_check_prompt(int *shown);

// Refreshes the main window's title from the current dataset's name.
void window_title_update(int force);
