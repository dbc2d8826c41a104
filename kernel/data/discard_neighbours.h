// What discard_all asks of subsystems that keep nothing on this host yet:
// dialogs, factor-variable slots, held estimation results, graph windows
// and their temporary file, Kavu's autoloaded functions and the Java
// bridge. Each answers as its subsystem does when nothing of its kind
// exists (there is nothing to close, reset or release). Class items and
// sersets are released through the shutdown's routines
// (kernel/interp/shutdown_neighbours.h).
#pragma once

// Closes every open dialog and empties the open-dialog table.
void dlg_close_all();
// Resets the factor-variable slots of the varlist parser.
void fv_slots_reset();
// Releases the held estimation-result slots.
void est_hold_release_all();
// Ends the current drawing and closes every graph window.
void gr_close_all();
// Closes and erases the graph layer's temporary file.
void gr_tmpfile_close();
// Frees the Kavu functions loaded automatically and no longer referenced.
void kavu_free_autoloaded();
// The Java bridge's discard.
void java_discard();
// Erases the held-estimation temporary file when its base name is set.
void est_hold_tmpfile_erase();
