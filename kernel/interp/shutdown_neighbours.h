// What the kernel shutdown releases in subsystems that keep nothing open
// yet: postfiles, snapshots, sersets, the window layer's saved preferences
// and its shared fonts. Each answers as its subsystem does when
// nothing of its kind exists (there is nothing to release or save).
#pragma once

// Closes every open postfile.
void postfile_close_all();
// Erases all snapshots.
void snapshot_erase();
// Drops the current serset, and serset n with its file.
void serset_drop_current();
void serset_drop(int n);
// Saves the window layer's own preferences (window layout and fonts).
void prefs_save_all();
// Deletes the window layer's shared fonts and brushes.
void win_free_gdi();
