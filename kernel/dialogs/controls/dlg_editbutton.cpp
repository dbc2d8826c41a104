// The edit field with a push button beside it (BROWSE, FILE and EXP
// controls); see dlg_editbutton.h.
#include "kernel/dialogs/controls/dlg_editbutton.h"

#include <cmath>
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

void (*editbutton_exp_focus)(dlg_window field, cls_item *control) = nullptr;

namespace {

constexpr int32_t UNSET = 40000;

bool put_window(cls_item *object, const char *name, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    return dlg_put_blob(object, name, &h, sizeof h) == 0;
}

// The button's width in dialog units: buttonwidth when it is a number.
double button_units(cls_item *control)
{
    cls_item *m = dlg_member_of(control, "buttonwidth");
    if (cls_kind_of(m) != CLS_DOUBLE)
        return DLG_EDITBUTTON_WIDTH;
    const double w = cls_get_double(m);
    return w < 0x1p1023 ? w : DLG_EDITBUTTON_WIDTH;
}

// A text operation on the control's value and field with the limit: 111
// and the operation's own note when the control has no value.
int text_operation(const char *prog, int (*routine)(dlg_window, int), int limit)
{
    cls_item *control = cls.context;
    if (!dlg_member_of(control, "value")) {
        dlg_debug(std::string(prog) + " value not found\n");
        return 111;
    }
    return routine(dlg_live_window(control, "cwnd2"), limit);
}

// setlabel: the new caption is read first and kept in label even while the
// control has no button (a closed dialog, or PREINIT before the windows
// exist), so that the button made next shows it.
int editbutton_setlabel()
{
    cls_item *control = cls.context;
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("editbutton_setlabel label not found\n");
        return 111;
    }
    if (int rc = cls_set_string(label, text))
        return rc;
    if (dlg_window button = dlg_live_window(control, "cwnd"))
        dlg_set_window_text(button, text);
    return 0;
}

int editbutton_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "editbutton_setposition", &pos, p))
        return rc;
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window button = dlg_live_window(control, "cwnd");
    dlg_window field = dlg_live_window(control, "cwnd2");
    if (!button || !field)
        return 0;
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = button;
    dlg_ctrlinfo(&ci, true);
    const double ay = dlg_dialog_scale_y(ci.rck);
    const int32_t w = (int32_t)button_units(control);
    const int32_t f = (int32_t)ay;
    dlg_ctl_move(field, p[0], p[1], p[2] - w - 1, p[3]);
    dlg_ctl_move(button, p[0] + p[2] - w, p[1] - f, w, p[3] + (int32_t)std::trunc(2 * ay));
    return 0;
}

int shared(const char *name)
{
    return dlg_shared_routine(name)();
}

int editbutton_enable() { return shared("enable"); }
int editbutton_disable() { return shared("disable"); }
int editbutton_show() { return shared("show"); }
int editbutton_hide() { return shared("hide"); }

bool button_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        dlg_note_focus(w);
        return false;
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        return false;
    case DLG_EVENT_KEY_DOWN:
        if (key == DLG_KEY_TAB && (mods & DLG_MOD_SHIFT) && !(mods & DLG_MOD_CTRL)) {
            dlg_window field = dlg_live_window(control, "cwnd2");
            if (!field)
                return false;
            dlg_set_focus(field);
            return true;
        }
        return dlg_ctl_keydown(w, key, mods);
    case DLG_EVENT_CHAR:
        if (dlg_ctl_default_keys(control, nullptr, key, mods))
            return true;
        dlg_note_focus(w);
        return false;
    default:
        return false;
    }
}

bool field_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        if (dlg_ctl_classname(control) == DLG_KIND_EXP && editbutton_exp_focus)
            editbutton_exp_focus(w, control);
        return false;
    case DLG_EVENT_FOCUS_OUT:
        dlg_record_selection(control, w);
        return false;
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        return false;
    case DLG_EVENT_KEY_DOWN:
        if (key == DLG_KEY_TAB && !(mods & (DLG_MOD_SHIFT | DLG_MOD_CTRL))) {
            if (dlg_window button = dlg_live_window(control, "cwnd")) {
                dlg_set_focus(button);
                return true;
            }
        }
        return dlg_ctl_keydown(w, key, mods);
    case DLG_EVENT_CHAR:
        if (key == DLG_KEY_TAB)
            return true;
        return dlg_ctl_default_keys(control, nullptr, key, mods);
    default:
        return false;
    }
}

}  // namespace

bool editbutton_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    const char *value = dlg_member_text(control, "value");
    const double wu = button_units(control);
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    const char *tooltip = dlg_member_text(control, "tooltip");
    if (p[3] == UNSET)
        p[3] = 20;
    const double ax = dlg_startup.ax, ay = dlg_startup.ay;
    const int32_t W = (int32_t)std::trunc(ax * wu);

    dlg_child_request field;
    field.kind = DLG_CHILD_EDIT;
    field.parent = page;
    field.id = id;
    field.x = dlg_to_pixels(p[0], ax);
    field.y = dlg_to_pixels(p[1], ay);
    field.width = dlg_to_pixels(p[2], ax) - W - 1;
    field.height = dlg_to_pixels(p[3], ay);
    field.text = value ? value : "";
    field.object = control;
    dlg_suppress_change = true;
    dlg_window edit = dlg_create_child(&field);
    dlg_suppress_change = false;
    if (!edit)
        return false;
    dlg_add_tooltip(edit, control, tooltip);

    // The member keeps the button's extent: one unit up, two units taller.
    p[1] -= 1;
    p[3] += 2;
    std::memcpy(cls_payload(pos), p, sizeof p);

    dlg_child_request push;
    push.kind = DLG_CHILD_PUSHBUTTON;
    push.parent = page;
    push.id = id;
    push.x = dlg_to_pixels(p[2], ax) + dlg_to_pixels(p[0], ax) - W;
    push.y = dlg_to_pixels(p[1], ay);
    push.width = W;
    push.height = dlg_to_pixels(p[3], ay);
    push.text = label ? label : "";
    push.object = control;
    dlg_window button = dlg_create_child(&push);
    if (!button)
        return false;
    dlg_add_tooltip(button, control, tooltip);

    if (!put_window(control, "cwnd", button)) {
        dlg_destroy_window(button);
        return false;
    }
    if (!put_window(control, "cwnd2", edit)) {
        dlg_destroy_window(edit);
        return false;
    }
    dlg_apply_window_states(control, button);
    dlg_apply_window_states(control, edit);
    return true;
}

bool editbutton_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    if (w == dlg_member_window(control, "cwnd2"))
        return field_event(w, control, event, key, mods);
    return button_event(w, control, event, key, mods);
}

bool editbutton_on_change(const ctrlinfo *ci)
{
    cls_item *value = dlg_member_of(ci->cck, "value");
    if (!value)
        return false;
    std::string text;
    dlg_window field = ci->hc ? ci->hc : dlg_live_window(ci->cck, "cwnd2");
    if (!dlg_get_window_text(field, &text))
        return false;
    // The value is the field's whole text: what the user sees is what the
    // dialog's command gets (a command too long for the line is refused
    // whole when it is run).
    cls_set_string(value, text.c_str());
    const char *action = dlg_member_text(ci->cck, "onchange");
    if (!action)
        return false;
    return handle_message(ci, action);
}

int editbutton_setvalue(int limit) { return text_operation("editbutton_setvalue", dlg_text_setvalue, limit); }
int editbutton_append(int limit) { return text_operation("editbutton_append", dlg_text_append, limit); }
int editbutton_prepend(int limit) { return text_operation("editbutton_prepend", dlg_text_prepend, limit); }
int editbutton_insert(int limit) { return text_operation("editbutton_insert", dlg_text_insert, limit); }
int editbutton_smartinsert(int limit)
{
    return text_operation("editbutton_smartinsert", dlg_text_smartinsert, limit);
}

dlg_member_fn editbutton_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"new", dlg_member_does_nothing}, {"destructor", dlg_member_does_nothing},
        {"setlabel", editbutton_setlabel}, {"setposition", editbutton_setposition},
        {"enable", editbutton_enable},     {"disable", editbutton_disable},
        {"show", editbutton_show},         {"hide", editbutton_hide},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
