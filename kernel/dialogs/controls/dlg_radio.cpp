// The RADIO control: buttons that form groups by the order of their
// statements (first ... middle ... last), each its own object with its own
// value, and the flat pane-button form whose colours the dialog computes.
// Turning one on turns the others of its group off and runs their actions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Builds radio buttons one at a time, keeps one of each group on, and answers their events and
// member programs. radio_create needs the buttons of a group in statement order, because
// radio_group carries the open group from the first button to the last. Afterwards the group lives
// in the controls: firstkey leads to the first button, which holds the identifier range (first,
// last) and the window last turned on (lastwnd). On a live dialog a program's seton and the user's
// click or space key both reach check_group, which calls radio_on_check for each button in that
// range.
radio_group_state radio_group;

namespace {

// A height in pos equal to this counts as not given; radio_create replaces it with 20 dialog
// units.
constexpr int32_t UNSET = 40000;
// Numbers at or above this count as missing, so number_of tests with >= and not with equality.
constexpr double MISSING = 0x1p1023;

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// Stores a pointer or window handle as an 8-byte blob member. It is widened to uint64_t first so
// that the size matches what first_of reads back.
bool put_handle(cls_item *object, const char *name, const void *h)
{
    const uint64_t v = (uint64_t)(uintptr_t)h;
    return dlg_put_blob(object, name, &v, sizeof v) == 0;
}

// The group's first button, kept in firstkey.
cls_item *first_of(cls_item *control)
{
    cls_item *m = dlg_member_of(control, "firstkey");
    uint64_t v = 0;
    // The kind is tested before the blob is read, so a control without a firstkey gives a null
    // pointer.
    if (cls_kind_of(m) != CLS_BLOB || !cls_get_blob(m, &v))
        return nullptr;
    return (cls_item *)(uintptr_t)v;
}

// A number member that exists and is not missing.
bool number_of(cls_item *object, const char *name, double *out)
{
    cls_item *m = dlg_member_of(object, name);
    if (cls_kind_of(m) != CLS_DOUBLE || cls_get_double(m) >= MISSING)
        return false;
    *out = cls_get_double(m);
    return true;
}

// The extra width of an ordinary button beside its label's text.
int32_t mark_width(bool pane)
{
    // Example: with an edge of 2 and a check mark of 15 pixels, an ordinary button needs 19 extra
    // pixels and a pane button 4, since it draws no mark.
    return 2 * dlg_system_metric(DLG_METRIC_CXEDGE) + (pane ? 0 : dlg_system_metric(DLG_METRIC_CXMENUCHECK));
}

// Width in pixels of text as measured for window w; a null text is measured as an empty one.
int32_t text_width(dlg_window w, const char *text)
{
    int32_t cx = 0, cy = 0;
    dlg_text_extent(w, text ? text : "", &cx, &cy);
    return cx;
}

// The controls of the page whose windows have identifiers from lo to hi,
// in identifier order, with their windows.
std::vector<std::pair<cls_item *, dlg_window>> page_controls(cls_item *page, int32_t lo, int32_t hi)
{
    std::vector<std::pair<cls_item *, dlg_window>> out;
    page = cls_follow_quiet(page);
    if (cls_kind_of(page) != CLS_CLASS)
        return out;
    cls_instance *in = cls_inst(page);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *m = cls_follow_quiet(cls_array_elem(in->dynamic_array, i));
        if (cls_kind_of(m) != CLS_CLASS)
            continue;
        // A control without a live window has no identifier to compare and is left out.
        dlg_window w = dlg_live_window(m, "cwnd");
        const int32_t id = w ? dlg_window_id(w) : 0;
        if (w && id >= lo && id <= hi)
            out.emplace_back(m, w);
    }
    // The order of the members need not be the order of the identifiers. Sorting fixes the order
    // in which check_group runs the buttons' actions.
    std::sort(out.begin(), out.end(),
              [](const auto &a, const auto &b) { return dlg_window_id(a.second) < dlg_window_id(b.second); });
    return out;
}

// Checks the group's radio buttons from first to last, on_id on and the
// others off. Only radio controls are touched: another control declared
// between two of the group's buttons keeps its state and its value.
void check_group(cls_item *page, int32_t first, int32_t last, int32_t on_id)
{
    for (const auto &[control, w] : page_controls(page, first, last)) {
        if (dlg_ctl_classname(control) != DLG_KIND_RADIO)
            continue;
        ctrlinfo ci;
        ci.cck = control;
        ci.hc = w;
        dlg_ctrlinfo(&ci, true);
        // Off and on actions run in identifier order, not all the off ones first: with buttons 5
        // to 7 and on_id 6, button 5 goes off, 6 goes on, then 7 goes off. The earlier state is
        // not compared, so a button that was already off is handled again too.
        radio_on_check(&ci, dlg_window_id(w) == on_id);
    }
}

// The links of a group: its first button and the identifiers of its first
// and last buttons; 0, or 111 with the debug note of prog.
int group_links(cls_item *control, const char *prog, cls_item **first, double *lo, double *hi)
{
    *first = first_of(control);
    // Only the first button carries the range, so every other button must go through firstkey. The
    // member last is written when the group's closing button is created; until then this returns
    // 111.
    if (!*first) {
        dlg_debug(std::string(prog) + " firstkey not found\n");
        return 111;
    }
    if (!number_of(*first, "first", lo)) {
        dlg_debug(std::string(prog) + " first not found\n");
        return 111;
    }
    if (!number_of(*first, "last", hi)) {
        dlg_debug(std::string(prog) + " last not found\n");
        return 111;
    }
    return 0;
}

// The page object that holds control, searched in the loaded dialogs
// (a dialog without windows has no other way from a control to its page).
cls_item *page_holding(cls_item *control)
{
    for (int i = 0; i < dlg_table.count; ++i) {
        cls_item *dialog = cls_follow_quiet(cls_global(dlg_table.names[i]));
        if (cls_kind_of(dialog) != CLS_CLASS)
            continue;
        cls_instance *d = cls_inst(dialog);
        for (int k = 0; k < d->num_dynamics; ++k) {
            cls_item *page = cls_follow_quiet(cls_array_elem(d->dynamic_array, k));
            if (!dlg_is_page(page))
                continue;
            cls_instance *in = cls_inst(page);
            // The match is by object identity after references are followed, so two controls with
            // equal contents are not confused.
            for (int j = 0; j < in->num_dynamics; ++j)
                if (cls_follow_quiet(cls_array_elem(in->dynamic_array, j)) == control)
                    return page;
        }
    }
    return nullptr;
}

// On a dialog without windows, the other buttons of control's group (by
// the order of the statements, from its first button to its last) are
// turned off in their values, so that the next showing turns on the
// button the program chose last.
void others_off(cls_item *control)
{
    cls_item *page = page_holding(control);
    if (!page)
        return;
    // Collects one group at a time and drops it when it ends without control. With A(1) B(2) C(3)
    // D(1) E(2) F(3), loc in brackets, and control E, the list A B C is cleared at C, D E F is
    // gathered, the loop stops at F, and D and F are set to 0.
    std::vector<cls_item *> group;
    bool found = false;
    cls_instance *in = cls_inst(page);
    for (int j = 0; j < in->num_dynamics; ++j) {
        cls_item *m = cls_follow_quiet(cls_array_elem(in->dynamic_array, j));
        if (dlg_ctl_classname(m) != DLG_KIND_RADIO)
            continue;
        // A button without a usable loc counts as a middle one: it neither opens nor closes a
        // group.
        double loc = 2;
        number_of(m, "loc", &loc);
        if (loc == 1)
            group.clear();
        group.push_back(m);
        found = found || m == control;
        if (loc == 3) {
            if (found)
                break;
            group.clear();
        }
    }
    if (!found)
        return;
    // Only the stored values change here; no onclickoff action runs.
    for (cls_item *m : group)
        if (m != control)
            if (cls_item *v = dlg_member_of(m, "value"); cls_kind_of(v) == CLS_DOUBLE)
                cls_set_double(v, 0);
}

// The member program seton. It acts on cls.context and stores the value before it looks for a
// window, so the choice holds on a closed dialog as well.
int rad_seton()
{
    cls_item *control = cls.context;
    cls_item *value = dlg_member_of(control, "value");
    if (!value) {
        dlg_debug("rad_seton value not found\n");
        return 111;
    }
    if (int rc = cls_set_double(value, 1))
        return rc;
    // A closed dialog keeps the choice in value; its next showing turns
    // this button on.
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w) {
        others_off(control);
        return 0;
    }
    cls_item *first = nullptr;
    double lo = 0, hi = 0;
    if (int rc = group_links(control, "rad_seton", &first, &lo, &hi))
        return rc;
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = w;
    dlg_ctrlinfo(&ci, true);
    // The page found by dlg_ctrlinfo and the group's range go to check_group, which sets the marks
    // and values of the whole group, this button included, and runs the actions.
    check_group(ci.dck, (int32_t)lo, (int32_t)hi, dlg_window_id(w));
    return 0;
}

// The member program setlabel. The new label is stored first; an open dialog then gets its window
// resized and its text replaced.
int rad_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("rad_setlabel label not found\n");
        return 111;
    }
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
    const int32_t tw = text_width(w, text);
    int32_t p[4];
    if (!dlg_read_pos(dlg_member_of(control, "pos"), p)) {
        dlg_debug("radio_setlabel pos not found\n");
        return 111;
    }
    const int32_t declared = dlg_to_pixels(p[2], dlg_dialog_scale_x(ci.rck));
    const int32_t need = mark_width(false) + tw + 3;
    dlg_rect r{};
    window_rect_in_parent(w, &r);
    // The window is as wide as the text needs but not wider than pos declares; place and height
    // stay. With a mark of 19 and a text of 60 pixels the need is 82: a declared width of 100
    // gives 82, one of 70 gives 70.
    dlg_window_move(w, r.left, r.top, need < declared ? need : declared, r.bottom - r.top);
    dlg_label_check("RADIO, setlabel", text, declared - mark_width(is_one(control, "panebutton")), ci.hp);
    dlg_set_window_text(w, text);
    return 0;
}

// The member program setposition. The position is parsed into the local copy p, and pos is
// overwritten only after that succeeds, so a bad argument leaves the old position in place.
int radio_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = dlg_member_of(control, "pos");
    if (!pos) {
        dlg_debug("ctl_setposition pos key not found\n");
        return 111;
    }
    int32_t p[4];
    if (!dlg_read_pos(pos, p)) {
        dlg_debug("radio_setposition pos not found\n");
        return 111;
    }
    if (int rc = dlg_parse_position(p))
        return rc;
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(w, &ci);
    const double hf = dlg_dialog_scale_x(ci.rck);
    const char *label = dlg_member_text(control, "label");
    const bool pane = is_one(control, "panebutton");
    const int32_t need = text_width(w, label) + mark_width(pane);
    const int32_t declared = dlg_to_pixels(p[2], hf);
    if (declared < need)
        dlg_label_check("RADIO, setposition", label, declared - mark_width(pane), ci.hp);
    // The needed width in dialog units, so that the mover's scaling gives
    // it back in pixels.
    const int32_t need_units = (int32_t)(need / hf);
    // Only the window is narrowed to its label; pos keeps the width the program declared.
    dlg_ctl_move(w, p[0], p[1], need_units < p[2] ? need_units : p[2], p[3]);
    return 0;
}

// The sibling of a radio window one identifier before (or after) it on
// its page, when that is a radio control.
dlg_window radio_sibling(dlg_window w, int step)
{
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(w, &ci);
    const int32_t id = dlg_window_id(w) + step;
    // With equal bounds the search yields just the direct neighbour. A gap or another kind of
    // control at that identifier ends the search with null; it does not look further.
    for (const auto &[control, sw] : page_controls(ci.dck, id, id))
        if (dlg_ctl_classname(control) == DLG_KIND_RADIO)
            return sw;
    return nullptr;
}

int32_t scaled(int32_t units, double f) { return dlg_to_pixels(units, f); }

}  // namespace

// Sets one button's mark and value, then runs its onclickon or onclickoff action. Mark and value
// are stored before the action, so the action sees the new state. The result is that of the
// action's handler, or false when there is no value or no action.
bool radio_on_check(const ctrlinfo *ci, bool on)
{
    cls_item *control = ci->cck;
    dlg_window w = ci->hc ? ci->hc : dlg_live_window(control, "cwnd");
    cls_item *value = dlg_member_of(control, "value");
    if (on) {
        cls_item *first = first_of(control);
        // lastwnd on the first button remembers which window was turned on last. That button's
        // value is cleared before the new window is recorded, so it is already 0 when the new
        // button's onclickon runs.
        dlg_window previous = dlg_live_window(first, "lastwnd");
        if (previous && previous != w)
            if (cls_item *pv = dlg_member_of(dlg_window_object(previous), "value"))
                cls_set_double(pv, 0);
        if (first)
            put_handle(first, "lastwnd", w);
    }
    dlg_set_check(w, on ? DLG_CHECKED : DLG_UNCHECKED);
    // The colours of a pane button depend on its value (see radio_pane_look), so a change of state
    // needs a repaint.
    if (is_one(control, "panebutton"))
        dlg_invalidate(w);
    if (!value)
        return false;
    cls_set_double(value, on ? 1 : 0);
    const char *action = dlg_member_text(control, on ? "onclickon" : "onclickoff");
    if (!action)
        return false;
    return dlg_msg_loop_guard(ci, action, on ? "rad_msg_clickon\n" : "rad_msg_clickoff\n");
}

// The counterpart of rad_seton for clicks and keys. It makes the clicked control cls.context while
// the group is switched and puts the old context back on the error paths too.
int rad_seton_msg(const ctrlinfo *ci)
{
    cls_item *saved = cls.context;
    cls.context = ci->cck;
    int rc = 0;
    cls_item *value = dlg_member_of(ci->cck, "value");
    cls_item *first = nullptr;
    double lo = 0, hi = 0;
    if (!value) {
        dlg_debug("rad_seton value not found\n");
        rc = 111;
    } else if ((rc = group_links(ci->cck, "rad_seton", &first, &lo, &hi)) == 0) {
        // A ctlid of 0 means that the caller gave none; the identifier is then taken from the
        // window.
        check_group(ci->dck, (int32_t)lo, (int32_t)hi, ci->ctlid ? ci->ctlid : dlg_window_id(ci->hc));
        // The group's actions have run by now; setting 1 again makes this button's value final
        // even if one of them changed it.
        cls_set_double(value, 1);
    }
    cls.context = saved;
    return rc;
}

// Creates one button's window and links it into the open group. loc decides the role: 1 opens a
// group, 3 closes it, other values join it. It fails when a group opens before the previous one is
// closed, or when a button joins without an open group.
bool radio_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    if (p[3] == UNSET)
        p[3] = 20;
    std::memcpy(cls_payload(pos), p, sizeof p);
    const char *tooltip = dlg_member_text(control, "tooltip");
    double loc = 0;
    if (!number_of(control, "loc", &loc))
        return false;
    if (loc == 1) {
        if (radio_group.first)
            return false;
        if (!put_handle(control, "firstkey", control) || dlg_set_number(control, "first", id) != 0)
            return false;
        radio_group.first = control;
        // The first button is the default choice, so a group in which no button declares a value
        // still ends with one on.
        radio_group.on_id = id;
    } else {
        if (!radio_group.first)
            return false;
        if (!put_handle(control, "firstkey", radio_group.first))
            return false;
        // A later button overrides an earlier one: if 11 and 12 of the group 10 to 12 both have
        // value 1, button 12 is turned on.
        if (is_one(control, "value"))
            radio_group.on_id = id;
        if (loc == 3 && dlg_set_number(radio_group.first, "last", id) != 0)
            return false;
    }
    const bool pane = is_one(control, "panebutton");
    const double hf = dlg_startup.ax, vf = dlg_startup.ay;
    const int32_t declared = scaled(p[2], hf);
    if (label && *label)
        dlg_label_check("RADIO", label, declared - mark_width(pane), page);
    dlg_child_request req;
    req.kind = pane ? DLG_CHILD_PANEBUTTON : DLG_CHILD_RADIO;
    req.parent = page;
    req.id = id;
    req.x = scaled(p[0], hf);
    req.y = scaled(p[1], vf) + 2;
    // A pane button takes the full declared size. An ordinary one shrinks to its label and is 16
    // units high whatever pos says.
    if (pane) {
        req.width = declared;
        req.height = scaled(p[3], vf);
    } else {
        const int32_t need = mark_width(false) + text_width(page, label) + 3;
        req.width = need < declared ? need : declared;
        req.height = scaled(16, vf);
    }
    req.text = label ? label : "";
    req.object = control;
    dlg_window w = dlg_create_child(&req);
    if (!w)
        return false;
    // Kept so that the group's later buttons can store the same window in their firstwnd.
    if (loc == 1)
        radio_group.first_window = w;
    if (!put_handle(control, "firstwnd", loc == 1 ? w : radio_group.first_window) ||
        !put_handle(control, "cwnd", w)) {
        dlg_destroy_window(w);
        return false;
    }
    // The range is complete only with the last button, so the starting choice is applied here and
    // not while the group is being built.
    if (loc == 3) {
        double lo = 0;
        if (!number_of(radio_group.first, "first", &lo))
            return false;
        ctrlinfo ci;
        ci.cck = control;
        ci.hc = w;
        ci.ctlid = id;
        dlg_ctrlinfo(&ci, true);
        const int32_t on_id = radio_group.on_id;
        // The state is emptied before check_group, because that can run program actions; on_id is
        // copied out first since the reset would lose it.
        radio_group = radio_group_state{};
        check_group(ci.dck, (int32_t)lo, id, on_id);
    }
    dlg_apply_window_states(control, w);
    dlg_add_tooltip(w, control, tooltip);
    return true;
}

bool radio_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        dlg_note_focus(w);
        return false;
    case DLG_EVENT_MOUSE_DOWN: {
        dlg_raise_window(w);
        // A disabled button still raises its window but does not switch the group.
        if (is_one(control, "disabled"))
            return false;
        ctrlinfo ci;
        ci.cck = control;
        ci.hc = w;
        dlg_ctrlinfo(&ci, true);
        rad_seton_msg(&ci);
        return false;
    }
    case DLG_EVENT_KEY_DOWN:
        // The arrow keys move the focus and turn nothing on; space does that. The key counts as
        // handled even when there is no neighbour to go to.
        if (key == DLG_KEY_UP || key == DLG_KEY_DOWN) {
            if (dlg_window next = radio_sibling(w, key == DLG_KEY_UP ? -1 : 1))
                dlg_set_focus(next);
            return true;
        }
        return dlg_ctl_keydown(w, key, mods);
    case DLG_EVENT_CHAR:
        // The shared keys come first; space reaches the button only if they decline it.
        if (dlg_ctl_default_keys(control, nullptr, key, mods))
            return true;
        if (key == DLG_KEY_SPACE) {
            ctrlinfo ci;
            ci.cck = control;
            ci.hc = w;
            dlg_ctrlinfo(&ci, true);
            rad_seton_msg(&ci);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Computes the colours of a pane button from base; returns false for an ordinary button or a null
// out. With components of 200 in base, a button that is on gets fill 180, pen 144 and top 251; a
// pressed one gets fill 160, pen 128 and top 160.
bool radio_pane_look(cls_item *control, uint32_t base, bool pressed, bool disabled, radio_pane_colours *out)
{
    control = cls_follow_quiet(control);
    if (!out || !is_one(control, "panebutton"))
        return false;
    auto component = [](uint32_t rgb, int shift) { return (int)((rgb >> shift) & 0xFF); };
    auto scale = [&](uint32_t rgb, double f) {
        uint32_t r = 0;
        // Each 8-bit component is scaled and truncated by itself. The factors used do not exceed
        // 1, so no component spills into its neighbour.
        for (int shift : {16, 8, 0})
            r |= (uint32_t)(int)std::trunc(component(rgb, shift) * f) << shift;
        return r;
    };
    double f = 1;
    // Pressed wins over on: the two factors are not multiplied.
    if (pressed)
        f = 0.8;
    else if (is_one(control, "value") && !is_one(control, "disabled"))
        f = 0.9;
    out->fill = scale(base, f);
    out->pen = scale(out->fill, disabled ? 0.9 : 0.8);
    if (pressed) {
        out->top = out->fill;
    } else {
        uint32_t t = 0;
        // Lifts the fill close to white: a component of 0 gives 242 and one of 255 gives 255, so
        // the result still fits in 8 bits.
        for (int shift : {16, 8, 0})
            t |= (uint32_t)(int)std::trunc(0.05 * component(out->fill, shift) + 242.25) << shift;
        out->top = t;
    }
    const char *label = dlg_member_text(control, "label");
    out->label = label ? label : "";
    return true;
}

// Finds the routine for a member program by exact name. The radio's own versions come before the
// shared ones, which serve all other names.
dlg_member_fn radio_member(const char *name)
{
    if (std::strcmp(name, "seton") == 0)
        return rad_seton;
    if (std::strcmp(name, "setlabel") == 0)
        return rad_setlabel;
    if (std::strcmp(name, "setposition") == 0)
        return radio_setposition;
    return dlg_shared_routine(name);
}
