// The kernel's dialogs, as the desktop's windows ask after them.
#pragma once

// A programmed dialog (window dialog) is on screen.
int host_dialog_on_screen();

// Opens the programmed dialog defname (instance its name, "" the default)
// with the __MESSAGE text message over parent (null: chosen by the kernel),
// centred when center is 1; 0 or a return code (301 without the estimation
// the dialog needs, 198 for a name too long).
int host_dialog_open(const char *defname, const char *instance, const char *message, void *parent, int center);
// Tells the user that opening the dialog name failed with rc (an error box,
// except for 1000 and 301); returns rc.
int host_dialog_open_error_box(int rc, const char *name);
