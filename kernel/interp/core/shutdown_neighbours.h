// What the kernel shutdown releases in subsystems that this build keeps
// nothing open in: the window layer's saved preferences and its shared fonts.
// Each answers as its subsystem does when nothing of its kind exists (there
// is nothing to release or save).
#pragma once

// postfile_close_all, snapshot_erase and s57_stream_close: kernel/data/copies/.
#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/copies/s57_cmd.h"
#include "kernel/data/copies/snapshot_cmd.h"
// serset_drop_current and serset_drop: kernel/graphics/serset/.
#include "kernel/graphics/serset/serset_store.h"
// Saves the window layer's own preferences (window layout and fonts).
void prefs_save_all();
// Deletes the window layer's shared fonts and brushes.
void win_free_gdi();
