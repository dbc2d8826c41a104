// The passive controls: TEXT (a one-line label 17 units high, 3 below its
// y), TEXTBOX (a read-only text of several lines), FRAME (a box) and
// GROUPBOX (a titled box), with their member programs.
#include <cstring>
#include <string>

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

// A coordinate of pos that holds this number was not given. textbox_create tests the height
// against it and puts TEXTBOX_HEIGHT in its place, so the number must not reach the conversion to
// pixels there.
constexpr int32_t UNSET = 40000;
// These are dialog units, the unit of pos; they pass through dlg_to_pixels before they go into a
// child request.
constexpr int32_t TEXT_HEIGHT = 17, TEXT_DROP = 3, TEXTBOX_HEIGHT = 30;

// Turns the align member into window flags: 1 centers, 2 puts the text at the right. Another
// number, or a member that holds no number, gives 0, which sets no flag.
uint32_t align_flags(cls_item *control)
{
    cls_item *a = dlg_member_of(control, "align");
    const double v = cls_kind_of(a) == CLS_DOUBLE ? cls_get_double(a) : 0;
    return v == 1 ? DLG_CHILD_ALIGN_CENTER : v == 2 ? DLG_CHILD_ALIGN_RIGHT : 0;
}

// The window of a passive control, kept with its object and set to the
// object's states.
bool make(dlg_window page, cls_item *control, int32_t id, int kind, const int32_t px[4], const char *text,
          uint32_t flags)
{
    dlg_child_request req;
    req.kind = kind;
    req.parent = page;
    req.id = id;
    req.x = px[0];
    req.y = px[1];
    req.width = px[2];
    req.height = px[3];
    // A control without label text gets an empty string here, so the request carries a valid
    // pointer in either case.
    req.text = text ? text : "";
    req.flags = flags;
    req.object = control;
    dlg_window w = dlg_create_child(&req);
    if (!w)
        return false;
    // The handle is widened to 64 bits and stored as raw bytes in cwnd. set_label and set_position
    // find the window again through that member, so its name and size must stay as they are here.
    const uint64_t h = (uint64_t)(uintptr_t)w;
    // When the handle can't be stored, the new window is destroyed at once; otherwise it would
    // stay on the page with no member that leads to it.
    if (dlg_put_blob(control, "cwnd", &h, sizeof h) != 0) {
        dlg_destroy_window(w);
        return false;
    }
    dlg_apply_window_states(control, w);
    return true;
}

// TEXT and TEXTBOX share one member table, text_member, so the routines behind it ask for the
// class here when they run.
bool is_text(cls_item *control) { return dlg_ctl_classname(control) == DLG_KIND_TEXT; }

// setlabel and formatlabel of TEXT, TEXTBOX and GROUPBOX: the new text
// into label, then onto the window.
int set_label(const char *prog, bool format, const char *check)
{
    // The routine works on the object in cls.context, so that must be the control whose member
    // program is being run.
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label) {
        dlg_debug(std::string(prog) + " label not found\n");
        return 111;
    }
    char text[DLG_TEXT_SIZE];
    // The two ways to get the text differ in who reads the line: dlg_format_string takes its
    // arguments itself, while the plain form takes the rest of the line as one token, strips its
    // quotes and has dlg_arg_text evaluate it into the buffer.
    if (format) {
        dlg_format_string(text);
    } else {
        const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
        dlg_arg_text(arg.c_str(), text);
    }
    // The member is set before the window. If that fails, the window keeps its old text and the
    // two still agree.
    if (int rc = cls_set_string(label, text))
        return rc;
    dlg_window w = dlg_live_window(control, "cwnd");
    // With no live window this counts as success: the text now waits in label, which the create
    // functions read when they build the window.
    if (!w)
        return 0;
    dlg_set_window_text(w, text);
    // A non-null check is both the switch for the length check and the caption it reports under.
    // The width passed is the window's present one in pixels, right minus left, so a window from
    // 40 to 190 is checked against 150.
    if (check) {
        dlg_rect r{};
        window_rect_in_parent(w, &r);
        dlg_label_check(check, text, r.right - r.left, dlg_window_parent(w));
    }
    return 0;
}

int txt_setlabel() { return set_label("txt_setlabel", false, "TEXT, setlabel"); }
int txt_formatlabel() { return set_label("txt_formatlabel", true, nullptr); }
int textbox_setlabel() { return set_label("textbox_setlabel", false, nullptr); }
int textbox_formatlabel() { return set_label("textbox_formatlabel", true, nullptr); }
// The group box's title is kept in label too, so that a closed dialog
// shows it at the next showing.
int groupbox_setlabel() { return set_label("groupbox_setlabel", false, nullptr); }

// setposition of the passive controls; a TEXT keeps 17 units of height
// in pos and stands 3 units below its y.
int set_position(const char *prog)
{
    cls_item *control = cls.context;
    // dlg_new_position fills both pos, the member to update, and p, the new x, y, width and
    // height. When it returns an error, nothing has been stored or moved here.
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, prog, &pos, p))
        return rc;
    const int32_t cy = p[3];
    const bool text = is_text(control);
    if (text)
        p[3] = TEXT_HEIGHT;
    // The four numbers overwrite the payload of pos in place. This comes before the test for a
    // window, so a position set while the dialog is closed is the one the next create reads.
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    if (text) {
        ctrlinfo ci;
        dlg_ctrlinfo_of_window(w, &ci);
        // The check uses the new width, converted with the dialog's own horizontal scale, because
        // the window has not been moved yet and still has its old size.
        dlg_label_check("TEXT, setposition", dlg_member_text(control, "label"),
                        dlg_to_pixels(p[2], dlg_dialog_scale_x(ci.rck)), ci.hp);
        dlg_ctl_move(w, p[0], p[1] + TEXT_DROP, p[2], cy);
    } else {
        dlg_ctl_move(w, p[0], p[1], p[2], p[3]);
    }
    return 0;
}

// TEXT and TEXTBOX move through the same routine; the class decides which program name is handed
// on to dlg_new_position.
int text_setposition() { return set_position(is_text(cls.context) ? "text_setposition" : "textbox_setposition"); }
int frame_setposition() { return set_position("frame_setposition"); }
int groupbox_setposition() { return set_position("groupbox_setposition"); }

int text_or_box_setlabel() { return is_text(cls.context) ? txt_setlabel() : textbox_setlabel(); }
int text_or_box_formatlabel() { return is_text(cls.context) ? txt_formatlabel() : textbox_formatlabel(); }

// Searches the control's own routines first and the shared ones after that, so a control replaces
// a shared routine by listing the same name. What dlg_shared_routine gives for an unknown name is
// passed on unchanged.
dlg_member_fn lookup(const char *name, std::initializer_list<std::pair<const char *, dlg_member_fn>> own)
{
    for (const auto &[n, fn] : own)
        if (std::strcmp(n, name) == 0)
            return fn;
    return dlg_shared_routine(name);
}

}  // namespace

// Builds the label window of a TEXT from its label and pos members. A pos that can't be read ends
// the creation before anything is written or a window is made.
bool text_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // Whatever height the dialog gave is replaced by 17 and written back. A pos of 10, 20, 100, 40
    // becomes 10, 20, 100, 17, and later readers of the member see that.
    p[3] = TEXT_HEIGHT;
    std::memcpy(cls_payload(pos), p, sizeof p);
    const double hf = dlg_startup.ax, vf = dlg_startup.ay;
    // The drop is converted apart from y and then added, so labels made with the same vertical
    // scale stand the same number of pixels below their y, wherever they are on the page.
    const int32_t px[4] = {dlg_to_pixels(p[0], hf), dlg_to_pixels(p[1], vf) + dlg_to_pixels(TEXT_DROP, vf),
                           dlg_to_pixels(p[2], hf), dlg_to_pixels(TEXT_HEIGHT, vf)};
    // This runs before the window exists, so it is given the pixel width computed above and the
    // page.
    dlg_label_check("TEXT", label, px[2], page);
    return make(page, control, id, DLG_CHILD_LABEL, px, label, align_flags(control));
}

bool textbox_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // An explicit height is kept; an unset one becomes 30 and is written back. A pos of 10, 20,
    // 200, 40000 is stored as 10, 20, 200, 30 before the conversion to pixels.
    if (p[3] == UNSET) {
        p[3] = TEXTBOX_HEIGHT;
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    const double hf = dlg_startup.ax, vf = dlg_startup.ay;
    const int32_t px[4] = {dlg_to_pixels(p[0], hf), dlg_to_pixels(p[1], vf), dlg_to_pixels(p[2], hf),
                           dlg_to_pixels(p[3], vf)};
    return make(page, control, id, DLG_CHILD_TEXTBOX, px, label, align_flags(control));
}

// Makes a box with no text and no alignment. Its pos is read and converted as it stands, with no
// default height put in and nothing written back.
bool frame_create(dlg_window page, cls_item *control, int32_t id)
{
    int32_t p[4];
    if (!dlg_read_pos(dlg_member_of(control, "pos"), p))
        return false;
    const double hf = dlg_startup.ax, vf = dlg_startup.ay;
    const int32_t px[4] = {dlg_to_pixels(p[0], hf), dlg_to_pixels(p[1], vf), dlg_to_pixels(p[2], hf),
                           dlg_to_pixels(p[3], vf)};
    return make(page, control, id, DLG_CHILD_FRAME, px, "", 0);
}

bool groupbox_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    int32_t p[4];
    if (!dlg_read_pos(dlg_member_of(control, "pos"), p))
        return false;
    const double hf = dlg_startup.ax, vf = dlg_startup.ay;
    const int32_t px[4] = {dlg_to_pixels(p[0], hf), dlg_to_pixels(p[1], vf), dlg_to_pixels(p[2], hf),
                           dlg_to_pixels(p[3], vf)};
    // The window must exist and be recorded in cwnd before the next step, which finds it through
    // that member to mark it with the groupbox property.
    if (!make(page, control, id, DLG_CHILD_GROUPBOX, px, label, 0))
        return false;
    dlg_set_window_prop(dlg_member_window(control, "cwnd"), "groupbox", 1);
    return true;
}

// Serves both TEXT and TEXTBOX. The setlabel and formatlabel entries lead to small dispatchers
// that pick the right routine by class at the call.
dlg_member_fn text_member(const char *name)
{
    return lookup(name, {{"setlabel", text_or_box_setlabel},
                         {"formatlabel", text_or_box_formatlabel},
                         {"setposition", text_setposition}});
}

dlg_member_fn frame_member(const char *name)
{
    return lookup(name, {{"setposition", frame_setposition}});
}

// Names other than these two, formatlabel among them, are looked up among the shared routines.
dlg_member_fn groupbox_member(const char *name)
{
    return lookup(name, {{"setlabel", groupbox_setlabel}, {"setposition", groupbox_setposition}});
}
