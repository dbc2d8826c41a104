// The SPINNER control: an integer field with up and down arrows. Every
// change of the field's text is checked and stored in value within the
// control's range, then onchange runs; the program sets the value, the
// default and the range through member programs, on a closed dialog too.
#include <cmath>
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
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr int32_t UNSET = 40000;
constexpr double MISSING = 0x1p1023;
// The most characters of the field's text the change handling reads.
constexpr size_t TEXT_READ = 500;
// Values whose whole-number form would not fit the field's text buffer
// (63 characters) are shown as the range's end instead.
constexpr double SHOWN_LIMIT = 1e62;

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

bool put_window(cls_item *object, const char *name, dlg_window w)
{
    const uint64_t h = (uint64_t)(uintptr_t)w;
    return dlg_put_blob(object, name, &h, sizeof h) == 0;
}

// The whole-number text of x ("%.0f"), kept within the field's buffer.
std::string whole_text(double x)
{
    if (x > SHOWN_LIMIT)
        x = SHOWN_LIMIT;
    if (x < -SHOWN_LIMIT)
        x = -SHOWN_LIMIT;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", x);
    return buf;
}

int32_t range_end(double x)
{
    if (x > 2147483647.0)
        return 2147483647;
    if (x < -2147483648.0)
        return INT32_MIN;
    return (int32_t)std::trunc(x);
}

// The field's text set by the program: its change report is swallowed.
void set_text_quietly(dlg_window w, const std::string &text)
{
    dlg_suppress_change = true;
    dlg_set_window_text(w, text.c_str());
    dlg_suppress_change = false;
}

void change_now(cls_item *control, dlg_window w)
{
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = w;
    dlg_ctrlinfo(&ci, true);
    spinner_on_change(&ci);
}

// Reads the argument of setvalue and setdefault: a quoted text as it is
// (opening quote dropped; quoted says so), else the number it evaluates
// to in "%g" form, else the word as written.
std::string number_argument(bool *quoted)
{
    parse_ctx *pc = &interp.parse;
    parse_save saved;
    parse_ctx_save(pc, &saved);
    const std::string token = tok_next(pc, DLG_SEP_FULL);
    *quoted = !token.empty() && token[0] == '"';
    if (*quoted)
        return dlg_unquoted(token.c_str());
    parse_ctx_restore(pc, &saved);
    char text[DLG_TEXT_SIZE];
    const double x = dlg_arg_double(text);
    if (x < MISSING) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", x);
        return buf;
    }
    return token.substr(0, DLG_TEXT_SIZE - 1);
}

// The numeric check of a member argument: 0 with *out, or 109.
int numeric_value(const std::string &text, double *out)
{
    const char *exponent = nullptr;
    switch (num_text_check(text.c_str(), &exponent)) {
    case 0: {
        std::string t = text;
        if (exponent)
            t[exponent - text.c_str()] = 'e';
        *out = std::strtod(t.c_str(), nullptr);
        return 0;
    }
    case 1:
        num_from_text(out, text.c_str());
        return 0;
    default:
        return 109;
    }
}

// The range members of setvalue and setdefault; 0 or 111.
int range_of(cls_item *control, const char *prog, double *lo, double *hi)
{
    cls_item *mn = dlg_member_of(control, "min");
    if (cls_kind_of(mn) != CLS_DOUBLE) {
        dlg_debug(std::string(prog) + " min not found\n");
        return 111;
    }
    cls_item *mx = dlg_member_of(control, "max");
    if (cls_kind_of(mx) != CLS_DOUBLE) {
        dlg_debug(std::string(prog) + " max not found\n");
        return 111;
    }
    *lo = cls_get_double(mn);
    *hi = cls_get_double(mx);
    return 0;
}

// The argument of setvalue or setdefault as a number within the range:
// 0, 109 (no number) or 198 (outside the range).
int ranged_argument(double lo, double hi, bool refuse_quotes, double *x, std::string *text)
{
    bool quoted = false;
    *text = number_argument(&quoted);
    if (quoted && refuse_quotes) {
        dlg_note_error("Quoted string not allowed\n");
        return 109;
    }
    if (int rc = numeric_value(*text, x))
        return rc;
    if (*x < lo || *x > hi) {
        dlg_debug("value out of range\n");
        return 198;
    }
    return 0;
}

int spinner_setvalue()
{
    cls_item *control = cls.context;
    double lo = 0, hi = 0, x = 0;
    if (int rc = range_of(control, "spinner_setvalue", &lo, &hi))
        return rc;
    std::string text;
    if (int rc = ranged_argument(lo, hi, false, &x, &text))
        return rc;
    cls_item *value = dlg_member_of(control, "value");
    if (!value) {
        dlg_debug("spinner_setvalue value not found\n");
        return 111;
    }
    if (int rc = cls_set_double(value, x))
        return rc;
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    set_text_quietly(w, text);
    change_now(control, w);
    return 0;
}

int spinner_setdefault()
{
    cls_item *control = cls.context;
    double lo = 0, hi = 0, x = 0;
    if (int rc = range_of(control, "spinner_setdefault", &lo, &hi))
        return rc;
    std::string text;
    if (int rc = ranged_argument(lo, hi, true, &x, &text))
        return rc;
    cls_item *def = dlg_member_of(control, "defaultval");
    if (!def) {
        // The dialog runtime makes it with the default; a control made
        // without one gets it here.
        if (dlg_set_number(control, "defaultval", x) != 0) {
            dlg_debug("spinner_setdefault value not found\n");
            return 111;
        }
        return 0;
    }
    return cls_set_double(def, x);
}

// One bound of setrange: "." keeps current, else the argument evaluated.
double range_argument(const std::string &arg, double current)
{
    if (arg == ".")
        return current;
    char text[DLG_TEXT_SIZE];
    return dlg_eval_double_saved(dlg_unquoted(arg.c_str()), text);
}

int spinner_setrange()
{
    cls_item *control = cls.context;
    cls_item *mn = dlg_member_of(control, "min");
    cls_item *mx = dlg_member_of(control, "max");
    cls_item *value = dlg_member_of(control, "value");
    for (const auto &[m, name] : {std::pair{mn, "min"}, std::pair{mx, "max"}, std::pair{value, "value"}})
        if (cls_kind_of(m) != CLS_DOUBLE) {
            dlg_debug(std::string("spinner_setrange ") + name + " not found\n");
            return 111;
        }
    parse_ctx *pc = &interp.parse;
    const std::string a = tok_next(pc, " ");
    const std::string b = tok_next(pc, " ");
    if (*tok_next(pc, " "))
        return 101;
    const double lo = range_argument(a, cls_get_double(mn));
    const double hi = range_argument(b, cls_get_double(mx));
    if (int rc = cls_set_double(mn, lo))
        return rc;
    if (int rc = cls_set_double(mx, hi > lo ? hi : lo))
        return rc;
    // The value comes into the new range first, whether or not the
    // spinner has windows, so a closed dialog keeps a value in range.
    const double v = cls_get_double(value);
    const bool inside = v >= MISSING || (v >= lo && v <= (hi > lo ? hi : lo));
    if (!inside)
        cls_set_double(value, lo);
    dlg_window arrows = dlg_live_window(control, "cwnd2");
    if (arrows)
        dlg_set_range(arrows, range_end(lo), range_end(hi > lo ? hi : lo));
    if (inside)
        return 0;
    dlg_window w = dlg_live_window(control, "cwnd");
    if (!w)
        return 0;
    set_text_quietly(w, whole_text(lo));
    change_now(control, w);
    return 0;
}

int spinner_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "spinner_setposition", &pos, p))
        return rc;
    std::memcpy(cls_payload(pos), p, sizeof p);
    dlg_window w = dlg_live_window(control, "cwnd");
    dlg_window arrows = dlg_live_window(control, "cwnd2");
    if (!w || !arrows)
        return 0;
    dlg_ctl_move(w, p[0], p[1], p[2], p[3]);
    dlg_set_buddy(arrows, w);
    if (is_one(control, "hidden"))
        dlg_show_window(arrows, 0);
    return 0;
}

// enable, disable, show and hide act on the arrows, then on the field.
int both_windows(int (*set)(), void (*apply)(dlg_window, int), int on)
{
    if (int rc = set())
        return rc;
    for (const char *name : {"cwnd2", "cwnd"})
        if (dlg_window w = dlg_live_window(cls.context, name))
            apply(w, on);
    return 0;
}

int spinner_enable() { return both_windows(enable_curcontrol, dlg_enable_window, 1); }
int spinner_disable() { return both_windows(disable_curcontrol, dlg_enable_window, 0); }
int spinner_show() { return both_windows(show_curcontrol, dlg_show_window, 1); }
int spinner_hide() { return both_windows(hide_curcontrol, dlg_show_window, 0); }

bool digits_and_minus(const std::string &text)
{
    for (char c : text)
        if (c != '-' && (c < '0' || c > '9'))
            return false;
    return true;
}

}  // namespace

bool spinner_on_change(const ctrlinfo *ci)
{
    cls_item *control = ci->cck;
    cls_item *onchange = dlg_member_of(control, "onchange");
    if (onchange && cls_kind_of(onchange) != CLS_STRING)
        return false;
    const std::string action = onchange ? cls_get_string(onchange) : "";
    cls_item *mn = dlg_member_of(control, "min");
    cls_item *mx = dlg_member_of(control, "max");
    cls_item *value = dlg_member_of(control, "value");
    if (cls_kind_of(mn) != CLS_DOUBLE || cls_kind_of(mx) != CLS_DOUBLE || cls_kind_of(value) != CLS_DOUBLE)
        return false;
    const double lo = cls_get_double(mn), hi = cls_get_double(mx);
    double v = cls_get_double(value);
    dlg_window w = ci->hc ? ci->hc : dlg_live_window(control, "cwnd");
    std::string text;
    dlg_get_window_text(w, &text);
    if (text.size() > TEXT_READ)
        text.resize(TEXT_READ);
    double a;
    if (digits_and_minus(text)) {
        a = std::atof(text.c_str());
    } else {
        // A value never stored yet gives way to the range's start.
        if (v >= MISSING)
            v = lo;
        a = v;
        // The corrected text reports a change of its own, handled nested.
        dlg_set_window_text(w, whole_text(v).c_str());
        value = dlg_member_of(control, "value");
        if (cls_kind_of(value) != CLS_DOUBLE)
            return false;
    }
    cls_set_double(value, a < lo ? lo : a > hi ? hi : a);
    if (action.empty())
        return false;
    return handle_message(ci, action.c_str());
}

bool spinner_create(dlg_window page, cls_item *control, int32_t id)
{
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    if (p[3] == UNSET)
        p[3] = 22;
    if (p[2] == UNSET)
        p[2] = 60;
    std::memcpy(cls_payload(pos), p, sizeof p);
    const char *tooltip = dlg_member_text(control, "tooltip");
    std::string text;
    cls_item *value = dlg_member_of(control, "value");
    cls_item *mn = dlg_member_of(control, "min");
    if (cls_kind_of(value) == CLS_DOUBLE && cls_get_double(value) < MISSING)
        text = whole_text(cls_get_double(value));
    else if (cls_kind_of(mn) == CLS_DOUBLE && cls_get_double(mn) < MISSING)
        text = whole_text(cls_get_double(mn));
    dlg_child_request req;
    req.kind = DLG_CHILD_EDIT;
    req.parent = page;
    req.id = id;
    req.x = dlg_to_pixels(p[0], dlg_startup.ax);
    req.y = dlg_to_pixels(p[1], dlg_startup.ay);
    req.width = dlg_to_pixels(p[2], dlg_startup.ax);
    req.height = dlg_to_pixels(p[3], dlg_startup.ay);
    req.text = text.c_str();
    req.flags = DLG_CHILD_ALIGN_RIGHT;
    req.object = control;
    dlg_suppress_change = true;
    dlg_window w = dlg_create_child(&req);
    dlg_suppress_change = false;
    if (!w)
        return false;
    dlg_add_tooltip(w, control, tooltip);
    if (!put_window(control, "cwnd", w)) {
        dlg_destroy_window(w);
        return false;
    }
    dlg_child_request ud;
    ud.kind = DLG_CHILD_UPDOWN;
    ud.parent = page;
    ud.id = id;
    ud.object = control;
    dlg_window arrows = dlg_create_child(&ud);
    if (!arrows)
        return false;
    if (!put_window(control, "cwnd2", arrows)) {
        dlg_destroy_window(arrows);
        return false;
    }
    dlg_set_buddy(arrows, w);
    cls_item *mx = dlg_member_of(control, "max");
    const double lo = cls_kind_of(mn) == CLS_DOUBLE ? cls_get_double(mn) : 0;
    const double hi = cls_kind_of(mx) == CLS_DOUBLE ? cls_get_double(mx) : 100;
    dlg_set_range(arrows, range_end(lo), range_end(hi));
    dlg_apply_window_states(control, w);
    dlg_enable_window(arrows, is_one(control, "disabled") ? 0 : 1);
    dlg_show_window(arrows, is_one(control, "hidden") ? 0 : 1);
    return true;
}

bool spinner_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    switch (event) {
    case DLG_EVENT_FOCUS_IN:
        dlg_note_focus(w);
        return false;
    case DLG_EVENT_FOCUS_OUT: {
        // A typed number outside the range was stored at the range's end:
        // the field shows what was stored once the user leaves it.
        cls_item *value = dlg_member_of(control, "value");
        std::string text;
        if (cls_kind_of(value) == CLS_DOUBLE && cls_get_double(value) < MISSING && dlg_get_window_text(w, &text)) {
            const std::string stored = whole_text(cls_get_double(value));
            if (text != stored)
                set_text_quietly(w, stored);
        }
        return false;
    }
    case DLG_EVENT_MOUSE_DOWN:
        dlg_raise_window(w);
        dlg_set_focus(w);
        return false;
    case DLG_EVENT_KEY_DOWN:
        if (key == DLG_KEY_TAB || key == DLG_KEY_PRIOR || key == DLG_KEY_NEXT)
            return dlg_ctl_keydown(w, key, mods);
        return false;
    case DLG_EVENT_CHAR:
        if (key == DLG_KEY_TAB)
            return true;
        return dlg_ctl_default_keys(control, nullptr, key, mods);
    default:
        return false;
    }
}

dlg_member_fn spinner_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"setvalue", spinner_setvalue},     {"setdefault", spinner_setdefault}, {"setrange", spinner_setrange},
        {"setposition", spinner_setposition}, {"enable", spinner_enable},      {"disable", spinner_disable},
        {"show", spinner_show},             {"hide", spinner_hide},
    };
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return dlg_shared_routine(name);
}
