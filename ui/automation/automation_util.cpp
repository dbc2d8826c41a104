// The automation object's Util methods (but the event one, which belongs
// to the server): whether the kernel is free, the missing value, Break,
// the main window's show state, c(rc) and the authentication stand-in.
#include <QWidget>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"
#include "ui/automation/automation_methods.h"
#include "ui/automation/automation_reply.h"
#include "ui/mainframe/main_frame.h"

bool auto_kernel_free()
{
    return kbd_ring.read_pos == kbd_ring.write_pos && !interp.busy && !interp.main_busy;
}

int am_util_is_free(const QVariantList &, QVariant *out)
{
    *out = auto_kernel_free() ? 1 : 0;
    return AUTO_OK;
}

int am_util_is_missing(const QVariantList &args, QVariant *out)
{
    // "." and ".a" to ".z" lie at and above 2^1023; a NaN is not missing.
    *out = args.value(0).toDouble() >= missing_double(0);
    return AUTO_OK;
}

int am_util_get_missing(const QVariantList &, QVariant *out)
{
    *out = missing_double(0);
    return AUTO_OK;
}

int am_util_set_break(const QVariantList &, QVariant *)
{
    // As the Break key: a running command stops at its next poll with
    // return code 1; while breaks are held off the request waits.
    if (interp.breaks_enabled)
        interp.break_flag = 1;
    else
        interp.pending_break = 1;
    return AUTO_OK;
}

int am_util_show(const QVariantList &args, QVariant *)
{
    // The main frame, once there is one, is the main window's widget.
    QWidget *frame = static_cast<QWidget *>(app_link.main_frame);
    const unsigned mode = args.value(0).toUInt();
    if (mode == 1) {
        app_link.main_show_mode = 1;
        if (frame)
            frame->hide();
    } else if (mode == 2) {
        app_link.main_show_mode = 2;
        if (frame)
            frame->showMinimized();
    } else {
        auto *main = qobject_cast<CMainFrame *>(frame);
        if (main && !main->ShownOnce()) {
            // A window kept hidden since the start shows as a start shows
            // it: placed, with the Results maximised in their tab.
            main->ShowAtPlacement();
        } else if (frame) {
            if (app_link.main_show_mode == 2)
                frame->showNormal();
            else
                frame->show();
        }
        app_link.main_show_mode = 0;
    }
    return AUTO_OK;
}

int am_util_error_code(const QVariantList &, QVariant *out)
{
    // c(rc): what the latest capture kept, not the code of the last call.
    const char *text = nullptr;
    double x = 0;
    *out = creturn_value("rc", &text, &x) == CRETURN_NUMBER ? (int)x : 0;
    return AUTO_OK;
}

int am_util_authenticate(const QVariantList &, QVariant *out)
{
    // No authentication is asked of a client; the code is 0.
    *out = 0;
    return AUTO_OK;
}
