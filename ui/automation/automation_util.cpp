// The automation object's Util methods (but the event one, which belongs
// to the server): whether the kernel is free, the missing value, Break,
// the main window's show state, c(rc) and the authentication stand-in.
#include <QWidget>

#include "include/korva/host/app_link.h"
#include "include/korva/host/cmdwin.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/results.h"
#include "include/korva/host/session.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"
#include "ui/mainframe/main_frame.h"

bool auto_kernel_free()
{
    return host_session_idle();
}

int am_util_is_free(const QVariantList &, QVariant *out)
{
    *out = auto_kernel_free() ? 1 : 0;
    return AUTO_OK;
}

int am_util_is_missing(const QVariantList &args, QVariant *out)
{
    // "." and ".a" to ".z" lie at and above 2^1023; a NaN is not missing.
    *out = args.value(0).toDouble() >= host_data_missing();
    return AUTO_OK;
}

int am_util_get_missing(const QVariantList &, QVariant *out)
{
    *out = host_data_missing();
    return AUTO_OK;
}

int am_util_set_break(const QVariantList &, QVariant *)
{
    // As the Break key: a running command stops at its next poll with
    // return code 1; while breaks are held off the request waits.
    host_cmdwin_keydown(CMDWIN_VK_CANCEL, 0);
    return AUTO_OK;
}

int am_util_show(const QVariantList &args, QVariant *)
{
    // The main frame, once there is one, is the main window's widget.
    app_link_state &link = host_app_link();
    QWidget *frame = static_cast<QWidget *>(link.main_frame);
    const unsigned mode = args.value(0).toUInt();
    if (mode == 1) {
        link.main_show_mode = 1;
        if (frame)
            frame->hide();
    } else if (mode == 2) {
        link.main_show_mode = 2;
        if (frame)
            frame->showMinimized();
    } else {
        auto *main = qobject_cast<CMainFrame *>(frame);
        if (main && !main->ShownOnce()) {
            // A window kept hidden since the start shows as a start shows
            // it: placed, with the Results maximised in their tab.
            main->ShowAtPlacement();
        } else if (frame) {
            if (link.main_show_mode == 2)
                frame->showNormal();
            else
                frame->show();
        }
        link.main_show_mode = 0;
    }
    return AUTO_OK;
}

int am_util_error_code(const QVariantList &, QVariant *out)
{
    // c(rc): what the latest capture kept, not the code of the last call.
    double x = 0;
    *out = host_creturn_kind("rc", &x) == HOST_RESULT_NUMBER ? (int)x : 0;
    return AUTO_OK;
}

int am_util_authenticate(const QVariantList &, QVariant *out)
{
    // No authentication is asked of a client; the code is 0.
    *out = 0;
    return AUTO_OK;
}
