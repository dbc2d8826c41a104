// The HLINK (HYPERLINK) control: a line of text that acts as a link. It is
// as wide as its text (never wider than declared), placed left, centred or
// right within its box three units below its y, and a click runs onpush.
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// A height of this value in pos counts as not given; hlink_create puts 17 in its place.
constexpr int32_t UNSET = 40000;

// A missing or non-numeric align gives 0, which means left. A fraction is cut off, so 1.9 counts
// as 1.
int align_of(cls_item *control)
{
    cls_item *a = dlg_member_of(control, "align");
    return cls_kind_of(a) == CLS_DOUBLE ? (int)cls_get_double(a) : 0;
}

// The cases must match those in link_rect: this flag places the text inside the window, while
// link_rect places the window inside the declared box.
uint32_t align_flags(int align)
{
    return align == 1 ? DLG_CHILD_ALIGN_CENTER : align == 2 ? DLG_CHILD_ALIGN_RIGHT : 0;
}

// The link's rectangle in pixels from pos (dialog units), its text and
// alignment, with the factors hf and vf.
dlg_rect link_rect(dlg_window measure_on, const int32_t p[4], const char *label, int align, double hf, double vf,
                   int32_t *text_width)
{
    int32_t tw = 0, th = 0;
    // A null label is measured as an empty text. The caller gets the full measured width, even
    // when the rectangle below is narrower.
    dlg_text_extent(measure_on, label ? label : "", &tw, &th);
    *text_width = tw;
    const int32_t x = dlg_to_pixels(p[0], hf), cx = dlg_to_pixels(p[2], hf);
    const int32_t W = cx < tw ? cx : tw;
    // Subtracting the pixels of -3 moves the top down. The bottom is counted from this shifted
    // top, so the box moves as a whole and keeps its height.
    const int32_t top = dlg_to_pixels(p[1], vf) - dlg_to_pixels(-3, vf);
    int32_t left = x;
    // With x 10, cx 100 and a text 60 wide, W is 60: right alignment gives left 10 + 100 - 60 =
    // 50, centring gives 10 + 50 - 30 = 30, and any other value keeps 10.
    if (align == 2) {
        left = x + cx - W;
    } else if (align == 1) {
        const int32_t centred = x + cx / 2 - W / 2;
        left = centred > x ? centred : x;
    }
    return dlg_rect{left, top, left + W, top + dlg_to_pixels(p[3], vf)};
}

int hyperlink_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug("hyperlink_setlabel label not found\n");
        return 111;
    }
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    // The member is set before the window, so a text that could not be stored is not shown either.
    // With no live window the stored label is all that changes.
    if (int rc = cls_set_string(label, text))
        return rc;
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    dlg_set_window_text(w, text);
    dlg_invalidate(w);
    dlg_rect r{};
    // The new text is checked against the window's present width in pixels, since this routine
    // does not compute the rectangle again.
    window_rect_in_parent(w, &r);
    dlg_label_check("HLINK, setlabel", arg.c_str(), r.right - r.left, dlg_window_parent(w));
    return 0;
}

int hyperlink_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "hyperlink_setposition", &pos, p))
        return rc;
    // The four numbers overwrite the payload of pos in place, so a dialog without windows still
    // picks up the new position when hlink_create reads it. A failed dlg_new_position has already
    // returned, leaving the old one.
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    ctrlinfo ci;
    dlg_ctrlinfo_of_window(w, &ci);
    // The factors come from the control's own dialog object here, whereas hlink_create takes them
    // from dlg_startup.
    const double hf = dlg_dialog_scale_x(ci.rck), vf = dlg_dialog_scale_y(ci.rck);
    const char *label = dlg_member_text(control, "label");
    int32_t tw = 0;
    const dlg_rect r = link_rect(ci.hp, p, label, align_of(control), hf, vf, &tw);
    dlg_label_check("HLINK,setposition", label, dlg_to_pixels(p[2], hf), ci.hp);
    dlg_window_move(w, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
}

}  // namespace

bool hlink_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // The default goes back into pos as well, so later readers find 17 and not the marker.
    if (p[3] == UNSET) {
        p[3] = 17;
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    const int align = align_of(control);
    int32_t tw = 0;
    const dlg_rect r = link_rect(page, p, label, align, dlg_startup.ax, dlg_startup.ay, &tw);
    dlg_label_check("HLINK", label, dlg_to_pixels(p[2], dlg_startup.ax), page);
    dlg_child_request req;
    req.kind = DLG_CHILD_HYPERLINK;
    req.parent = page;
    req.id = id;
    req.x = r.left;
    req.y = r.top;
    req.width = r.right - r.left;
    req.height = r.bottom - r.top;
    req.text = label ? label : "";
    req.flags = align_flags(align);
    req.object = control;
    dlg_window w = dlg_create_child(&req);
    if (!w)
        return false;
    dlg_set_window_prop(w, "HYPERLINK", 1);
    const uint64_t h = (uint64_t)(uintptr_t)w;
    // The handle is kept in the control as eight bytes under "cwnd", the name the member programs
    // use to find the window. If it can't be stored, the window is destroyed, as they could not
    // reach it.
    if (dlg_put_blob(control, "cwnd", &h, sizeof h) != 0) {
        dlg_destroy_window(w);
        return false;
    }
    dlg_apply_window_states(control, w);
    return true;
}

dlg_member_fn hyperlink_member(const char *name)
{
    // These two are matched before the shared routines because a link's rectangle depends on its
    // text and alignment. The name must not be null, since strcmp reads it at once.
    if (std::strcmp(name, "setlabel") == 0)
        return hyperlink_setlabel;
    if (std::strcmp(name, "setposition") == 0)
        return hyperlink_setposition;
    return dlg_shared_routine(name);
}
