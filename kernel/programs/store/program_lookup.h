// The program-side services the executor calls: program lookup (the
// program store), plug-in calls, trace lines and the window title (the
// start-up update check is in kernel/programs/update/update_check.h).
#pragma once
#include <cstdint>
#include <string>

#include "kernel/programs/plugin/plugin_call.h"
#include "kernel/programs/store/program_store.h"
#include "kernel/programs/store/trace.h"

// The title's state: the name it shows, the time of its last refresh and
// whether the program is still starting (no prompt yet).
struct window_title_state {
    std::string shown;
    uint32_t refresh_ms = 0;
    uint8_t starting = 1;
};
extern window_title_state window_title;

// Shows the current dataset's file name (dataset_file_name) in the main
// window's title when it differs from the name shown: at once when forced,
// else only when 5 seconds have passed since the last refresh.
void window_title_update(int force);
// The caption for a name (null or empty: the base title alone), in its
// display form (absolute); nothing in batch mode.
void window_title_set(const char *name);
// The wait at the prompt begins: the clock restarts and start-up is over.
void window_title_prompt();
