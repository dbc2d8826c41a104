// The desktop's entries to the dialog code for the dialog windows it shows.
#include "include/korva/host/dialog_windows.h"

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/life/dlg_teardown.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"

int host_dialog_create_contents(dlg_window resource, cls_item *dialog)
{
    return dlg_create_contents(resource, dialog);
}

// The entries below hand over what the user did in a dialog's window; the
// actions they run are the user's (dlg_user_event).

bool host_dialog_notify(dlg_window page_window, int32_t id, int code, dlg_window control)
{
    const dlg_user_event event;
    return dlg_on_command(page_window, id, code, control);
}

bool host_dialog_bar_command(dlg_window resource, int32_t id, int code, dlg_window control)
{
    const dlg_user_event event;
    return dlg_resource_on_command(resource, id, code, control);
}

bool host_dialog_draw_control(dlg_window w, const dlg_rect *rect, bool selected, std::vector<dlg_paint_op> *ops)
{
    return dlg_draw_control(w, rect, selected, ops);
}

bool host_dialog_close_box(dlg_window resource)
{
    const dlg_user_event event;
    return dlg_on_close_box(resource);
}

void host_dialog_moved(dlg_window resource) { dlg_on_move(resource); }

void host_dialog_focus_page(dlg_window resource) { dlg_focus_page(resource); }

void host_dialog_page_focused(dlg_window page_window) { dlg_page_on_focus(page_window); }

void host_dialog_tab_selected(dlg_window resource, int index) { dlg_on_tab_selected(resource, index); }

bool host_dialog_control_event(dlg_window w, int event, int key, int mods)
{
    const dlg_user_event user_event;
    return dlg_control_event(w, event, key, mods);
}

bool host_dialog_control_key(dlg_window control, int key, int mods)
{
    const dlg_user_event event;
    return dlg_ctl_keydown(control, key, mods);
}

void host_dialog_destroyed(dlg_window w, cls_item *dialog) { dlg_resource_on_destroy(w, dialog); }

void host_dialog_varlist_target(dlg_window w) { dlg_varname_from_window(w); }

void host_dialog_varlist_insert(const char *text, dlg_window w) { varlist_insert_at_caret(text, w); }

void host_dialog_varlist_replace(const char *text, dlg_window w) { varlist_replace_text(text, w); }

double host_dialog_screen_scale(int horizontal) { return dlg_screen_scale(horizontal); }

std::vector<std::string> host_dialog_filter_entries(const std::string &filter)
{
    return browse_filter_entries(filter);
}

bool host_dialog_pane_look(cls_item *control, uint32_t base, bool pressed, bool disabled, radio_pane_colours *out)
{
    return radio_pane_look(control, base, pressed, disabled, out);
}

bool host_dialog_window_text(dlg_window w, std::string *out) { return dlg_get_window_text(w, out); }

void host_dialog_set_window_text(dlg_window w, const char *text) { dlg_set_window_text(w, text); }

bool host_dialog_selection(dlg_window w, int *start, int *end) { return dlg_get_selection(w, start, end); }

void host_dialog_set_selection(dlg_window w, int start, int end) { dlg_set_selection(w, start, end); }
