// The notes dialog of a variable, as the kernel opens it: the notes_dlg
// command names the variable, and the interface shows its notes dialog.
// Without a main window (the terminal) nothing opens.
#pragma once

// Opens the notes dialog of the variable (through app_link.notes_dialog).
void gui_notes_dialog(const char *varname);
