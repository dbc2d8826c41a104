// The dialog's windows: the content of the top-level window (tab control,
// bar buttons, pages and their controls), the routing of the controls'
// notifications, the close box, the remembered place and the tab picked.
#include "kernel/dialogs/windows/dlg_windows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/controls/dlg_color.h"
#include "kernel/dialogs/controls/dlg_editbutton.h"
#include "kernel/dialogs/controls/dlg_exp.h"
#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

dlg_create_hooks dlg_create_hook;

namespace {

constexpr uint32_t VWTARGET_SIZE = 344;

int32_t trunc_of(double x) { return (int32_t)std::trunc(x); }

bool put_window(cls_item *object, const char *name, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    return dlg_put_blob(object, name, &h, sizeof h) == 0;
}

bool number_is(cls_item *object, const char *name, double want)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == want;
}

// The bar button object a name member of the dialog names, or null.
cls_item *bar_button(cls_item *dialog, const char *member)
{
    const char *name = dlg_member_text(dialog, member);
    return name ? dlg_member_of(dialog, name) : nullptr;
}

bool read_pos(cls_item *object, int32_t p[4])
{
    return dlg_read_pos(dlg_member_of(object, DLG_POS), p);
}

// One bar button: its window, kept with its object.
bool make_bar_button(dlg_window resource, cls_item *button, int32_t id, int32_t x, int32_t y, int32_t w,
                     int32_t h, uint32_t flags, int icon, const char *tip)
{
    dlg_child_request req;
    req.kind = DLG_CHILD_BARBUTTON;
    req.parent = resource;
    req.id = id;
    req.x = x;
    req.y = y;
    req.width = w;
    req.height = h;
    const char *label = dlg_member_text(button, "label");
    req.text = label ? label : "";
    req.flags = flags;
    req.icon = icon;
    req.object = button;
    dlg_window bw = dlg_create_child(&req);
    if (!bw || !put_window(button, "cwnd", bw))
        return false;
    if (tip) {
        const std::string text = l10n_ui_ex(0, tip);
        dlg_add_tooltip(bw, button, text.c_str());
    }
    return true;
}

void copy_vwtarget(cls_item *object)
{
    unsigned char record[VWTARGET_SIZE] = {};
    dlg_put_blob(object, "_dlg_vwtarget", record, sizeof record);
}

}  // namespace

int dlg_create_contents(dlg_window resource, cls_item *dialog)
{
    dialog = cls_follow_quiet(dialog);
    if (cls_kind_of(dialog) != CLS_CLASS || !put_window(dialog, DLG_HWND, resource))
        return -1;
    copy_vwtarget(dialog);
    const double sx = dlg_startup.sx, sy = dlg_startup.sy, ay = dlg_startup.ay;
    // The pages.
    std::vector<cls_item *> pages;
    cls_instance *in = cls_inst(dialog);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *m = cls_follow_quiet(cls_array_elem(in->dynamic_array, i));
        if (dlg_is_page(m))
            pages.push_back(m);
    }
    const int n = (int)pages.size();
    cls_item *ok = bar_button(dialog, "_dlg_btnok"), *cancel = bar_button(dialog, "_dlg_btncancel"),
             *submit = bar_button(dialog, "_dlg_btnsubmit"), *reset = bar_button(dialog, "_dlg_btnreset"),
             *help = bar_button(dialog, "_dlg_btnhelp"), *copy = bar_button(dialog, "_dlg_btncopy");
    const bool any_button = ok || cancel || submit || reset || help || copy;
    const int32_t B = any_button ? trunc_of(30 * ay) : 0;
    const int32_t Bp = n == 1 ? B + 3 : B;
    int32_t cw = 0, ch = 0;
    dlg_client_size(resource, &cw, &ch);
    int32_t page_x = 8, page_y = 11;
    dlg_window tabs = nullptr;
    if (n >= 1) {
        dlg_child_request req;
        req.kind = DLG_CHILD_TABS;
        req.parent = resource;
        req.id = DLG_ID_TABS;
        req.x = 5;
        req.y = 8;
        req.width = cw - 9;
        req.height = ch - Bp - 8;
        req.object = dialog;
        tabs = dlg_create_child(&req);
        if (!tabs || !put_window(dialog, "_dlg_thwnd", tabs))
            return -1;
        dlg_set_window_prop(resource, "tab", (uintptr_t)tabs);
        if (n > 1)
            page_y = 8 + trunc_of(23 * ay);
    }
    if (any_button) {
        const int32_t top = ch - Bp + 4, right = cw, left = 0;
        const int32_t W = trunc_of(80 * sx), w = trunc_of(22 * sx), H = trunc_of(22 * sy);
        const int32_t F = 5 + trunc_of(80 * sx);
        if (ok && !make_bar_button(resource, ok, DLG_ID_OK, right - (cancel ? 2 * F : F) - (submit ? F : 0) + 1,
                                   top, W, H, DLG_CHILD_DEFAULT_BUTTON, DLG_BAR_ICON_NONE, nullptr))
            return -1;
        if (cancel && !make_bar_button(resource, cancel, DLG_ID_CANCEL, right - (submit ? 2 * F : F) + 1, top, W, H,
                                       0, DLG_BAR_ICON_NONE, nullptr))
            return -1;
        if (submit && !make_bar_button(resource, submit, DLG_ID_SUBMIT, right - trunc_of(80 * sx) - 4, top, W, H, 0,
                                       DLG_BAR_ICON_NONE, nullptr))
            return -1;
        if (help && !make_bar_button(resource, help, DLG_ID_TABS, left + 5, top, w, H, 0, DLG_BAR_ICON_HELP,
                                     "PDIALOG_BTN_HELP_TIP"))
            return -1;
        if (reset && !make_bar_button(resource, reset, DLG_ID_TABS, left + 5 + (help ? 5 + trunc_of(22 * sx) : 0),
                                      top, w, H, 0, DLG_BAR_ICON_RESET, "PDIALOG_BTN_RESET_TIP"))
            return -1;
        if (copy && !make_bar_button(resource, copy, DLG_ID_TABS,
                                     left + 5 + (help ? w + 5 : 0) + (reset ? w + 5 : 0), top, w, H, 0,
                                     DLG_BAR_ICON_COPY, "PDIALOG_BTN_COPY_TIP"))
            return -1;
    }
    dlg_set_window_prop(resource, "noofdlg", (uintptr_t)n);
    int tab = 0;
    for (cls_item *page : pages) {
        dlg_window pw = dlg_page_create(resource, dialog, page, page_x, page_y);
        if (!pw)
            return -1;
        dlg_set_window_prop(pw, "noofdlg", (uintptr_t)n);
        if (n > 1) {
            const char *title = dlg_member_text(page, "tabtitle");
            dlg_add_tab(tabs, tab, title ? title : "", pw);
            if (dlg_set_number(page, "tabindex", tab) != 0)
                return -1;
            ++tab;
        }
    }
    if (dlg_window first = dlg_member_window(pages.empty() ? nullptr : pages[0], "_dlg_dwnd")) {
        dlg_show_window(first, 1);
        dlg_bring_to_top(first);
    }
    return 0;
}

dlg_window dlg_page_create(dlg_window resource, cls_item *dialog, cls_item *page, int32_t x, int32_t y)
{
    // A page without a size of its own has the dialog's.
    int32_t p[4];
    if (!read_pos(page, p) && !read_pos(dialog, p))
        return nullptr;
    dlg_child_request req;
    req.kind = DLG_CHILD_PAGE;
    req.parent = resource;
    req.x = x;
    req.y = y;
    req.width = trunc_of(p[2] * dlg_startup.ax);
    req.height = trunc_of(p[3] * dlg_startup.ay);
    const char *label = dlg_member_text(page, "label");
    req.text = label ? label : "";
    req.flags = DLG_CHILD_INVISIBLE;
    req.object = page;
    dlg_window pw = dlg_create_child(&req);
    if (!pw)
        return nullptr;
    if (dlg_page_on_create(pw, page) != 0) {
        dlg_destroy_window(pw);
        return nullptr;
    }
    return pw;
}

int dlg_page_on_create(dlg_window page_window, cls_item *page)
{
    if (!put_window(page, "_dlg_dwnd", page_window))
        return -1;
    copy_vwtarget(page);
    cls_instance *in = cls_inst(page);
    int32_t id = DLG_ID_FIRST_CONTROL;
    // A radio group left open by a page that failed does not reach into
    // this one.
    radio_group = radio_group_state{};
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *m = cls_follow_quiet(cls_array_elem(in->dynamic_array, i));
        if (cls_kind_of(m) != CLS_CLASS)
            continue;
        if (!dlg_create_control(page_window, m, id))
            return -1;
        ++id;
    }
    return 0;
}

int dlg_create_control(dlg_window page_window, cls_item *control, int32_t id)
{
    const int kind = dlg_ctl_classname(control);
    if (interp.debug) {
        char line[96];
        std::snprintf(line, sizeof line, "Creating class %p of type %d\n", (void *)control, kind);
        dlg_note_text(line);
    }
    switch (kind) {
    case DLG_KIND_BUTTON:
        return button_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_CHECKBOX:
        return checkbox_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_EDIT:
        return edit_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_TEXT:
        return text_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_TEXTBOX:
        return textbox_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_FRAME:
        return frame_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_GROUPBOX:
        return groupbox_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_RADIO:
        return radio_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_SPINNER:
        return spinner_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_HYPERLINK:
        return hlink_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_BROWSE:
    case DLG_KIND_EXP:
        return editbutton_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_COLOR:
        return color_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_COMBOBOX:
        return combobox_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_LISTBOX:
        return listbox_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_TREEVIEW:
        return treeview_create(page_window, control, id) ? 1 : 0;
    case DLG_KIND_VARLIST:
        return varlist_create(page_window, control, id) ? 1 : 0;
    default:
        break;
    }
    if (kind > 0 && kind < 32 && dlg_create_hook.create[kind])
        return dlg_create_hook.create[kind](page_window, control, id) ? 1 : 0;
    return 0;
}

bool dlg_on_command(dlg_window page_window, int32_t id, int code, dlg_window control)
{
    ctrlinfo ci;
    ci.hc = control;
    ci.hp = page_window;
    ci.ctlid = id;
    dlg_ctrlinfo(&ci, !(code == DLG_NOTIFY_CLICKED || code == DLG_NOTIFY_CHANGE));
    switch (code) {
    case DLG_NOTIFY_CLICKED:
        switch (ci.kind) {
        case DLG_KIND_CHECKBOX: {
            const int state = dlg_get_check(ci.hc);
            dlg_tooltip_refresh(ci.hc, ci.cck);
            if (state == DLG_UNCHECKED)
                return chk_msg_clickon(&ci);
            if (state == DLG_CHECKED)
                return chk_msg_clickoff(&ci);
            return false;
        }
        case DLG_KIND_BUTTON:
            dlg_tooltip_refresh(ci.hc, ci.cck);
            return button_on_push(&ci);
        case DLG_KIND_HYPERLINK:
            button_on_push(&ci);
            return false;
        case DLG_KIND_BROWSE:
            // Only the button reports clicks; the field reports changes.
            if (number_is(ci.cck, "directory", 1))
                return browse_folder(&ci);
            return browse_on_push(&ci);
        case DLG_KIND_EXP:
            // The button opens the expression builder over the field.
            return exp_on_push(&ci);
        case DLG_KIND_COLOR:
            return color_on_change(&ci);
        case DLG_KIND_VARLIST:
            return varlist_on_button(&ci);
        default:
            return false;
        }
    case DLG_NOTIFY_CHANGE:
        if (dlg_take_suppressed_change())
            return false;
        if (ci.kind == DLG_KIND_EDIT)
            return edit_on_change(&ci);
        if (ci.kind == DLG_KIND_SPINNER)
            return spinner_on_change(&ci);
        if (ci.kind == DLG_KIND_BROWSE || ci.kind == DLG_KIND_EXP)
            return editbutton_on_change(&ci);
        if (ci.kind == DLG_KIND_VARLIST)
            return varlist_on_change(&ci);
        return false;
    case DLG_NOTIFY_SELCHANGE:
        switch (ci.kind) {
        case DLG_KIND_COMBOBOX:
            return combobox_on_pick(&ci);
        case DLG_KIND_LISTBOX:
            return listbox_on_selchange(&ci) != 0;
        case DLG_KIND_TREEVIEW:
            return treeview_on_selchange(&ci) != 0;
        default:
            return false;
        }
    case DLG_NOTIFY_DBLCLK:
        if (ci.kind == DLG_KIND_LISTBOX)
            return listbox_on_dblclk(&ci);
        if (ci.kind == DLG_KIND_TREEVIEW)
            return treeview_on_dblclk(&ci);
        return false;
    case DLG_NOTIFY_COMBO_EDIT:
        if (ci.kind == DLG_KIND_COMBOBOX)
            return combobox_setvalue(&ci, 1) != 0;
        return false;
    default:
        return false;
    }
}

bool dlg_draw_control(dlg_window w, const dlg_rect *rect, bool selected, std::vector<dlg_paint_op> *ops)
{
    ctrlinfo ci;
    ci.hc = w;
    dlg_ctrlinfo(&ci, true);
    if (!ci.cck || !rect || !ops)
        return false;
    switch (ci.kind) {
    case DLG_KIND_COLOR:
        return color_draw_swatch(*rect, &ci, selected, ops);
    default:
        return false;
    }
}

bool dlg_resource_on_command(dlg_window resource, int32_t id, int code, dlg_window control)
{
    (void)id;
    if (code != DLG_NOTIFY_CLICKED)
        return false;
    if (!dlg_is_top_window(resource))
        dlg_bring_to_top(resource);
    cls_item *btn = dlg_window_object(control);
    if (!dlg_is_barbutton(btn))
        return false;
    return dlg_barbtn_click(control, btn, dlg_window_object(resource));
}

bool dlg_on_close_box(dlg_window resource)
{
    cls_item *dialog = dlg_window_object(resource);
    if (!dialog)
        return true;
    if (bar_button(dialog, "_dlg_btncancel")) {
        dlg_bar_action(dialog, DLG_BAR_CANCEL);
    } else if (cls_item *ok = bar_button(dialog, "_dlg_btnok")) {
        // A refusal (a child dialog needs attention) keeps the dialog open.
        dlg_window okw = dlg_member_window(ok, "cwnd");
        dlg_btn_ok(okw ? dlg_window_parent(okw) : resource, dialog);
    } else {
        dlg_destroy(dialog, DLG_CLOSE_CANCEL);
    }
    return true;
}

void dlg_on_move(dlg_window resource)
{
    cls_item *dialog = dlg_window_object(resource);
    dlg_rect r;
    if (!dialog || !dlg_window_rect(resource, &r))
        return;
    dlg_position_store(dialog, r.left, r.top);
    dlg_window parent = dlg_member_window(dialog, DLG_PARENTHWND);
    if (parent && dlg_is_graph_editor(parent))
        dlg_startup.last_pos_graph = dlg_point{r.left, r.top};
    else if (parent && dlg_is_sem_builder(parent))
        dlg_startup.last_pos_sem = dlg_point{r.left, r.top};
    else if (!number_is(dialog, DLG_IS_CHILD, 1))
        dlg_startup.last_pos = dlg_point{r.left, r.top};
}

int dlg_focus_page(dlg_window resource)
{
    cls_item *dialog = dlg_window_object(resource);
    cls_item *active = dlg_member_of(dialog, "_dlg_activetab");
    const int index = cls_kind_of(active) == CLS_DOUBLE ? (int)cls_get_double(active) : 0;
    if (dlg_window page = dlg_getDWND_AtTabIndex(dialog, index))
        dlg_page_on_focus(page);
    return 0;
}

void dlg_page_on_focus(dlg_window page_window)
{
    cls_item *page = dlg_window_object(page_window);
    dlg_window last = dlg_member_window(page, "_dlg_lastfocused");
    if (last && dlg_window_alive(last)) {
        dlg_set_focus(last);
        return;
    }
    ctrlinfo ci;
    ci.hp = page_window;
    ci.dck = page;
    dlg_ctrlinfo(&ci, true);
    dlg_focus_cycle(&ci, true);
}

void dlg_on_tab_selected(dlg_window resource, int index)
{
    cls_item *dialog = dlg_window_object(resource);
    dlg_window page = dlg_getDWND_AtTabIndex(dialog, index);
    if (!page)
        return;
    dlg_show_window(page, 1);
    if (int rc = dlg_set_number(dialog, "_dlg_activetab", index))
        (void)rc;
    dlg_bring_to_top(page);
}

bool dlg_control_event(dlg_window w, int event, int key, int mods)
{
    cls_item *object = dlg_window_object(w);
    if (!object)
        return false;
    if (dlg_is_barbutton(object))
        return barbutton_event(w, event, key, mods);
    switch (dlg_ctl_classname(object)) {
    case DLG_KIND_EDIT:
        return edit_event(w, object, event, key, mods);
    case DLG_KIND_RADIO:
        return radio_event(w, object, event, key, mods);
    case DLG_KIND_COMBOBOX:
        return combobox_event(w, object, event, key, mods);
    case DLG_KIND_VARLIST:
        return varlist_event(w, object, event, key, mods);
    case DLG_KIND_SPINNER:
        // The arrows beside the field take no keys of their own.
        if (w != dlg_member_window(object, "cwnd"))
            return control_window_event(w, object, event, key, mods);
        return spinner_event(w, object, event, key, mods);
    case DLG_KIND_BROWSE:
    case DLG_KIND_EXP:
        return editbutton_event(w, object, event, key, mods);
    case DLG_KIND_CHECKBOX:
    case DLG_KIND_BUTTON:
    case DLG_KIND_COLOR:
    default:
        return control_window_event(w, object, event, key, mods);
    }
}
