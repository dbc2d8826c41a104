// The interpreter of event actions, the statements they run, and the
// re-entry guard of click actions.
#include "kernel/dialogs/actions/dlg_actions.h"

#include <string>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_item_hold.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"

dlg_action_hooks dlg_action_hook;
int dlg_nest_depth = 0;

namespace {

int break_scopes = 0;         // action and PROGRAM runs open one inside another
bool break_before = false;    // Break was already pressed as the outermost began
int user_events = 0;          // user events of dialog windows being handled
bool events_taken = false;    // the outermost began while the kernel waited for input

}  // namespace

dlg_user_event::dlg_user_event()
{
    if (user_events++ == 0)
        events_taken = !interp.busy && !interp.main_busy && !interp.gui_command;
}

dlg_user_event::~dlg_user_event()
{
    if (--user_events == 0)
        events_taken = false;
}

bool dlg_takes_events() { return user_events > 0 && events_taken; }

dlg_break_scope::dlg_break_scope()
{
    if (break_scopes++ != 0)
        return;
    // At the prompt a Break belongs to the next command, which drops it as
    // it begins; an action started there drops it too.
    if (dlg_takes_events() && win_break_now()) {
        interp.break_flag = 0;
        interp.pending_break = 0;
    }
    break_before = win_break_now();
}

dlg_break_scope::~dlg_break_scope()
{
    if (--break_scopes != 0)
        return;
    if (dlg_takes_events() && !break_before && win_break_now()) {
        cmd_report_break();
        interp.break_flag = 0;
        interp.pending_break = 0;
        if (line_hook.prompt_again)
            line_hook.prompt_again();
    }
}

bool dlg_break_pressed()
{
    if (dlg_takes_events())
        win_poll(winpoll.pollrate[0]);
    return !break_before && win_break_now();
}

namespace {

// The array member name of the dialog object for a script or a program,
// or nothing; the name is the next token and nothing may follow it.
cls_item *named_array(const ctrlinfo *ci, std::string *name_out = nullptr)
{
    const std::string name = tok_next(&interp.parse, DLG_SEP_FULL);
    if (name_out)
        *name_out = name;
    if (name.empty() || !ci->rck)
        return nullptr;
    cls_item *member = cls_follow_quiet(cls_member(ci->rck, name.c_str()));
    if (!member)
        return nullptr;
    if (*tok_next(&interp.parse, DLG_SEP_FULL))
        return nullptr;
    return member;
}

bool run_script(const ctrlinfo *ci)
{
    if (dlg_nest_depth > DLG_NEST_MAX)
        return false;
    cls_item *script = named_array(ci);
    if (!script)
        return false;
    ++dlg_nest_depth;
    const int last = cls_array_count(script);
    const uint64_t generation = cls.generation;
    for (int i = 0; i <= last; ++i) {
        cls_item *line = cls_follow_quiet(cls_array_elem(script, i));
        // A line that is no string is an absent action: it does nothing.
        const std::string text = cls_kind_of(line) == CLS_STRING ? cls_get_string(line) : "";
        handle_message(ci, cls_kind_of(line) == CLS_STRING ? text.c_str() : nullptr);
        // A command run by the line emptied the class system: the script
        // and its dialog are gone.
        if (generation != cls.generation)
            break;
    }
    --dlg_nest_depth;
    return true;
}

bool run_program(const ctrlinfo *ci)
{
    if (dlg_nest_depth > DLG_NEST_MAX)
        return false;
    std::string name;
    if (!named_array(ci, &name))
        return false;
    ++dlg_nest_depth;
    // The program reports its own failures.
    if (dlg_action_hook.run_program)
        dlg_action_hook.run_program(ci->rck, name.c_str(), true);
    --dlg_nest_depth;
    return true;
}

bool help_request()
{
    return dlg_action_hook.help_request && dlg_action_hook.help_request() == 0;
}

}  // namespace

bool dlg_eval_statement(const char *text, cls_item *object)
{
    const char *p = text ? text : "";
    while (*p == '.' || *p == ' ')
        ++p;
    cls_item *scope = cls_follow_quiet(object);
    if (!scope) {
        err_report(4010);
        return true;
    }
    const uint8_t busy = interp.busy;
    interp.busy = 0;
    cls_item *previous = cls.context;
    int rc = cls_set_context(scope);
    if (rc == 0) {
        cls_eval_result r;
        rc = cls_eval_ref(p, &r);
        const int back = cls_set_context(previous);
        if (rc == 0)
            rc = back;
    } else {
        err_report(rc);
    }
    if (cls_return_pending())
        cls_clear_return();
    interp.busy = busy;
    return rc != 0;
}

bool handle_message(const ctrlinfo *ci, const char *action)
{
    if (!action)
        return false;
    while (*action == ' ')
        ++action;
    // At most DLG_ACTION_MAX characters, each whole.
    std::string copy(action, (size_t)ustr_char_offset(action, -1, DLG_ACTION_MAX));
    if (copy.empty())
        return false;
    // The action may close the dialog (so may a window event taken while
    // Break is polled); a script goes on with its next line over the
    // objects it started with.
    const dlg_item_hold hold_dialog(ci->rck), hold_control(ci->cck);
    // Scripts whose lines run scripts multiply their lines level by level:
    // once Break is pressed, no further action runs.
    const dlg_break_scope break_scope;
    if (dlg_break_pressed())
        return false;
    dlg_debug_text("handle_message { : " + copy + "\n");

    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, copy.data());

    bool ok = false;
    const std::string first = tok_next(&interp.parse, DLG_SEP_FULL);
    // The statement forms are run from their own copy: the statement's
    // member programs point the parse context elsewhere.
    const std::string rest = interp.parse.position;
    if (first == ".") {
        ok = false;
    } else if (first == "action") {
        ok = ci->cck && !dlg_eval_statement(rest.c_str(), ci->cck);
    } else if (first == "gaction") {
        ok = !dlg_eval_statement(rest.c_str(), ci->rck);
    } else if (first == "script") {
        ok = run_script(ci);
    } else if (first == "view") {
        ok = help_request();
    } else if (first == "program") {
        ok = run_program(ci);
    } else {
        ok = !dlg_eval_statement(copy.c_str(), ci->rck);
    }

    parse_ctx_restore(&interp.parse, &saved);
    dlg_debug_text("} end handle_message\n");
    return ok;
}

bool dlg_msg_loop_guard(const ctrlinfo *ci, const char *action, const char *name)
{
    cls_item *counter = cls_follow_quiet(cls_member(ci->cck, "msgcount"));
    if (cls_kind_of(counter) != CLS_DOUBLE)
        return handle_message(ci, action);
    const double c = cls_get_double(counter) + 1;
    if (c > 2) {
        dlg_debug(std::string("possible endless loop prevented in ") + (name ? name : "") + "\n");
        return true;
    }
    cls_set_double(counter, c);
    const dlg_item_hold hold_control(ci->cck);
    const uint64_t generation = cls.generation;
    const bool ok = handle_message(ci, action);
    if (generation != cls.generation)
        return ok;
    // The member may have been replaced while the action ran.
    counter = cls_follow_quiet(cls_member(ci->cck, "msgcount"));
    if (cls_kind_of(counter) == CLS_DOUBLE) {
        const double now = cls_get_double(counter) - 1;
        cls_set_double(counter, now < 0 ? 0 : now);
    }
    return ok;
}
