// The EDIT control: a field of one or several lines (a password field, a
// field of numbers only, a field with a longest length), whose value
// follows its text at every change, and its member programs. Lengths are
// counted in characters, and a text is never cut inside a character.
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr int32_t UNSET = 40000;
constexpr double MISSING = 0x1p1023;
// The longest text setvalue puts into a field without a limit of its own.
constexpr int FIELD_CHARS = 2048;

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The field's own limit: max when it is a number, else -1.
int limit_of(cls_item *control)
{
    cls_item *m = dlg_member_of(control, "max");
    if (cls_kind_of(m) != CLS_DOUBLE)
        return -1;
    const double x = cls_get_double(m);
    if (x >= MISSING || x < 0)
        return -1;
    return x > 1e9 ? 1000000000 : (int)x;
}

int edit_setvalue()
{
    cls_item *control = cls.context;
    if (!dlg_member_of(control, "value")) {
        dlg_debug("edit_setvalue value not found\n");
        return 111;
    }
    const int limit = limit_of(control);
    dlg_window w = dlg_live_window(control, "cwnd");
    if (int rc = dlg_text_setvalue(w, limit >= 0 ? limit : FIELD_CHARS))
        return rc;
    if (w) {
        ctrlinfo ci;
        ci.cck = control;
        ci.hc = w;
        dlg_ctrlinfo(&ci, true);
        edit_on_change(&ci);
    }
    return 0;
}

int edit_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("edit_setlabel label not found\n");
        return 111;
    }
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    return cls_set_string(label, text);
}

bool run_action(dlg_window w, cls_item *control, const char *member)
{
    const char *action = dlg_member_text(control, member);
    if (!action)
        return false;
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = w;
    dlg_ctrlinfo(&ci, false);
    return handle_message(&ci, action);
}

bool number_char(int ch)
{
    return ch == '-' || ch == '.' || (ch >= '0' && ch <= '9');
}

}  // namespace

std::string dlg_first_characters(const std::string &text, int chars)
{
    size_t i = 0;
    for (int k = 0; i < text.size(); ++k) {
        if (k == chars)
            break;
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

bool edit_create(dlg_window page, cls_item *control, int32_t id)
{
    cls_item *value = dlg_member_of(control, "value");
    cls_item *pos = dlg_member_of(control, "pos");
    if (cls_kind_of(pos) != CLS_BLOB || cls_length_of(pos) < 16)
        return false;
    int32_t p[4];
    std::memcpy(p, cls_payload(pos), sizeof p);
    if (p[3] == UNSET)
        p[3] = 22;
    std::memcpy(cls_payload(pos), p, sizeof p);
    const char *tooltip = dlg_member_text(control, "tooltip");
    const int limit = limit_of(control);
    std::string text;
    if (cls_kind_of(value) == CLS_STRING) {
        text = cls_get_string(value);
        if (limit >= 0) {
            const std::string cut = dlg_first_characters(text, limit);
            if (cut.size() != text.size()) {
                text = cut;
                cls_set_string(value, text.c_str());
            }
        }
    }
    dlg_child_request req;
    req.kind = DLG_CHILD_EDIT;
    req.parent = page;
    req.id = id;
    req.x = dlg_to_pixels(p[0], dlg_startup.ax);
    req.y = dlg_to_pixels(p[1], dlg_startup.ay);
    req.width = dlg_to_pixels(p[2], dlg_startup.ax);
    req.height = dlg_to_pixels(p[3], dlg_startup.ay);
    req.text = text.c_str();
    req.object = control;
    const bool multiline = is_one(control, "multiline");
    if (multiline)
        req.flags |= DLG_CHILD_MULTILINE;
    else
        dlg_suppress_change = true;
    if (is_one(control, "password"))
        req.flags |= DLG_CHILD_PASSWORD;
    dlg_window w = dlg_create_child(&req);
    dlg_suppress_change = false;
    if (!w)
        return false;
    dlg_add_tooltip(w, control, tooltip);
    const uint64_t h = (uint64_t)(uintptr_t)w;
    if (dlg_put_blob(control, "cwnd", &h, sizeof h) != 0) {
        dlg_destroy_window(w);
        return false;
    }
    if (limit >= 0)
        dlg_limit_text(w, limit);
    dlg_apply_window_states(control, w);
    return true;
}

bool edit_on_change(const ctrlinfo *ci)
{
    cls_item *value = dlg_member_of(ci->cck, "value");
    if (!value)
        return false;
    // The value is the field's whole text, as long as the field lets the
    // user make it (its max, when it has one): what the user sees is what
    // the dialog's command gets, and a command too long for the line is
    // refused whole when it is run. A field whose text cannot be read
    // leaves the value as it is.
    std::string text;
    if (dlg_get_window_text(ci->hc ? ci->hc : dlg_live_window(ci->cck, "cwnd"), &text))
        cls_set_string(value, text.c_str());
    const char *action = dlg_member_text(ci->cck, "onchange");
    if (!action)
        return false;
    return handle_message(ci, action);
}

bool edit_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        dlg_note_focus(w);
        return false;
    case DLG_EVENT_FOCUS_OUT:
        dlg_record_selection(control, w);
        return false;
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        dlg_set_focus(w);
        run_action(w, control, "onclick");
        return false;
    case DLG_EVENT_KEY_DOWN:
        if (key == DLG_KEY_TAB || key == DLG_KEY_PRIOR || key == DLG_KEY_NEXT)
            return dlg_ctl_keydown(w, key, mods);
        if (key == DLG_KEY_RETURN)
            return run_action(w, control, "onreturnkey");
        return false;
    case DLG_EVENT_CHAR:
        if (key == DLG_KEY_TAB)
            return true;
        if (dlg_ctl_default_keys(control, nullptr, key, mods))
            return true;
        if (key == DLG_KEY_BACK)
            return false;
        if (is_one(control, "numonly") && !number_char(key)) {
            dlg_beep();
            return true;
        }
        return false;
    default:
        return false;
    }
}

dlg_member_fn edit_member(const char *name)
{
    if (std::strcmp(name, "setvalue") == 0)
        return edit_setvalue;
    if (std::strcmp(name, "setlabel") == 0)
        return edit_setlabel;
    return dlg_shared_routine(name);
}
