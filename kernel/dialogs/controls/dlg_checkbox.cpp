// The CHECKBOX control: a box the program checks and unchecks (the user's
// click asks it to), plain or on the top edge of a group box, and its
// member programs. The box's actions run once when it is made.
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

// Keeps a checkbox's value member, its check mark and its click actions in step. With a live
// window, seton and setoff go through click, which stores the state, sets the mark and then runs
// onclickon or onclickoff; creation gets there through chk_sync_state. A groupbox control has two
// windows, the box in cwnd and the frame in cwnd2, and pos then describes the frame while the box
// is placed relative to it. A plain box is made no wider than its label needs, and never wider
// than pos allows.
constexpr int32_t UNSET = 40000;

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The width a label needs beside its box.
int32_t needed_width(dlg_window page, const char *label)
{
    // The sum is in pixels: a 60-pixel text with an edge of 2 and a check mark of 15 needs 60 + 4
    // + 15 + 3 = 82. A null label is measured as empty text and still leaves room for the box.
    int32_t cx = 0, cy = 0;
    dlg_text_extent(page, label ? label : "", &cx, &cy);
    return cx + 2 * dlg_system_metric(DLG_METRIC_CXEDGE) + dlg_system_metric(DLG_METRIC_CXMENUCHECK) + 3;
}

bool put_window(cls_item *object, const char *name, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    return dlg_put_blob(object, name, &h, sizeof h) == 0;
}

// Without a live window only the value changes and no action runs. With one, the click routine
// runs the action too, but its result is dropped: the return code tells only whether the value
// could be stored.
int chk_set(const char *prog, double v)
{
    cls_item *control = cls.context;
    cls_item *value = dlg_member_of(control, "value");
    if (!value) {
        dlg_debug(std::string(prog) + " value not found\n");
        return 111;
    }
    if (int rc = cls_set_double(value, v))
        return rc;
    if (dlg_window w = dlg_live_window(control, "cwnd")) {
        ctrlinfo ci;
        // Only the control and its window are known here; dlg_ctrlinfo completes the page and
        // dialog that the action is run with, quietly if some cannot be found.
        ci.cck = control;
        ci.hc = w;
        dlg_ctrlinfo(&ci, true);
        if (v == 1)
            chk_msg_clickon(&ci);
        else
            chk_msg_clickoff(&ci);
    }
    return 0;
}

int chk_seton() { return chk_set("chk_seton", 1); }
int chk_setoff() { return chk_set("chk_setoff", 0); }

int chk_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("chk_setlabel label not found\n");
        return 111;
    }
    int32_t p[4];
    // pos is read before the argument is taken and the label stored, so a control without a
    // readable position returns 111 with its label unchanged.
    if (!dlg_read_pos(dlg_member_of(control, "pos"), p))
        return 111;
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    if (int rc = cls_set_string(label, text))
        return rc;
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(w, &ci);
    const double ax = dlg_dialog_scale_x(ci.rck);
    const int32_t declared = dlg_to_pixels(p[2], ax);
    const int32_t need = needed_width(ci.hp, text);
    dlg_set_window_text(w, text);
    dlg_rect r{};
    window_rect_in_parent(w, &r);
    // The declared width belongs to the frame here, so the box itself takes the full width its
    // label needs, even when that is more than declared.
    if (is_one(control, "groupbox")) {
        dlg_label_check("CHECKBOX, setlabel", text, declared, ci.hp);
        dlg_window_move(w, r.left, r.top, need, r.bottom - r.top);
    } else {
        if (need > declared)
            dlg_label_check("CHECKBOX, setlabel", text, declared, ci.hp);
        // The smaller width wins: with 60 declared, a label needing 82 is reported and cut to 60,
        // while one needing 50 shrinks the box to 50. The left edge, top and height stay as they
        // are.
        dlg_window_move(w, r.left, r.top, need < declared ? need : declared, r.bottom - r.top);
    }
    return 0;
}

int chk_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "chk_setposition", &pos, p))
        return rc;
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(w, &ci);
    if (dlg_window group = dlg_live_window(control, "cwnd2"); group && is_one(control, "groupbox")) {
        dlg_ctl_move(group, p[0], p[1], p[2], p[3]);
        dlg_rect g{}, b{};
        // The frame must be moved before it is measured, because the box is set from its new
        // corner: a frame at (20, 40) puts the box at (30, 37). These offsets are pixels and match
        // those used at creation, and the box keeps its size.
        window_rect_in_parent(group, &g);
        window_rect_in_parent(w, &b);
        dlg_window_move(w, g.left + 10, g.top - 3, b.right - b.left, b.bottom - b.top);
        return 0;
    }
    const double ax = dlg_dialog_scale_x(ci.rck);
    const char *label = dlg_member_text(control, "label");
    // dlg_ctl_move takes dialog units, so the needed pixels are divided back by the scale and the
    // fraction is dropped: 82 pixels at scale 2 are 41 units. Against a declared width of 30, that
    // label is reported and the box stays at 30.
    const int32_t need = (int32_t)(needed_width(ci.hp, label) / ax);
    if (need > p[2])
        dlg_label_check("CHECKBOX, setposition", label, dlg_to_pixels(p[2], ax), ci.hp);
    dlg_ctl_move(w, p[0], p[1], need < p[2] ? need : p[2], p[3]);
    return 0;
}

// show and hide also show and hide the group box; enable and disable
// leave it alone.
int chk_visibility(int (*set)(), int show)
{
    if (int rc = set())
        return rc;
    // cwnd2 exists only for a groupbox control; a name without a live window is passed over.
    for (const char *name : {"cwnd", "cwnd2"})
        if (dlg_window w = dlg_live_window(cls.context, name))
            dlg_show_window(w, show);
    return 0;
}

int chk_enabling(int (*set)(), int enable)
{
    if (int rc = set())
        return rc;
    if (dlg_window w = dlg_live_window(cls.context, "cwnd"))
        dlg_enable_window(w, enable);
    return 0;
}

int chk_show() { return chk_visibility(show_curcontrol, 1); }
int chk_hide() { return chk_visibility(hide_curcontrol, 0); }
int chk_enable() { return chk_enabling(enable_curcontrol, 1); }
int chk_disable() { return chk_enabling(disable_curcontrol, 0); }

bool click(const ctrlinfo *ci, int state, const char *member, const char *event)
{
    // The value and the check mark are both set before the action runs, so a program that reads
    // the control from its action finds the new state.
    if (cls_item *value = dlg_member_of(ci->cck, "value"))
        cls_set_double(value, state);
    else
        dlg_set_number(ci->cck, "value", state);
    dlg_set_check(ci->hc ? ci->hc : dlg_member_window(ci->cck, "cwnd"), state);
    const char *action = dlg_member_text(ci->cck, member);
    // False here means that there was no action to run; the state has changed all the same.
    if (!action)
        return false;
    return dlg_msg_loop_guard(ci, action, event);
}

}  // namespace

bool chk_msg_clickon(const ctrlinfo *ci)
{
    return click(ci, DLG_CHECKED, "onclickon", "chk_msg_clickon\n");
}

bool chk_msg_clickoff(const ctrlinfo *ci)
{
    return click(ci, DLG_UNCHECKED, "onclickoff", "chk_msg_clickoff\n");
}

// Brings the windows in line with the members, then replays the click that matches value, so its
// action runs as well. Any value other than a numeric 1 counts as unchecked and is stored back as
// 0. A control without a value member is left entirely alone.
void chk_sync_state(const ctrlinfo *ci)
{
    cls_item *control = ci->cck;
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return;
    dlg_window box = dlg_live_window(control, "cwnd");
    // The frame follows hidden together with the box, but disabled acts on the box alone.
    dlg_window group = is_one(control, "groupbox") ? dlg_live_window(control, "cwnd2") : nullptr;
    cls_item *d = dlg_member_of(control, "disabled");
    if (cls_kind_of(d) == CLS_DOUBLE && cls_get_double(d) == 1) {
        dlg_enable_window(box, 0);
    } else {
        dlg_enable_window(box, 1);
        if (cls_kind_of(d) == CLS_DOUBLE)
            cls_set_double(d, 0);
    }
    cls_item *h = dlg_member_of(control, "hidden");
    const bool hide = cls_kind_of(h) == CLS_DOUBLE && cls_get_double(h) == 1;
    dlg_show_window(box, hide ? 0 : 1);
    dlg_show_window(group, hide ? 0 : 1);
    if (!hide && cls_kind_of(h) == CLS_DOUBLE)
        cls_set_double(h, 0);
    // An indeterminate box has had its enabled and shown states applied by now; leaving here keeps
    // its mark and value and runs no action.
    if (dlg_get_check(box) == DLG_INDETERMINATE)
        return;
    if (cls_kind_of(value) == CLS_DOUBLE && cls_get_double(value) == 1)
        chk_msg_clickon(ci);
    else
        chk_msg_clickoff(ci);
}

bool checkbox_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    if (p[3] == UNSET)
        p[3] = 20;
    // The default height is written back so that later readers of pos, such as setlabel, do not
    // meet UNSET there.
    std::memcpy(cls_payload(pos), p, sizeof p);
    const char *tooltip = dlg_member_text(control, "tooltip");
    const double ax = dlg_startup.ax, ay = dlg_startup.ay;
    const int32_t x = dlg_to_pixels(p[0], ax), y = dlg_to_pixels(p[1], ay), cx = dlg_to_pixels(p[2], ax),
                  cy = dlg_to_pixels(p[3], ay);
    const int32_t need = needed_width(page, label);
    dlg_child_request box;
    box.kind = DLG_CHILD_CHECKBOX;
    box.parent = page;
    box.id = id;
    box.text = label ? label : "";
    box.object = control;
    dlg_window group = nullptr;
    if (is_one(control, "groupbox")) {
        if (id == DLG_ID_FIRST_CONTROL) {
            // An empty first window, so that the group box is not the
            // page's first control.
            dlg_child_request spacer;
            spacer.kind = DLG_CHILD_SPACER;
            spacer.parent = page;
            spacer.flags = DLG_CHILD_INVISIBLE;
            dlg_create_child(&spacer);
        }
        dlg_child_request g;
        g.kind = DLG_CHILD_GROUPBOX;
        g.parent = page;
        // The frame carries its own fixed identifier, and the control's id goes to the box. Both
        // windows name the same control object.
        g.id = DLG_ID_GROUPBOX;
        g.x = x;
        g.y = y;
        g.width = cx;
        g.height = cy;
        g.object = control;
        group = dlg_create_child(&g);
        if (!group)
            return false;
        dlg_label_check("CHECKBOX", label, cx, page);
        box.x = x + 10;
        box.y = y - 3;
        // The box sits on the frame's top edge with the width its label needs; its height is 20
        // units, since the height in pos is the frame's.
        box.width = need;
        box.height = dlg_to_pixels(20, ay);
    } else {
        if (need > cx)
            dlg_label_check("CHECKBOX", label, cx, page);
        box.x = x;
        box.y = y;
        box.width = need < cx ? need : cx;
        box.height = cy;
    }
    dlg_window w = dlg_create_child(&box);
    if (!w) {
        // The frame was made first, so a failure from here on must take it down as well, or it
        // would stay on the page without a box.
        dlg_destroy_window(group);
        return false;
    }
    dlg_add_tooltip(w, control, tooltip);
    if (!put_window(control, "cwnd", w) || (group && !put_window(control, "cwnd2", group))) {
        dlg_destroy_window(w);
        dlg_destroy_window(group);
        return false;
    }
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = w;
    ci.ctlid = id;
    dlg_ctrlinfo(&ci, true);
    // This must come after the handles are stored, because chk_sync_state finds both windows
    // through cwnd and cwnd2. It also runs the first click action, so the rest of the control has
    // to be complete by now.
    chk_sync_state(&ci);
    return true;
}

dlg_member_fn checkbox_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"seton", chk_seton},     {"setoff", chk_setoff}, {"setlabel", chk_setlabel},
        {"setposition", chk_setposition}, {"show", chk_show}, {"hide", chk_hide},
        {"enable", chk_enable},   {"disable", chk_disable},
    };
    // show, hide, enable and disable are listed here so that they are found before any shared
    // routines of those names; the versions here update the windows too.
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return dlg_shared_routine(name);
}
