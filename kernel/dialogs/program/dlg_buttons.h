// The bar buttons of a dialog and their u-actions: OK, Cancel, Submit,
// Reset, Help and Copy. A click runs the button's u-action (a PROGRAM of
// the dialog) and delivers the command it built to the button's target:
// the Command window, the keyboard ring buffer, the clipboard, the parent
// dialog, a variable-list target window, or (set guixeqcmd off) the global
// macro S_GUICMD.
#pragma once

#include "kernel/dialogs/dlg_host.h"

struct cls_item;

// Bar action numbers.
enum dlg_bar_action_code : int {
    DLG_BAR_OK = 1,
    DLG_BAR_CANCEL = 2,
    DLG_BAR_SUBMIT = 3,
    DLG_BAR_RESET = 4,
    DLG_BAR_HELP = 5,
    DLG_BAR_COPY = 6,
};

// Deliveries of a built command.
enum dlg_delivery : int {
    DLG_DELIVER_KORVA = 2,
    DLG_DELIVER_CMDWIN = 3,
    DLG_DELIVER_CLIPBOARD = 4,
    DLG_DELIVER_MACRO = 5,
    DLG_DELIVER_HIDDEN = 6,
    DLG_DELIVER_PARENT = 7,
    DLG_DELIVER_VARLIST = 8,
    DLG_DELIVER_DIALOG = 9,
};

// The member of the dialog object that names the bar action under way.
constexpr const char DLG_CLSTODO[] = "_dlg_CLSTODO";

// What the bar buttons need of the child-dialog and teardown code. Unset:
// no child dialog is open, closing children does nothing, a dialog's title
// is its resource name, and help topics go nowhere.
struct dlg_bar_hooks {
    // The child dialog of dialog that is on the screen, or null.
    cls_item *(*find_open_child)(cls_item *dialog) = nullptr;
    // Closes the dialog's child dialogs, each with its own Cancel; mode 1
    // also drops their objects.
    void (*close_children)(cls_item *dialog, int mode) = nullptr;
    // The title a dialog shows.
    const char *(*title_of)(cls_item *dialog) = nullptr;
    // Sets the title of a dialog that Reset shows again.
    void (*set_title)(cls_item *dialog, const char *title) = nullptr;
    // Opens the help viewer on a topic.
    void (*help_topic)(const char *topic) = nullptr;
};
extern dlg_bar_hooks dlg_bar_hook;

// Routes a click on the bar button object btn of the dialog (null: the
// object of the button window's parent); true when it was handled.
bool dlg_barbtn_click(dlg_window button_window, cls_item *btn, cls_item *dialog);
// Runs bar action `action` for the dialog; true when handled.
bool dlg_bar_action(cls_item *dialog, int action);
// OK: false only when refused because a child dialog is open.
bool dlg_btn_ok(dlg_window w, cls_item *dialog);
// Cancel: closes the children, runs the Cancel u-action and closes the
// dialog (initial_parent the parent window when the dialog has none
// recorded). True.
bool dlg_btn_cancel(dlg_window w, cls_item *dialog, dlg_window initial_parent);
// Submit: runs the u-action, the dialog stays open; the snapshot becomes
// the state of this Submit. True.
bool dlg_btn_submit(cls_item *dialog);
// Reset: closes the dialog and shows it again from its definition, keeping
// its persistent properties and parent linkage; false when no temporary
// name was free.
bool dlg_btn_reset(dlg_window w, cls_item *dialog);
// Runs the u-action of bar button `action` and delivers its command. 0,
// the build's code, or 111 when a parent delivery finds no parent.
int process_btn(cls_item *dialog, int action);
// Re-enables the windows that the modal dialog disabled when it was shown;
// parent is the dialog's parent window.
void dlg_modal_release(cls_item *dialog, dlg_window parent);
// The pairing disabling, for the dialog being shown.
void dlg_modal_hold(cls_item *dialog, dlg_window parent);
