// The program-side services the executor calls: program lookup (the
// program store), plug-in calls, trace lines, the update check and the
// window title.
#pragma once
#include <cstdint>

#include "kernel/programs/plugin_call.h"
#include "kernel/programs/program_store.h"
#include "kernel/programs/trace.h"

// The start-up check for updates; *shown is set when its prompt appeared.
void update_check_prompt(int *shown);

// Refreshes the main window's title from the current dataset's name.
void window_title_update(int force);
