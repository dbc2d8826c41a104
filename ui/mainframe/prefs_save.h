// The desktop's part of the preferences saved at exit (the window layer's
// prefs_save_all, kernel/winhost/window/win_prefs_save.h): the text
// windows' fonts, line gaps, schemes and the table-copy handling of bars.
// The main frame puts in the placement and window flags while it exists.
#pragma once

// The fonts of the Results window and of the active Viewer of the first
// Viewer frame, each under its window's section, and of the main frame's
// Command window ("Command").
void gui_save_text_fonts();
// "linegap", "schemetype" and the custom schemes of the Results record and
// of the Viewer template; "Table"/"Barflag".
void gui_save_text_windows();

// Puts the two into the window layer's hooks, and takes them out again.
void gui_prefs_save_install();
void gui_prefs_save_remove();
