// The shared routines of dialog control windows: keys, the focus cycle,
// tabs, tooltips, the last focused control and moves in dialog units.
#include "kernel/dialogs/windows/dlg_ctl_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr double MISSING = 0x1p1023;

double number_of(cls_item *object, const char *name, double absent)
{
    cls_item *m = dlg_member_of(object, name);
    if (cls_kind_of(m) != CLS_DOUBLE)
        return absent;
    const double x = cls_get_double(m);
    return x >= MISSING ? absent : x;
}

bool is_control(cls_item *item)
{
    switch (dlg_ctl_classname(item)) {
    case DLG_KIND_NONE:
    case DLG_KIND_BOOLEAN:
    case DLG_KIND_STRING:
    case DLG_KIND_DOUBLE:
        return false;
    default:
        return true;
    }
}

// Exactly the value: a missing member fails.
bool member_is(cls_item *object, const char *name, double want)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == want;
}

void push_members(cls_item *object, std::vector<cls_item *> *slots)
{
    object = cls_follow_quiet(object);
    if (cls_kind_of(object) != CLS_CLASS)
        return;
    cls_instance *in = cls_inst(object);
    for (int i = 0; i < in->num_dynamics; ++i)
        slots->push_back(cls_follow_quiet(cls_array_elem(in->dynamic_array, i)));
}

bool eligible(cls_item *slot)
{
    if (dlg_is_barbutton(slot))
        return true;
    return is_control(slot) && member_is(slot, DLG_TABSTOP, 1) && member_is(slot, "disabled", 0) &&
           member_is(slot, "hidden", 0);
}

void put_window(cls_item *object, const char *name, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    dlg_put_blob(object, name, &h, sizeof h);
}

}  // namespace

void dlg_ctrlinfo_of_window(dlg_window w, ctrlinfo *ci)
{
    *ci = ctrlinfo{};
    ci->hc = w;
    ci->cck = dlg_window_object(w);
    if (dlg_is_barbutton(ci->cck)) {
        ci->hr = dlg_window_parent(w);
        ci->rck = dlg_window_object(ci->hr);
        const int active = (int)number_of(ci->rck, "_dlg_activetab", 0);
        ci->hp = dlg_getDWND_AtTabIndex(ci->rck, active);
        ci->dck = dlg_window_object(ci->hp);
        ci->ctlid = dlg_window_id(w);
        return;
    }
    dlg_ctrlinfo(ci, true);
}

bool dlg_ctl_keydown(dlg_window control, int key, int mods)
{
    const bool ctrl = mods & DLG_MOD_CTRL, shift = mods & DLG_MOD_SHIFT;
    ctrlinfo ci;
    switch (key) {
    case DLG_KEY_TAB:
        dlg_ctrlinfo_of_window(control, &ci);
        if (ctrl && shift)
            dlg_tab_prev(&ci);
        else if (ctrl)
            dlg_tab_next(&ci);
        else
            dlg_focus_cycle(&ci, !shift);
        return true;
    case DLG_KEY_PRIOR:
    case DLG_KEY_NEXT:
        if (!ctrl)
            return false;
        dlg_ctrlinfo_of_window(control, &ci);
        if (key == DLG_KEY_PRIOR)
            dlg_tab_prev(&ci);
        else
            dlg_tab_next(&ci);
        return true;
    default:
        return false;
    }
}

bool dlg_ctl_default_keys(cls_item *control, dlg_window dialog, int ch, int mods)
{
    if (ch != DLG_KEY_RETURN && ch != DLG_KEY_ESCAPE)
        return false;
    if (!dialog) {
        ctrlinfo ci;
        ci.cck = control;
        dlg_ctrlinfo(&ci, false);
        dialog = ci.hr;
    }
    cls_item *rck = dlg_window_object(dialog);
    if (!rck)
        return false;
    const char *member;
    int32_t id;
    if (ch == DLG_KEY_RETURN && (mods & DLG_MOD_SHIFT)) {
        member = "_dlg_btnsubmit";
        id = DLG_ID_SUBMIT;
    } else if (ch == DLG_KEY_RETURN) {
        member = "_dlg_btnok";
        id = DLG_ID_OK;
    } else {
        member = "_dlg_btncancel";
        id = DLG_ID_CANCEL;
    }
    const char *name = dlg_member_text(rck, member);
    if (!name)
        return false;
    cls_item *button = dlg_member_of(rck, name);
    dlg_window bw = dlg_member_window(button, "cwnd");
    if (!button || !bw)
        return false;
    dlg_resource_on_command(dialog, id, DLG_NOTIFY_CLICKED, bw);
    return true;
}

int dlg_focus_cycle(ctrlinfo *ci, bool forward)
{
    std::vector<cls_item *> slots;
    push_members(ci->dck, &slots);
    push_members(ci->rck, &slots);
    if (!forward)
        std::reverse(slots.begin(), slots.end());
    const size_t n = slots.size();
    if (n == 0)
        return 0;
    cls_item *current = cls_follow_quiet(ci->cck);
    size_t start = 0;
    for (size_t i = 0; current && i < n; ++i)
        if (slots[i] == current) {
            start = i + 1;
            break;
        }
    cls_item *winner = nullptr;
    for (size_t k = 0; k < n && !winner; ++k) {
        cls_item *slot = slots[(start + k) % n];
        if (eligible(slot))
            winner = slot;
    }
    if (!winner)
        return 0;
    ctrlinfo next;
    next.cck = winner;
    next.dck = ci->dck;
    next.rck = ci->rck;
    next.hr = ci->hr;
    next.hc = dlg_member_window(winner, "cwnd");
    const int kind = dlg_ctl_classname(winner);
    if (forward && (kind == DLG_KIND_EXP || kind == DLG_KIND_BROWSE)) {
        if (dlg_window edit = dlg_member_window(winner, "cwnd2"))
            dlg_set_focus(edit);
        return 0;
    }
    dlg_set_focus(next.hc);
    return 0;
}

void dlg_note_focus(dlg_window control)
{
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(control, &ci);
    if (ci.dck && !dlg_is_barbutton(ci.cck))
        put_window(ci.dck, "_dlg_lastfocused", control);
}

bool dlg_raise_window(dlg_window control)
{
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(control, &ci);
    if (!ci.hr || dlg_is_top_window(ci.hr))
        return false;
    dlg_bring_to_top(ci.hr);
    return true;
}

void dlg_add_tooltip(dlg_window w, cls_item *control, const char *text)
{
    if (!text || !*text || !w)
        return;
    // The window that serves the tooltip is the control's own; it is kept
    // with the object the first time.
    if (!dlg_member_window(control, "_TOOLHWND"))
        put_window(control, "_TOOLHWND", w);
    dlg_set_tooltip(w, text);
}

void dlg_tooltip_update(dlg_window w, cls_item *control, const char *text)
{
    if (!text || !*text)
        return;
    if (w && dlg_member_window(control, "_TOOLHWND"))
        dlg_set_tooltip(w, "");
    dlg_add_tooltip(w, control, text);
}

void dlg_tooltip_refresh(dlg_window w, cls_item *control)
{
    if (const char *t = dlg_member_text(control, "tooltip"))
        dlg_tooltip_update(w, control, t);
}

int dlg_tab_next(ctrlinfo *ci)
{
    const int n = (int)number_of(ci->rck, "_dlg_tabcount", 1);
    const int a = (int)number_of(ci->rck, "_dlg_activetab", 0);
    return dlg_tab_activate(ci, a < n - 1 ? a + 1 : 0);
}

int dlg_tab_prev(ctrlinfo *ci)
{
    const int n = (int)number_of(ci->rck, "_dlg_tabcount", 1);
    const int a = (int)number_of(ci->rck, "_dlg_activetab", 0);
    return dlg_tab_activate(ci, a <= 0 ? n - 1 : a - 1);
}

dlg_window dlg_getResourceTabCtrl(cls_item *dialog)
{
    cls_item *m = dlg_member_of(dialog, "_dlg_thwnd");
    if (!m) {
        dlg_debug("dlg_getResourceTabCtrl thwnd key not found\n");
        return nullptr;
    }
    dlg_window w = dlg_member_window(dialog, "_dlg_thwnd");
    if (!w)
        dlg_debug("dlg_getResourceTabCtrl phwnd not found\n");
    return w;
}

dlg_window dlg_getDWND_AtTabIndex(cls_item *dialog, int index)
{
    const double count = number_of(dialog, "_dlg_tabcount", -1);
    if (index < 0 || count < 0 || index >= count)
        index = 0;
    cls_item *list = dlg_member_of(dialog, "_dlg_tablist");
    if (cls_kind_of(list) != CLS_ARRAY) {
        dlg_debug("dlg_getDWND_AtTabIndex tab array key not found\n");
        return nullptr;
    }
    cls_item *el = cls_follow_quiet(cls_array_elem(list, index));
    if (cls_kind_of(el) != CLS_STRING) {
        dlg_debug("dlg_getDWND_AtTabIndex tab key not found\n");
        return nullptr;
    }
    cls_item *page = dlg_member_of(dialog, cls_get_string(el));
    cls_item *dwnd = dlg_member_of(page, "_dlg_dwnd");
    if (!page || !dwnd) {
        dlg_debug("dlg_getDWND_AtTabIndex blob key not found\n");
        return nullptr;
    }
    if (cls_kind_of(dwnd) != CLS_BLOB) {
        dlg_debug("dlg_getDWND_AtTabIndex dwnd key not found\n");
        return nullptr;
    }
    return dlg_member_window(page, "_dlg_dwnd");
}

int dlg_tab_activate(ctrlinfo *ci, int index)
{
    dlg_window tabs = dlg_getResourceTabCtrl(ci->rck);
    dlg_window page = dlg_getDWND_AtTabIndex(ci->rck, index);
    if (!page)
        return 0;
    if (tabs)
        dlg_activate_tab(tabs, index);
    dlg_show_window(page, 1);
    if (dlg_window_alive(page)) {
        dlg_bring_to_top(page);
        dlg_set_focus(page);
    }
    if (int rc = dlg_set_number(ci->rck, "_dlg_activetab", index))
        err_report(rc);
    return 0;
}

double dlg_dpi_scale_x()
{
    const double s = dlg_screen_scale(1);
    return s > 1 ? s : 1;
}

double dlg_dpi_scale()
{
    const double s = dlg_screen_scale(0);
    return s > 1 ? s : 1;
}

double dlg_dialog_scale_x(cls_item *dialog)
{
    return dlg_dpi_scale_x() * number_of(dialog, "scale_adj_x", 1);
}

double dlg_dialog_scale_y(cls_item *dialog)
{
    return dlg_dpi_scale() * number_of(dialog, "scale_adj_y", 1);
}

int32_t dlg_to_pixels(int32_t units, double factor)
{
    return (int32_t)std::trunc(units * factor);
}

void dlg_ctl_move(dlg_window control, int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    if (!control)
        return;
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(control, &ci);
    const double ax = dlg_dialog_scale_x(ci.rck), ay = dlg_dialog_scale_y(ci.rck);
    dlg_window_move(control, dlg_to_pixels(x, ax), dlg_to_pixels(y, ay), dlg_to_pixels(cx, ax),
                    dlg_to_pixels(cy, ay));
}

void dlg_window_move(dlg_window w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    dlg_move_control(w, x, y, width, height);
}

bool window_rect_in_parent(dlg_window w, dlg_rect *out)
{
    return dlg_rect_in_parent(w, out);
}

bool dlg_text_extent(dlg_window, const char *text, int32_t *cx, int32_t *cy)
{
    if (!text)
        return false;
    return dlg_host_text_extent(text, cx, cy);
}
