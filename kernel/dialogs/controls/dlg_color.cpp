// The COLOR control; see dlg_color.h.
#include "kernel/dialogs/controls/dlg_color.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Turns the value text of a COLOR control, such as "255 128 0", into a painted swatch, and turns
// the chooser's answer back into that text. The value member is the one record of the colour:
// painting parses it afresh, while setvalue and a confirmed choice write it and then repaint the
// button. Setvalue stores numbers above 255 as well, and the strict parser later decides whether
// there is a colour to paint. The button is found through the cwnd member, which creation fills.
// The array below goes to every chooser call, so custom colours carry over between controls.
uint32_t dlg_custom_colours[16] = {};

namespace {

// The height in pos that stands for "none given"; color_create replaces it with 22.
constexpr int32_t UNSET = 40000;
// "255 255 255": three three-digit numbers and two blanks.
constexpr size_t RGB_CHARS = 11;

// One component: an integer text whose value, read as an unsigned number,
// is at most 255 (so a negative one fails).
bool component(const std::string &text, int *out)
{
    if (text.empty() || int_text_check(text.c_str()) != 0)
        return false;
    const char *p = text.c_str();
    while (*p == ' ')
        ++p;
    // The sign has to be refused here, because strtoull accepts "-1" and wraps it to a huge
    // unsigned number without setting errno.
    if (*p == '-')
        return false;
    // strtoull reports overflow only through errno and never resets it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(p, nullptr, 10);
    if (errno || v > 255)
        return false;
    *out = (int)v;
    return true;
}

uint32_t rgb_of(int r, int g, int b)
{
    // Red is the high byte: 255, 128, 0 gives 0xFF8000. color_on_change takes the chooser's result
    // apart with the same shifts.
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// The swatch painted again at once into the button's client rectangle,
// not selected.
void redraw(dlg_window button)
{
    if (button)
        dlg_repaint(button);
}

// An integer of a colour text as setvalue stores it: out-of-range numbers
// as they are, a part that is no integer as 0.
int stored_number(const std::string &t)
{
    if (t.empty() || int_text_check(t.c_str()) != 0)
        return 0;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // Numbers too large for an int are held at the limit, so 3000000000 is stored as 2147483647.
    if (errno || v > 2147483647LL)
        return 2147483647;
    if (v < -2147483647LL)
        return -2147483647;
    return (int)v;
}

bool is_integer(const char *tok)
{
    // A token that opens with a quote is a literal text, even when digits follow the quote.
    return *tok && *tok != '"' && int_text_check(tok) == 0;
}

// Runs as the control's setvalue with cls.context as the control. The argument is first reduced to
// one text, whether it came quoted, as an expression or as up to three bare numbers; that text is
// then split into three parts and stored in the normal "r g b" form. A control without a live
// window still gets its value, since redraw ignores a null window.
int cpic_setrgb()
{
    cls_item *control = cls.context;
    dlg_window button = dlg_live_window(control, "cwnd");
    cls_item *value = dlg_member_of(control, "value");
    if (!value) {
        dlg_debug("cpic_setrgb value not found\n");
        return 111;
    }
    parse_ctx *pc = &interp.parse;
    std::string text;
    const std::string first = tok_next(pc, DLG_SEP_SIGNED);
    if (!first.empty() && first[0] == '"') {
        text = first.substr(1);
    } else if (!is_integer(first.c_str())) {
        // Not a number: the argument is a text to evaluate (a global, a
        // class member, a result ...).
        pc->pushed_back = 1;
        char out[DLG_TEXT_SIZE];
        dlg_arg_value(first.c_str(), out);
        text = out;
    } else {
        text = first;
        for (int k = 0; k < 2; ++k) {
            const std::string more = tok_next(pc, DLG_SEP_SIGNED);
            // Fewer than three numbers are accepted: "10 20" goes on as it is, and the part that
            // is missing is stored as 0 with a debug note.
            if (!is_integer(more.c_str()))
                break;
            text += " " + more;
        }
    }
    // The three components, read with the interpreter's context kept.
    parse_save saved;
    parse_ctx_save(pc, &saved);
    // The parser is pointed into this copy, so it must stay alive and unmoved until the context is
    // restored below.
    std::string local = text;
    parse_ctx_point(pc, local.data());
    static const char *const names[] = {"red", "green", "blue"};
    int parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const std::string t = tok_next(pc, DLG_SEP_SIGNED);
        parts[k] = stored_number(t);
        // A bad part is reported but does not stop the store. "300 0 0" is kept as "300 0 0";
        // color_parse_rgb then refuses it, and only the frame is painted.
        if (t.empty() || int_text_check(t.c_str()) != 0 || parts[k] < 0 || parts[k] > 255)
            dlg_debug(std::string("cpic_setrgb ") + names[k] + " value invalid\n");
    }
    parse_ctx_restore(pc, &saved);
    char stored[48];
    std::snprintf(stored, sizeof stored, "%d %d %d", parts[0], parts[1], parts[2]);
    if (int rc = cls_set_string(value, stored))
        return rc;
    // Comes after the store, because painting reads the colour from the value member.
    redraw(button);
    return 0;
}

}  // namespace

// The outputs are written only when all three components pass, so a caller's variables keep their
// old contents on failure. Two blanks in a row after the first number fail, as the middle part is
// then empty.
bool color_parse_rgb(const char *text, int *red, int *green, int *blue)
{
    if (!text)
        return false;
    // Text past the limit is ignored, not refused: "255 255 2551" is read as "255 255 255".
    const std::string t(text, strnlen(text, RGB_CHARS));
    const size_t b1 = t.find(' ');
    if (b1 == std::string::npos)
        return false;
    const size_t b2 = t.find(' ', b1 + 1);
    if (b2 == std::string::npos)
        return false;
    int r = 0, g = 0, b = 0;
    if (!component(t.substr(0, b1), &r) || !component(t.substr(b1 + 1, b2 - b1 - 1), &g) ||
        !component(t.substr(b2 + 1), &b))
        return false;
    *red = r;
    *green = g;
    *blue = b;
    return true;
}

bool color_create(dlg_window page, cls_item *control, int32_t id)
{
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // The default is written back into the pos member too, so later readers of the position see
    // the height the button really has.
    if (p[3] == UNSET) {
        p[3] = 22;
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    const double ax = dlg_startup.ax, ay = dlg_startup.ay;
    dlg_child_request req;
    req.kind = DLG_CHILD_SWATCH;
    req.parent = page;
    req.id = id;
    req.x = dlg_to_pixels(p[0], ax);
    req.y = dlg_to_pixels(p[1], ay);
    req.width = dlg_to_pixels(p[2], ax);
    req.height = dlg_to_pixels(p[3], ay);
    req.text = "";
    req.object = control;
    dlg_window w = dlg_create_child(&req);
    if (!w)
        return false;
    dlg_add_tooltip(w, control, dlg_member_text(control, "tooltip"));
    const uint64_t h = (uint64_t)(uintptr_t)w;
    // The handle is kept as 64 bits in cwnd, where the other routines look it up. If it cannot be
    // stored, the window is destroyed, since nothing could find it again.
    if (dlg_put_blob(control, "cwnd", &h, sizeof h) != 0) {
        dlg_destroy_window(w);
        return false;
    }
    dlg_apply_window_states(control, w);
    return true;
}

// Appends paint operations in drawing order and paints nothing itself. For a rectangle 0,0 to
// 40,22 the frame lines run along x 0 and 39 and y 0 and 21, and the colour fills 2,2 to 38,20.
bool color_draw_swatch(const dlg_rect &rect, const ctrlinfo *ci, bool selected, std::vector<dlg_paint_op> *ops)
{
    dlg_rect r = rect;
    auto line = [&](int colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        dlg_paint_op op;
        op.kind = DLG_PAINT_LINE;
        op.colour = colour;
        op.x1 = x1;
        op.y1 = y1;
        op.x2 = x2;
        op.y2 = y2;
        ops->push_back(op);
    };
    // Captures r by reference, so each fill covers the rectangle as it has been shrunk by then.
    auto fill = [&](int colour, uint32_t rgb) {
        dlg_paint_op op;
        op.kind = DLG_PAINT_FILL;
        op.colour = colour;
        op.rgb = rgb;
        op.x1 = r.left;
        op.y1 = r.top;
        op.x2 = r.right;
        op.y2 = r.bottom;
        ops->push_back(op);
    };
    // Bottom and right edges dark (light while pressed), left and top
    // light (dark while pressed): raised, or sunk while selected.
    const int lower = selected ? DLG_COLOUR_HIGHLIGHT : DLG_COLOUR_SHADOW;
    const int upper = selected ? DLG_COLOUR_SHADOW : DLG_COLOUR_HIGHLIGHT;
    line(lower, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    line(lower, r.right - 1, r.bottom - 1, r.right - 1, r.top);
    line(upper, r.left, r.top, r.left, r.bottom);
    line(upper, r.left, r.top, r.right, r.top);
    r.left += 2;
    r.top += 2;
    r.right -= 2;
    r.bottom -= 2;
    int red = 0, green = 0, blue = 0;
    if (!ci || !color_parse_rgb(dlg_member_text(ci->cck, "value"), &red, &green, &blue))
        return false;
    // While pressed, the inside is first filled with the face colour and the swatch then starts
    // one pixel further right and down. This leaves a face strip at the left and top, and the
    // colour seems to move with the button.
    if (selected) {
        fill(DLG_COLOUR_FACE, 0);
        r.left += 1;
        r.top += 1;
    }
    fill(DLG_COLOUR_RGB, rgb_of(red, green, blue));
    return true;
}

bool color_on_change(const ctrlinfo *ci)
{
    cls_item *control = ci->cck;
    cls_item *value = dlg_member_of(control, "value");
    int red = 0, green = 0, blue = 0;
    // Everything is checked before the chooser opens, so a control with no action or an unreadable
    // colour never shows it.
    if (!dlg_member_text(control, "onchange") || cls_kind_of(value) != CLS_STRING ||
        !color_parse_rgb(cls_get_string(value), &red, &green, &blue))
        return false;
    dlg_window button = ci->hc ? ci->hc : dlg_live_window(control, "cwnd");
    uint32_t rgb = rgb_of(red, green, blue);
    // rgb goes in as the starting colour and comes back as the chosen one; on cancel the value
    // stays untouched.
    if (!dlg_choose_color(button, &rgb, dlg_custom_colours))
        return false;
    char text[48];
    std::snprintf(text, sizeof text, "%d %d %d", (int)((rgb >> 16) & 0xFF), (int)((rgb >> 8) & 0xFF),
                  (int)(rgb & 0xFF));
    if (cls_set_string(value, text) != 0)
        return false;
    redraw(button);
    // The chooser may have run while the dialog went: the action needs its
    // control still there.
    const char *action = dlg_member_text(control, "onchange");
    if (!action)
        return false;
    return handle_message(ci, action);
}

dlg_member_fn color_member(const char *name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "setvalue") == 0)
        return cpic_setrgb;
    // Every name but setvalue falls through to the routines shared between controls.
    return dlg_shared_routine(name);
}
