// The member programs of d_control: the default a control gets when its
// object is made, and withvalue, setdefault, setoption and settooltip.
#include "kernel/dialogs/actions/dlg_control_members.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Keeps three members of a control in step: default holds the text to evaluate, defaultval its
// result, and value takes that result only while it is empty or missing. The control's kind
// decides whether the default is worked out as a number or as text. Later commands change
// defaultval, altvalue or tooltip in the object, while withvalue puts the current value into an
// action line and runs it through handle_message. Members are looked up by name at each use, and
// the commands read their arguments from the shared interp.parse, so code that evaluates text of
// its own must save and restore that context.
dlg_control_hooks dlg_control_hook;

namespace {

constexpr double MISSING = 0x1p1023;   // "."
constexpr char RED[] = "255 0 0";

cls_item *member(cls_item *object, const char *name)
{
    return cls_follow_quiet(cls_member(object, name));
}

int kind_of_member(cls_item *object, const char *name)
{
    return cls_kind_of(member(object, name));
}

// nomemory holds exactly 1.
bool no_memory(cls_item *control)
{
    cls_item *m = member(control, "nomemory");
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The control's default text, or null when it has none.
const char *default_text(cls_item *control)
{
    cls_item *m = member(control, "default");
    return cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : nullptr;
}

// The default text evaluated as the next argument of a line of its own,
// the interpreter's parse context kept.
void evaluate_default(const char *text, char *out)
{
    // The context points into copy during the evaluation, so copy has to outlive the restore.
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    std::string copy = text;
    parse_ctx_point(&interp.parse, copy.data());
    dlg_arg_value(copy.c_str(), out);
    parse_ctx_restore(&interp.parse, &saved);
}

// Three integers from 0 to 255 separated by blanks.
bool is_color(const char *text)
{
    const std::string t = text;
    const size_t b1 = t.find(' ');
    if (b1 == std::string::npos)
        return false;
    const size_t b2 = t.find(' ', b1 + 1);
    if (b2 == std::string::npos)
        return false;
    // For "255 0 0" the blanks are at 3 and 5, giving "255", "0" and "0". The third piece runs to
    // the end of the text, so a fourth number stays attached to it and goes to int_text_check as
    // part of that piece.
    for (const std::string &w : {t.substr(0, b1), t.substr(b1 + 1, b2 - b1 - 1), t.substr(b2 + 1)}) {
        if (int_text_check(w.c_str()) != 0)
            return false;
        const long v = std::strtol(w.c_str(), nullptr, 10);
        if (v < 0 || v > 255)
            return false;
    }
    return true;
}

void default_text_value(cls_item *control, bool color)
{
    cls_item *value = member(control, "value");
    if (!value)
        return;
    // Emptying the value first lets the default replace what the control remembered. This happens
    // even when there is no default, and the value then stays empty.
    if (no_memory(control))
        cls_set_string(value, "");
    const char *def = default_text(control);
    if (!def)
        return;
    char text[DLG_TEXT_SIZE];
    evaluate_default(def, text);
    if (color && !is_color(text))
        std::snprintf(text, sizeof text, "%s", RED);
    // Looked up afresh, because evaluating the default runs between the first lookup and this
    // write.
    value = member(control, "value");
    // A remembered text wins over the default, yet defaultval is recorded either way.
    if (cls_kind_of(value) == CLS_STRING && !*cls_get_string(value))
        cls_set_string(value, text);
    dlg_set_string(control, "defaultval", text);
}

// The numeric twin of default_text_value, with MISSING in the role of the empty string. With a
// remembered 5 and a default of 3, value stays 5 and defaultval becomes 3; if nomemory is 1, both
// end as 3.
void default_number_value(cls_item *control)
{
    cls_item *value = member(control, "value");
    if (!value)
        return;
    if (no_memory(control))
        cls_set_double(value, MISSING);
    const char *def = default_text(control);
    if (!def)
        return;
    char text[DLG_TEXT_SIZE];
    const std::string copy = def;
    // Nothing found is the missing value (a stored result leaves no text).
    const double x = dlg_eval_double_saved(copy.c_str(), text);
    // A default without a usable number leaves both value and defaultval as they are.
    if (x >= MISSING)
        return;
    value = member(control, "value");
    if (cls_kind_of(value) == CLS_DOUBLE && cls_get_double(value) >= MISSING)
        cls_set_double(value, x);
    dlg_set_number(control, "defaultval", x);
}

// The value as the text withvalue substitutes: a string as it is; a
// double's integer part, nothing for ".".
std::string value_text(cls_item *value)
{
    if (cls_kind_of(value) == CLS_STRING)
        return cls_get_string(value);
    if (cls_kind_of(value) != CLS_DOUBLE)
        return "";
    const double x = cls_get_double(value);
    if (x == MISSING)
        return "";
    // The integer part; -0.5 gives 0, not "-0".
    const double whole = std::trunc(x) + 0.0;
    // The largest finite double has 309 digits before the point, so "%.0f" fits with its sign.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole == 0 ? 0.0 : whole);
    return buf;
}

// The rest of the command line; the position moves to its end.
std::string take_rest()
{
    parse_ctx *pc = &interp.parse;
    if (pc->pushed_back) {
        // The token given back comes first.
        pc->pushed_back = 0;
        // Stepping back to the token's start returns it as it was typed, together with what
        // follows it.
        pc->position = pc->token_start ? pc->token_start : pc->position;
    }
    const char *p = pc->position ? pc->position : "";
    // The text is copied before the position moves past it.
    std::string rest = p;
    if (pc->position)
        pc->position += std::strlen(pc->position);
    return rest;
}

}  // namespace

// Kinds not listed get no default and still count as success.
int control_apply_default(cls_item *control)
{
    switch (dlg_ctl_classname(control)) {
    case DLG_KIND_CHECKBOX:
    case DLG_KIND_RADIO:
    case DLG_KIND_SPINNER:
        default_number_value(control);
        break;
    case DLG_KIND_EDIT:
    case DLG_KIND_LISTBOX:
    case DLG_KIND_COMBOBOX:
    case DLG_KIND_VARLIST:
    case DLG_KIND_BROWSE:
    case DLG_KIND_EXP:
    case DLG_KIND_TREEVIEW:
        default_text_value(control, false);
        break;
    case DLG_KIND_COLOR:
        default_text_value(control, true);
        break;
    default:
        break;
    }
    return 0;
}

int control_postnew()
{
    return control_apply_default(cls.context);
}

// Replaces the first "@" of the action with the control's value and runs the result. With a value
// of 2.7, "script s@_on" runs as "script s2_on"; any later "@" stays in the text.
int control_withvalue()
{
    cls_item *control = cls.context;
    cls_item *value = member(control, "value");
    if (!value) {
        dlg_debug("control_withvalue value not found\n");
        return 111;
    }
    const std::string vtext = value_text(value);
    const std::string action = take_rest();
    const size_t at = action.find('@');
    if (at == std::string::npos) {
        dlg_debug("control_withvalue substitution character not found\n");
        return 111;
    }
    uint64_t window = 0;
    cls_item *cwnd = member(control, "cwnd");
    // A control without a window runs nothing and still succeeds. The "@" is checked earlier, so
    // an action lacking it gives 111 even then.
    if (cls_kind_of(cwnd) != CLS_BLOB || !cls_get_blob(cwnd, &window) || !window) {
        dlg_debug("control_withvalue control handle not found\n");
        return 0;
    }
    ctrlinfo ci;
    ci.cck = control;
    ci.hc = (dlg_window)(uintptr_t)window;
    // Fills in the page and dialog from the control and its window; handle_message needs the
    // dialog object as the scope of its statements.
    dlg_ctrlinfo(&ci, false);

    // The result drops the "@" and gains a terminating zero, so it fits with room to spare.
    const size_t size = action.size() + vtext.size() + 8;
    char *buf = static_cast<char *>(mem_alloc(size));
    if (!buf) {
        dlg_debug("control_withvalue malloc failed\n");
        return 909;
    }
    std::snprintf(buf, size, "%s%s%s", action.substr(0, at).c_str(), vtext.c_str(), action.c_str() + at + 1);
    dlg_debug_text(std::string("control_withvalue calling |") + buf + "|\n");
    const bool ok = handle_message(&ci, buf);
    mem_free(buf);
    // Whatever makes handle_message return false, a pressed Break or an empty action included,
    // comes back as 198.
    return ok ? 0 : 198;
}

// The kind of the current value decides how the argument is read; only defaultval is written,
// value itself stays.
int control_setdefault()
{
    cls_item *control = cls.context;
    cls_item *value = member(control, "value");
    if (!value) {
        dlg_debug("control_setdefault value not found\n");
        return 111;
    }
    parse_ctx *pc = &interp.parse;
    const std::string token = tok_next(pc, DLG_SEP_FULL);
    const bool quoted = token[0] == '"';
    switch (cls_kind_of(value)) {
    case CLS_STRING: {
        char text[DLG_TEXT_SIZE];
        if (quoted) {
            std::snprintf(text, sizeof text, "%s", dlg_unquoted(token.c_str()));
        } else {
            // The token served only to detect a quote. The position goes back to its start so that
            // dlg_arg_value can read the whole argument.
            if (pc->token_start)
                pc->position = pc->token_start;
            dlg_arg_value(token.c_str(), text);
        }
        return dlg_set_string(control, "defaultval", text);
    }
    case CLS_DOUBLE: {
        if (quoted) {
            dlg_debug("control_setdefault quoted string found where numeric literal expected\n");
            return 198;
        }
        // A signed number is one word: read it again with the sign kept.
        std::string number = token;
        // For "-5" the first read yields only "-"; the second, with DLG_SEP_SIGNED, starts again
        // at the sign.
        if ((token == "-" || token == "+") && pc->token_start) {
            pc->position = pc->token_start;
            number = tok_next(pc, DLG_SEP_SIGNED);
        }
        // strtod gives 0 when the text does not begin with a number.
        return dlg_set_number(control, "defaultval", std::strtod(number.c_str(), nullptr));
    }
    default:
        dlg_debug("control_setdefault invalid class type\n");
        return 198;
    }
}

int control_setoption()
{
    cls_item *control = cls.context;
    // altvalue must already exist: a control without it is refused with 111 before any argument is
    // read.
    if (!member(control, "altvalue")) {
        dlg_debug("control_setoption option not found\n");
        return 111;
    }
    const std::string token = tok_next(&interp.parse, DLG_SEP_FULL);
    return dlg_set_string(control, "altvalue", dlg_unquoted(token.c_str()));
}

int control_settooltip()
{
    cls_item *control = cls.context;
    if (!member(control, "tooltip")) {
        dlg_debug("control_settooltip tooltip not found\n");
        return 111;
    }
    // The rest of the line, or one quoted text.
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    // The object is updated first, and a failure returns here, so the window is not given a text
    // the object did not accept.
    if (int rc = dlg_set_string(control, "tooltip", text))
        return rc;
    // Without a window the new text simply waits in the tooltip member.
    if (kind_of_member(control, "cwnd") == CLS_BLOB && dlg_control_hook.tooltip_update)
        dlg_control_hook.tooltip_update(control, text);
    return 0;
}
