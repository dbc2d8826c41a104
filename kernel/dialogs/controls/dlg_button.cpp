// The BUTTON control: a push button on a page whose push runs onpush, and
// its member programs.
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
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// Makes a page's push button, runs its onpush text when it is pushed and carries out the programs
// that change its label and position. Creation fills in unset sizes, turns dialog units into
// pixels, makes the window and stores its handle in the object's cwnd member. The member programs
// work on cls.context and change the object first, then the window found through cwnd, so a
// control without a live window still keeps the new value. The helpers for placing, making and
// toggling windows stand outside the unnamed namespace, so other files can call them.
constexpr int32_t UNSET = 40000;

// The label check of a button: its label against its width less five
// horizontal units.
void check_label(const char *what, const char *label, int32_t width_px, dlg_window page)
{
    // The five units come off after conversion: at two pixels to the unit, a button 160 pixels
    // wide leaves 150 for its label.
    dlg_label_check(what, label, width_px - dlg_to_pixels(5, dlg_startup.ax), page);
}

// The initial enabled and shown state of a control window from its
// members: exactly 1 disables (hides); otherwise the member becomes 0.
void apply_states(cls_item *control, dlg_window w)
{
    // Only a numeric 1 disables. A stored 2 enables the window and is rewritten to 0; a member of
    // another kind also enables it but is left untouched. hidden follows the same rule below.
    cls_item *d = dlg_member_of(control, "disabled");
    if (cls_kind_of(d) == CLS_DOUBLE && cls_get_double(d) == 1) {
        dlg_enable_window(w, 0);
    } else {
        dlg_enable_window(w, 1);
        if (cls_kind_of(d) == CLS_DOUBLE)
            cls_set_double(d, 0);
    }
    cls_item *h = dlg_member_of(control, "hidden");
    if (cls_kind_of(h) == CLS_DOUBLE && cls_get_double(h) == 1) {
        dlg_show_window(w, 0);
    } else {
        dlg_show_window(w, 1);
        if (cls_kind_of(h) == CLS_DOUBLE)
            cls_set_double(h, 0);
    }
}

int btn_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("btn_setlabel label not found\n");
        return 111;
    }
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    // A failed store returns before the window is touched, so the button never shows a text its
    // member did not take.
    if (int rc = cls_set_string(label, text))
        return rc;
    if (dlg_window w = dlg_live_window(control, "cwnd")) {
        dlg_set_window_text(w, text);
        dlg_rect r;
        if (window_rect_in_parent(w, &r))
            check_label("BUTTON, setlabel", text, r.right - r.left, dlg_window_parent(w));
    }
    return 0;
}

int btn_formatlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("btn_formatlabel not found\n");
        return 111;
    }
    char text[DLG_TEXT_SIZE];
    dlg_format_string(text);
    if (int rc = cls_set_string(label, text))
        return rc;
    if (dlg_window w = dlg_live_window(control, "cwnd"))
        dlg_set_window_text(w, text);
    return 0;
}

int btn_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "btn_setposition", &pos, p))
        return rc;
    // The object takes the new position before the window is looked up, so it is kept even when no
    // window is live.
    std::memcpy(cls_payload(pos), p, sizeof p);
    if (dlg_window w = dlg_live_window(control, "cwnd")) {
        ctrlinfo ci;
        dlg_ctrlinfo_of_window(w, &ci);
        // The width is converted with the scale of the control's own dialog, reached through its
        // window, whereas creation uses the scales in dlg_startup.
        const int32_t width = dlg_to_pixels(p[2], dlg_dialog_scale_x(ci.rck));
        check_label("BUTTON, setposition", dlg_member_text(control, "label"), width, ci.hp);
        dlg_ctl_move(w, p[0], p[1], p[2], p[3]);
    }
    return 0;
}

}  // namespace

bool button_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    if (p[3] == UNSET)
        p[3] = 22;
    if (p[2] == UNSET)
        p[2] = 80;
    // Writing the filled-in sizes back lets later readers of pos see real numbers: (10, 20, UNSET,
    // UNSET) becomes (10, 20, 80, 22).
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_child_request req;
    req.kind = DLG_CHILD_PUSHBUTTON;
    req.parent = page;
    req.id = id;
    dlg_place_request(&req, p);
    req.text = label ? label : "";
    check_label("BUTTON", label, req.width, page);
    dlg_window w = dlg_make_control_window(&req, control);
    if (!w)
        return false;
    apply_states(control, w);
    return true;
}

bool button_on_push(const ctrlinfo *ci)
{
    const char *action = dlg_member_text(ci->cck, "onpush");
    if (!action)
        return false;
    return handle_message(ci, action);
}

void dlg_apply_window_states(cls_item *control, dlg_window w)
{
    apply_states(control, w);
}

// Horizontal values scale by ax and vertical ones by ay: with ax 1.5 and ay 2, the position (10,
// 20, 80, 22) gives x 15, y 40, width 120 and height 44. UNSET sizes must be replaced before the
// call, or they are scaled like ordinary numbers.
void dlg_place_request(dlg_child_request *req, const int32_t p[4])
{
    req->x = dlg_to_pixels(p[0], dlg_startup.ax);
    req->y = dlg_to_pixels(p[1], dlg_startup.ay);
    req->width = dlg_to_pixels(p[2], dlg_startup.ax);
    req->height = dlg_to_pixels(p[3], dlg_startup.ay);
}

dlg_window dlg_make_control_window(dlg_child_request *req, cls_item *control)
{
    req->object = control;
    dlg_window w = dlg_create_child(req);
    if (!w)
        return nullptr;
    dlg_add_tooltip(w, control, dlg_member_text(control, "tooltip"));
    const uint64_t h = (uint64_t)(uintptr_t)w;
    // The member programs reach the window only through cwnd, so a window whose handle cannot be
    // stored is destroyed and the caller gets null.
    if (dlg_put_blob(control, "cwnd", &h, sizeof h) != 0) {
        dlg_destroy_window(w);
        return nullptr;
    }
    return w;
}

// Without a selection to read, iStart and iEnd keep their earlier values; a member that is not
// numeric is skipped.
void dlg_record_selection(cls_item *control, dlg_window w)
{
    int s = 0, e = 0;
    if (!dlg_get_selection(w, &s, &e))
        return;
    if (cls_item *m = dlg_member_of(control, "iStart"); cls_kind_of(m) == CLS_DOUBLE)
        cls_set_double(m, s);
    if (cls_item *m = dlg_member_of(control, "iEnd"); cls_kind_of(m) == CLS_DOUBLE)
        cls_set_double(m, e);
}

// set changes the object and may refuse; its code is then returned and the window stays as it was.
// A missing window is no error.
int dlg_toggle_control_window(int (*set)(), void (*apply)(dlg_window, int), int on)
{
    if (int rc = set())
        return rc;
    if (dlg_window w = dlg_live_window(cls.context, "cwnd"))
        apply(w, on);
    return 0;
}

dlg_member_fn button_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"setlabel", btn_setlabel},
        {"formatlabel", btn_formatlabel},
        {"setposition", btn_setposition},
    };
    // The button's own programs are searched first, so they win over a shared routine of the same
    // name.
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return dlg_shared_routine(name);
}
