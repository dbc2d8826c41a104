// The member programs many dialog controls share; see dlg_shared_members.h.
#include "kernel/dialogs/members/dlg_shared_members.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

bool dlg_suppress_change = false;

bool dlg_take_suppressed_change()
{
    const bool was = dlg_suppress_change;
    dlg_suppress_change = false;
    return was;
}

namespace {

int set_flag(const char *prog, const char *name, double x)
{
    cls_item *m = dlg_member_of(cls.context, name);
    if (!m) {
        dlg_debug(std::string(prog) + " " + name + " not found\n");
        return 111;
    }
    if (cls_set_double(m, x)) {
        dlg_debug(std::string(prog) + " set_num failure\n");
        return 111;
    }
    return 0;
}

// UTF-8 texts counted in characters: a character is a byte that does not
// continue the one before it.
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int chars_of(const std::string &t)
{
    int n = 0;
    for (char c : t)
        n += !continues(c);
    return n;
}

// The byte offset of character k (k at or past the end: the length).
size_t byte_at(const std::string &t, int k)
{
    if (k <= 0)
        return 0;
    size_t i = 0;
    int seen = 0;
    while (i < t.size()) {
        if (!continues(t[i])) {
            if (seen == k)
                return i;
            ++seen;
        }
        ++i;
    }
    return t.size();
}

// The first k characters of t (none for k <= 0).
std::string first_chars(const std::string &t, int k) { return t.substr(0, byte_at(t, k)); }

// The common ending of the text routines: the value, and the window's text
// without running the control's onchange.
int finish_text(cls_item *control, cls_item *value, dlg_window window, const std::string &text)
{
    if (int rc = cls_set_string(value, text.c_str()))
        return err_report(rc);
    if (window) {
        cls_item *multiline = dlg_member_of(control, "multiline");
        if (!(cls_kind_of(multiline) == CLS_DOUBLE && cls_get_double(multiline) != 0))
            dlg_suppress_change = true;
        dlg_set_window_text(window, text.c_str());
    }
    return 0;
}

// The argument of append, prepend and the inserts: one word of the full
// set or a quoted text, taken literally.
std::string literal_argument()
{
    return dlg_unquoted(tok_next(&interp.parse, DLG_SEP_FULL));
}

int append_or_prepend(const char *prog, dlg_window window, int max, bool append)
{
    cls_item *control = cls.context;
    cls_item *value = dlg_member_of(control, "value");
    const std::string arg = literal_argument();
    if (!value) {
        dlg_debug(std::string(prog) + " value not found\n");
        return 111;
    }
    if (cls_kind_of(value) != CLS_STRING)
        return err_report(4010);
    const std::string old = cls_get_string(value);
    std::string text;
    if (append) {
        text = old + first_chars(arg, max - chars_of(old));
    } else {
        const std::string front = first_chars(arg, max);
        text = front + first_chars(old, max - chars_of(front));
    }
    return finish_text(control, value, window, text);
}

// The selection the next insert replaces, in characters, clamped into
// 0 ... n with s <= e. Without a window: the end of the text.
void selection(cls_item *control, dlg_window window, int n, int *s, int *e)
{
    *s = *e = n;
    if (!window)
        return;
    ctrlinfo ci;
    ci.hc = window;
    ci.cck = control;
    dlg_ctrlinfo(&ci, false);
    auto read = [&](const char *name) {
        cls_item *m = dlg_member_of(ci.cck ? ci.cck : control, name);
        if (cls_kind_of(m) != CLS_DOUBLE)
            return -1;
        const double x = cls_get_double(m);
        return x >= 0 && x < 2147483647.0 ? (int)x : (x < 0 ? -1 : n);
    };
    *s = read("iStart");
    *e = read("iEnd");
    auto clamp = [n](int x) { return x < 0 ? 0 : (x > n ? n : x); };
    *s = clamp(*s);
    *e = clamp(*e);
    if (*s > *e)
        std::swap(*s, *e);
}

// v with the characters s up to e replaced by the piece, the piece cut so
// that the text up to its end fits max, the whole cut at max.
std::string replaced(const std::string &v, int s, int e, const std::string &piece, int max, int *piece_chars)
{
    const std::string cut = first_chars(piece, max - s);
    *piece_chars = chars_of(cut);
    const std::string text = v.substr(0, byte_at(v, s)) + cut + v.substr(byte_at(v, e));
    return first_chars(text, max);
}

// After an insert the caret stands after the piece, nothing selected.
void note_caret(cls_item *control, int at)
{
    dlg_set_number(control, "iStart", at);
    dlg_set_number(control, "iEnd", at);
}

// Whether the control's value is edited by the text routines: the edit-like
// controls, and a combo box for prepend and the inserts.
bool text_kind(cls_item *control, bool combo)
{
    switch (dlg_ctl_classname(control)) {
    case DLG_KIND_EDIT:
    case DLG_KIND_BROWSE:
    case DLG_KIND_EXP:
    case DLG_KIND_VARLIST:
        return true;
    case DLG_KIND_COMBOBOX:
        return combo;
    default:
        return false;
    }
}

// The maximum a control allows: its max member, else 2,048 characters.
int max_of(cls_item *control)
{
    cls_item *m = dlg_member_of(control, "max");
    if (cls_kind_of(m) == CLS_DOUBLE) {
        const double x = cls_get_double(m);
        if (x >= 0 && x < 1e9)
            return (int)x;
    }
    return 2048;
}

}  // namespace

int control_setfocus()
{
    if (dlg_window w = dlg_live_window(cls.context, "cwnd"))
        dlg_set_focus(w);
    return 0;
}

int disable_curcontrol() { return set_flag("disable_curcontrol", "disabled", 1); }
int enable_curcontrol() { return set_flag("enable_curcontrol", "disabled", 0); }
int hide_curcontrol() { return set_flag("hide_curcontrol", "hidden", 1); }
int show_curcontrol() { return set_flag("show_curcontrol", "hidden", 0); }

int dlg_text_setvalue(dlg_window window, int max)
{
    cls_item *control = cls.context;
    // The whole rest of the statement, its opening quote dropped.
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    cls_item *value = dlg_member_of(control, "value");
    if (!value) {
        dlg_debug("dlg_text_setvalue value not found\n");
        return 111;
    }
    return finish_text(control, value, window, first_chars(text, max));
}

int dlg_text_append(dlg_window window, int max) { return append_or_prepend("dlg_text_append", window, max, true); }

int dlg_text_prepend(dlg_window window, int max)
{
    return append_or_prepend("dlg_text_prepend", window, max, false);
}

int dlg_text_insert(dlg_window window, int max)
{
    cls_item *control = cls.context;
    const std::string piece = literal_argument();
    cls_item *value = dlg_member_of(control, "value");
    if (cls_kind_of(value) != CLS_STRING) {
        dlg_debug("dlg_text_insert value not found\n");
        return 111;
    }
    const std::string v = cls_get_string(value);
    int s = 0, e = 0;
    selection(control, window, chars_of(v), &s, &e);
    int added = 0;
    const std::string text = replaced(v, s, e, piece, max, &added);
    if (int rc = finish_text(control, value, window, text))
        return rc;
    note_caret(control, s + added);
    return 0;
}

int dlg_text_smartinsert(dlg_window window, int max)
{
    cls_item *control = cls.context;
    const std::string arg = literal_argument();
    cls_item *value = dlg_member_of(control, "value");
    if (cls_kind_of(value) != CLS_STRING) {
        dlg_debug("dlg_text_smartinsert value not found\n");
        return 111;
    }
    const std::string v = cls_get_string(value);
    const int n = chars_of(v);
    int s = 0, e = 0;
    selection(control, window, n, &s, &e);
    if (chars_of(arg) + n + 1 >= max) {
        dlg_msgbox(DLG_ICON_INFO, window, "You have exceeded the limit for inserting.", nullptr);
        return 0;
    }
    // Blanks keep the inserted word apart from its neighbours.
    std::string piece;
    const size_t before = byte_at(v, s), after = byte_at(v, e);
    if (!arg.empty() && arg.front() != ' ' && s >= 1 && v[before - 1] != ' ')
        piece += ' ';
    piece += first_chars(arg, max - 1);
    if (!arg.empty() && arg.back() != ' ' && e < n && v[after] != ' ')
        piece += ' ';
    int added = 0;
    const std::string text = replaced(v, s, e, piece, max, &added);
    if (int rc = finish_text(control, value, window, text))
        return rc;
    note_caret(control, s + added);
    if (window)
        dlg_set_selection(window, s + added, s + added);
    return 0;
}

int dlg_parse_position(int32_t pos[4])
{
    parse_ctx *pc = &interp.parse;
    int32_t out[4] = {pos[0], pos[1], pos[2], pos[3]};
    // One coordinate: "." keeps it; else an integer.
    auto one = [&](int k) {
        const std::string t = tok_next(pc, DLG_SEP_SIGNED);
        if (t == ".")
            return 0;
        // An integer out of the 32-bit range is no coordinate either.
        if (!dlg_int32_text(t.c_str(), &out[k]))
            return 198;
        return 0;
    };
    if (int rc = one(0))
        return rc;
    if (int rc = one(1))
        return rc;
    const char *rest = pc->position;
    while (rest && *rest == ' ')
        ++rest;
    if (rest && *rest) {
        if (int rc = one(2))
            return rc;
        if (int rc = one(3))
            return rc;
        if (*tok_next(pc, DLG_SEP_SIGNED))
            return 101;
    }
    for (int k = 0; k < 4; ++k)
        pos[k] = out[k];
    return 0;
}

int dlg_new_position(cls_item *control, const char *prog, cls_item **pos, int32_t p[4])
{
    *pos = dlg_member_of(control, "pos");
    if (!*pos) {
        dlg_debug(std::string(prog) + " pos key not found\n");
        return 111;
    }
    if (!dlg_read_pos(*pos, p)) {
        dlg_debug(std::string(prog) + " pos not found\n");
        return 111;
    }
    return dlg_parse_position(p);
}

int ctl_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "ctl_setposition", &pos, p))
        return rc;
    std::memcpy(cls_payload(pos), p, sizeof p);
    if (dlg_window w = dlg_live_window(control, "cwnd"))
        dlg_ctl_move(w, p[0], p[1], p[2], p[3]);
    return 0;
}

namespace {

// The array a list member of the control names: a member of the dialog,
// else any object of that name.
cls_item *list_array(const ctrlinfo *ci, const char *which)
{
    cls_item *name = dlg_member_of(ci->cck, which);
    if (cls_kind_of(name) != CLS_STRING || !*cls_get_string(name))
        return nullptr;
    cls_item *a = ci->rck ? dlg_member_of(ci->rck, cls_get_string(name)) : nullptr;
    if (!a)
        a = cls_follow_quiet(dlg_find_object(cls_get_string(name)));
    return cls_kind_of(a) == CLS_ARRAY ? a : nullptr;
}

// The first index whose string element equals text, -1 when none.
int string_index(cls_item *array, const std::string &text)
{
    const int highest = cls_array_count(array);
    for (int k = 0; k <= highest; ++k) {
        cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
        if (cls_kind_of(e) == CLS_STRING && text == cls_get_string(e))
            return k;
    }
    return -1;
}

bool string_at(cls_item *array, int k, std::string *out)
{
    cls_item *e = cls_follow_quiet(cls_array_elem(array, k));
    if (cls_kind_of(e) != CLS_STRING)
        return false;
    *out = cls_get_string(e);
    return true;
}

}  // namespace

int dlg_combo_values_sync(const ctrlinfo *ci, std::string *text)
{
    cls_item *contents = list_array(ci, "contents");
    cls_item *values = list_array(ci, "values");
    if (!contents || !values)
        return 1;
    const int k = string_index(contents, *text);
    return k >= 0 && string_at(values, k, text) ? 0 : 1;
}

int dlg_list_values_sync(const ctrlinfo *ci, std::string *text)
{
    cls_item *contents = list_array(ci, "contents");
    cls_item *values = list_array(ci, "values");
    if (values && contents) {
        const int k = string_index(values, *text);
        if (k >= 0 && k <= cls_array_count(contents)) {
            string_at(contents, k, text);
            return k;
        }
    }
    return contents ? string_index(contents, *text) : -1;
}

int index2value(const ctrlinfo *ci, int index, std::string *out)
{
    if (index < 0) {
        dlg_debug("index2value failed; index <0\n");
        return 1;
    }
    cls_item *array = list_array(ci, "values");
    if (!array)
        array = list_array(ci, "contents");
    if (!array)
        return 1;
    return string_at(array, index, out) ? 0 : 1;
}

bool dlg_contents_longest(dlg_window window, std::string *out)
{
    ctrlinfo ci;
    ci.hc = window;
    dlg_ctrlinfo(&ci, false);
    cls_item *contents = ci.cck ? list_array(&ci, "contents") : nullptr;
    if (!contents)
        return false;
    bool found = false;
    const int highest = cls_array_count(contents);
    for (int k = 0; k <= highest; ++k) {
        std::string t;
        if (string_at(contents, k, &t) && (!found || t.size() > out->size())) {
            *out = t;
            found = true;
        }
    }
    return found;
}

namespace {

// The member programs as the lookups give them: the shared routines with
// the control's own window and maximum.

int with_window(int (*routine)(dlg_window, int), bool combo)
{
    cls_item *control = cls.context;
    if (!text_kind(control, combo))
        return 0;   // the control's own program (a list, a number) is not a text routine
    // A field with a button beside it keeps its text in the field (cwnd2).
    const int kind = dlg_ctl_classname(control);
    const char *window = kind == DLG_KIND_BROWSE || kind == DLG_KIND_EXP ? "cwnd2" : "cwnd";
    return routine(dlg_live_window(control, window), max_of(control));
}

int member_setvalue() { return with_window(dlg_text_setvalue, false); }
int member_append() { return with_window(dlg_text_append, false); }
int member_prepend() { return with_window(dlg_text_prepend, true); }
int member_insert() { return with_window(dlg_text_insert, true); }
int member_smartinsert() { return with_window(dlg_text_smartinsert, true); }

// enable, disable, show, hide: the member, then the control's windows.
int toggle(int (*set)(), void (*apply)(dlg_window, int), int on)
{
    if (int rc = set())
        return rc;
    for (const char *w : {"cwnd", "cwnd2"})
        if (dlg_window win = dlg_live_window(cls.context, w))
            apply(win, on);
    return 0;
}

int member_enable() { return toggle(enable_curcontrol, dlg_enable_window, 1); }
int member_disable() { return toggle(disable_curcontrol, dlg_enable_window, 0); }
int member_show() { return toggle(show_curcontrol, dlg_show_window, 1); }
int member_hide() { return toggle(hide_curcontrol, dlg_show_window, 0); }

int member_nothing() { return 0; }

}  // namespace

dlg_member_fn dlg_shared_routine(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"new", member_nothing},        {"destructor", member_nothing}, {"enable", member_enable},
        {"disable", member_disable},    {"show", member_show},          {"hide", member_hide},
        {"setposition", ctl_setposition}, {"setvalue", member_setvalue}, {"setfocus", control_setfocus},
        {"append", member_append},      {"prepend", member_prepend},    {"insert", member_insert},
        {"smartinsert", member_smartinsert},
    };
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
