// The desktop's entries to the kernel's dialogs.
#include "include/korva/host/dialogs.h"

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/window_cmd.h"

int host_dialog_on_screen() { return wdlg_st.on_screen != 0; }

int host_dialog_open(const char *defname, const char *dlgname, bool check_busy, const char *args, void *owner,
                     int flags)
{
    return dlg_open_by_name(defname, dlgname, check_busy, args, owner, flags, nullptr);
}

int host_dialog_open_error_box(int rc, const char *name) { return dlg_open_error_box(rc, name); }

int host_dialog_stopbox(void *owner, bool report) { return window_stopbox(owner, report); }
