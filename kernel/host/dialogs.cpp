// The desktop's entries to the kernel's dialogs.
#include "include/korva/host/dialogs.h"

#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/winhost/window/wdlg_dialog.h"

int host_dialog_on_screen() { return wdlg_st.on_screen != 0; }

void host_dialog_busy_box(void *owner) { dlg_msg_busy(static_cast<dlg_window>(owner)); }

int host_dialog_open(const char *defname, const char *dlgname)
{
    return dlg_open_by_name(defname, dlgname, false, nullptr, nullptr, 0, nullptr);
}
