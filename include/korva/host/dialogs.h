// The kernel's dialogs, as the desktop's windows ask after them.
#pragma once

// A programmed dialog (window dialog) is on screen.
int host_dialog_on_screen();

// The box that says the kernel is busy and the action cannot be done now,
// over the window owner (a QWidget, or null).
void host_dialog_busy_box(void *owner);
// Opens the dialog dlgname of the dialog file defname (the sort dialog's
// "sort" and "sort_dta", ...); 0 or a return code.
int host_dialog_open(const char *defname, const char *dlgname);
