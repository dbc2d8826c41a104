// The desktop's entries to the kernel's dialogs.
#include "include/korva/host/dialogs.h"

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/winhost/window/wdlg_dialog.h"

int host_dialog_on_screen() { return wdlg_st.on_screen != 0; }

int host_dialog_open(const char *defname, const char *instance, const char *message, void *parent, int center)
{
    return dlg_open_by_name(defname, instance, false, message, static_cast<dlg_window>(parent), center, nullptr);
}

int host_dialog_open_error_box(int rc, const char *name) { return dlg_open_error_box(rc, name); }
