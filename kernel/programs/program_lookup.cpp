// Program-side services of the executor that belong to later subsystems:
// plug-in calls, trace lines, the update check and the window title.
#include "kernel/programs/program_lookup.h"

#include "kernel/interp/interp_state.h"
#include "kernel/output/disp.h"

int plugin_invoke(void *record_copy, int kind, int a, int b)
{
    // Calling a loaded plug-in's entry points comes with the plug-in call
    // interface; until then a plug-in command cannot be run.
    (void)record_copy;
    (void)kind;
    (void)a;
    (void)b;
    return 199;
}

int plugin_call_args()
{
    // Calling a plug-in's entry point comes with the plug-in call
    // interface; until then no plug-in can be called.
    return 199;
}

void trace_print_line(int expanded)
{
    // Trace lines show the line in the text style behind "- " (as read) or
    // "= " (after expansion).
    uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text(expanded ? "= " : "- ");
    disp_text(interp.cmdline + (interp.cmdline[0] == ' ' ? 1 : 0));
    disp_newline();
    interp.output_level = saved;
}

void update_check_prompt(int *shown)
{
    // The terminal host does not check for updates at start.
    if (shown)
        *shown = 0;
}

void window_title_update(int force)
{
    // The terminal host has no main window title.
    (void)force;
}
