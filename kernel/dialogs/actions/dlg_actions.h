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

// Break as dialog actions heed it. An action or a PROGRAM run opens a
// scope; Break counts when it was pressed after the outermost scope began:
// a Break left over from before (pressed at the prompt, or ending the last
// command) belongs to no action and stops none.
class dlg_break_scope {
public:
    dlg_break_scope();
    ~dlg_break_scope();
    dlg_break_scope(const dlg_break_scope &) = delete;
    dlg_break_scope &operator=(const dlg_break_scope &) = delete;
};
bool dlg_break_pressed();

// Runs one class-system statement in the scope of object; true on failure.
bool dlg_eval_statement(const char *text, cls_item *object);
