// The kernel's link to the application shell and its main window: the
// table of hooks (its shape in the desktop's door) and the kernel's calls
// through it.
#pragma once
#include <cstdint>

#include "include/korva/host/app_link.h"

extern app_link_state app_link;

// The application's idle processing (0 when it has nothing more to do).
int app_idle(int count);
// Builds the menus of the main frame.
void gui_build_main_menu(void *frame);
// Compares the change counters at every prompt and refreshes what changed
// (the interface's part only with a main window).
void gui_refresh_after_command();
// The hooks above; without a host window there is no project or diagram
// open, and the answer is 1 (go on).
int gui_projects_query_save();
int gui_sem_query_close_all();

// The host's event pump (app_link.pump); 0 when the host has none.
int app_pump(int timeout_ms);
