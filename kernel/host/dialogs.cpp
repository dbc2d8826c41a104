// The desktop's entries to the kernel's dialogs.
#include "include/korva/host/dialogs.h"

#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/java/file_chooser_request.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/window_cmd.h"

int host_dialog_on_screen() { return wdlg_st.on_screen != 0; }

void host_dialog_busy_box(void *owner) { dlg_msg_busy(static_cast<dlg_window>(owner)); }

int host_dialog_open(const char *defname, const char *dlgname)
{
    return dlg_open_by_name(defname, dlgname, false, nullptr, nullptr, 0, nullptr);
}
bool host_dialog_file_chooser(file_chooser_request *req)
{
    if (!req->owner)
        req->owner = dlg_main_window();
    return dlg_file_chooser(req);
}

int host_dialog_open_by_name(const char *defname, const char *dlgname, bool check_busy, const char *message,
                             void *parent, int center, void **stored)
{
    return dlg_open_by_name(defname, dlgname, check_busy, message, parent, center, stored);
}

int host_dialog_open_error_box(int rc, const char *name) { return dlg_open_error_box(rc, name); }

int host_dialog_loop_running() { return winpoll.window_dialog != 0; }
int host_dialog_stopbox(void *owner, bool report) { return window_stopbox(owner, report); }
