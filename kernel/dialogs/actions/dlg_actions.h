// Event actions: the one interpreter of the action lines that definitions
// attach to events (a control's click or change, a bar button, the start-up
// scripts). An action runs a script (a list of further actions), a PROGRAM
// of the dialog, a help request, or a statement of the class system in the
// scope of the control ("action ...") or of the dialog ("gaction ..." or
// any other text). Scripts and programs nest at most 20 deep; a control's
// click actions re-enter themselves at most twice. Every action keeps the
// interpreter's parse context as it found it.
#pragma once

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"

struct cls_item;

constexpr int DLG_ACTION_MAX = 4095;   // characters of one action; longer ones are cut
constexpr int DLG_NEST_MAX = 20;       // scripts and programs running one inside another

// What an action needs of the parts of the dialog runtime built elsewhere.
// Unset, a program runs nothing and a help request is refused.
struct dlg_action_hooks {
    // Runs the PROGRAM held in the array member name of the dialog object;
    // report shows the required-field box when the run ends with 101.
    int (*run_program)(cls_item *dialog, const char *name, bool report) = nullptr;
    // The interface's help request for the rest of the global parse context
    // (empty: the contents); 0 when it was made.
    int (*help_request)() = nullptr;
};
extern dlg_action_hooks dlg_action_hook;

// Scripts and programs being run at the moment.
extern int dlg_nest_depth;

// Runs the action for the control, page and dialog of ci. True when it ran
// and its statement, program call or help request succeeded; false for an
// absent or empty action, ".", a refusal or a failing statement.
bool handle_message(const ctrlinfo *ci, const char *action);

// handle_message unless the control's re-entry counter (its msgcount)
// forbids a third nested run; name ("chk_msg_clickon\n") names the event in
// the debug note.
bool dlg_msg_loop_guard(const ctrlinfo *ci, const char *action, const char *name);

// An event of a dialog's window that the user caused (a click, a change,
// a key, the close box) is being handled: the entries of the desktop open
// one. When the outermost began while the kernel waited for input, the
// kernel work of its actions (PROGRAMs, scripts, statements, the commands
// they run at once) takes the window events as a typed command does, so
// that Break stops it and the windows stay live.
class dlg_user_event {
public:
    dlg_user_event();
    ~dlg_user_event();
    dlg_user_event(const dlg_user_event &) = delete;
    dlg_user_event &operator=(const dlg_user_event &) = delete;
};
// Whether the actions run now take the window events (above).
bool dlg_takes_events();

// Break as dialog actions heed it. An action or a PROGRAM run opens a
// scope; Break counts when it was pressed after the outermost scope began:
// a Break left over from before (pressed at the prompt, or ending the last
// command) belongs to no action and stops none. In an action the user
// started at the prompt that left-over Break is dropped as the scope
// begins, and a Break that stopped the action is reported as the end of a
// broken command reports it ("--Break--" and r(1)) as the scope ends.
class dlg_break_scope {
public:
    dlg_break_scope();
    ~dlg_break_scope();
    dlg_break_scope(const dlg_break_scope &) = delete;
    dlg_break_scope &operator=(const dlg_break_scope &) = delete;
};
// Whether Break stops the action; the window events are taken first when
// the action takes them.
bool dlg_break_pressed();

// Runs one class-system statement in the scope of object; true on failure.
bool dlg_eval_statement(const char *text, cls_item *object);
