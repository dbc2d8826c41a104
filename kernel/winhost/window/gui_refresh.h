// The refresh after each command: the kernel's change counters and flags
// compared with the values seen at the last refresh decide which of the
// interface's views are brought up to date. The comparison is the kernel's;
// the interface acts on its answer (app_link.refresh_after_command).
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_changes.h"

struct gui_refresh_plan {
    // Something changed: the last return code is not 0, a counter moved,
    // or a flag is set. A failed command alone refreshes the Data Editor
    // with both of its arguments false, which reports a failed cell edit.
    bool changed = false;
    // The Data Editor and the Properties pane are refreshed.
    bool data_editor = false;
    bool structure_changed = false;   // data-changed, contents, observations or sort order moved
    bool values_changed = false;      // rebuild, or display, names, value labels or labels moved
    // The Variables pane is rebuilt rather than refreshed in place.
    bool rebuild_variables = false;
    // The Variables Manager rebuilds its rows (with its notes dialog and
    // value-label manager).
    bool variables_manager = false;
    // The main frame's own value-label manager and notes dialog.
    bool value_label_manager = false;
    bool notes_dialog = false;
};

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
