// A dialog on the screen: its top-level window holds a tab control, one
// page window per page (a tab each when there are several), the controls
// of each page and a bar of up to six buttons. This is what the host calls
// while those windows live: the content made when the top-level window is
// made, the notifications of the controls routed to their handlers, the
// keys, focus and clicks of control windows, the close box, the move, and
// the tab the user picked.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/dialogs/dlg_host.h"
// The identifiers, notifications and events the host tells the windows
// with, whose shape the desktop's door holds.
#include "include/korva/host/dialog_windows.h"

struct cls_item;

// Builds the content of the dialog's top-level window (the host calls it
// once the window exists, before showing it): 0, or -1 when a window or
// member could not be made; the host then destroys the window.
int dlg_create_contents(dlg_window resource, cls_item *dialog);
// A page's window at x, y in the dialog window, with its controls; null
// when the page has no position or a control cannot be made.
dlg_window dlg_page_create(dlg_window resource, cls_item *dialog, cls_item *page, int32_t x, int32_t y);
int dlg_page_on_create(dlg_window page_window, cls_item *page);
// The window of one control by its kind: 1 when made, 0 when not (a kind
// without a create routine).
int dlg_create_control(dlg_window page_window, cls_item *control, int32_t id);

// What the dialog code needs of the create routines of control kinds
// other areas build; unset, such a control cannot be made and its page is
// not created.
struct dlg_create_hooks {
    int (*create[32])(dlg_window page, cls_item *control, int32_t id) = {};
};
extern dlg_create_hooks dlg_create_hook;

// A control's notification: true when a handler took it.
bool dlg_on_command(dlg_window page_window, int32_t id, int code, dlg_window control);
// The painting of a control the dialog code draws (a COLOR swatch) into
// the rectangle, pressed or not: the steps in ops; false when the control
// draws nothing beyond what ops holds (its value shows no colour).
bool dlg_draw_control(dlg_window w, const dlg_rect *rect, bool selected, std::vector<dlg_paint_op> *ops);
// A command on the dialog window: a bar button's click; true when handled.
bool dlg_resource_on_command(dlg_window resource, int32_t id, int code, dlg_window control);
// The close box: Cancel when there is one, else OK (the dialog stays when
// a child dialog needs attention), else the dialog is closed. True.
bool dlg_on_close_box(dlg_window resource);
// The dialog window moved: its place is remembered.
void dlg_on_move(dlg_window resource);
// The dialog window got the focus: the page of the selected tab gets it. 0.
int dlg_focus_page(dlg_window resource);
// A page window got the focus: its last focused control, else the first
// control in the Tab order, gets it.
void dlg_page_on_focus(dlg_window page_window);
// The user picked tab index.
void dlg_on_tab_selected(dlg_window resource, int index);
// A control window's focus, click, key or character: true when it was
// consumed (the host's own handling is then skipped).
bool dlg_control_event(dlg_window w, int event, int key, int mods);
