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
struct file_chooser_request;
// The kernel's stand-alone file chooser (the Java bridge's file dialog),
// owned by the main window when the request names no owner; false when it
// was cancelled.
bool host_dialog_file_chooser(file_chooser_request *req);
// Opens the dialog of a definition name (dlgname: one of its dialogs, or
// ""; check_busy: refused while the kernel is busy; message: the __MESSAGE
// text, or null) over parent (center handed to the window creation);
// *stored (may be null) gets the address of the dialog's stored window
// handle. 0, else the return code; the error box of such a code, which
// names the dialog.
int host_dialog_open_by_name(const char *defname, const char *dlgname, bool check_busy, const char *message,
                             void *parent, int center, void **stored);
int host_dialog_open_error_box(int rc, const char *name);
// A programmed window dialog runs its own event loop, and the window
// layer's polls are held meanwhile.
int host_dialog_loop_running();
// window stopbox for the owner (null: the main window), its messages
// printed when report is set; its return code.
int host_dialog_stopbox(void *owner, bool report);
