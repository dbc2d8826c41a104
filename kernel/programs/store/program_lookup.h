// The program-side services the executor calls: program lookup (the
// program store), plug-in calls, trace lines and the window title (the
// start-up update check is in kernel/programs/update/update_check.h).
#pragma once
#include <cstdint>

#include "kernel/programs/plugin/plugin_call.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/programs/store/trace.h"

// Refreshes the main window's title from the current dataset's name.
void window_title_update(int force);
