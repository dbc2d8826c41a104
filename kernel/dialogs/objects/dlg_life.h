// The windows of a dialog's life: creating the top-level window of a
// dialog being shown and closing a dialog on the screen. The dialog
// start-up and teardown fill the hooks; while they are unset no window is
// made (the dialog is not shown) and there is nothing to close.
#pragma once

#include "kernel/dialogs/dlg_host.h"

struct cls_item;

// How a dialog is closed: as Cancel (its snapshot restored) or as OK.
enum dlg_close_how : int {
    DLG_CLOSE_CANCEL = 0,
    DLG_CLOSE_OK = 1,
};

struct dlg_life_hooks {
    // Creates the dialog's windows; the new top-level window, or null.
    dlg_window (*create_resource)(cls_item *dialog, dlg_window parent, int center) = nullptr;
    // Closes the dialog's windows; 0 or a return code.
    int (*destroy)(cls_item *dialog, int how) = nullptr;
};
extern dlg_life_hooks dlg_life;

dlg_window create_resource(cls_item *dialog, dlg_window parent, int center);
int dlg_destroy(cls_item *dialog, int how);
