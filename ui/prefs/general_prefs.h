// The General Preferences dialog as the windows open it at one of its
// pages. The dialog itself is not built yet: opening it shows nothing.
#pragma once

enum : int {
    GUI_PREFS_PAGE_GENERAL = 0,
    GUI_PREFS_PAGE_VIEWER = 1,
    GUI_PREFS_PAGE_INTERNET = 2,
};

// Opens General Preferences at the page; 0 when it was shown, 1 when there
// is no dialog to show.
int gui_general_prefs_open(int page);
