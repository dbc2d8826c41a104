// The do-file editor's windows as the kernel opens them. The do-file editor
// fills the hooks; until it does (and on the terminal host) nothing opens
// and the answer is the null frame.
#pragma once

// The hooks, whose shape the desktop's door holds.
#include "include/korva/host/doedit_windows.h"

extern doedit_windows_hooks doedit_windows;

// Opens a do-file editor frame on path (null: a new document); the frame,
// or null when it cannot be made.
void *gui_doedit_open(void *unused, const char *path);
// Opens the project in a do-file editor's project manager; the frame, or
// null.
void *doedit_open_project(const char *project, const char *folder);
// The editor's kept settings saved into the set's copy (set empty: its own
// section), and its section removed, through the hooks; nothing while they
// are unset.
void gui_doedit_settings_save(const char *set);
void gui_doedit_settings_delete();
