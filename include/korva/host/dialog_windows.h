// The dialog windows the desktop shows for the dialog code: what it tells
// the dialog code while those windows live (their content made, the
// notifications of the controls, keys, focus and clicks, the close box,
// the move, the tab picked, the window's end), and the identifiers, events
// and keys it tells them with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/dlg_host.h"

struct cls_item;

// Window identifiers.
enum dlg_window_id : int32_t {
    DLG_ID_TABS = 96,         // also Help, Reset and Copy: clicks are routed by object
    DLG_ID_OK = 97,
    DLG_ID_CANCEL = 98,
    DLG_ID_SUBMIT = 99,
    DLG_ID_FIRST_CONTROL = 100,
    DLG_ID_GROUPBOX = 555,
};

// Notifications of control windows.
enum dlg_notify : int {
    DLG_NOTIFY_CLICKED = 0,
    DLG_NOTIFY_SELCHANGE = 1,
    DLG_NOTIFY_DBLCLK = 2,
    DLG_NOTIFY_COMBO_EDIT = 5,
    DLG_NOTIFY_CHANGE = 0x300,
    DLG_NOTIFY_UPDATE = 0x400,
};

// Events of a control window that the host hands on.
enum dlg_window_event : int {
    DLG_EVENT_FOCUS_IN = 0,
    DLG_EVENT_FOCUS_OUT = 1,
    DLG_EVENT_MOUSE_DOWN = 2,
    DLG_EVENT_KEY_DOWN = 3,   // key: a dlg_key
    DLG_EVENT_CHAR = 4,       // key: the character (a code point)
};

// Keys the host hands on (virtual key codes) and the modifiers held.
enum dlg_key : int {
    DLG_KEY_BACK = 8,
    DLG_KEY_TAB = 9,
    DLG_KEY_RETURN = 13,
    DLG_KEY_ESCAPE = 27,
    DLG_KEY_SPACE = 32,
    DLG_KEY_PRIOR = 33,
    DLG_KEY_NEXT = 34,
    DLG_KEY_LEFT = 37,
    DLG_KEY_UP = 38,
    DLG_KEY_RIGHT = 39,
    DLG_KEY_DOWN = 40,
    DLG_KEY_F4 = 115,
};
enum dlg_modifier : int {
    DLG_MOD_SHIFT = 1,
    DLG_MOD_CTRL = 2,
    DLG_MOD_ALT = 4,
};

// Builds the content of the dialog's top-level window once it exists,
// before it is shown: 0, or -1 when a window or member could not be made
// (the window is then destroyed).
int host_dialog_create_contents(dlg_window resource, cls_item *dialog);
// A control's notification (a dlg_notify code): true when a handler took it.
bool host_dialog_notify(dlg_window page_window, int32_t id, int code, dlg_window control);
// A bar button's click on the dialog window: true when handled.
bool host_dialog_bar_command(dlg_window resource, int32_t id, int code, dlg_window control);
// The painting of a control the dialog code draws, pressed or not, into
// the rectangle: the steps in ops; false when it draws nothing beyond them.
bool host_dialog_draw_control(dlg_window w, const dlg_rect *rect, bool selected, std::vector<dlg_paint_op> *ops);
// The close box of the dialog window. True.
bool host_dialog_close_box(dlg_window resource);
// The dialog window moved.
void host_dialog_moved(dlg_window resource);
// The dialog window got the focus (the selected tab's page gets it); a page
// window got it (its last focused control gets it).
void host_dialog_focus_page(dlg_window resource);
void host_dialog_page_focused(dlg_window page_window);
// The user picked the tab at index.
void host_dialog_tab_selected(dlg_window resource, int index);
// A control window's dlg_window_event: true when consumed (the host's own
// handling is then skipped).
bool host_dialog_control_event(dlg_window w, int event, int key, int mods);
// Tab, Page Up and Page Down on a control window: true when handled.
bool host_dialog_control_key(dlg_window control, int key, int mods);
// The dialog window w of dialog (null: the window's own object) is being
// destroyed.
void host_dialog_destroyed(dlg_window w, cls_item *dialog);
// A window of a variable field took the focus or a click: the field
// becomes the target of the Variables pane.
void host_dialog_varlist_target(dlg_window w);
// What that target does with the names the Variables pane sends: the text
// at the caret (in place of the selection), or, less its leading and
// trailing blanks, as the box's whole text.
void host_dialog_varlist_insert(const char *text, dlg_window w);
void host_dialog_varlist_replace(const char *text, dlg_window w);
// The screen's scale of dialog units, horizontal or vertical (at least 1).
double host_dialog_screen_scale(int horizontal);
// The "desc (pattern)" entries of a file filter in "desc|pattern|" form.
std::vector<std::string> host_dialog_filter_entries(const std::string &filter);
// The colours of a pane button (0xRRGGBB): its fill, frame and the top of
// its gradient from the base colour and the state; the label drawn on it.
struct radio_pane_colours {
    uint32_t fill = 0, pen = 0, top = 0;
    std::string label;
};
// Those of the pane button control for the base colour, pressed or not,
// disabled or not; false when the control is no pane button.
bool host_dialog_pane_look(cls_item *control, uint32_t base, bool pressed, bool disabled, radio_pane_colours *out);
// A window's text, and replaced; an edit window's selection in characters,
// and set: through the window hooks, answering as the terminal host where
// a hook is unset.
bool host_dialog_window_text(dlg_window w, std::string *out);
void host_dialog_set_window_text(dlg_window w, const char *text);
bool host_dialog_selection(dlg_window w, int *start, int *end);
void host_dialog_set_selection(dlg_window w, int start, int end);
