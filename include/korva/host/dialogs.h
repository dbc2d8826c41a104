// The kernel's dialogs, as the desktop's windows ask after them.
#pragma once

// A programmed dialog (window dialog) is on screen.
int host_dialog_on_screen();

// Opens a dialog by its definition name (the instance name, whether a busy
// kernel refuses it, the argument text, the owner window, the flags as the
// dialog opener takes them): 0 or the opener's return code.
int host_dialog_open(const char *defname, const char *dlgname, bool check_busy, const char *args, void *owner,
                     int flags);
// Tells the user that opening the dialog name failed with rc (an error
// box, except for 1000 and 301); rc.
int host_dialog_open_error_box(int rc, const char *name);
// window stopbox for the owner (null: the main window), its messages
// printed when report is set; its return code.
int host_dialog_stopbox(void *owner, bool report);
