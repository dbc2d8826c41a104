// The VARLIST and VARNAME controls: a one-line edit box inside a frame that
// carries the button of the dataset's variables list; with factor-variable
// or time-series notation allowed, a "..." button at the right opens the
// term-building dialog. While the edit box has the focus the control is the
// target of the names the Variables pane sends: a VARNAME's text is
// replaced by the name, a VARLIST takes it at the caret.
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_child.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The number a pos coordinate holds when it was not given. varlist_create tests the width against
// it; the height needs no test because it is replaced by HEIGHT in any case.
constexpr int32_t UNSET = 40000;
constexpr int FIELD_CHARS = 2048;      // the longest text of the box
constexpr int HEIGHT = 22;             // the control's height in dialog units
constexpr int WIDTH = 210;             // its width when none is given
constexpr size_t TARGET_NAME = 320;    // bytes of the target's name

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The control has up to three windows: cwnd is the edit box, cwnd2 the frame around it and cwnd3
// the "..." button. Code that works on the text must use the first, code that moves the control
// the other two.
dlg_window edit_of(cls_item *control) { return dlg_live_window(control, "cwnd"); }

// True when the member names an action and handle_message reports success; a control without that
// action gives false.
bool run_action(const ctrlinfo *ci, const char *member)
{
    const char *action = dlg_member_text(ci->cck, member);
    return action && handle_message(ci, action);
}

// Stores the handle as 64 bits of raw data in the named member, from which dlg_live_window gets it
// back.
int put_window(cls_item *control, const char *member, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    return dlg_put_blob(control, member, &h, sizeof h);
}

// The text routines on the edit box with the box's limit.
int text_routine(int (*routine)(dlg_window, int), const char *prog)
{
    // The routines share one signature, so the limit is given in one place and setvalue, insert
    // and the others can't let the text grow by different rules.
    const int rc = routine(edit_of(cls.context), FIELD_CHARS);
    // Code 111 gets a message that names the calling program; the code itself is returned either
    // way.
    if (rc == 111)
        dlg_debug(std::string(prog) + " value not found\n");
    return rc;
}

int vl_setvalue() { return text_routine(dlg_text_setvalue, "vl_setvalue"); }
int vl_append() { return text_routine(dlg_text_append, "vl_append"); }
int vl_prepend() { return text_routine(dlg_text_prepend, "vl_prepend"); }
int vl_insert() { return text_routine(dlg_text_insert, "vl_insert"); }
int vl_smartinsert() { return text_routine(dlg_text_smartinsert, "vl_smartinsert"); }

int vl_setlabel()
{
    cls_item *control = cls.context;
    // The argument is taken from the line before the member is looked up, so it has been read even
    // when the label turns out to be missing.
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("vl_setlabel label not found\n");
        return 111;
    }
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    // No window is touched, since the label isn't drawn by this control. dlg_varname_from_window
    // reads it later as the name of the insert target.
    return cls_set_string(label, text);
}

int vl_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "vl_setposition", &pos, p))
        return rc;
    // The control keeps its own height.
    p[3] = HEIGHT;
    // The position is stored before the windows are looked for, so a control whose dialog is
    // closed gets it at the next creation.
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window edit = edit_of(control);
    dlg_window frame = dlg_live_window(control, "cwnd2");
    if (!edit || !frame)
        return 0;
    // This is 22 units when there is a button and 0 otherwise. With x 10 and width 210 the frame
    // runs from 10 to 198 and the button from 200 to 220, which leaves a gap of 2 and ends at the
    // control's right edge.
    const int bw = varlist_button_units(control);
    // The frame lays its edit box out inside it.
    dlg_ctl_move(frame, p[0], p[1], p[2] - bw, HEIGHT);
    if (dlg_window button = dlg_live_window(control, "cwnd3"))
        dlg_ctl_move(button, p[0] + p[2] - 20, p[1], 20, HEIGHT);
    return 0;
}

// enable, disable, show, hide: the member, then the frame (with its box)
// and the button.
int toggle(int (*set)(), void (*apply)(dlg_window, int), int on)
{
    // The member is changed first; if that fails, the windows stay as they are.
    if (int rc = set())
        return rc;
    // Windows that don't exist are passed over, so this works without a button and while the
    // dialog is closed, when just the member changes.
    for (const char *w : {"cwnd", "cwnd2", "cwnd3"})
        if (dlg_window win = dlg_live_window(cls.context, w))
            apply(win, on);
    return 0;
}

int vl_enable() { return toggle(enable_curcontrol, dlg_enable_window, 1); }
int vl_disable() { return toggle(disable_curcontrol, dlg_enable_window, 0); }
int vl_show() { return toggle(show_curcontrol, dlg_show_window, 1); }
int vl_hide() { return toggle(hide_curcontrol, dlg_show_window, 0); }
int nothing() { return 0; }

// The tooltip of the "..." button.
const char *button_tip(cls_item *control)
{
    // The results are keys that varlist_create looks up for the shown text. The pair is tested
    // before the single options, or it would get the text for factor variables alone. A control
    // with just fvanova set has a button but gets null, so no tooltip is set.
    const bool fv = is_one(control, "fv"), ts = is_one(control, "ts"), varname = is_one(control, "varname");
    if (fv && ts)
        return "VARLIST_CREATE_WITH_FACTOR_OR_TS_VARS_TIP";
    if (fv)
        return "VARLIST_CREATE_WITH_FACTOR_VARS_TIP";
    if (ts)
        return varname ? "VARLIST_CREATE_TS_VAR_TIP" : "VARLIST_CREATE_WITH_TS_VARS_TIP";
    return nullptr;
}

}  // namespace

// The room kept at the right for the "..." button: 20 units for the button and 2 for the gap.
// Creation and setposition both take it from here, so the two layouts agree.
int varlist_button_units(cls_item *control)
{
    return is_one(control, "fv") || is_one(control, "ts") || is_one(control, "fvanova") ? 22 : 0;
}

bool varlist_create(dlg_window page, cls_item *control, int32_t id)
{
    cls_item *value = dlg_member_of(control, "value");
    // The text is held in a local string because the request carries just a pointer to it, which
    // has to stay valid until the window is made.
    const std::string text = cls_kind_of(value) == CLS_STRING ? cls_get_string(value) : "";
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // The height is 22 whatever was given, while the width is replaced when unset. A pos of 10, 5,
    // 40000, 40000 is stored as 10, 5, 210, 22.
    p[3] = HEIGHT;
    if (p[2] == UNSET)
        p[2] = WIDTH;
    std::memcpy(cls_payload(pos), p, sizeof p);
    const int bw = varlist_button_units(control);
    const int32_t X = dlg_to_pixels(p[0], dlg_startup.ax), Y = dlg_to_pixels(p[1], dlg_startup.ay);
    const int32_t H = dlg_to_pixels(HEIGHT, dlg_startup.ay);
    // The frame, with the edit box inside it.
    dlg_child_request req;
    req.kind = DLG_CHILD_VARFRAME;
    req.parent = page;
    req.id = id;
    req.x = X;
    req.y = Y;
    // The units for the button are taken off before the conversion, so the frame ends before the
    // place where the button goes.
    req.width = dlg_to_pixels(p[2] - bw, dlg_startup.ax);
    req.height = H;
    req.text = text.c_str();
    req.object = control;
    cls_item *vt = dlg_member_of(control, "vtype");
    // A vtype that holds no number counts as 0, and a fraction is cut off.
    req.vtype = cls_kind_of(vt) == CLS_DOUBLE ? (int)cls_get_double(vt) : 0;
    if (is_one(control, "varname"))
        req.flags |= DLG_CHILD_ONE_NAME;
    // Building the box puts the starting text into it, and that must not pass for a change made by
    // the user. The flag is lowered before the result is tested, so a failed creation doesn't
    // leave it raised.
    dlg_suppress_change = true;
    dlg_window frame = dlg_create_child(&req);
    dlg_window edit = dlg_varlist_edit(frame);
    dlg_suppress_change = false;
    // Both windows are needed. A frame whose edit box can't be found is destroyed again, and no
    // handle has been stored by then.
    if (!frame || !edit) {
        if (frame)
            dlg_destroy_window(frame);
        return false;
    }
    dlg_add_tooltip(edit, control, dlg_member_text(control, "tooltip"));
    dlg_limit_text(edit, FIELD_CHARS);
    dlg_window button = nullptr;
    if (bw) {
        dlg_child_request b;
        b.kind = DLG_CHILD_PUSHBUTTON;
        b.parent = page;
        // The button has the same id and object as the frame, so an event can't be told apart by
        // these; varlist_event compares window handles.
        b.id = id;
        b.x = dlg_to_pixels(p[0] + p[2] - 20, dlg_startup.ax);
        b.y = Y;
        b.width = dlg_to_pixels(20, dlg_startup.ax);
        b.height = H;
        b.text = "...";
        b.object = control;
        button = dlg_create_child(&b);
    }
    // The handles go into the members that the other routines read. Failing to store one takes
    // down the frame and the button, as the control would be half reachable. A button that could
    // not be made is no failure: the control then works without it.
    if (put_window(control, "cwnd", edit) != 0 || put_window(control, "cwnd2", frame) != 0 ||
        (button && put_window(control, "cwnd3", button) != 0)) {
        dlg_destroy_window(frame);
        if (button)
            dlg_destroy_window(button);
        return false;
    }
    dlg_apply_window_states(control, edit);
    // The call above is given the edit box, so the frame and the button get their state here, from
    // the same disabled and hidden members. Without this a hidden control would still show them.
    for (dlg_window w : {frame, button}) {
        if (!w)
            continue;
        dlg_enable_window(w, !is_one(control, "disabled"));
        dlg_show_window(w, !is_one(control, "hidden"));
    }
    if (button)
        if (const char *key = button_tip(control))
            dlg_set_tooltip(button, l10n_ui_ex(0, key));
    return true;
}

// Copies the box's text into value before the onchange action runs, so the action sees what the
// user typed. Without a value member it returns false and runs nothing.
bool varlist_on_change(const ctrlinfo *ci)
{
    cls_item *value = dlg_member_of(ci->cck, "value");
    if (!value)
        return false;
    std::string text;
    // If the text can't be read, value keeps what it had, and the action still runs.
    if (dlg_get_window_text(edit_of(ci->cck), &text))
        cls_set_string(value, dlg_first_characters(text, FIELD_CHARS).c_str());
    return run_action(ci, "onchange");
}

bool varlist_on_button(const ctrlinfo *ci) { return dlg_varlist_child_open(ci); }

void dlg_varname_from_window(dlg_window w)
{
    // The focus is noted before the object is looked up, so that happens for a window without an
    // object too.
    dlg_note_focus(w);
    cls_item *control = dlg_window_object(w);
    if (!control)
        return;
    const char *label = dlg_member_text(control, "label");
    std::string name = label ? label : "";
    // The limit is in bytes, while dlg_first_characters counts characters. 320 characters of two
    // bytes each would still be 640 bytes, so the second cut is the one that enforces the limit.
    if (name.size() > TARGET_NAME)
        name = dlg_first_characters(name, (int)TARGET_NAME).substr(0, TARGET_NAME);
    // The last argument tells how a name arrives: 1 for a VARNAME, whose text is replaced, and 0
    // for a VARLIST, which takes it at the caret.
    dlg_set_insert_target(edit_of(control), name.c_str(), is_one(control, "varname") ? 1 : 0);
}

void varlist_insert_at_caret(const char *text, dlg_window w)
{
    if (!w)
        return;
    // Selected text gives way to the new text. The focus then returns to the box, so the user can
    // go on typing there.
    dlg_replace_selection(w, text);
    dlg_set_focus(w);
}

void varlist_replace_text(const char *text, dlg_window w)
{
    if (!w)
        return;
    std::string t = text ? text : "";
    // Spaces are removed at both ends, but not tabs: "  mpg " becomes "mpg". A null text or one of
    // spaces alone leaves the box empty.
    const size_t first = t.find_first_not_of(' ');
    t = first == std::string::npos ? std::string() : t.substr(first);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    dlg_set_window_text(w, t.c_str());
}

bool varlist_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    const bool on_edit = w == edit_of(control);
    // Built on the edit box whichever window the event came from, so the actions run from here get
    // the same control information.
    ctrlinfo ci = dlg_control_info(control, edit_of(control));
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        // The edit box becomes the target for names when it gets the focus; the button just has
        // its focus noted.
        if (on_edit)
            dlg_varname_from_window(w);
        else
            dlg_note_focus(w);
        return false;
    case DLG_EVENT_FOCUS_OUT:
        // The selection is recorded as the box loses the focus, while it is still the user's own.
        if (on_edit)
            dlg_record_selection(control, w);
        return false;
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        if (w == dlg_live_window(control, "cwnd2")) {
            // A click on the frame (or its list button) makes the box the
            // target too.
            dlg_varname_from_window(edit_of(control));
        } else if (on_edit) {
            // The focus is set before the onclick action, so the box already has it when the
            // action runs.
            dlg_set_focus(w);
            run_action(&ci, "onclick");
        }
        return false;
    case DLG_EVENT_KEY_DOWN:
        if (!on_edit)
            return dlg_ctl_keydown(w, key, mods);
        // Tab without Shift goes from the box to the "..." button, when there is one. Shift+Tab
        // falls through to the next test and is handled by dlg_ctl_keydown like the other moving
        // keys.
        if (key == DLG_KEY_TAB && !(mods & DLG_MOD_SHIFT)) {
            if (dlg_window button = dlg_live_window(control, "cwnd3")) {
                dlg_set_focus(button);
                return true;
            }
            return dlg_ctl_keydown(w, key, mods);
        }
        if (key == DLG_KEY_TAB || key == DLG_KEY_PRIOR || key == DLG_KEY_NEXT)
            return dlg_ctl_keydown(w, key, mods);
        // Without an onreturnkey action this gives false, the same as for a key that isn't handled
        // here.
        if (key == DLG_KEY_RETURN)
            return run_action(&ci, "onreturnkey");
        // Opens the variables list that belongs to the frame, which is why cwnd2 is passed and not
        // the edit box.
        if (key == DLG_KEY_DOWN || key == DLG_KEY_F4)
            dlg_varlist_dropdown_open(dlg_live_window(control, "cwnd2"));
        return false;
    case DLG_EVENT_CHAR:
        // Tab has done its work as a key press, so its character is reported as handled and
        // doesn't go on to the default keys.
        if (key == DLG_KEY_TAB)
            return true;
        return dlg_ctl_default_keys(control, nullptr, key, mods);
    default:
        return false;
    }
}

// Finds the routine for a member name, with null for a null or unknown name. "new" and
// "destructor" lead to a routine that does nothing.
dlg_member_fn varlist_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"append", vl_append},         {"destructor", nothing},     {"disable", vl_disable},
        {"enable", vl_enable},         {"hide", vl_hide},           {"insert", vl_insert},
        {"new", nothing},              {"prepend", vl_prepend},     {"setfocus", control_setfocus},
        {"setlabel", vl_setlabel},     {"setposition", vl_setposition}, {"setvalue", vl_setvalue},
        {"show", vl_show},             {"smartinsert", vl_smartinsert},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
