// The refresh after each command: the kernel's change counters and flags
// compared with the values seen at the last refresh decide which of the
// interface's views are brought up to date. The comparison is the kernel's;
// the interface acts on its answer (app_link.refresh_after_command).
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_changes.h"

// gui_refresh_plan, the notice the desktop gets after each command.
#include "include/korva/host/session.h"

// The counters as the interface saw them last (all 1 at start).
struct gui_refresh_state_t {
    int32_t seen[DATA_CHANGE_SLOTS];
};
extern gui_refresh_state_t gui_refresh_state;

// Compares the counters and flags (and interp.last_rc) with the last-seen
// copies, keeps the counters as the new copies and clears the three flags.
gui_refresh_plan gui_refresh_compare();
// Back to the start: every last-seen counter 1.
void gui_refresh_reset();
