#include "kernel/dialogs/registration.h"

#include <string>

#include "kernel/data/data_hooks.h"
#include "kernel/dialogs/actions/dlg_control_members.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_child.h"
#include "kernel/dialogs/life/dlg_dialog_members.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/life/dlg_teardown.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/java/jni_register.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/dlg_member_table.h"

namespace {

// discard: the dialogs on the screen close with Cancel semantics; the
// class instances themselves go with the rest of the class system.
void discard_dialogs()
{
    for (int i = 0; i < dlg_table.count; ++i) {
        const std::string name = dlg_table.names[i];
        if (dlg_on_screen(name.c_str()))
            dlg_destroy(cls_follow_quiet(cls_global(name.c_str())), DLG_CLOSE_CANCEL);
    }
    dlg_table_clear();
}

bool show_dialog(const char *defname, const char *dlgname, const char *message)
{
    return dlg_open_by_name(defname, dlgname, false, message, nullptr, 0, nullptr) == 0;
}

}  // namespace

void dialogs_register()
{
    settings_hook.dialogs_loaded = [] { return dlg_table.count > 0; };
    data_hook.discard_dialogs = discard_dialogs;
    jni_hook.show_dialog = show_dialog;
    dlg_actions_register();
    dlg_program_register();
    dlg_member_table.dialog = dialog_member;
    dlg_member_table.callthru = callthru_member;
    dlg_member_table.child = child_member;
    dlg_life.create_resource = dlg_create_resource;
    dlg_life.destroy = dlg_teardown;
    dlg_bar_hook.find_open_child = dlg_find_open_child;
    dlg_bar_hook.close_children = dlg_close_children;
    dlg_bar_hook.title_of = dlg_title_text;
    dlg_bar_hook.set_title = [](cls_item *dialog, const char *title) { dlg_set_title_text(dialog, title); };
    // settooltip on a control on the screen shows the new text at once.
    dlg_control_hook.tooltip_update = [](cls_item *control, const char *text) {
        dlg_tooltip_update(dlg_member_window(control, "cwnd"), control, text);
    };
}
