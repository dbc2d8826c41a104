// The windows of the BUTTON, CHECKBOX, EDIT, TEXT, TEXTBOX, FRAME,
// GROUPBOX, RADIO, SPINNER and HLINK controls: their creation,
// what their windows do with focus, clicks, keys and characters, their
// notifications, and the member programs of their classes.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "include/korva/host/dialog_windows.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// Create routines: (page window, control object, identifier); true when
// the control's window exists.
bool button_create(dlg_window page, cls_item *control, int32_t id);
bool checkbox_create(dlg_window page, cls_item *control, int32_t id);
bool edit_create(dlg_window page, cls_item *control, int32_t id);
bool text_create(dlg_window page, cls_item *control, int32_t id);
bool textbox_create(dlg_window page, cls_item *control, int32_t id);
bool frame_create(dlg_window page, cls_item *control, int32_t id);
bool groupbox_create(dlg_window page, cls_item *control, int32_t id);
bool radio_create(dlg_window page, cls_item *control, int32_t id);
bool spinner_create(dlg_window page, cls_item *control, int32_t id);
bool hlink_create(dlg_window page, cls_item *control, int32_t id);

// The radio group being made: its first button, that button's window and
// the identifier of the button to turn on when the last one is made. Empty
// between groups; a page's creation starts with it empty.
struct radio_group_state {
    cls_item *first = nullptr;
    dlg_window first_window = nullptr;
    int32_t on_id = 0;
};
extern radio_group_state radio_group;
// A radio button checked (on) or unchecked: its value, the group's button
// turned on before (its value 0, no action), its window and its action.
bool radio_on_check(const ctrlinfo *ci, bool on);
// A click (or Space) on a radio button: its group's radio buttons checked,
// this one on; 0, or 111 when the group's links are missing.
int rad_seton_msg(const ctrlinfo *ci);
// The colours of a pane button (0xRRGGBB): its fill, frame and the top of
// its gradient from the base colour and the state; the label drawn on it.
// False when the control is no pane button.
// (radio_pane_colours: the desktop's door holds its shape.)
bool radio_pane_look(cls_item *control, uint32_t base, bool pressed, bool disabled, radio_pane_colours *out);
// A spinner's edit changed: the number it shows stored in value within
// the range (a text of other characters is replaced by the value), then
// onchange; its result.
bool spinner_on_change(const ctrlinfo *ci);

// A push of a button (or a hyperlink): its onpush action's result.
bool button_on_push(const ctrlinfo *ci);
// A check box turned on or off (value, window and the action).
bool chk_msg_clickon(const ctrlinfo *ci);
bool chk_msg_clickoff(const ctrlinfo *ci);
// The windows brought in line with the members; the box's action runs.
void chk_sync_state(const ctrlinfo *ci);
// The edit field's text stored in value, then onchange.
bool edit_on_change(const ctrlinfo *ci);

// The window procedures: a control window's event (dlg_window_event);
// true when consumed.
bool control_window_event(dlg_window w, cls_item *control, int event, int key, int mods);
bool edit_event(dlg_window w, cls_item *control, int event, int key, int mods);
bool barbutton_event(dlg_window w, int event, int key, int mods);
bool radio_event(dlg_window w, cls_item *control, int event, int key, int mods);
bool spinner_event(dlg_window w, cls_item *control, int event, int key, int mods);

// Whether the label check runs (set dlgautoload or update_oride on), and
// the check: the label's width against width pixels.
bool dlg_label_check_on();
void dlg_label_check(const char *what, const char *label, int32_t width, dlg_window page);

// A new control window enabled and shown as its disabled and hidden
// members say: exactly 1 disables (hides); otherwise the member becomes 0.
void dlg_apply_window_states(cls_item *control, dlg_window w);

// The place of a control's window in pixels: p is x, y, width and height
// in dialog units.
void dlg_place_request(dlg_child_request *req, const int32_t p[4]);
// Makes the one window of a control from req (placed, its kind, parent,
// id, text and flags set): the control in its user data, the control's
// tooltip, the window in its "cwnd" member. Null, with nothing left
// behind, when the window cannot be made or kept.
dlg_window dlg_make_control_window(dlg_child_request *req, cls_item *control);
// The selection of a field that loses the focus, kept in the control's
// iStart and iEnd members (where they are numbers).
void dlg_record_selection(cls_item *control, dlg_window w);
// enable, disable, show and hide of a control with one window: the
// member program set, then the window ("cwnd") when it is there.
int dlg_toggle_control_window(int (*set)(), void (*apply)(dlg_window, int), int on);

// The first chars characters of a UTF-8 text (never cut inside one).
std::string dlg_first_characters(const std::string &text, int chars);

// The member lookups of d_button, d_checkbox and d_edit: the routine of
// an exact name, or null.
dlg_member_fn button_member(const char *name);
dlg_member_fn checkbox_member(const char *name);
dlg_member_fn edit_member(const char *name);
dlg_member_fn text_member(const char *name);       // d_text, d_textbox
dlg_member_fn frame_member(const char *name);
dlg_member_fn groupbox_member(const char *name);
dlg_member_fn radio_member(const char *name);
dlg_member_fn spinner_member(const char *name);
dlg_member_fn hyperlink_member(const char *name);
